#include "BillMoney.h"

#include <stdexcept>

namespace {

// The least payment that leaves the member owing within his limit, where
// the rule tests it and the limit is known.
std::optional<Money> leastWithinLimit(const BillMoneyRule &rule, const BillMoneyInput &in, Money amount)
{
    if (!rule.creditTest || in.walkIn || !in.limit)
        return std::nullopt;
    return amount - in.balance - *in.limit;
}

// The surplus of a deposit over the bill (a payment below zero) as far as
// it is handed back: a member's deposit went onto his balance, and another
// bill may have spent of it since, so no more is paid out than leaves his
// balance at zero, and nothing where the bill alone takes it below. The
// walk-in's deposit is held nowhere else: his surplus is his.
Money handedBack(const BillMoneyInput &in, Money amount, Money surplus)
{
    if (in.walkIn || surplus >= Money())
        return surplus;
    const Money most = amount - in.balance;
    if (most > Money())
        return {};
    return surplus < most ? most : surplus;
}

Money defaultPaid(const BillMoneyRule &rule, const BillMoneyInput &in, Money amount)
{
    switch (rule.paidNow) {
    case PaidNow::BalanceFirst:
        // The walk-in has no balance: he pays the bill, and a return is paid out to him.
        if (in.walkIn)
            return amount;
        return amount > in.balance ? amount - in.balance : Money();
    case PaidNow::WholeAmount:
        return amount;
    case PaidNow::AsTyped:
        return {};
    case PaidNow::RestAfterDeposit: {
        const Money rest = amount - in.deposit;
        // A member's deposits went onto his stored balance when he left them,
        // each for its own order: only what he holds beyond them pays here.
        // More deposit than the bill costs: the surplus is handed back.
        const Money spare = in.walkIn ? Money() : in.balance - in.heldDeposits;
        Money paid = rest < Money()     ? handedBack(in, amount, rest)
                     : spare <= Money() ? rest
                     : rest > spare     ? rest - spare
                                        : Money();
        // Another bill may have spent of the deposit since: what the balance
        // no longer holds is paid now, as far as his limit does not cover it.
        if (const std::optional<Money> least = leastWithinLimit(rule, in, amount); least && *least > paid)
            paid = *least;
        return paid;
    }
    }
    return {};
}
}

Money BillMoney::sum(const QList<Money> &amounts)
{
    // Each amount is within the limit, so a running sum far below what the
    // units hold is checked at each step.
    Money total;
    for (const Money &m : amounts)
        total = (total + m.checked()).checked();
    return total;
}

bool BillMoneyInput::proposesAsBefore(const BillMoneyInput &o) const
{
    const auto total = [](const BillMoneyInput &in) { return in.amount ? *in.amount : BillMoney::sum(in.lines); };
    return total(*this) == total(o) && deposit == o.deposit && walkIn == o.walkIn && balance == o.balance
        && heldDeposits == o.heldDeposits && limit == o.limit;
}

Money BillMoney::depositUsed(Money onAccount, Money deposit)
{
    if (onAccount <= Money() || deposit <= Money())
        return {};
    return onAccount < deposit ? onAccount : deposit;
}

Money BillMoney::owedOf(Money onAccount, Money deposit)
{
    return onAccount - depositUsed(onAccount, deposit);
}

bool BillMoney::beyondLimit(Money onAccount, Money balance, Money limit)
{
    return onAccount - balance - limit >= Money::fromUnits(Money::Scale / 100);
}

Money BillMoney::owed(Money amount, Money deposit, Money paid, Money waiver)
{
    return owedOf(amount - paid - waiver, deposit);
}

QString BillMoney::finerThanCents(Money typed)
{
    if (typed == typed.rounded(2))
        return {};
    return QStringLiteral("收款金额最多两位小数：") + typed.toString(4);
}

BillMoneyFigures BillMoney::compute(const BillMoneyRule &rule, const BillMoneyInput &in)
{
    BillMoneyFigures f;
    f.amount = in.amount ? *in.amount : sum(in.lines);
    f.defaultPaid = defaultPaid(rule, in, f.amount).rounded(2);
    // Money keeps four decimals and the bill two: a payment is what the
    // customer hands over, to the cent, and the window shows it so.
    f.paid = (in.paid ? *in.paid : f.defaultPaid).rounded(2);
    const Money deposit = rule.owed == Owed::MinusDeposit ? Money() : in.deposit;
    const Money rest = f.amount - deposit - f.paid;
    // Paid beyond the amount leaves nothing to write off: a waiver below zero
    // would take the surplus off the customer's account unseen.
    f.waiver = rule.waiver && in.waiverTicked && rest > Money() ? rest : Money();
    f.onAccount = rule.owed == Owed::MinusDeposit ? -f.paid : f.amount - f.paid - f.waiver;
    // An order owes nothing yet: its deposit stands on the account as credit
    // until the settlement takes it up.
    f.owed = rule.owed == Owed::MinusDeposit ? f.onAccount : owed(f.amount, deposit, f.paid, f.waiver);
    f.balanceAfter = in.walkIn ? Money() : in.balance - f.onAccount;
    f.due = f.paid;
    f.wholeRest = handedBack(in, f.amount, f.amount - in.deposit);
    // 追收款 asks for the whole rest, and more where the balance no longer
    // holds the deposit and the limit does not cover it: never a payment
    // the save would refuse.
    if (const std::optional<Money> least = leastWithinLimit(rule, in, f.amount); least && *least > f.wholeRest)
        f.wholeRest = *least;
    f.wholeRest = f.wholeRest.rounded(2);
    // A figure no bill or balance can hold is refused here, where every
    // window's money is worked out, before the save proposes or books it.
    for (const Money *figure : {&f.amount, &f.paid, &f.waiver, &f.onAccount, &f.owed, &f.balanceAfter, &f.wholeRest})
        figure->checked();
    // The walk-in has no account to keep money on: he pays at most what the
    // bill leaves to pay (the cash dialog hands back the change), and nothing
    // on a return, which pays him out; he is paid out at most what a return
    // (or a deposit beyond the bill) gives back, and nothing on a sale. An
    // order takes its deposit whatever it comes to, and a payment the rule
    // leaves to the operator is no sale's.
    const Money leftToPay = f.amount - in.deposit;
    const Money most = leftToPay > Money() ? leftToPay : Money();
    const Money least = leftToPay < Money() ? leftToPay : Money();
    if (in.walkIn && rule.owed == Owed::AmountLessPaid && rule.paidNow != PaidNow::AsTyped) {
        if (f.paid > most)
            f.refusal = QStringLiteral("普客收款不能超过本单应收金额 %1！").arg(most.rounded(2).toString());
        else if (f.paid < least.rounded(2))
            f.refusal = QStringLiteral("普客退款不能超过本单应退金额 %1！").arg((-least).rounded(2).toString());
    }
    // What the member owes once the bill is booked, against his limit.
    if (rule.creditTest && in.verdict && !in.walkIn && in.limit && !(rule.paidInFullPasses && f.onAccount <= Money())
        && beyondLimit(f.onAccount, in.balance, *in.limit))
        f.refusal = QStringLiteral("该客户额度不足，不容许欠款！");
    return f;
}
