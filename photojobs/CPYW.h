#pragma once

#include "counter/BillFrame.h"
#include "platform/ui/GlobalInstance.h"

class TCPYWForm;
extern TCPYWForm *CPYWForm;

// "冲片业务": a film taken in to be developed, with the work and goods it
// needs, the money paid now and when it will be ready. The customer later
// collects it in "冲片取件".
class TCPYWForm : public TBillFrame
{
    Q_OBJECT
public:
    explicit TCPYWForm(QWidget *parent = nullptr);

    static const BillRules rules;

protected:
    void newBillDefaults() override;
    ReceiptQuery receiptQuery() const override { return ReceiptQuery::unnamed(); }
    void receiptObjects() override { receiptContact(); }

private:
    GlobalInstance<TCPYWForm> m_instance{CPYWForm, this};
};
