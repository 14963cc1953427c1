#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Two counters of one shop saving direct pick-ups on one database at once,
// each in a process of its own as at two workstations: a bill after another
// for a fixed time, drawn from the same members and the same goods at the
// same site. Afterwards every stock counter and customer total must still be
// the sum over the bills, and every number a counter was given must be
// stored once and live.
namespace TwoCounters {

struct Counter
{
    QString computer;
    QStringList numbers;   // in the order the saves returned them
    qint64 elapsedMs = 0;
    QString failure;       // the save or start-up that failed, if one did
    bool reachedDayLimit = false;
};

struct Run
{
    QList<Counter> counters;
    qint64 bills() const;
    double billsPerSecond() const;
};

struct Report
{
    double seconds = 0;
    Run one, two;
    QStringList problems;   // empty: nothing lost, nothing repeated, everything agrees
    double ratio() const;
    QString text() const;
};

// One counter in this process, talking to the process that started it on
// the standard streams; a QApplication must exist.
int counterMain(const QString &programFolder, const QString &computer, double seconds, quint64 seed);

// One counter alone, then two at once, each `seconds` long; every counter
// is the program `benchProgram` run with --counter.
Report run(const QString &benchProgram, const QString &programFolder, double seconds);

}
