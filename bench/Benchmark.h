#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// One operation's timings on one shop: the program's own code, and the same
// statements replayed on the bare engine (prepared once, values bound).
struct OperationTimings
{
    QString name;
    QList<qint64> program;   // nanoseconds, one per run
    QList<qint64> bare;
    qsizetype statements = 0;   // run by the program in its last timed run
    // A window's own work, which runs no statement: no bare engine beside it.
    bool windowOnly = false;
    qint64 programMedian() const;
    qint64 bareMedian() const;
};

struct ShopTimings
{
    QString label;
    QList<OperationTimings> operations;
    const OperationTimings *find(const QString &name) const;
};

// Times each operation the counter repeats all day on the shop in the program
// folder, after one warm-up run: a write runs times; a read at least runs
// times and until its runs add up to a fifth of a second, so that the median
// of a read of microseconds rests on enough samples. The program's globals (the data
// module, the look-up dialog) are made and freed here; a QApplication must exist.
ShopTimings benchmarkShop(const QString &programFolder, const QString &label, int runs);
// Times only the operations named (start-up always); empty: every operation.
void benchmarkOnly(const QStringList &operations);
// Leaves the operations named out.
void benchmarkSkip(const QStringList &operations);

// One shop's timings over several rounds of the whole benchmark: each
// operation's median over the rounds' medians, so that a burst of the
// machine's load over one round leaves the figures as they were.
ShopTimings mergeRounds(const QList<ShopTimings> &rounds);

// The side-by-side table: medians on each shop, the ratio of the larger to the
// smaller, and the ratio of the program to the bare engine on each.
QString timingTable(const ShopTimings &small, const ShopTimings &large);
// The same for any number of shops, each against the first.
QString timingTable(const QList<ShopTimings> &shops);
