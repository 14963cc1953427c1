/*
 * Sets up a bill without customer or payment almost entirely through the rules of TBillFrame.
 * StockBillKind::make fills in the rules and the constructor passes them to the frame, then hides
 * the money fields and sizes two columns. The overrides supply what the switched-off inputs would
 * have given: the customer, the ready time and the receipt's texts.
 */
#include "StockBill.h"

#include <QHeaderView>
#include <algorithm>

#include "counter/BillReceipt.h"
#include "core/OutStockSql.h"

StockBillKind StockBillKind::make(const QString &caption, const QString &kind, BookingProfile profile, int itemNoWidth,
                                  int goodsNoWidth)
{
    // Designated initialisers must keep the order in which the members are declared; members not
    // named here keep their defaults.
    return {
        .rules =
            {
                .caption = caption,
                .page = caption,
                .kind = kind,
                .profile = profile,
                .number = {.key = QStringLiteral("WORKSHOP"),
                           .timing = NumberTiming::BySetting,
                           .showStartsNew = false,
                           .failureMode = QStringLiteral("新增帐单"),
                           .failureText = QStringLiteral("数据库发生错误，请重新输入")},
                .customer = {.box = false, .lookup = false, .walkInName = false},
                .lines = {.itemNo = true, .prices = false, .memberPrices = false, .startAtNew = true},
                .payment = {.money = {.paidNow = PaidNow::AsTyped}, .collect = false},
                .staff = {.readyTime = false},
                .receipt = {.templateNo = 1, .memoList = false},
            },
        .itemNoWidth = itemNoWidth,
        .goodsNoWidth = goodsNoWidth,
    };
}

TStockBillForm::TStockBillForm(const StockBillKind &kind, QWidget *parent) : TBillFrame(kind.rules, parent)
{
    setPaidShown(false);
    showHeaderField(DBEdit9, false);
    auto width = [this](int column, int pixels) {
        // Never narrower than its caption.
        const QFontMetrics metrics = DBGrid1->horizontalHeader()->fontMetrics();
        // With a caption 60 pixels wide the minimum is 72, so a requested 50 becomes 72 and a
        // requested 100 stays.
        pixels = std::max(pixels, metrics.horizontalAdvance(DBGrid1->column(column).caption) + 12);
        // Set in the column's record and in the view, so that the two agree.
        DBGrid1->column(column).width = pixels;
        DBGrid1->setColumnWidth(column, pixels);
    };
    width(1, kind.itemNoWidth);
    // A width of 0 falls back to the header's default section size, which is still raised to the
    // caption's minimum.
    width(ColGoodsNo, kind.goodsNoWidth > 0 ? kind.goodsNoWidth : DBGrid1->horizontalHeader()->defaultSectionSize());
}

void TStockBillForm::newBillDefaults()
{
    setHeader(QStringLiteral("out_s_cust_no"), placeholderCustomer());
    // The ready time has no input on this bill, so it copies the bill's time, which must already
    // be in the header row.
    setHeader(QStringLiteral("out_s_readytime"), ADOQuery1->value(QStringLiteral("out_s_time")));
}

void TStockBillForm::receiptObjects()
{
    // Taken from the rules, so the texts go to the same template number that make sets.
    const int receipt = rules().receipt.templateNo;
    const QString custNo = ADOQuery1->asString(QStringLiteral("out_s_cust_no"));
    const QDateTime time = ADOQuery1->asDateTime(QStringLiteral("out_s_time"));
    // What all bills of the placeholder carried up to this one: 0.00 unless
    // someone put money on them.
    BillReceipt::setText(receipt, QStringLiteral("KHYE"), OutStockSql::balanceAsOf(db(), custNo, time).toString());
    BillReceipt::setText(receipt, QStringLiteral("KHLJ"), OutStockSql::consumptionAsOf(db(), custNo, time).toString());
    // The receipt keeps the contact of the last one printed; this bill has none.
    BillReceipt::setText(receipt, QStringLiteral("NormalContact"), QStringLiteral("[ADOQuery1.CustomerName]"));
}
