#pragma once

#include <QStringList>

class Connection;

// Empties whole tables, for the test data a shop enters while it learns the
// program. The names are the tables' real names, as the engine lists them.
namespace DataClearing {

// Whether the operator may empty the table. The program's own bookkeeping is
// no test data: the numbering list, the number locks, the booking records,
// the menu, the workstations and every table computed from others. Emptied,
// they would lock the shop out at the next start or refuse its later bills.
bool clearable(const QString &table);

// Deletes every row of each table in one transaction; throws DbError and
// leaves every table as it was when a delete is refused. The operator's own
// employee row and rights rows survive a clearing of their tables, so the
// program can still be logged into afterwards, and so does the walk-in
// customer, whom every anonymous bill names. A table of documents takes what
// its documents booked back from the stock counters and customer totals, and
// its booking records with them, so a number issued again saves as new and a
// totals rebuild afterwards changes nothing; what they booked on rows cleared
// before (customers, goods, stock counters) is passed over, and a counter row
// made again at a start counts the documents still booked on it. Tables that
// are not clearable() are passed over.
void clearTables(Connection &db, const QStringList &tables, const QString &loginNo);

}
