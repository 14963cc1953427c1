/*
 * Runs a shop's benchmark through ShopBench, condenses several rounds into one set of medians, and
 * lays such sets side by side as fixed-width text. The two operation filters are static members of
 * ShopBench, so they must be set before benchmarkShop and stay in force for later calls. Missing
 * timings travel as empty lists: merging passes over them and the table shows a dash.
 */
#include "Benchmark.h"

#include "ShopBench.h"

namespace {

// Whole microseconds in ten characters: 1234567 ns comes out as 1235 after six spaces.
QString micro(qint64 ns)
{
    return QStringLiteral("%1").arg(double(ns) / 1000.0, 10, 'f', 0);
}

// A divisor of 0, which medianOf gives for an empty list, yields a dash instead of a division.
// Callers pad the 8 characters to their column's width.
QString ratio(qint64 a, qint64 b)
{
    return b > 0 ? QStringLiteral("%1").arg(double(a) / double(b), 8, 'f', 2) : QStringLiteral("%1").arg(QStringLiteral("-"), 8);
}

}

qint64 OperationTimings::programMedian() const { return medianOf(program); }
qint64 OperationTimings::bareMedian() const { return medianOf(bare); }

const OperationTimings *ShopTimings::find(const QString &name) const
{
    for (const OperationTimings &o : operations)
        if (o.name == name)
            return &o;
    return nullptr;
}

void benchmarkOnly(const QStringList &operations)
{
    ShopBench::only = operations;
}

void benchmarkSkip(const QStringList &operations)
{
    ShopBench::skipped = operations;
}

ShopTimings benchmarkShop(const QString &programFolder, const QString &label, int runs)
{
    return ShopBench(programFolder, runs).run(label);
}

// The first round decides which operations appear and in what order. medianOf takes the element at
// size / 2, so two rounds with medians 100 and 300 merge to 300.
ShopTimings mergeRounds(const QList<ShopTimings> &rounds)
{
    ShopTimings merged;
    if (rounds.isEmpty())
        return merged;
    merged.label = rounds.first().label;
    for (const OperationTimings &first : rounds.first().operations) {
        OperationTimings op{first.name, {}, {}, first.statements, first.windowOnly};
        for (const ShopTimings &round : rounds)
            if (const OperationTimings *o = round.find(first.name); o && !o->program.isEmpty()) {
                // One value per round goes in, so a round with more samples weighs no more than
                // the others.
                op.program << o->programMedian();
                if (!o->bare.isEmpty())
                    op.bare << o->bareMedian();
            }
        merged.operations << op;
    }
    return merged;
}

QString timingTable(const ShopTimings &small, const ShopTimings &large)
{
    return timingTable(QList<ShopTimings>{small, large});
}

QString timingTable(const QList<ShopTimings> &shops)
{
    if (shops.isEmpty())
        return {};
    const ShopTimings &base = shops.first();
    QString out = QStringLiteral("%1").arg(QStringLiteral("operation (median, µs)"), -44);
    for (const ShopTimings &shop : shops)
        out += QStringLiteral(" %1").arg(shop.label, 10);
    // Starts at 1: the first shop is the divisor and needs no column against itself.
    for (qsizetype i = 1; i < shops.size(); ++i)
        out += QStringLiteral(" %1").arg(QStringLiteral("/ ") + base.label, 10);
    for (const ShopTimings &shop : shops)
        out += QStringLiteral(" %1").arg(QStringLiteral("bare ") + shop.label, 14);
    out += QLatin1Char('\n');
    // The first shop's operations in its order, then those only the others have.
    QStringList names;
    for (const ShopTimings &shop : shops)
        for (const OperationTimings &o : shop.operations)
            if (!o.program.isEmpty() && !names.contains(o.name))
                names << o.name;
    const auto cell = [](const OperationTimings *o) {
        return o && !o->program.isEmpty() ? micro(o->programMedian()) : QStringLiteral("%1").arg(QStringLiteral("-"), 10);
    };
    for (const QString &name : names) {
        const OperationTimings *first = base.find(name);
        out += QStringLiteral("%1").arg(name, -44);
        for (const ShopTimings &shop : shops)
            out += QLatin1Char(' ') + cell(shop.find(name));
        for (qsizetype i = 1; i < shops.size(); ++i) {
            const OperationTimings *o = shops[i].find(name);
            out += QLatin1Char(' ')
                + (o && first && !o->program.isEmpty() && !first->program.isEmpty()
                       ? ratio(o->programMedian(), first->programMedian()).rightJustified(10)
                       : QStringLiteral("%1").arg(QStringLiteral("-"), 10));
        }
        // The program against the bare engine within one shop. An operation without bare timings,
        // such as a window's own work, has a bare median of 0 and so gets a dash.
        for (const ShopTimings &shop : shops) {
            const OperationTimings *o = shop.find(name);
            out += QLatin1Char(' ')
                + (o && !o->program.isEmpty() ? ratio(o->programMedian(), o->bareMedian()).rightJustified(14)
                                              : QStringLiteral("%1").arg(QStringLiteral("-"), 14));
        }
        out += QLatin1Char('\n');
    }
    return out;
}
