#pragma once

#include <QDate>
#include <QString>

#include "platform/db/DbError.h"

class Connection;

// Document numbers: the prefix letters, the day as "yyyyMMdd" and a
// three-digit sequence that starts again at 001 each day.
namespace BillNumber {

// The next number of the prefix on the day among the numbers of the table's
// column: one more than the highest stored. Numbers longer than the prefix
// and day plus three digits (follow-ups, voided bills) take part only when
// countLonger is set.
//
// Inside a transaction the prefix stays locked until that transaction ends,
// so a counter sharing the letters waits and then counts the number saved
// here: two saves never take one number. Outside a transaction the number is
// only a proposal, as when a window shows it at New.
//
// The day's 999 numbers of a prefix are used up: a refusal the staff read as
// it is, and the bill typed stays in its window.
class UsedUp : public DbError
{
public:
    using DbError::DbError;
};

// The table and column are the program's own names, never operator input.
// Throws DbError; UsedUp when the day's 999 numbers are used up.
QString next(Connection &db, const QString &table, const QString &column, const QString &prefix, const QDate &day,
             bool countLonger = false);

// Holds the prefix until the transaction ends, as next() does inside one: a
// save that keeps a number drawn earlier takes it before it asks whether
// another counter has saved that number meanwhile.
void lockPrefix(Connection &db, const QString &prefix);

}
