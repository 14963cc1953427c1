#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "platform/db/Money.h"

// What the payment of a bill is when nobody typed one: at the end of every
// line and when the payment field is entered.
enum class PaidNow {
    BalanceFirst,   // the stored balance pays first, cash only for the rest
    WholeAmount,    // the whole bill amount
    AsTyped,        // left to the operator
    RestAfterDeposit,   // 追加收款: the rest after the deposit carried in, less the credit the
                        // balance holds beyond the deposits of the member's open orders, or the
                        // part of the deposit handed back (out of what a member's balance still
                        // holds, never taking it below zero); it is this payment. Where the balance
                        // holds less than the deposit (another bill spent it), at least what
                        // the member's limit lets him owe
};
// What the bill books on the customer's account (out_s_unpaid).
enum class Owed {
    AmountLessPaid,   // the amount less what is paid now and what is waived
    MinusDeposit,     // the deposit only, as credit, which is also its 欠收: the rest is paid when the order is settled
};

// The payment rule of a bill kind, as the bill windows declare it.
struct BillMoneyRule
{
    PaidNow paidNow = PaidNow::WholeAmount;
    Owed owed = Owed::AmountLessPaid;
    bool waiver = false;       // "优惠" may waive the unpaid rest
    bool creditTest = false;   // what the credit limit does not cover is refused
    // A bill that puts nothing on the account passes, though the member owes
    // beyond his limit already: he may still settle by paying.
    bool paidInFullPasses = false;
    bool operator==(const BillMoneyRule &) const = default;
};

// What the bill and the operator give the money of one bill.
struct BillMoneyInput
{
    // The lines' amounts; a bill without lines gives its amount instead.
    QList<Money> lines;
    std::optional<Money> amount;
    // This payment as typed (实际收款, 追加收款, 本单预收); none: the rule's default.
    std::optional<Money> paid;
    Money deposit;             // carried in from the order the bill continues (已收金额)
    bool waiverTicked = false;
    bool walkIn = true;        // the walk-in has no balance and no limit
    Money balance;             // the member's stored balance, positive = credit
    // What the balance holds for the member's orders not yet picked up (their
    // deposits, this bill's own among them): not his to spend on this one.
    Money heldDeposits;
    // The member's credit limit; none: not known, and no proposal reads it.
    std::optional<Money> limit;
    // The credit verdict (refusal) is asked for, on the limit and balance given.
    bool verdict = false;

    // Whether the rule would propose the same payment from both: the same
    // amount (however the lines make it up), deposit, customer and balance.
    // The waiver writes off what the payment leaves and never moves it.
    // Throws as BillMoney::sum.
    bool proposesAsBefore(const BillMoneyInput &o) const;
};

// Every figure of a bill's money, derived in one place.
struct BillMoneyFigures
{
    Money amount;        // the sum of the lines
    Money defaultPaid;   // what the rule proposes to pay now
    Money paid;          // this payment, to the cent
    Money waiver;        // out_s_freepaid
    Money onAccount;     // what the save books on the account (out_s_unpaid): the balance falls by it
    Money owed;          // 本单欠收: what this bill leaves owed once the deposit, this payment and the waiver count
    Money balanceAfter;  // the member's balance once the bill is booked
    Money due;           // what the cash dialog asks for
    Money wholeRest;     // the amount less the deposit carried in (a surplus handed back as the proposal hands it
                         // back), or what the limit needs beyond it: what 追收款F9 asks for
    // Why the bill may not be saved as it stands: the credit verdict, or a
    // walk-in's payment beyond what the bill takes from him or pays him out
    // (with that figure). Empty: it may be saved.
    QString refusal;
};

namespace BillMoney {
// Throws std::out_of_range with "金额超出可记录的范围：…" when a line, the
// lines' sum, the payment or what the bill leaves on the account or the
// balance is beyond what an amount holds (Money::Limit).
BillMoneyFigures compute(const BillMoneyRule &rule, const BillMoneyInput &input);
// The lines' sum, refused as a line beyond range is.
Money sum(const QList<Money> &amounts);
// 本单欠收 from the stored or shown header values; receipts compute the same
// in SQL (ReceiptQuery).
Money owed(Money amount, Money deposit, Money paid, Money waiver);
// A payment is taken to the cent: one typed finer (money keeps four
// decimals) is refused with what was typed, never rounded unseen. Empty:
// the payment may be saved.
QString finerThanCents(Money typed);
// Of a deposit carried in, what a bill that puts `onAccount` on the account
// uses: at most that. The rest stays credit where the deposit's own bill put
// it, counted once, on its day. OutStockSql::owedExpression is the same in SQL.
Money depositUsed(Money onAccount, Money deposit);
// 欠收: what the bill puts on the account less the deposit it uses.
Money owedOf(Money onAccount, Money deposit);
// Whether a bill that puts `onAccount` on the account takes a member with
// `balance` beyond his credit `limit`. A bill moves whole cents: what is
// beyond by less than a cent (a balance finer than a cent from old data) is
// within, so a payment the balance shown proposes passes and no refusal asks
// for a part of a cent.
bool beyondLimit(Money onAccount, Money balance, Money limit);
}
