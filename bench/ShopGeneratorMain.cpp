/*
 * Lays out a program folder, fills its database with the history generateShop makes and prints
 * what came out. With --check it generates nothing: it lists each disagreement ShopCheck finds
 * between counters, totals and bills. The options end up in two structs, ShopFolder for where the
 * database lives and ShopOptions for what goes into it. The order counts: the allocator and the
 * engine are set up before anything uses them, and the folder is recreated before the connection
 * that fills it is opened. The exit code is 0 for success, 1 for differences, an existing database
 * or an error, and 2 for a missing --folder.
 */
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <sqlite3.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "ShopCheck.h"
#include "ShopFolder.h"
#include "ShopGenerator.h"
#include "app/SchemaSetup.h"
#include "platform/db/DbError.h"

// Fills a program folder's database with a generated shop:
//   quom_shopgen --folder build/bench-data/10y [--years 10] [--bills N] [--customers N] [--seed 1]
//                [--company-bills N] [--busy-item-lines N] [--open-prepaids N] [--busy-day N]
//                [--engine postgres --pghost H --pgport P --pguser U --database NAME]
int main(int argc, char **argv)
{
#if defined(__GLIBC__)
    // The engine's page cache of 2 GB is made of small blocks that come and
    // go: by default the allocator gave memory back to the system and took
    // it again all the time, and the page faults cost a quarter of a year's
    // generation.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // Each time the heap grows it asks for 64 MB beyond the need, so many small allocations share
    // one call to the system.
    mallopt(M_TOP_PAD, 64 << 20);
    // Blocks under 32 MB come from the heap. Above the threshold a block gets a mapping of its
    // own, which goes back to the system when freed and faults its pages in again at the next use.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
    // One thread writes one database here: the engine's locks around every
    // call and allocation, and its count of the memory in use, guard nothing
    // and cost a fifteenth of the bills' work. Set before the engine starts.
    sqlite3_config(SQLITE_CONFIG_SINGLETHREAD);
    // Like the line above, this works only before the library is initialized: afterwards
    // sqlite3_config refuses with SQLITE_MISUSE and changes nothing.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Generates a shop's history into a database of the program's schema."));
    cli.addHelpOption();
    // The defaults given here overwrite those of ShopOptions, because each value is copied below
    // whether or not it was typed. Changing a default in the struct alone does not change this
    // tool. goodsTypes has no option and keeps the struct's 40.
    const QList<QCommandLineOption> options{
        {QStringLiteral("folder"), QStringLiteral("program folder to lay out"), QStringLiteral("dir")},
        {QStringLiteral("engine"), QStringLiteral("sqlite or postgres"), QStringLiteral("engine"), QStringLiteral("sqlite")},
        {QStringLiteral("pghost"), QStringLiteral("server host"), QStringLiteral("host"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("pgport"), QStringLiteral("server port"), QStringLiteral("port"), QStringLiteral("5432")},
        {QStringLiteral("pguser"), QStringLiteral("server login"), QStringLiteral("user"), QStringLiteral("postgres")},
        {QStringLiteral("database"), QStringLiteral("server database"), QStringLiteral("name"), QStringLiteral("quom_bench")},
        {QStringLiteral("years"), QStringLiteral("years of history"), QStringLiteral("years"), QStringLiteral("10")},
        {QStringLiteral("bills"), QStringLiteral("bills (default 200,000 a year)"), QStringLiteral("n"), QStringLiteral("0")},
        {QStringLiteral("customers"), QStringLiteral("members (default 5,000 a year)"), QStringLiteral("n"), QStringLiteral("0")},
        {QStringLiteral("goods"), QStringLiteral("goods items"), QStringLiteral("n"), QStringLiteral("5000")},
        {QStringLiteral("sites"), QStringLiteral("shop sites"), QStringLiteral("n"), QStringLiteral("5")},
        {QStringLiteral("seed"), QStringLiteral("random seed"), QStringLiteral("n"), QStringLiteral("1")},
        {QStringLiteral("last-day"), QStringLiteral("day of the newest bills (default yesterday)"), QStringLiteral("yyyy-MM-dd")},
        {QStringLiteral("company-bills"), QStringLiteral("bills of one company account (member M0000001) over the years"),
         QStringLiteral("n"), QStringLiteral("0")},
        {QStringLiteral("busy-item-lines"), QStringLiteral("bill lines of one goods item (P00001)"), QStringLiteral("n"),
         QStringLiteral("0")},
        {QStringLiteral("open-prepaids"), QStringLiteral("prepaid orders left open, the newest"), QStringLiteral("n"),
         QStringLiteral("0")},
        {QStringLiteral("busy-day"), QStringLiteral("bills of the newest day, over the sites"), QStringLiteral("n"),
         QStringLiteral("0")},
        {QStringLiteral("replace"), QStringLiteral("replace an existing database")},
        {QStringLiteral("check"), QStringLiteral("only check that the counters and totals agree with the bills")},
    };
    cli.addOptions(options);
    // On --help or an unknown option process() ends the program itself, so the code below sees
    // only options from the list.
    cli.process(app);
    if (!cli.isSet(QStringLiteral("folder"))) {
        std::fprintf(stderr, "--folder is required\n");
        return 2;
    }
    ShopFolder folder;
    folder.path = cli.value(QStringLiteral("folder"));
    // Only the exact word postgres picks the server; with any other value the shop is a SQLite
    // one.
    folder.engine = cli.value(QStringLiteral("engine")) == QLatin1String("postgres") ? Engine::Postgres : Engine::Sqlite;
    folder.host = cli.value(QStringLiteral("pghost"));
    folder.port = cli.value(QStringLiteral("pgport")).toInt();
    folder.user = cli.value(QStringLiteral("pguser"));
    // Has no option of its own: it comes from the environment, and an unset variable gives an
    // empty string.
    folder.password = qEnvironmentVariable("QUOM_BENCH_PGPASSWORD");
    folder.database = cli.value(QStringLiteral("database"));

    ShopOptions shop;
    shop.years = cli.value(QStringLiteral("years")).toDouble();
    // 0 is passed on as it is and means a size derived from the years: --years 2 without --bills
    // gives 400,000 bills.
    shop.bills = cli.value(QStringLiteral("bills")).toLongLong();
    shop.customers = cli.value(QStringLiteral("customers")).toInt();
    shop.goods = cli.value(QStringLiteral("goods")).toInt();
    shop.sites = cli.value(QStringLiteral("sites")).toInt();
    shop.seed = cli.value(QStringLiteral("seed")).toULongLong();
    shop.companyBills = cli.value(QStringLiteral("company-bills")).toLongLong();
    shop.busyItemLines = cli.value(QStringLiteral("busy-item-lines")).toLongLong();
    shop.openPrepaids = cli.value(QStringLiteral("open-prepaids")).toInt();
    shop.busyDayBills = cli.value(QStringLiteral("busy-day")).toInt();
    // Without the option lastDay stays an invalid date, which the generator takes as yesterday.
    if (cli.isSet(QStringLiteral("last-day")))
        shop.lastDay = QDate::fromString(cli.value(QStringLiteral("last-day")), Qt::ISODate);

    try {
        // Tested before the folder is recreated, so --check given together with --replace still
        // leaves the database in place.
        if (cli.isSet(QStringLiteral("check"))) {
            Connection db(folder.params());
            const QStringList wrong = ShopCheck::mismatches(db);
            for (const QString &w : wrong)
                std::printf("%s\n", qPrintable(w));
            std::printf("%s: %lld differences\n", qPrintable(folder.path), qlonglong(wrong.size()));
            // A script can tell from the exit code alone whether the books agree.
            return wrong.isEmpty() ? 0 : 1;
        }
        if (folder.exists() && !cli.isSet(QStringLiteral("replace"))) {
            std::fprintf(stderr, "the database exists already; give --replace to generate it again\n");
            return 1;
        }
        // Reached only when there is no database yet or --replace was given. generateShop expects
        // an empty database, so filling an existing one without this step would break its
        // precondition.
        folder.recreate();
        folder.writeIni();
        registerProgramSchema();
        Connection db(folder.params());
        // Started after the folder and the connection are ready: the seconds shown are those of
        // the generation alone.
        QElapsedTimer clock;
        clock.start();
        const ShopFacts facts = generateShop(db, shop, [&](qint64 done, qint64 total) {
            // The carriage return rewrites one line on stderr, which keeps stdout for the result.
            // The percentage is a whole-number division that needs a total above 0: 500,000 of
            // 2,000,000 bills show as 25%.
            std::fprintf(stderr, "\rbills %lld / %lld (%lld%%), %llds", qlonglong(done), qlonglong(total),
                         qlonglong(done * 100 / total), qlonglong(clock.elapsed() / 1000));
            std::fflush(stderr);
        });
        std::fprintf(stderr, "\n");
        std::printf("%s: %lld bills (%lld voided), %lld lines, %d members, %s .. %s, %.0fs\n",
                    qPrintable(folder.path), qlonglong(facts.bills), qlonglong(facts.voided), qlonglong(facts.lines),
                    facts.customers, qPrintable(facts.firstDay.toString(Qt::ISODate)),
                    qPrintable(facts.lastDay.toString(Qt::ISODate)), clock.elapsed() / 1000.0);
        // The open orders and the newest day are counted in the database itself, over a second
        // connection, which sees only what the generation has committed.
        if (shop.companyBills > 0 || shop.busyItemLines > 0 || shop.openPrepaids > 0 || shop.busyDayBills > 0) {
            Connection check(folder.params());
            // Voided bills are marked Offline, so the Online condition leaves them out of the open
            // orders.
            const qint64 open = check.scalar(QStringLiteral("select count(*) from out_stock where out_s_type = ? "
                                                            "and [Delete] = 'Online' and Sended = 1"),
                                             {QStringLiteral("预收")}).toLongLong();
            // The newest day needs no upper bound, as no generated day follows it. This count has
            // no Online condition, so voided bills are in it.
            std::printf("  shapes: company account %lld bills, busy item %lld lines, %lld open prepaid orders, "
                        "newest day %lld bills\n",
                        qlonglong(facts.companyBills), qlonglong(facts.busyItemLines), qlonglong(open),
                        qlonglong(check.scalar(QStringLiteral("select count(*) from out_stock where out_s_time >= ?"),
                                               {facts.lastDay.startOfDay()}).toLongLong()));
        }
    } catch (const std::exception &e) {
        // Starts with a line break because the progress line may still be unfinished.
        std::fprintf(stderr, "\n%s\n", qPrintable(errorText(e)));
        return 1;
    }
    return 0;
}
