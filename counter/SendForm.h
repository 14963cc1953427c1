#pragma once

#include "BillFrame.h"
#include "platform/ui/GlobalInstance.h"

class TSendForm;
extern TSendForm *SendForm;

// "赠送业务": goods the shop gives a customer, with quantities and no prices.
// The save counts the goods out at the site and asks nothing; the saved bill
// stays shown, and lines can then be taken off it or added to it ("修改")
// while no operator holds the bill in the lock table.
class TSendForm : public TBillFrame
{
    Q_OBJECT
public:
    explicit TSendForm(QWidget *parent = nullptr);
    static const BillRules rules;

    QPushButton *const RzBitBtn1;   // 打印: the frame's print button under this window's name

protected:
    void FormShow() override;
    void newBillDefaults() override;
    bool enterIn(QWidget *field) override;
    void modeSet(const QString &mode) override;
    void writeChanges(Connection &db, const QString &billNo) override;
    void saved() override;
    void addLineToSaved() override;
    void deleteLineOfSaved() override;
    QString lastLineNo() override;
    ReceiptQuery receiptQuery() const override { return ReceiptQuery::named(); }

private:
    // The shown bill's lines as stored.
    void reloadLines();
    // False, after telling who holds it, when another operator changes the shown bill.
    bool unlocked();
    QString billNo() const { return ADOQuery1->asString(QStringLiteral("out_s_no")); }

    int m_highestStored = 0;   // while "修改": new lines count on after the stored ones

    GlobalInstance<TSendForm> m_instance{SendForm, this};
};
