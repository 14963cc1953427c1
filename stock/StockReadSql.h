#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include "platform/db/Money.h"
#include "platform/db/SqlConditions.h"

class Connection;

// What the stock statistics and the goods ledger read. Site patterns are
// "like" patterns as the operator typed them ("%" every site).
namespace StockReadSql {

// The counters summed per goods code over the matching sites, with the
// goods' columns beside them.
SqlQuery allTime(const QString &sitePattern);

// Quantities per goods code moved by the live documents of the matching
// sites from first to last, both included, as the stock counters count them:
// received on receipts of either kind, and the bills each sale-side counter
// counts (StockKinds), all at sites where the item has its counters.
struct PeriodSums
{
    QHash<QString, double> received, workshop, issued, spoiled;
};
PeriodSums periodSums(Connection &db, const QString &sitePattern, const QDateTime &first, const QDateTime &last);

// The goods list, each text matching anywhere in its column; empty texts do not filter.
SqlQuery goods(const QString &code, const QString &name, const QString &type);

// One goods item's documents at the matching sites from start (included) to
// end (excluded), oldest first: one row per document with what it moved of
// the item, and the item's name, 规格 and list price (null when
// the goods table lacks it). Source is "R" for a receipt, "B" for a bill.
// The documents count as the stock counters count them: receipts and
// workshop output come in, the bills of the other counters go out, and only
// at sites where the item has its counters; so a whole history's stock is
// the counters' own.
SqlQuery ledger(const QString &goodsNo, const QString &sitePattern, const QDateTime &start, const QDateTime &end);

// What all receipts and bills of the item at the matching sites moved before the time.
struct Totals
{
    double inNum = 0, outNum = 0;
    Money inAmount, outAmount;
};
Totals totalsBefore(Connection &db, const QString &goodsNo, const QString &sitePattern, const QDateTime &time);

// The distinct goods types of the goods table.
QStringList goodsTypes(Connection &db);

}
