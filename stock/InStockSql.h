#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>

#include "platform/db/DbError.h"
#include "platform/db/Money.h"
#include "platform/db/SqlConditions.h"

class Connection;

// The statements on the stock receipt tables that the receipt and transfer
// windows, the statistics and the ledger share.
namespace InStockSql {

// A receipt or transfer that was deleted meanwhile, or is shown deleted:
// nothing may change it or its bookings again.
class DeletedDocument : public DbError
{
public:
    DeletedDocument() : DbError(message()) {}
    static QString message() { return QStringLiteral("该单据已经删除。"); }
};

struct Line
{
    QString itemNo;
    QString goodNo;
    double quantity = 0;
    QVariant discount;
    Money price;
    Money amount;
};

// The sites that have receipts, in the order the database gives them.
QStringList receiptSites(Connection &db);
// The sites of the other workstations' Register rows, duplicates kept.
QStringList otherWorkstationSites(Connection &db, const QString &computerNo);

// Whether stock may go to the site: a site of the shop's workstations, or
// one that holds stock counters. Goods booked anywhere else are counted nowhere.
bool isKnownSite(Connection &db, const QString &site);
// The refusal of a site that is not known, named by the box's caption.
QString unknownSite(const QString &caption, const QString &site);

// Throws DeletedDocument unless the receipt is live.
void requireLive(Connection &db, const QString &receiptNo);
// Replaces the stored lines of the receipt by these and books them on InNum
// at the site, after taking back whatever an earlier save booked, wherever
// that was. Call inside the save's transaction, after the header is written.
void writeAndBook(Connection &db, const QString &receiptNo, const QString &site, const QList<Line> &lines);
// Marks the live document of the table deleted by the operator at the time.
// Throws DeletedDocument when it is not live: a second delete would take its
// quantities off the counters twice. The table and key are the program's own names.
void markDeleted(Connection &db, const QString &table, const QString &keyColumn, const QString &no,
                 const QString &operatorCode, const QDateTime &time);
// Marks the live receipt deleted and takes back what its saves booked.
// Throws DeletedDocument when it is not live (deleted meanwhile).
void deleteReceipt(Connection &db, const QString &receiptNo, const QString &operatorCode, const QDateTime &time);

// What the receipt and transfer searches ask for. Texts match anywhere in
// their column, "%" and "_" as themselves; empty texts and dates do not filter.
struct Filter
{
    QDate from, to;       // both or no date: by whole days, swapped when reversed
    QString number;
    QString supplier;
    QString site;
    QString kind;         // exact; empty: every kind
    bool live = true;     // false: deleted ones only
};
SqlQuery search(const Filter &filter);
SqlQuery oneReceipt(const QString &receiptNo);
// An empty header list, to start from.
SqlQuery none();
// The stored lines of a receipt, in entry order.
SqlQuery lines(const QString &receiptNo);

}
