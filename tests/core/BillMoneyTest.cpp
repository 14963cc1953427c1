#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "core/BillMoney.h"

namespace {

Money m(const char *text)
{
    return Money::parse(QString::fromLatin1(text));
}

// One bill: the kind's rule, its inputs and every figure the model must give.
struct Case
{
    const char *name;
    BillMoneyRule rule;
    BillMoneyInput in;
    const char *paid, *waiver, *onAccount, *owed, *balanceAfter;
    const char *refusal = "";
};

constexpr const char *Refused = "该客户额度不足，不容许欠款！";

BillMoneyInput bill(std::initializer_list<const char *> lines, std::optional<const char *> paid = std::nullopt)
{
    BillMoneyInput in;
    for (const char *l : lines)
        in.lines << m(l);
    if (paid)
        in.paid = m(*paid);
    return in;
}
BillMoneyInput member(BillMoneyInput in, const char *balance, const char *limit = "0")
{
    in.walkIn = false;
    in.balance = m(balance);
    in.limit = m(limit);
    in.verdict = true;
    return in;
}
// The bill's order's deposit, which its balance holds for it.
BillMoneyInput deposit(BillMoneyInput in, const char *amount)
{
    in.deposit = m(amount);
    in.heldDeposits = in.heldDeposits + m(amount);
    return in;
}
// The deposits of the member's other orders not yet picked up.
BillMoneyInput otherOrders(BillMoneyInput in, const char *deposits)
{
    in.heldDeposits = in.heldDeposits + m(deposits);
    return in;
}
BillMoneyInput waived(BillMoneyInput in)
{
    in.waiverTicked = true;
    return in;
}

const BillMoneyRule directPickUp{PaidNow::BalanceFirst, Owed::AmountLessPaid, true, true};
const BillMoneyRule pointOfSale{PaidNow::WholeAmount, Owed::AmountLessPaid, false, true};
const BillMoneyRule onAccountSlip{PaidNow::AsTyped, Owed::AmountLessPaid, false, false};
const BillMoneyRule prepaidPickUp{PaidNow::RestAfterDeposit, Owed::AmountLessPaid, true, true};
const BillMoneyRule order{PaidNow::BalanceFirst, Owed::MinusDeposit, false, true};
const BillMoneyRule settlement{PaidNow::WholeAmount, Owed::AmountLessPaid, false, true, true};

class BillMoneyTable : public testing::TestWithParam<Case>
{
};

TEST_P(BillMoneyTable, GivesEveryFigure)
{
    const Case &c = GetParam();
    const BillMoneyFigures f = BillMoney::compute(c.rule, c.in);
    EXPECT_EQ(f.paid.toString(), QString::fromLatin1(c.paid));
    EXPECT_EQ(f.due, f.paid);
    EXPECT_EQ(f.waiver.toString(), QString::fromLatin1(c.waiver));
    EXPECT_EQ(f.onAccount.toString(), QString::fromLatin1(c.onAccount));
    EXPECT_EQ(f.owed.toString(), QString::fromLatin1(c.owed));
    EXPECT_EQ(f.balanceAfter.toString(), QString::fromLatin1(c.balanceAfter));
    EXPECT_EQ(f.refusal, QString::fromUtf8(c.refusal));
}

INSTANTIATE_TEST_SUITE_P(
    BillKinds, BillMoneyTable,
    testing::Values(
        // Direct pick-up: the stored balance pays first.
        Case{"DirectWalkIn", directPickUp, bill({"10", "20"}), "30.00", "0.00", "0.00", "0.00", "0.00"},
        Case{"DirectBalanceCovers", directPickUp, member(bill({"30"}), "100"), "0.00", "0.00", "30.00", "30.00",
             "70.00"},
        Case{"DirectBalancePart", directPickUp, member(bill({"30"}), "20"), "10.00", "0.00", "20.00", "20.00",
             "0.00"},
        Case{"DirectInDebtPaysTheDebtToo", directPickUp, member(bill({"30"}), "-50"), "80.00", "0.00", "-50.00",
             "-50.00", "0.00"},
        Case{"DirectWaiverFollowsALineAdded", directPickUp, waived(bill({"30", "10"}, "35")), "35.00", "5.00",
             "0.00", "0.00", "0.00"},
        Case{"DirectPaidBeyondWaivesNothing", directPickUp, member(waived(bill({"40"}, "40")), "0"), "40.00", "0.00",
             "0.00", "0.00", "0.00"},
        Case{"DirectOverLimit", directPickUp, member(bill({"30"}, "5"), "20"), "5.00", "0.00", "25.00", "25.00",
             "-5.00", Refused},
        Case{"DirectAtLimitPasses", directPickUp, member(bill({"30"}, "10"), "20"), "10.00", "0.00", "20.00",
             "20.00", "0.00"},
        Case{"DirectInDebtBeyondTheLimitIsRefusedPaidInFull", directPickUp, member(bill({"30"}, "30"), "-100", "50"),
             "30.00", "0.00", "0.00", "0.00", "-100.00", Refused},
        Case{"SettlementInDebtPaidInFullPasses", settlement, member(bill({"30"}), "-100", "50"), "30.00", "0.00",
             "0.00", "0.00", "-100.00"},
        Case{"SettlementOnAccountOverLimit", settlement, member(bill({"30"}, "0"), "-30", "50"), "0.00", "0.00",
             "30.00", "30.00", "-60.00", Refused},
        // The walk-in has no account to keep a surplus on: it is change.
        Case{"DirectWalkInPaysAtMostTheBill", directPickUp, bill({"70"}, "100"), "100.00", "0.00", "-30.00", "-30.00",
             "0.00", "普客收款不能超过本单应收金额 70.00！"},
        // A walk-in's return is paid out to him; nothing is taken on it.
        Case{"DirectWalkInReturnIsPaidOut", directPickUp, bill({"-8"}), "-8.00", "0.00", "0.00", "0.00", "0.00"},
        Case{"DirectWalkInReturnTakesNothing", directPickUp, bill({"-8"}, "5"), "5.00", "0.00", "-13.00", "-13.00",
             "0.00", "普客收款不能超过本单应收金额 0.00！"},
        Case{"PosWalkInReturnOnAccount", pointOfSale, bill({"-8"}, "0"), "0.00", "0.00", "-8.00", "-8.00", "0.00"},
        // He is paid out at most what he returns, and nothing on a sale.
        Case{"DirectWalkInReturnPaidOutLess", directPickUp, bill({"-15"}, "-10"), "-10.00", "0.00", "-5.00", "-5.00",
             "0.00"},
        Case{"DirectWalkInReturnPaidOutBeyond", directPickUp, bill({"-15"}, "-20"), "-20.00", "0.00", "5.00", "5.00",
             "0.00", "普客退款不能超过本单应退金额 15.00！"},
        Case{"PosWalkInReturnPaidOutBeyond", pointOfSale, bill({"-15"}, "-15.01"), "-15.01", "0.00", "0.01", "0.01",
             "0.00", "普客退款不能超过本单应退金额 15.00！"},
        Case{"PosWalkInSalePaysNothingOut", pointOfSale, bill({"15"}, "-1"), "-1.00", "0.00", "16.00", "16.00", "0.00",
             "普客退款不能超过本单应退金额 0.00！"},
        Case{"PickUpWalkInHandedBackBeyondTheSurplus", prepaidPickUp, deposit(bill({"30"}, "-30"), "50"), "-30.00",
             "0.00", "60.00", "10.00", "0.00", "普客退款不能超过本单应退金额 20.00！"},
        Case{"PickUpWalkInIsHandedTheSurplusBack", prepaidPickUp, deposit(bill({"30"}), "50"), "-20.00", "0.00",
             "50.00", "0.00", "0.00"},
        Case{"PickUpWalkInPaysNothingOnASurplus", prepaidPickUp, deposit(bill({"30"}, "5"), "50"), "5.00", "0.00",
             "25.00", "0.00", "0.00", "普客收款不能超过本单应收金额 0.00！"},
        Case{"SlipWalkInAsTyped", onAccountSlip, bill({"15"}, "20"), "20.00", "0.00", "-5.00", "-5.00", "0.00"},
        Case{"DirectPaymentTypedFinerIsCents", directPickUp, bill({"30"}, "1.2346"), "1.23", "0.00", "28.77",
             "28.77", "0.00"},
        // Point of sale: the whole amount unless typed less, the rest on account.
        Case{"PosWalkInOnAccount", pointOfSale, bill({"50"}, "0"), "0.00", "0.00", "50.00", "50.00", "0.00"},
        Case{"PosMemberWithBalance", pointOfSale, member(bill({"24"}), "220"), "24.00", "0.00", "0.00", "0.00",
             "220.00"},
        Case{"PosMemberOnAccountOverLimit", pointOfSale, member(bill({"50"}, "29"), "-80", "100"), "29.00", "0.00",
             "21.00", "21.00", "-101.00", Refused},
        Case{"PosMemberOnAccountAtLimit", pointOfSale, member(bill({"50"}, "30"), "-80", "100"), "30.00", "0.00",
             "20.00", "20.00", "-100.00"},
        // Bill on account: nothing paid unless typed; no credit test of its own.
        Case{"SlipMember", onAccountSlip, member(bill({"15"}), "0"), "0.00", "0.00", "15.00", "15.00", "-15.00"},
        // Prepaid and sorted pick-up: the deposit is in the member's balance already.
        Case{"PickUpMemberLeftTwenty", prepaidPickUp, member(deposit(bill({"60"}), "20"), "20"), "40.00", "0.00",
             "20.00", "0.00", "0.00"},
        Case{"PickUpMemberBalanceHoldsAll", prepaidPickUp, member(deposit(bill({"24"}), "20"), "220"), "0.00",
             "0.00", "24.00", "4.00", "196.00"},
        Case{"PickUpWalkInPaysTheRest", prepaidPickUp, deposit(bill({"60"}), "20"), "40.00", "0.00", "20.00",
             "0.00", "0.00"},
        Case{"PickUpDepositHandedBack", prepaidPickUp, member(deposit(bill({"30"}), "50"), "50"), "-20.00", "0.00",
             "50.00", "0.00", "0.00"},
        Case{"PickUpFullyPaidOwesNothing", prepaidPickUp, member(deposit(bill({"40"}, "0"), "40"), "40"), "0.00",
             "0.00", "40.00", "0.00", "0.00"},
        // Smaller than its deposit, paid nothing: it uses of the deposit what
        // it costs, and the rest stays credit where the order put it.
        Case{"PickUpBelowItsDepositOwesNothing", prepaidPickUp, member(deposit(bill({"44.72"}, "0"), "100"), "100"),
             "0.00", "0.00", "44.72", "0.00", "55.28"},
        Case{"PickUpWaiverAfterTheDeposit", prepaidPickUp, member(waived(deposit(bill({"40"}, "10"), "20")), "20"),
             "10.00", "10.00", "20.00", "0.00", "0.00"},
        // The balance holds the deposits of his other orders too: those are not spent here.
        Case{"PickUpLeavesAnotherOrdersDeposit", prepaidPickUp,
             member(otherOrders(deposit(bill({"40"}), "30"), "20"), "50"), "10.00", "0.00", "30.00", "0.00", "20.00"},
        Case{"PickUpSpendsOnlyTheCreditBeyondTheDeposits", prepaidPickUp,
             member(otherOrders(deposit(bill({"40"}), "30"), "20"), "56"), "4.00", "0.00", "36.00", "6.00", "20.00"},
        Case{"PickUpInDebtElsewherePaysItsOwnRest", prepaidPickUp, member(deposit(bill({"100"}), "50"), "10", "100"),
             "50.00", "0.00", "50.00", "0.00", "-40.00"},
        // Another bill spent of the deposit the balance held: what the limit
        // does not cover is proposed on top of the rest, and passes.
        Case{"PickUpDepositSpentElsewhereWithoutCredit", prepaidPickUp, member(deposit(bill({"62"}), "20"), "5"),
             "57.00", "0.00", "5.00", "0.00", "0.00"},
        Case{"PickUpDepositSpentElsewhereWithinTheLimit", prepaidPickUp,
             member(deposit(bill({"62"}), "20"), "5", "10"), "47.00", "0.00", "15.00", "0.00", "-10.00"},
        Case{"PickUpDepositSpentElsewhereWaivedStillPasses", prepaidPickUp,
             member(waived(deposit(bill({"62"}), "20")), "5"), "57.00", "0.00", "5.00", "0.00", "0.00"},
        Case{"PickUpOverLimit", prepaidPickUp, member(deposit(bill({"100"}, "10"), "20"), "20", "50"), "10.00",
             "0.00", "90.00", "70.00", "-70.00", Refused},
        // An order: its deposit goes on the account, the rest is owed until it is settled.
        // Its 欠收 is the deposit as credit: it owes nothing until it is settled.
        Case{"OrderDeposit", order, member(bill({"93.50"}, "30"), "0"), "30.00", "0.00", "-30.00", "-30.00", "30.00"},
        Case{"OrderBalanceFirst", order, member(bill({"93.50"}), "50"), "43.50", "0.00", "-43.50", "-43.50",
             "93.50"},
        Case{"OrderInDebtBeyondTheLimit", order, member(bill({"10"}, "0"), "-500", "300"), "0.00", "0.00", "0.00",
             "0.00", "-500.00", Refused},
        Case{"OrderInDebtWithinTheLimit", order, member(bill({"10"}, "0"), "-500", "500"), "0.00", "0.00", "0.00",
             "0.00", "-500.00"}),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// 追收款 asks for the whole rest after the deposit, and what the limit needs
// beyond it where the balance no longer holds the deposit.
TEST(BillMoney, CollectAsksForAtLeastWhatTheLimitNeeds)
{
    const struct { const char *balance, *limit, *asked; } cases[] = {
        {"5", "0", "57.00"}, {"5", "10", "47.00"}, {"5", "100", "42.00"}, {"80", "0", "42.00"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.limit);
        EXPECT_EQ(BillMoney::compute(prepaidPickUp, member(deposit(bill({"62"}, "0"), "20"), c.balance, c.limit))
                      .wholeRest.toString(),
                  QLatin1String(c.asked));
    }
    // The walk-in, and a limit not known: the whole rest.
    EXPECT_EQ(BillMoney::compute(prepaidPickUp, deposit(bill({"62"}), "20")).wholeRest.toString(), QStringLiteral("42.00"));
    BillMoneyInput unknown = member(deposit(bill({"62"}), "20"), "5");
    unknown.limit.reset();
    EXPECT_EQ(BillMoney::compute(prepaidPickUp, unknown).wholeRest.toString(), QStringLiteral("42.00"));
}

// More deposit than the pick-up costs: the surplus is handed back out of
// what the member's balance still holds (another bill may have spent of the
// deposit), never taking the balance below zero, and never below the least
// payment his limit lets the save take. 追收款 asks the same. What is
// proposed is what the save then takes.
TEST(BillMoney, ASurplusIsHandedBackOnlyOutOfTheBalance)
{
    const struct { const char *balance, *limit, *deposit, *amount, *proposed, *balanceAfter; } cases[] = {
        {"100", "0", "100", "51.50", "-48.50", "0.00"},    // the deposit all there: the whole surplus
        {"150", "0", "100", "51.50", "-48.50", "50.00"},   // credit beyond it stays on the balance
        {"4", "0", "100", "51.50", "47.50", "0.00"},       // spent elsewhere: the limit needs a payment
        {"4", "1000", "100", "51.50", "0.00", "-47.50"},   // nothing handed back, the rest on account
        {"2.45", "10", "20", "12", "0.00", "-9.55"},
        {"30", "0", "50", "30", "0.00", "0.00"},           // what is left pays the bill: nothing back
        {"40", "0", "50", "30", "-10.00", "0.00"},
        {"-5", "100", "50", "30", "0.00", "-35.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.balance) + " within " + c.limit + ", " + c.deposit + " for " + c.amount);
        const BillMoneyFigures f =
            BillMoney::compute(prepaidPickUp, member(deposit(bill({c.amount}), c.deposit), c.balance, c.limit));
        EXPECT_EQ(f.paid.toString(), QLatin1String(c.proposed));
        EXPECT_EQ(f.wholeRest, f.paid);
        EXPECT_EQ(f.balanceAfter.toString(), QLatin1String(c.balanceAfter));
        EXPECT_EQ(f.refusal, QString());
        if (f.paid < Money())
            EXPECT_GE(f.balanceAfter, Money());
    }
    // The walk-in's surplus is his, whatever: no balance holds it.
    EXPECT_EQ(BillMoney::compute(prepaidPickUp, deposit(bill({"51.50"}), "100")).paid.toString(),
              QStringLiteral("-48.50"));
}

// A bill moves whole cents: a member is beyond his limit by a cent or more,
// never by what a balance finer than a cent leaves over.
TEST(BillMoney, TheLimitIsComparedToTheCent)
{
    const struct { const char *onAccount, *balance, *limit; bool beyond; } cases[] = {
        {"10.01", "10.005", "0", false},   // proposed from the balance shown, 10.01
        {"10.02", "10.005", "0", true},
        {"0", "-0.005", "0", false},       // paid in full on a debt of half a cent
        {"25", "0", "24.99", true},
        {"25", "0", "24.995", false},
        {"60", "10", "50", false},
        {"60", "10", "49.99", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.onAccount) + " on " + c.balance + " within " + c.limit);
        EXPECT_EQ(BillMoney::beyondLimit(m(c.onAccount), m(c.balance), m(c.limit)), c.beyond);
    }
    // The payment the balance shown proposes passes the verdict on the balance stored.
    BillMoneyInput in = member(bill({"30"}, "19.99"), "10.005");
    EXPECT_EQ(BillMoney::compute(directPickUp, in).refusal, QString());
}

TEST(BillMoney, HeaderOnlyBillsTakeTheirAmountAndPayment)
{
    // A top-up: no lines, no amount, the payment typed goes onto the balance.
    BillMoneyInput in = member({}, "20");
    in.amount = Money();
    in.paid = m("150");
    const BillMoneyFigures f = BillMoney::compute({PaidNow::AsTyped}, in);
    EXPECT_EQ(f.onAccount.toString(), QStringLiteral("-150.00"));
    EXPECT_EQ(f.balanceAfter.toString(), QStringLiteral("170.00"));
    EXPECT_EQ(f.due.toString(), QStringLiteral("150.00"));
}

// Every figure a bill derives stays within what an amount holds, or the
// bill is refused before anything proposes or books it.
TEST(BillMoney, FiguresBeyondWhatAnAmountHoldsAreRefusedNotWrappedRound)
{
    const Money half = m("60000000000");
    const struct
    {
        const char *name;
        BillMoneyRule rule;
        BillMoneyInput in;
        const char *message;
    } cases[] = {
        {"the lines' sum", pointOfSale, bill({"60000000000", "60000000000"}), "金额超出可记录的范围：120000000000.00"},
        {"a line", pointOfSale, bill({"100000000000"}), "金额超出可记录的范围：100000000000.00"},
        // The balance pays first: a debt adds to what is asked now.
        {"the payment proposed", directPickUp, member(bill({"60000000000"}), "-60000000000"),
         "金额超出可记录的范围：120000000000.00"},
        {"the balance after", {PaidNow::AsTyped}, member(bill({"60000000000"}, "0"), "-60000000000"),
         "金额超出可记录的范围：-120000000000.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            BillMoney::compute(c.rule, c.in);
            ADD_FAILURE() << "a figure beyond range was taken";
        } catch (const std::out_of_range &e) {
            EXPECT_EQ(QString::fromStdString(e.what()), QString::fromUtf8(c.message));
        }
    }
    // Up to the limit a bill is exact to the cent.
    const Money most = m("99999999999.99");
    EXPECT_EQ(BillMoney::compute(pointOfSale, bill({"39999999999.99", "60000000000"})).paid, most);
    EXPECT_EQ(BillMoney::sum({half, -half, half}), half);
}

}
