#pragma once

#include <QCheckBox>

#include "OrderSettle.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/GlobalInstance.h"

class TOrderCheckForm;
extern TOrderCheckForm *OrderCheckForm;

// "订单结帐": a normal order is paid when it is picked up; what the cashier
// does not take or waive stays owed on the order.
class TOrderCheckForm : public TOrderSettleForm
{
    Q_OBJECT
public:
    explicit TOrderCheckForm(QWidget *parent = nullptr);

    // Panel3: the current order
    QWidget *Panel3;
    DBEdit *DBEdit1;           // 单据号
    DBEdit *DBEdit2;           // 操作员编码
    DBEdit *DBEdit3;           // 业务时间
    DBEdit *DBEdit4;           // 客户编码
    DBEdit *DBEdit5;           // 取送日期
    DBEdit *DBEdit6;           // 单据总额
    DBEdit *DBEdit8;           // 实际收款
    QCheckBox *CheckBox1;      // 优惠
    DBEdit *DBEdit7;           // the waived amount
    DBEdit *DBEdit9;           // 本单欠收
    DBEdit *DBEdit10;          // 业务员
    DBEdit *DBEdit11;          // 修片员
    DBEdit *DBEdit12;          // 调色员
    DBEdit *DBEdit13;          // 扩片员
    DBEdit *DBEdit14;          // 作业时间
    DBEdit *DBEdit15;          // 单据备注

public slots:
    void CheckBox1Click();
    void DBEdit8Exit();

protected:
    QWidget *settlingPanel() const override { return Panel3; }
    void beginPayment() override;
    Stored storeSettlement() override;
    void dropPayment() override;
    Money typedPayment() const override;
    bool waiverTicked() const override;

private:
    void applyMoney();
    void buildPanel3();
    GlobalInstance<TOrderCheckForm> m_instance{OrderCheckForm, this};
};
