#pragma once

#include <QCheckBox>

#include "OrderSettle.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/GlobalInstance.h"

class TOrderYSCheckForm;
extern TOrderYSCheckForm *OrderYSCheckForm;

// "预收结帐": a prepaid order is picked up with a "取件" bill numbered after
// it, which takes what the deposit left of the order's amount.
class TOrderYSCheckForm : public TOrderSettleForm
{
    Q_OBJECT
public:
    explicit TOrderYSCheckForm(QWidget *parent = nullptr);

    // Panel3: the current order, shown only, its fields (DBEdit1 to DBEdit6) the frame's
    QWidget *Panel3;
    DBEdit *DBEdit7;           // 预收金额
    // Panel5: the pick-up bill, over ADOQuery3
    QWidget *Panel5;
    Dataset *ADOQuery3;
    DBEdit *DBEdit15;          // 单据号
    DBEdit *DBEdit16;          // 操作员编码
    DBEdit *DBEdit17;          // 业务时间
    DBEdit *DBEdit18;          // 单据总额
    DBEdit *DBEdit20;          // 追加收款
    DBEdit *DBEdit19;          // 实际收款
    QCheckBox *CheckBox1;      // 优惠
    DBEdit *DBEdit21;          // the waived amount
    DBEdit *DBEdit22;          // 本单欠收

public slots:
    void CheckBox1Click() { paymentTaken(); }
    void DBEdit20Exit() { paymentTaken(); }

protected:
    void FormShow() override;
    QWidget *settlingPanel() const override { return Panel5; }
    void beginPayment() override;
    void settlementStored(const SettlementMoney &money, const QDateTime &time) override;
    void dropPayment() override;

private:
    void buildPanels();
    void openFollowUp();
    GlobalInstance<TOrderYSCheckForm> m_instance{OrderYSCheckForm, this};
};
