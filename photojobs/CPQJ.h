#pragma once

#include "counter/BillFrame.h"
#include "platform/ui/GlobalInstance.h"

class TCPQJForm;
extern TCPQJForm *CPQJForm;

// "冲片取件": the customer collects a film job. The pick-up is a bill of its
// own, numbered after the job with "B"; the job gives only its customer and
// is never changed. Lines are priced at the customer's class price, and the
// customer may not owe more than the credit limit.
class TCPQJForm : public TBillFrame
{
    Q_OBJECT
public:
    explicit TCPQJForm(QWidget *parent = nullptr);

    static const BillRules rules;

    // The frame's ready-time box is this window's 取送时间, and its own job
    // box takes the name the frame gives the ready time elsewhere.
    DBEdit *DBEdit3;   // 冲片单号
    DBEdit *DBEdit7;   // 取送时间

protected:
    void newBillDefaults() override;
    void continuedFound(const Dataset &job) override;
    bool enterIn(QWidget *field) override;
    ReceiptQuery receiptQuery() const override { return ReceiptQuery::unnamed(); }

private:
    GlobalInstance<TCPQJForm> m_instance{CPQJForm, this};
};
