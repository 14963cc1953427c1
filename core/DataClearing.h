#pragma once

#include <QStringList>
#include <functional>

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
// customer, whom every anonymous bill names. Whatever is cleared, in one
// step or several and in any order, the counters and totals left are what
// the totals rebuild counts:
// - a table of documents takes what its documents booked back from the stock
//   counters and customer totals, and its booking records with them, so a
//   number issued again saves as new; their lines go with them;
// - lines cleared without their documents take back what the documents
//   booked, which then count for what is left of them (their money);
// - members, goods items and slip quantities cleared take with them what
//   the documents booked on them (BillBooking::forgetBookedOn), so a code
//   entered again before the documents are cleared starts clean; a counter
//   row made again at a start counts the documents still booked on it;
// - a table registered with addTakeBack() takes back what its rows booked;
// - then, when any of these was cleared, every member's totals and every
//   counter row's sale-side counters are set to what the rebuild counts from
//   what is left (BookingRebuild::recount), the bills' booking records with
//   them, so a void afterwards takes back what was counted.
// The clearing holds off bill saves and voids at other counters as the
// rebuild does (BookingRebuild::holdSaves): a save meanwhile waits for it, or
// went before it and is cleared with its money.
// Tables that are not clearable() are passed over.
void clearTables(Connection &db, const QStringList &tables, const QString &loginNo);

// What emptying the table takes back elsewhere, or takes along, run in the
// clearing's transaction before its rows go: for rows that change others
// without a booking record (a points payment, its member's points) or that
// the rebuild counts by a code the table's rows hold (a member's payments).
// The folder that owns the other table registers it with its schema.
void addTakeBack(const QString &table, std::function<void(Connection &)> takeBack);

}
