#pragma once

#include "BillFrame.h"
#include "platform/ui/GlobalInstance.h"

class TPOSFrontForm;
extern TPOSFrontForm *POSFrontForm;

// "POS销售": goods sold over the counter. The whole amount is paid now unless
// the operator types less or saves on account (F12); what is left unpaid goes
// on the customer's point-of-sale account, the walk-in's included. Balances
// and the credit limit count the customer's bills, not his stored totals.
class TPOSFrontForm : public TBillFrame
{
    Q_OBJECT
public:
    explicit TPOSFrontForm(QWidget *parent = nullptr);

    static const BillRules rules;

    QPushButton *RzBitBtn2;   // 签单保存F12
    QPushButton *RzBitBtn3;   // 检索剪贴板, above the lines; it does nothing

public slots:
    void RzBitBtn2Click(QObject *sender);   // save on account

protected:
    void newBillDefaults() override;
    ReceiptQuery receiptQuery() const override { return ReceiptQuery::unnamed(); }
    void receiptObjects() override;
    bool memberKey(QKeyEvent *event) override;
    bool enterIn(QWidget *field) override;

private:
    GlobalInstance<TPOSFrontForm> m_instance{POSFrontForm, this};
};
