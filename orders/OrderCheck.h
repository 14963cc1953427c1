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

    // Panel3: the current order, its fields (DBEdit1 to DBEdit6) the frame's
    QWidget *Panel3;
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
    void CheckBox1Click() { paymentTaken(); }
    void DBEdit8Exit() { paymentTaken(); }

protected:
    QWidget *settlingPanel() const override { return Panel3; }
    void beginPayment() override;
    void completeSettlement(OrderSql::Settlement &s) override;
    void settlementStored(const SettlementMoney &money, const QDateTime &time) override;
    void dropPayment() override;

private:
    void buildPanel3();
    GlobalInstance<TOrderCheckForm> m_instance{OrderCheckForm, this};
};
