#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "SettlementMoney.h"
#include "platform/db/Money.h"
#include "platform/db/SqlConditions.h"

class Connection;
class Dataset;

// Statements on the order rows of the bill tables: the lists of the
// production desks and the settlements, the marks of the steps and the two
// settlements. Every write is conditional on the state the list showed, so
// two desks or two counters on one database never overwrite each other.
namespace OrderSql {

// The production steps in the order an order passes them.
enum class Step { Retouch, Colour, Enlarge };

// What a list selects among the live orders.
struct ListFilter
{
    QString kind;                   // out_s_type; empty: every kind
    QString state = QStringLiteral("订单");
    // The step flags the list requires; unset: either.
    std::optional<bool> XPState, TSState, KPState;
    bool openPrepaid = false;       // only prepaid orders no live bill continues
    QString customer;               // part of the customer code, as typed
    QDateTime from, to;             // both valid: bounds of the bill time, inclusive
};
// The orders with their customer's name (CustName), by number.
SqlQuery list(const ListFilter &filter);
// Whether the list's select may run on one plan the server made once
// (Dataset::setPlanShared): the open orders are those still in production,
// few for any period, so reading them through the state's and time's index
// is best for a day and a year alike; settled orders pile up with the years,
// and a year of them is read best another way than a day's.
bool listPlanShared(const ListFilter &filter);
// An order's lines in entry order, with their goods' names.
SqlQuery lines(const QString &billNo);

// The staff column a step's operator goes into.
QString staffColumn(Step step);
// Marks (on) or takes back the step of a live open order. A mark needs the
// earlier steps marked and this one and the later ones not; taking back needs
// this step marked by the operator and the later ones not. False when the
// order was not so (another desk or counter was first): nothing is written.
bool mark(Connection &db, Step step, const QString &billNo, bool on, const QString &operatorCode);

// What the cashier settles an order with.
struct Settlement
{
    QString billNo;                 // the order's number
    Money paid;                     // 实际收款, or 追加收款 of a prepaid order
    bool waive = false;             // 优惠 ticked: the rest of the due is written off
    QString cashier;
    QString handleNo, XPNo, TSNo, KPNo;   // staff as the cashier left them (a normal order's)
    QDateTime handleTime;
    QString site;
    QDateTime time;                 // the server's
};
// The number of the bill that settles an order: its pick-up.
inline QString followUpNo(const QString &orderNo) { return orderNo + QLatin1Char('A'); }
// The order's money as the current row of a list of orders holds it.
SettlementMoney::Order orderMoney(const Dataset &order);
// Settles a live, enlarged, open normal order: the order becomes "结帐" with
// the cashier and the staff, and a "取件" bill numbered after it, dated now,
// takes the payment and the waiver and leaves owed the rest, booked on the
// order's customer, in one transaction. The money is computed again here from
// the order as stored. False when the order is no longer open: nothing is
// written. Throws DbError (the pick-up number taken, for one), nothing written.
bool settle(Connection &db, const Settlement &s);

// The credit verdict of settling the order as `s` says: empty when it may be
// saved. A member's settlement that leaves money owing is refused
// "该客户额度不足，不容许欠款！" when what he then owes is beyond his limit,
// on his stored balance; the walk-in is never refused. settle() and
// settlePrepaid() run it in their transaction and throw
// BillBooking::Refused with it, nothing written.
QString settlementRefusal(Connection &db, const Settlement &s);

// Settles a live, enlarged, open prepaid order as settle() does a normal one;
// the order becomes "预收已取" and keeps no cashier nor staff.
bool settlePrepaid(Connection &db, const Settlement &s);

// Returns the order a settlement's pick-up names to where it stood before the
// settlement: open again, of its kind before, without a cashier, holding on
// the customer's account what it held. Call it in the void's transaction,
// before the pick-up is renamed. False when the bill settled no order.
bool reopenSettled(Connection &db, const QString &pickUpNo);
// The live pick-up that settled the order; empty when it is not settled so.
QString settlementOf(Connection &db, const QString &orderNo);

// The consumption receipt's data for an order being settled: its lines and
// amount as stored, the money as the settlement comes to.
SqlQuery settlementReceipt(const QString &orderNo, const SettlementMoney &money);

}
