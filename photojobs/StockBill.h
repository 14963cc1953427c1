#pragma once

#include "counter/BillFrame.h"

// What tells the two production bills apart: their names, the counter their
// save raises and the widths of two grid columns.
struct StockBillKind
{
    BillRules rules;
    int itemNoWidth = 0;    // 服务项目序号
    int goodsNoWidth = 0;   // 商品编码; 0: the grid's default

    // caption: of the window and of its page; kind: out_s_type; profile:
    // Spoiled raises BadNum, Workshop WorkShopNum.
    static StockBillKind make(const QString &caption, const QString &kind, BookingProfile profile, int itemNoWidth,
                              int goodsNoWidth);
};

// An internal bill that takes no money and moves one stock counter of the
// workstation's site: goods codes and quantities, a work time that the print
// counts go by, no customer ("XXXXXXXXX"), every amount 0. Spoiled prints
// and workshop output share one number sequence.
class TStockBillForm : public TBillFrame
{
    Q_OBJECT
public:
    TStockBillForm(const StockBillKind &kind, QWidget *parent = nullptr);

    static QString placeholderCustomer() { return QStringLiteral("XXXXXXXXX"); }

protected:
    void newBillDefaults() override;
    ReceiptQuery receiptQuery() const override { return ReceiptQuery::named(); }
    void receiptObjects() override;
};
