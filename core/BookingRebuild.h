#pragma once

#include <QString>
#include <QVariantList>

class Connection;

// The one definition of what a live bill counts for on the stock counters
// and on the customer totals. The totals rebuild sums it over every live
// bill; a bill's save books exactly its own share of it (BillBooking), and
// its void takes that back, so a rebuild after any saves and voids changes
// nothing.
//
//   PosNum       the lines of the kinds StockKinds names, at the bill's site
//   WorkShopNum  the lines of "车间"; BadNum the lines of "废片"
//   customer     ConsumeAmount += out_s_amount, PaidAmount += out_s_thispaid,
//                FreeAmount += out_s_freepaid, LeftAmount -= out_s_unpaid,
//                on the member the bill names, whatever its kind
//   points       GetScore and LeftScore += the lines' Score, on the member
//                the bill names; a walk-in bill's card only chose the formula
//
// Only rows that exist are counted: goods the shop does not have, or an
// unknown or placeholder customer, get nothing. A goods item's counter row
// missing at a bill's site is made by the bill's save and by rebook().
namespace BookingRebuild {

// Writes to the booking record the entries the definition gives the live
// bills that a condition on alias "o" selects (its values bound at each of
// its uses), numbered after what each bill's record keeps, under the profile
// name given. Changes no counter: the caller sums or applies them. A
// condition that selects one bill says so: its statement is planned for it.
void record(Connection &db, const QString &billCondition, const QVariantList &conditionParams,
            const QString &profile, bool oneBill = false);

// Makes the counter rows missing where the live bills a condition on alias
// "o" selects move goods, each at its bill's site; a condition that selects
// one bill says so, as for record().
void addCounterRows(Connection &db, const QString &billCondition, const QVariantList &conditionParams,
                    bool oneBill = false);

// Makes the counter rows missing where live bills moved goods, then replaces
// the record of every live bill, for the counters the rebuild sets, by the
// entries above, numbered after what the record keeps. Entries of
// other counters (a point-of-sale bill's goods stock and account, a slip's
// open quantities) stay, so a void still takes them back.
void rebook(Connection &db);

// Sets PosNum, BadNum and WorkShopNum of every counter row to the sum of the
// live bills' records; InNum is left alone.
void setStockCounters(Connection &db);

// Sets the money totals and GetScore of every customer but the walk-in to the
// sum of the live bills' records, and PayScore to the points spent as
// pointsSpent (a select of CustomerNo and PayScore, one row per payment)
// gives them; LeftScore is what was got less what was spent.
void setCustomerTotals(Connection &db, const QString &pointsSpent);

// The points the members spent, which recount() sets as their PayScore: a
// select of CustomerNo and PayScore (one row per payment) over the table
// named, which holdSaves() holds with the bills. The folder that owns the
// payments registers them with its schema; without them no points were spent.
void setPointsSpent(const QString &table, const QString &select);

// Holds off, until the caller's transaction ends, every bill save and void
// and every points payment of the other counters, and waits for those under
// way: what the recount counts, or the clearing empties, cannot change
// between its reads and its writes.
void holdSaves(Connection &db);

// The totals rebuild in the caller's transaction, once holdSaves() holds:
// rebook(), setStockCounters() and setCustomerTotals() with the points spent
// registered.
void recount(Connection &db);

}
