#pragma once

#include <QToolButton>

#include "OrderList.h"
#include "platform/ui/GlobalInstance.h"
#include "platform/ui/RadioGroup.h"

// A production desk: the open orders that reached its step, marked done by
// a double click with the operator's code, or taken back by that operator
// while the next step is not done. The three desks differ only in their step.
class TOrderStepForm : public TOrderListForm
{
    Q_OBJECT
public:
    // Panel1
    RadioGroup *RadioGroup1;    // 是否修片
    RadioGroup *RadioGroup2;    // 是否调色
    RadioGroup *RadioGroup3;    // 是否扩片
    QToolButton *RzBitBtn1;     // 查询
    QToolButton *RzBitBtn4;     // 退出, hidden

    OrderSql::Step step() const { return m_step; }

public slots:
    void RzBitBtn1Click();
    void dxDBGrid1DblClick();
    void RzBitBtn4Click() { close(); }

protected:
    TOrderStepForm(OrderSql::Step step, const QString &caption, QWidget *parent);
    OrderSql::ListFilter listFilter() const override;
    // Enter on a row marks it as the double click does.
    bool windowKey(QKeyEvent *event) override;

private:
    RadioGroup *group(OrderSql::Step step) const;
    const OrderSql::Step m_step;
};

class TOrderXPForm;
class TOrderTSForm;
class TOrderKPForm;
extern TOrderXPForm *OrderXPForm;
extern TOrderTSForm *OrderTSForm;
extern TOrderKPForm *OrderKPForm;

// "修片工序"
class TOrderXPForm : public TOrderStepForm
{
    Q_OBJECT
public:
    explicit TOrderXPForm(QWidget *parent = nullptr);

private:
    GlobalInstance<TOrderXPForm> m_instance{OrderXPForm, this};
};

// "订单调色"
class TOrderTSForm : public TOrderStepForm
{
    Q_OBJECT
public:
    explicit TOrderTSForm(QWidget *parent = nullptr);

private:
    GlobalInstance<TOrderTSForm> m_instance{OrderTSForm, this};
};

// "扩片工序"
class TOrderKPForm : public TOrderStepForm
{
    Q_OBJECT
public:
    explicit TOrderKPForm(QWidget *parent = nullptr);

private:
    GlobalInstance<TOrderKPForm> m_instance{OrderKPForm, this};
};
