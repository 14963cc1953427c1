#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "platform/db/Money.h"

class Connection;
class SqlDialect;

// Statements on the bill tables that several windows share.
namespace OutStockSql {

// The condition every list, sum and balance puts on live bills. The flag
// column compares without regard to case on both engines, so bills written
// "OnLine" by older statements count too.
inline QString liveFilter() { return QStringLiteral("[Delete] = 'Online'"); }
// A sub-select: the points of the live bills written from the time bound
// first up to, not including, the one bound second, whose card number lies
// between the two expressions, compared as text in byte order.
QString cardPointsBetween(const SqlDialect &dialect, const QString &startExpression,
                          const QString &endExpression);
// The condition of a search among "预收" bills: only those that no live bill
// continues are open, so a voided pick-up opens its order again.
inline const QString &openPrepaidCondition()
{
    static const QString condition = QStringLiteral("out_s_no not in( select distinct out_s_prepaid_no from out_stock "
                                                    "where out_s_prepaid_no is not null  and %1 )")
                                         .arg(liveFilter());
    return condition;
}

// The select of an open prepaid order by its number, the one bound value: a
// live "预收" bill that no live bill continues. A voided order is never open,
// though its voided pick-up would open it again, since its deposit was taken
// back with it. Yields the order's row, or none.
QString openPrepaidOrder();
// The select of the open prepaid orders not sorted yet whose ready time lies
// before the one bound value, each with its customer's name (CustName).
QString unsortedPrepaidOrdersBefore();
// Of a live "预收" row named out_stock: no live bill continues it.
QString openOrderCondition();
// Whether a live bill other than `self` continues the order: its sorting or
// another pick-up, saved at another counter since the order was found.
bool prepaidOrderContinued(Connection &db, const QString &orderNo, const QString &self);

// Holds a bill's row to the end of the caller's transaction and changes
// nothing in it: a save or a void of that bill at another counter waits for
// the caller's transaction, or the caller for theirs, and a statement after
// it reads what they committed (the embedded engine holds the whole file
// from the transaction's start). A row that is missing holds nothing.
void holdBill(Connection &db, const QString &billNo);

// Orders a bill's lines as they were entered: the line number read as a
// number, whether a window wrote it "7" or "00007", so "10" follows "9".
// The alias is the line table's, with its dot ("i."), or empty.
inline QString lineOrder(const QString &alias = QString())
{
    return QStringLiteral("length(ltrim(%1out_s_item_no, '0')), ltrim(%1out_s_item_no, '0'), %1out_s_item_no")
        .arg(alias);
}

// 欠收 of a bill row (alias with its dot, "o."), the one rule of every
// window, receipt, list, report and statement row: what the bill put on the
// member's account (out_s_unpaid, what the books count) less what it used of
// the deposit it carried in (out_s_paid, 已收金额), which the deposit's own
// bill credited on its day: at most what it put on the account. So a pick-up
// paid in full with its deposit owes 0, a pick-up smaller than its deposit
// owes 0 and leaves the rest of it where it was counted, a bill that books
// nothing (a sorting bill) owes nothing, a deposit reads as credit, and a
// day's 欠收 and deposits used add up to what its bills left on the accounts.
// Bills never change afterwards, so neither does a past day's figure.
QString owedExpression(const QString &alias = QString());
// What of its deposit the bill used (BillMoney::depositUsed): its 欠收 and
// this are what it put on the account.
QString depositUsedExpression(const QString &alias = QString());

// A customer's balance as of a bill: minus the unpaid amounts of his live bills
// up to and including that time (positive = credit). Zero for the walk-in.
Money balanceAsOf(Connection &db, const QString &customer, const QDateTime &time);
// A customer's cumulative spending as of a bill: the amounts of his live bills
// up to and including that time. Zero for the walk-in.
Money consumptionAsOf(Connection &db, const QString &customer, const QDateTime &time);
// What a customer paid on all his live bills (out_s_thispaid). Zero for the
// walk-in.
Money paidInAll(Connection &db, const QString &customer);

// What a member's balance holds for his prepaid orders not yet picked up:
// their deposits, sorted or not. Zero for the walk-in.
Money heldDeposits(Connection &db, const QString &customer);

// The distinct memos of the bills of a kind, in the order the database
// returns them, for a memo box's drop-down list; blank memos only on request.
QStringList memos(Connection &db, const QString &kind, bool blankToo);

// Whether any bill, live or void, names the customer, the employee as its
// operator, or the goods item on a line: a record that business was done
// with stays.
bool namesCustomer(Connection &db, const QString &customer);
bool namesEmployee(Connection &db, const QString &employee);
bool namesGoods(Connection &db, const QString &goods);

// The number a bill takes when it is voided: its number, a backslash and the
// minutes and seconds of the void (\07:03), so the old number is free again.
QString voidedNumber(const QString &billNo, const QDateTime &serverTime);
// Voids a live bill in one transaction: takes back what its save booked, marks
// it void by the operator at the server time and renames its header and lines.
// A voided "取件" leaves the bill it continued open again (Sended 1), or,
// when it settled an order, returns the order to where it stood before the
// settlement; a settled order is voided with its settlement.
// When that number is taken (the bill's number was given out again and its
// first holder voided at the same minute and second), "-2", "-3" ... follows.
// Returns the new number, or an empty text when the bill is not live (voided
// meanwhile at another counter): then nothing changes. Throws DbError, with
// nothing changed, when a booking cannot be taken back.
QString voidBill(Connection &db, const QString &billNo, const QString &operatorCode, const QDateTime &serverTime);

}
