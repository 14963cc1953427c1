#pragma once

#include "counter/BillFrame.h"
#include "platform/ui/GlobalInstance.h"

class TSIGNForm;
extern TSIGNForm *SIGNForm;

// "签单业务": goods a customer takes away on account, counted without prices.
// The save counts the goods out at the site and adds each quantity to what
// the customer holds open on slips; a settlement later prices and takes the
// money for them.
class TSIGNForm : public TBillFrame
{
    Q_OBJECT
public:
    explicit TSIGNForm(QWidget *parent = nullptr);
    static const BillRules rules;
    // The slip's grid: goods and quantity; the quantity completes the line.
    static QList<LineColumn> columns();

protected:
    ReceiptQuery receiptQuery() const override { return ReceiptQuery::unnamed(); }
    void receiptObjects() override { receiptBalance(); }

private:
    GlobalInstance<TSIGNForm> m_instance{SIGNForm, this};
};
