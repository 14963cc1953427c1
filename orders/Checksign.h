#pragma once

#include "counter/BillFrame.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/GlobalInstance.h"

class TCheckSignForm;
extern TCheckSignForm *CheckSignForm;

// "签单结帐": a customer pays for goods taken on credit slips. The window
// shows what his slips hold open; the goods paid for are entered as priced
// lines, and what he does not pay now stays owed within his credit limit.
class TCheckSignForm : public TBillFrame
{
    Q_OBJECT
public:
    explicit TCheckSignForm(QWidget *parent = nullptr);
    static const BillRules rules;

    // The customer's open slip quantities, on the tab "签单明细"
    QTabWidget *PageControl2;
    DataGrid *DBGrid2;
    Dataset *ADOQuery3;

protected:
    void FormShow() override;
    void newBillDefaults() override;
    void customerEntered(const QString &custNo) override;
    bool enterIn(QWidget *field) override;
    void saved() override;
    ReceiptQuery receiptQuery() const override { return ReceiptQuery::unnamed(); }
    void receiptObjects() override { receiptBalance(); }

private:
    void buildPanel3();
    GlobalInstance<TCheckSignForm> m_instance{CheckSignForm, this};
};
