/*
 * Defines the counter sale window purely as a BillRules value that the constructor hands to
 * TBillFrame; the class overrides none of the frame's methods. Options not named in the value keep
 * the defaults BillRules gives them.
 */
#include "OutStockFront.h"

TOutStockFront_FM *OutStockFront_FM = nullptr;

const BillRules TOutStockFront_FM::rules{
    .caption = QStringLiteral("直接取件"),
    .page = QStringLiteral("消费/直接取件"),
    .kind = QStringLiteral("正常"),
    .profile = BookingProfile::Sale,
    .number = {.timing = NumberTiming::BySetting},
    .customer = {.scoreCards = true, .cardPassword = true, .giftRemind = true},
    .lines = {.area = true, .numbers = LineNumbers::Position},
    .payment = {.money = {.paidNow = PaidNow::BalanceFirst, .waiver = true, .creditTest = true}},
    .staff = {.staff = true},
    .receipt = {.templateNo = 1},
    .keys = {.rightStartsLine = true},
};

TOutStockFront_FM::TOutStockFront_FM(QWidget *parent) : TBillFrame(rules, parent) {}
