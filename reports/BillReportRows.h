#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>

#include "platform/db/SqlConditions.h"

class SqlDialect;

// The report row over bills shared by the daily and the business-day
// reports: one row per live bill with its quantity and amount split over the
// five goods groups, read straight from the bill tables in one pass.
namespace BillReportRows {

// The goods groups of the columns num1 .. num5 and amount1 .. amount5, in order.
QStringList groups();

enum class Owing { All, Owed, Credited };   // 所有, 欠帐, 充值

struct Filter
{
    QDateTime from;                // inclusive, unless fromExclusive
    QDateTime to;                  // inclusive
    bool fromExclusive = false;
    Owing owing = Owing::All;
    QString operatorCode;          // empty: every operator's bills
};

// The daily closing report's rows, by bill number.
SqlQuery dayRows(const Filter &filter);
// The same rows with their business day as "GroupColumn" ("yyyy-MM-dd"),
// by business day and bill number. A bill after the hand-over time belongs
// to the next day.
SqlQuery businessDayRows(const SqlDialect &dialect, const Filter &filter, const QTime &handOver);
// One row of sums per business day (GroupColumn, Snum1 .. Snum5, Samount1 ..
// Samount5, SNum, Sout_s_amount ... Sout_s_unpaid), by business day.
SqlQuery businessDaySums(const SqlDialect &dialect, const Filter &filter, const QTime &handOver);
// The lines of goods of the group "器材" on the bills from the start up to,
// not including, the end; each with its bill's amount before its own.
SqlQuery equipmentLines(const Filter &filter);
// Every live prepaid bill not yet collected, whatever its date.
SqlQuery openPrepaid();

// The first moment of a range of business days: the hand-over time of the day
// before the first day. A range starts after it.
QDateTime businessDayStart(const QDate &firstDay, const QTime &handOver);
QDateTime businessDayEnd(const QDate &lastDay, const QTime &handOver);

}
