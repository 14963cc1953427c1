#include "OutStockFront.h"

#include "BillReceipt.h"
#include "core/CustomerCodes.h"
#include "core/DataModule.h"

TOutStockFront_FM *OutStockFront_FM = nullptr;

const BillRules TOutStockFront_FM::rules{
    .caption = QStringLiteral("直接取件"),
    .page = QStringLiteral("消费/直接取件"),
    .kind = QStringLiteral("正常"),
    .numberTiming = NumberTiming::BySetting,
    .profile = BookingProfile::Sale,
    .lineNumbers = LineNumbers::Position,
    .areaPricing = true,
    .paidNow = PaidNow::BalanceFirst,
    .waiver = true,
    .staffFields = true,
    .scoreCards = true,
    .cardPassword = true,
    .giftRemind = true,
    .creditTest = true,
    .receipt = 1,
};

TOutStockFront_FM::TOutStockFront_FM(QWidget *parent) : TBillFrame(rules, parent) {}

void TOutStockFront_FM::receiptObjects()
{
    const int receipt = rules.receipt;
    BillReceipt::setText(receipt, QStringLiteral("KHYE"), QString());
    BillReceipt::setText(receipt, QStringLiteral("KHLJ"), QString());
    BillReceipt::setVisible(receipt, QStringLiteral("Memo30"), PrintPriceFlag);
    receiptContact();
    const QString custNo = ADOQuery1->asString(QStringLiteral("out_s_cust_no"));
    if (!CustomerCodes::isWalkIn(custNo)) {
        // As stored after this bill's booking.
        BillReceipt::setText(receipt, QStringLiteral("KHYE"), DataModule1->GetUnpaidAmount(custNo, ADOQFree).toString());
        BillReceipt::setText(receipt, QStringLiteral("KHLJ"), DataModule1->GetConsumeAmount(custNo, ADOQFree).toString());
    }
    BillReceipt::setText(receipt, QStringLiteral("Memo20"),
                         DataModule1->UsePF != 0 ? QStringLiteral("[ADOQuery1.length]*[ADOQuery1.width]")
                                                 : QStringLiteral("[ADOQuery1.good_special]"));
}
