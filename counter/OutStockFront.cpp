#include "OutStockFront.h"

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
