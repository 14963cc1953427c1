#pragma once

#include "PrepaidOrderGroup.h"
#include "counter/BillFrame.h"
#include "platform/ui/GlobalInstance.h"

class TOutStockFrontCheck_FM;
extern TOutStockFrontCheck_FM *OutStockFrontCheck_FM;

// "预收取件": hands out the work of a prepaid order and collects the rest.
// The order's number is typed into the number box; an open order is shown
// read-only, and the pick-up bill is built from its rows of PrepaidItem: the
// rolls priced at the customer's member price and an open line for the
// prints. The deposit counts as paid; 追加收款 is what is paid on top of it.
// The save numbers the bill after the order with "A", closes the order and
// books the stock, the customer's totals and the points of the order's card.
//
// Besides the frame's boxes: the order group (GroupBox1 over ADOQuery3) with
// the number box (Edit1 of the pick-up; the frame's Edit1 is the walk-in
// name), the order's customer name RzEdit1 and balance RzEdit2 under Label15.
// The staff boxes 业务员, 修片员, 调色员, 扩片员 are the frame's RzDBButtonEdit2
// to RzDBButtonEdit5.
class TOutStockFrontCheck_FM : public TBillFrame
{
    Q_OBJECT
public:
    explicit TOutStockFrontCheck_FM(QWidget *parent = nullptr);

    static const BillRules rules;

    // GroupBox1 "预收单据信息": the order found, read-only
    PrepaidOrderGroup *GroupBox1;
    QLineEdit *OrderNoBox;   // 单据号: the order's number is typed here
    QLabel *Label15;         // the member class + "客户"
    Dataset *ADOQuery3;      // the order

protected:
    void newBillDefaults() override;
    void continuedFound(const Dataset &order) override;
    void beforeWrite() override;
    // The order's card earns the points, as beforeWrite() takes it.
    QString cardTypeAtSave() override { return cardTypeOf(m_orderCard); }
    ReceiptQuery receiptQuery() const override { return ReceiptQuery::named(); }
    void receiptObjects() override;
    bool enterIn(QWidget *field) override;

private:
    QString m_orderCard;   // the order's ScoreCardNo

    GlobalInstance<TOutStockFrontCheck_FM> m_instance{OutStockFrontCheck_FM, this};
};
