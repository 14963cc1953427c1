#pragma once

#include <QString>

class Connection;

// The bill side of the totals rebuild: what every live bill counts for, by
// its kind, on the stock counters and on the customer totals, written as the
// bill's booking record and summed into the counters and totals. Each step is
// a few set-based statements; the caller runs them in one transaction.
namespace BookingRebuild {

// Replaces the record of every live bill, for the counters the rebuild sets,
// by what the rebuild counts for it: its lines on PosNum ("正常", "取件",
// "签单", "冲片", "冲片取件", "调出"), WorkShopNum ("车间") or BadNum ("废片")
// at the bill's site; its money on the totals of the customer it names; its
// points on the holders that pointsHolders (a select of out_s_no and Cust_no,
// one row per card range of a holder the bill's card lies in) gives it.
// Entries of other counters (a point-of-sale bill's stock and account) stay,
// so a void still takes them back. Only rows that exist are counted: a goods
// item without a counter at the site, or an unknown customer, gets nothing.
void rebook(Connection &db, const QString &pointsHolders);

// Sets PosNum, BadNum and WorkShopNum of every counter row to the sum of the
// live bills' records; InNum is left alone.
void setStockCounters(Connection &db);

// Sets the money totals and GetScore of every customer but the walk-in to the
// sum of the live bills' records, and PayScore to the points spent as
// pointsSpent (a select of CustomerNo and PayScore, one row per payment)
// gives them; LeftScore is what was got less what was spent.
void setCustomerTotals(Connection &db, const QString &pointsSpent);

}
