#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Two counters of one shop saving on one database at once, each in a process
// of its own as at two workstations: a mixed day's saves one after another
// for a fixed time (direct pick-ups, point-of-sale bills, bills on account,
// credit slips, voids of their own bills, stock transfers to another site),
// drawn from the same members and the same goods at the same site.
// Afterwards every stock counter and customer total must still be the sum
// over the bills, and every number a counter was given must be stored once,
// live unless the counter voided it. A save the engine refused (a lock
// waited out, a deadlock) is counted and told, and must leave nothing; a
// save the books' rules refused (a member past his credit limit, goods
// settled beyond what his slips leave open) is counted apart: the counters
// save only what a clerk could, so it comes of two counters serving one
// member at the same moment. While
// the two save, a third program starts and stops again and again, as a
// workstation opened during the day: its starts must refuse no save.
namespace TwoCounters {

struct Counter
{
    QString computer;
    QStringList numbers;   // in the order the saves returned them
    QStringList voided;    // of these, those the counter voided after
    QStringList sent;      // the sending bills of its stock transfers
    QStringList refused;   // "kind: message" of each save the engine refused
    int deadlocks = 0;     // of these, those refused as a deadlock
    QStringList declined;  // "kind: message" of each save the books' rules refused
    qint64 elapsedMs = 0;
    QString failure;       // the save or start-up that failed, if one did
    bool reachedDayLimit = false;
};

struct Run
{
    QList<Counter> counters;
    int starts = 0;                  // of a third program during the run
    QStringList startFailures;
    qint64 bills() const;            // saves: bills, voids, transfers
    double billsPerSecond() const;
};

struct Report
{
    double seconds = 0;
    QString server;   // the engine's durability settings, as it reported them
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
