#include "TwoCounters.h"

#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <cstdio>
#include <iostream>
#include <memory>
#include <random>
#include <string>

#include "PickupEntry.h"
#include "ShopCheck.h"
#include "ShopGenerator.h"
#include "core/DataModule.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

namespace TwoCounters {

namespace {

// Each counter its own workstation letter, as the settings window gives
// every counter of a shop, all at the first site: the same stock counters.
struct Workstation
{
    const char *computer;
    const char *head;
};
constexpr Workstation Alone{"BENCH-X", "X"};
constexpr Workstation Pair[] = {{"BENCH-Y", "Y"}, {"BENCH-Z", "Z"}};

// Members with a points card of their own, spread over the customer list.
QStringList memberCards(Connection &db, int count)
{
    Dataset rows(&db);
    rows.open(QStringLiteral("select c.card_no from customer_master c join ScoreCard s on s.CardStartNo = c.card_no "
                             "and s.CardEndNo = c.card_no order by c.cust_no"));
    QStringList all;
    for (rows.first(); !rows.eof(); rows.next())
        all << rows.asString(QStringLiteral("card_no"));
    if (all.isEmpty())
        throw DbError(QStringLiteral("no member holds a points card"));
    QStringList out;
    for (int i = 0; i < count && i < all.size(); ++i)
        out << all[qsizetype(i) * all.size() / std::min<qsizetype>(count, all.size())];
    return out;
}

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void registerWorkstation(Connection &db, const Workstation &w)
{
    const QString computer = QLatin1String(w.computer);
    if (db.scalar(QStringLiteral("select count(*) from Register where ComputerNo = ?"), {computer}).toInt() == 0)
        db.exec(QStringLiteral("insert into Register(ComputerNo, Head, [Position]) values (?, ?, ?)"),
                {computer, QLatin1String(w.head), BenchSites::position(0)});
}

Run runCounters(const QString &program, const QString &folder, const QList<Workstation> &stations, double seconds)
{
    Run run;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const Workstation &w : stations) {
        run.counters << Counter{QLatin1String(w.computer), {}, 0, {}, false};
        auto p = std::make_unique<QProcess>();
        p->start(program, {QStringLiteral("--counter"), folder, QStringLiteral("--computer"), QLatin1String(w.computer),
                           QStringLiteral("--seconds"), QString::number(seconds), QStringLiteral("--seed"),
                           QString::number(processes.size() + 1)});
        processes.push_back(std::move(p));
    }
    // Every counter starts the program and opens its window first; then all
    // begin saving together.
    for (size_t i = 0; i < processes.size(); ++i) {
        QProcess &p = *processes[i];
        while (!p.canReadLine() && p.waitForReadyRead(120000)) {
        }
        const QString line = QString::fromUtf8(p.readLine()).trimmed();
        if (line != QLatin1String("ready"))
            run.counters[i].failure = line.isEmpty() ? QStringLiteral("did not start") : line;
    }
    for (auto &p : processes) {
        p->write("go\n");
        p->closeWriteChannel();
    }
    for (size_t i = 0; i < processes.size(); ++i) {
        QProcess &p = *processes[i];
        Counter &c = run.counters[i];
        if (!p.waitForFinished(int(seconds * 1000) + 300000))
            p.kill();
        for (const QByteArray &raw : p.readAllStandardOutput().split('\n')) {
            const QString line = QString::fromUtf8(raw);
            if (line.startsWith(QLatin1String("bill ")))
                c.numbers << line.mid(5);
            else if (line.startsWith(QLatin1String("done ")))
                c.elapsedMs = line.mid(5).toLongLong();
            else if (line == QLatin1String("day limit"))
                c.reachedDayLimit = true;
            else if (line.startsWith(QLatin1String("failed ")))
                c.failure = line.mid(7);
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
            if (c.failure.isEmpty())
                c.failure = err.isEmpty() ? QStringLiteral("ended with status %1").arg(p.exitCode()) : err;
        }
    }
    return run;
}

// The live numbers of a workstation letter today.
QSet<QString> storedToday(Connection &db, const Workstation &w, const QDate &day)
{
    const QString prefix = QLatin1String(w.head) + QStringLiteral("G");
    Dataset stored(&db);
    stored.open(QStringLiteral("select out_s_no from out_stock where out_s_no >= ? and out_s_no < ? and [Delete] = ?"),
                {prefix + day.toString(QStringLiteral("yyyyMMdd")),
                 prefix + day.addDays(1).toString(QStringLiteral("yyyyMMdd")), QStringLiteral("Online")});
    QSet<QString> out;
    for (stored.first(); !stored.eof(); stored.next())
        out << stored.asString(QStringLiteral("out_s_no"));
    return out;
}

// The numbers a counter was given against the numbers its letter gained.
void checkNumbers(const Counter &c, const QSet<QString> &gained, QStringList &problems)
{
    if (!c.failure.isEmpty())
        problems << QStringLiteral("%1: %2").arg(c.computer, c.failure);
    const QSet<QString> given(c.numbers.begin(), c.numbers.end());
    if (given.size() != c.numbers.size())
        problems << QStringLiteral("%1 was given a number twice").arg(c.computer);
    for (const QString &n : given)
        if (!gained.contains(n))
            problems << QStringLiteral("%1: bill %2 is not stored").arg(c.computer, n);
    for (const QString &n : gained)
        if (!given.contains(n))
            problems << QStringLiteral("%1: bill %2 is stored but no save returned it").arg(c.computer, n);
}

QString rate(const Run &r)
{
    return QStringLiteral("%1 bills, %2 bills/s").arg(r.bills()).arg(r.billsPerSecond(), 0, 'f', 1);
}

}

qint64 Run::bills() const
{
    qint64 n = 0;
    for (const Counter &c : counters)
        n += c.numbers.size();
    return n;
}

double Run::billsPerSecond() const
{
    double sum = 0;
    for (const Counter &c : counters)
        if (c.elapsedMs > 0)
            sum += double(c.numbers.size()) * 1000.0 / double(c.elapsedMs);
    return sum;
}

double Report::ratio() const
{
    return one.billsPerSecond() > 0 ? two.billsPerSecond() / one.billsPerSecond() : 0;
}

QString Report::text() const
{
    QString out = QStringLiteral("two counters, one site, direct pick-ups of 3 lines for the same members and goods, "
                                 "%1 s each run:\n")
                      .arg(seconds, 0, 'f', 1);
    out += QStringLiteral("  one counter    %1\n").arg(rate(one));
    out += QStringLiteral("  two counters   %1\n").arg(rate(two));
    out += QStringLiteral("  two / one      %1\n").arg(ratio(), 0, 'f', 2);
    for (const Run *r : {&one, &two})
        for (const Counter &c : r->counters)
            if (c.reachedDayLimit)
                out += QStringLiteral("  %1 stopped at the day's 999th number\n").arg(c.computer);
    if (problems.isEmpty())
        out += QStringLiteral("  check: every stock counter and customer total is the sum over the bills; "
                              "%1 numbers given, each stored once\n")
                   .arg(one.bills() + two.bills());
    for (const QString &p : problems)
        out += QStringLiteral("  wrong: %1\n").arg(p);
    return out;
}

int counterMain(const QString &programFolder, const QString &computer, double seconds, quint64 seed)
{
    try {
        TDataModule1 module(programFolder, TDataModule1::Options{computer});
        if (!module.usable())
            throw DbError(module.startupError());
        Connection &db = module.db();
        const QStringList cards = memberCards(db, 50);
        PickupEntry entry(db);
        std::mt19937_64 random(seed);
        say(QStringLiteral("ready"));
        std::string go;
        std::getline(std::cin, go);

        QStringList numbers;
        QString failure;
        bool dayLimit = false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < qint64(seconds * 1000)) {
            entry.enter(cards[qsizetype(random() % quint64(cards.size()))],
                        {int(random() % PickupEntry::Popular), int(random() % PickupEntry::Popular),
                         int(random() % PickupEntry::Popular)});
            try {
                numbers << entry.save();
            } catch (const DbError &e) {
                // A letter has 999 numbers a day; a long run uses them up.
                dayLimit = e.message().contains(QStringLiteral("已用完 999 个"));
                if (!dayLimit)
                    failure = e.message();
                break;
            }
        }
        const qint64 elapsed = clock.elapsed();
        // Told only now: a full pipe would stop the counter while it is timed.
        for (const QString &n : numbers)
            say(QStringLiteral("bill ") + n);
        if (dayLimit)
            say(QStringLiteral("day limit"));
        if (!failure.isEmpty())
            say(QStringLiteral("failed ") + failure.simplified());
        say(QStringLiteral("done %1").arg(elapsed));
        return 0;
    } catch (const std::exception &e) {
        say(QStringLiteral("failed ") + errorText(e).simplified());
        return 1;
    }
}

Report run(const QString &benchProgram, const QString &programFolder, double seconds)
{
    Report report;
    report.seconds = seconds;
    TDataModule1 module(programFolder, TDataModule1::Options{BenchSites::computer(0)});
    if (!module.usable())
        throw DbError(module.startupError());
    Connection &db = module.db();
    const QStringList before = ShopCheck::mismatches(db);
    if (!before.isEmpty())
        throw DbError(QStringLiteral("the shop's counters and totals do not agree with its bills before the run "
                                     "(%1 differences, first: %2): generate it again")
                          .arg(before.size())
                          .arg(before.first()));
    registerWorkstation(db, Alone);
    for (const Workstation &w : Pair)
        registerWorkstation(db, w);
    const QDate day = db.serverTime().date();
    const QList<Workstation> all{Alone, Pair[0], Pair[1]};
    QList<QSet<QString>> earlier;
    for (const Workstation &w : all)
        earlier << storedToday(db, w, day);
    report.one = runCounters(benchProgram, programFolder, {Alone}, seconds);
    report.two = runCounters(benchProgram, programFolder, {Pair[0], Pair[1]}, seconds);
    const QList<Counter> counters = report.one.counters + report.two.counters;
    for (int i = 0; i < all.size(); ++i)
        checkNumbers(counters[i], storedToday(db, all[i], day) - earlier[i], report.problems);
    report.problems << ShopCheck::mismatches(db);
    return report;
}

}
