#pragma once

#include "counter/BillFrame.h"
#include "platform/ui/GlobalInstance.h"

class TSignMoneyForm;
extern TSignMoneyForm *SignMoneyForm;

// "签单业务": work the customer takes wholly on account. The bill is an
// ordinary "正常" one whose whole amount stays owed; nothing else is booked,
// so its debt shows only where the bills' unpaid amounts are summed, the
// receipt's balance among them.
class TSignMoneyForm : public TBillFrame
{
    Q_OBJECT
public:
    explicit TSignMoneyForm(QWidget *parent = nullptr);

    static const BillRules rules;

    // This window's 扩片员 field is the fourth of its header, as its staff know it.
    DBButtonEdit *RzDBButtonEdit4;
    QLineEdit *RzEdit5;

protected:
    void receiptObjects() override;

private:
    GlobalInstance<TSignMoneyForm> m_instance{SignMoneyForm, this};
};
