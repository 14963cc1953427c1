#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

#include "Benchmark.h"
#include "TwoCounters.h"
#include "app/SchemaSetup.h"
#include "platform/base/FreedMemory.h"
#include "platform/base/LocalZone.h"
#include "platform/db/DbError.h"

// Times the counter's everyday operations on two generated shops side by side:
//   quom_bench --small build/bench-data/1m --large build/bench-data/10y [--other DIR] [--runs 9]
// and two counters saving at once on one shop's database:
//   quom_bench --counters build/bench-data/pg-counters [--seconds 3]
int main(int argc, char **argv)
{
    // Timed as the program runs.
    LocalZone::readOnce();
    FreedMemory::keep();
    // The offscreen platform warns at every window shown; the table is what counts.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtDebugMsg && !text.contains(QLatin1String("propagateSizeHints")))
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Times the program's operations on a small and a large shop."));
    cli.addHelpOption();
    cli.addOptions({
        {QStringLiteral("small"), QStringLiteral("program folder of the small shop"), QStringLiteral("dir")},
        {QStringLiteral("large"), QStringLiteral("program folder of the large shop"), QStringLiteral("dir")},
        {QStringLiteral("small-label"), QStringLiteral("its name in the table"), QStringLiteral("text"), QStringLiteral("1 month")},
        {QStringLiteral("large-label"), QStringLiteral("its name in the table"), QStringLiteral("text"), QStringLiteral("10 years")},
        {QStringLiteral("other"), QStringLiteral("program folder of a shop of other shapes, beside the two"),
         QStringLiteral("dir")},
        {QStringLiteral("other-label"), QStringLiteral("its name in the table"), QStringLiteral("text"),
         QStringLiteral("shapes")},
        {QStringLiteral("runs"), QStringLiteral("runs per operation"), QStringLiteral("n"), QStringLiteral("9")},
        {QStringLiteral("rounds"), QStringLiteral("times the whole benchmark runs, one shop after the other"), QStringLiteral("n"),
         QStringLiteral("1")},
        {QStringLiteral("only"), QStringLiteral("the operations to time, by name, separated by semicolons"), QStringLiteral("names")},
        {QStringLiteral("skip"), QStringLiteral("the operations to leave out, by name, separated by semicolons"),
         QStringLiteral("names")},
        {QStringLiteral("counters"), QStringLiteral("program folder of the shop two counters save on"), QStringLiteral("dir")},
        {QStringLiteral("seconds"), QStringLiteral("length of each counters' run"), QStringLiteral("s"), QStringLiteral("3")},
        // One of the counters, started by --counters.
        {QStringLiteral("counter"), QStringLiteral("program folder"), QStringLiteral("dir")},
        {QStringLiteral("computer"), QStringLiteral("the counter's workstation"), QStringLiteral("name")},
        {QStringLiteral("seed"), QStringLiteral("the counter's choice of members and goods"), QStringLiteral("n"), QStringLiteral("1")},
    });
    cli.process(app);
    const double seconds = std::max(0.1, cli.value(QStringLiteral("seconds")).toDouble());
    if (cli.isSet(QStringLiteral("counter"))) {
        registerProgramSchema();
        return TwoCounters::counterMain(cli.value(QStringLiteral("counter")), cli.value(QStringLiteral("computer")),
                                        seconds, cli.value(QStringLiteral("seed")).toULongLong());
    }
    if (cli.isSet(QStringLiteral("counters"))) {
        registerProgramSchema();
        try {
            const TwoCounters::Report report =
                TwoCounters::run(QCoreApplication::applicationFilePath(), cli.value(QStringLiteral("counters")), seconds);
            std::printf("%s", report.text().toUtf8().constData());
            return report.problems.isEmpty() ? 0 : 1;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", qPrintable(errorText(e)));
            return 1;
        }
    }
    if (!cli.isSet(QStringLiteral("small")) || !cli.isSet(QStringLiteral("large"))) {
        std::fprintf(stderr, "--small and --large are required\n");
        return 2;
    }
    registerProgramSchema();
    try {
        const int runs = std::max(1, cli.value(QStringLiteral("runs")).toInt());
        if (cli.isSet(QStringLiteral("only")))
            benchmarkOnly(cli.value(QStringLiteral("only")).split(QLatin1Char(';'), Qt::SkipEmptyParts));
        // Rounds alternate the shops, so that a burst of the machine's load
        // falls on one round of one shop, and the median over the rounds
        // leaves it out. Every other round times the large shop first: a
        // host that speeds up or slows down over minutes then favours each
        // shop in turn rather than always the one timed first.
        if (cli.isSet(QStringLiteral("skip")))
            benchmarkSkip(cli.value(QStringLiteral("skip")).split(QLatin1Char(';'), Qt::SkipEmptyParts));
        const int rounds = std::max(1, cli.value(QStringLiteral("rounds")).toInt());
        QList<ShopTimings> small, large, other;
        const bool hasOther = cli.isSet(QStringLiteral("other"));
        const auto otherShop = [&] {
            if (hasOther)
                other << benchmarkShop(cli.value(QStringLiteral("other")), cli.value(QStringLiteral("other-label")), runs);
        };
        const auto smallShop = [&] {
            small << benchmarkShop(cli.value(QStringLiteral("small")), cli.value(QStringLiteral("small-label")), runs);
        };
        const auto largeShop = [&] {
            large << benchmarkShop(cli.value(QStringLiteral("large")), cli.value(QStringLiteral("large-label")), runs);
        };
        for (int r = 0; r < rounds; ++r) {
            if (r % 2 == 0) {
                smallShop();
                largeShop();
                otherShop();
            } else {
                otherShop();
                largeShop();
                smallShop();
            }
        }
        QList<ShopTimings> shops{mergeRounds(small), mergeRounds(large)};
        if (hasOther)
            shops << mergeRounds(other);
        std::printf("%s", timingTable(shops).toUtf8().constData());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", qPrintable(errorText(e)));
        return 1;
    }
    return 0;
}
