#pragma once

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include "platform/db/SqlConditions.h"

class Connection;

// The statements of the bill search and void windows.
namespace BillSearchSql {

// What the operator asks the search for. Texts match anywhere in their
// column, "%" and "_" as themselves; empty texts and dates do not filter.
struct Filter
{
    QDate from, to;                // business time, by whole days
    bool toNextMidnight = false;   // the midnight after "to" is still inside the range
    QDate readyFrom, readyTo;      // ready time; only when both are set
    QString number;                // the bill's number or the number it continues
    QString customer;
    QString operatorCode;
    QString kind;                  // exact
    bool live = true;              // false: voided bills only
};

// The bill kinds found in the bills, in the order the database gives them.
QStringList kinds(Connection &db);
// The newest bill's time, live or void, of any site; null without bills.
QDateTime newestBillTime(Connection &db);
// A search may reach back at most 31 days before the newest bill (counted
// from the start of the first day); further back it starts 3 days before it.
QDate limitedStart(const QDate &from, const QDateTime &newest);

// The bills found, each with its customer's name, what it leaves owed
// (BillOwed) and the money the list shows of it (ListAmount, ListPrepaid,
// ListPaid, ListAddPaid, ListThisPaid: empty for a transfer's half).
SqlQuery search(const Filter &filter);
SqlQuery oneBill(const QString &billNo);
// The lines of a bill with their goods' brand, name, model and list price.
SqlQuery lines(const QString &billNo);

}
