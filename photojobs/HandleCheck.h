#pragma once

#include "counter/BillFrame.h"
#include "platform/ui/GlobalInstance.h"

class THandleCheckForm;
extern THandleCheckForm *HandleCheckForm;

// "整理取件": hands out sorted prepaid work. The order's number is typed;
// its "待取" bill (the number with "H") is loaded and becomes the pick-up in
// place, under the same number: its lines priced again at the customer's
// member price, the deposit counted as paid and 追加收款 paid on top of it.
// The save books what the direct pick-up books: the stock, the customer's
// totals and the points of the order's card, and marks the order picked up.
//
// The number box OrderNoBox lies over the bill's number; the customer's
// class, name and balance are Label15, RzEdit1 and RzEdit2. The staff boxes
// 业务员, 修片员, 扩片员 are RzDBButtonEdit2, RzDBButtonEdit3, RzDBButtonEdit5.
class THandleCheckForm : public TBillFrame
{
    Q_OBJECT
public:
    explicit THandleCheckForm(QWidget *parent = nullptr);

    static const BillRules rules;

    QLineEdit *OrderNoBox;   // 单据号: the prepaid order's number is typed here
    QLabel *Label15;         // the member class + "客户"
    DBEdit *CustomerView;    // 客户编码

protected:
    void newBillDefaults() override;
    void continuedFound(const Dataset &bill) override;
    void beforeWrite() override;
    // The order's card earns the points, as beforeWrite() takes it.
    QString cardTypeAtSave() override { return cardTypeOf(m_orderCard); }
    void writeBody(Connection &db, const QString &billNo) override;
    ReceiptQuery receiptQuery() const override { return ReceiptQuery::unnamed(); }
    void receiptObjects() override;
    bool enterIn(QWidget *field) override;

private:
    void priceLines();
    QString m_orderCard;   // the prepaid order's ScoreCardNo

    GlobalInstance<THandleCheckForm> m_instance{HandleCheckForm, this};
};
