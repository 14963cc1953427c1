/*
 * Measures how much more two counters at one site save together than one alone, and checks that
 * the books still agree afterwards. run() is the parent: it checks the shop, registers the
 * workstations and starts the bench program once per counter. Each such process runs
 * counterMain(), which opens the windows, says "ready", waits for a line on its standard input,
 * makes random saves until the time is up and only then tells its results. The processes share the
 * database and this line protocol, so the words said in counterMain() and those read in
 * runCounters() must change together. At the end the numbers told are held against the numbers
 * stored, and ShopCheck goes over the totals.
 */
#include "TwoCounters.h"

#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QMap>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <random>
#include <string>

#include <QAbstractItemModel>
#include <QApplication>
#include <QKeyEvent>

#include "PickupEntry.h"
#include "core/OutStockSql.h"
#include "counter/POSFront.h"
#include "orders/Checksign.h"
#include "orders/Sign.h"
#include "orders/Signmoney.h"
#include "stock/DistributeStock.h"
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
    // The name the counter's process is started under and registered with.
    const char *computer;
    // The first character of the bill numbers the workstation gives, by which storedToday finds
    // them again.
    const char *head;
};
// The lone run and the pair use different letters, so the first run takes none of the second's 999
// numbers a day, and the stored numbers of a letter belong to exactly one counter.
constexpr Workstation Alone{"BENCH-X", "X"};
constexpr Workstation Pair[] = {{"BENCH-Y", "Y"}, {"BENCH-Z", "Z"}};
// Only started and stopped, with no time to save in; its numbers are not checked.
constexpr Workstation Third{"BENCH-W", "W"};

// Members with a points card of their own, spread over the customer list.
struct Member
{
    QString card;
    QString custNo;
};
struct Members
{
    // Sold to and paid at once: those who owe no more than their credit
    // limit, as every bill of the point of sale and the direct pick-up
    // requires of a member, paid or not.
    QList<Member> paying;
    // Left owing, on account and on slips, and settling their slips.
    QList<Member> owing;
};

QList<Member> spread(const QList<Member> &all, int count)
{
    // Picks at even distances: 4 out of 100 members are those at 0, 25, 50 and 75. With fewer
    // members than asked for, the divisor is their own number and each is taken once. An empty
    // list never enters the loop, so nothing is divided by zero.
    QList<Member> out;
    for (int i = 0; i < count && i < all.size(); ++i)
        out << all[qsizetype(i) * all.size() / std::min<qsizetype>(count, all.size())];
    return out;
}

Members members(Connection &db, int count)
{
    // Splits the card holders into two groups that do not overlap: half of count from those with
    // room left, the rest from those not picked yet. For 50 that is 25 and 25, if there are
    // enough.
    Dataset rows(&db);
    // The join keeps cards whose range in ScoreCard is just that one card. room is the balance
    // plus the credit limit, nulls counting as 0: a balance of -300 with a limit of 500 leaves
    // 200, while -600 gives -100 and bars the member from the paying group. The fixed order makes
    // every counter pick the same members.
    rows.open(QStringLiteral("select c.card_no, c.cust_no, coalesce(c.LeftAmount, 0) + coalesce(c.rate, 0) as room "
                             "from customer_master c join ScoreCard s on s.CardStartNo = c.card_no "
                             "and s.CardEndNo = c.card_no order by c.cust_no"));
    QList<Member> all, withRoom;
    for (rows.first(); !rows.eof(); rows.next()) {
        const Member m{rows.asString(QStringLiteral("card_no")), rows.asString(QStringLiteral("cust_no"))};
        all << m;
        if (rows.asMoney(QStringLiteral("room")) >= Money())
            withRoom << m;
    }
    // paying must not be empty, since counterMain draws from it with a remainder by its size.
    if (withRoom.isEmpty())
        throw DbError(QStringLiteral("no member with a points card owes less than his credit limit"));
    Members out;
    out.paying = spread(withRoom, count / 2);
    QList<Member> others;
    for (const Member &m : all)
        if (std::none_of(out.paying.cbegin(), out.paying.cend(), [&](const Member &p) { return p.custNo == m.custNo; }))
            others << m;
    // If the paying group has used up every member, both groups share the same people rather than
    // leaving this one empty.
    out.owing = spread(others.isEmpty() ? out.paying : others, count - count / 2);
    return out;
}

// The owing members who have goods on slips not yet settled.
QList<Member> withOpenSlips(Connection &db, const QList<Member> &owing)
{
    // Read afresh for each settlement, since the other counter may have settled slips in the
    // meantime. Quantities are floating point, so up to 0.0005 left open counts as nothing.
    Dataset open(&db);
    open.open(QStringLiteral("select distinct CustomerNo from CustomerSign where UnCheckSignNum > 0.0005"));
    QSet<QString> holders;
    for (open.first(); !open.eof(); open.next())
        holders.insert(open.asString(QStringLiteral("CustomerNo")));
    QList<Member> out;
    for (const Member &m : owing)
        if (holders.contains(m.custNo))
            out << m;
    return out;
}

// The books' own refusals, said by the window or the booking as a clerk
// reads them; anything else a save ends with is the engine's.
bool refusedByRule(const QString &text)
{
    // Matched by the wording of the message. If a window's text changes, its refusals move from
    // "refused by rule" to "refused for load" in the report.
    for (const char *rule : {"额度不足", "超过未结数量", "不能退单", "不能结帐"})
        if (text.contains(QString::fromUtf8(rule)))
            return true;
    return false;
}

// Each message is exactly one line, which is how the parent reads it. The flush is needed because
// output into a pipe is buffered in blocks: without it "ready" would stay in this process while
// the parent waits for it.
void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Adds the workstation only if its computer name is missing, so a second run on the same folder
// finds its row and leaves it as it is.
void registerWorkstation(Connection &db, const Workstation &w)
{
    const QString computer = QLatin1String(w.computer);
    if (db.scalar(QStringLiteral("select count(*) from Register where ComputerNo = ?"), {computer}).toInt() == 0)
        db.exec(QStringLiteral("insert into Register(ComputerNo, Head, [Position]) values (?, ?, ?)"),
                {computer, QLatin1String(w.head), BenchSites::position(0)});
}

QStringList counterArguments(const QString &folder, const Workstation &w, double seconds, int seed)
{
    return {QStringLiteral("--counter"), folder,         QStringLiteral("--computer"), QLatin1String(w.computer),
            QStringLiteral("--seconds"), QString::number(seconds), QStringLiteral("--seed"), QString::number(seed)};
}

// A third program started and stopped again and again for `seconds`: each
// start grows the database as every start does, opens the windows and ends.
void startAndStop(const QString &program, const QString &folder, double seconds, Run &run)
{
    // The time is looked at only between two starts, so the last one may run past the end.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < qint64(seconds * 1000)) {
        QProcess third;
        // With 0 seconds the counter's loop is never entered: it opens its windows, says "ready",
        // takes the "go" and ends. The "go" can be written without waiting for "ready", as the
        // counter reads it only once it gets there. The seed has no effect here, for nothing is
        // drawn.
        third.start(program, counterArguments(folder, Third, 0, 99));
        third.write("go\n");
        third.closeWriteChannel();
        if (!third.waitForFinished(120000))
            third.kill();
        ++run.starts;
        const QString out = QString::fromUtf8(third.readAllStandardOutput());
        // A failed start is kept with all it printed, drawn together into one line for the report,
        // and the loop goes on to the next start.
        if (third.exitStatus() != QProcess::NormalExit || third.exitCode() != 0 || out.contains(QLatin1String("failed ")))
            run.startFailures << QStringLiteral("%1 start %2: %3")
                                     .arg(QLatin1String(Third.computer))
                                     .arg(run.starts)
                                     .arg((out + QString::fromUtf8(third.readAllStandardError())).simplified());
    }
}

// Works in three steps: start all stations and wait until each is ready, release them, then
// collect what they tell. The counters come back in the order of stations, one for each even if it
// failed; run() relies on that when it pairs them by index.
Run runCounters(const QString &program, const QString &folder, const QList<Workstation> &stations, double seconds,
                bool withStarts)
{
    Run run;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const Workstation &w : stations) {
        run.counters << Counter{QLatin1String(w.computer)};
        auto p = std::make_unique<QProcess>();
        // Seeds count from 1, so the two of a pair draw different days, and the lone counter draws
        // with the same seed as the first of the pair.
        p->start(program, counterArguments(folder, w, seconds, int(processes.size()) + 1));
        processes.push_back(std::move(p));
    }
    // Every counter starts the program and opens its window first; then all
    // begin saving together.
    for (size_t i = 0; i < processes.size(); ++i) {
        QProcess &p = *processes[i];
        // Waits for a whole line, not just for some bytes. waitForReadyRead also gives up when the
        // process has ended or stayed silent for two minutes; the line is then empty and counts as
        // "did not start".
        while (!p.canReadLine() && p.waitForReadyRead(120000)) {
        }
        const QString line = QString::fromUtf8(p.readLine()).trimmed();
        if (line != QLatin1String("ready"))
            run.counters[i].failure = line.isEmpty() ? QStringLiteral("did not start") : line;
    }
    // Sent only after every counter has answered, so that none is timed while another is still
    // opening its windows.
    for (auto &p : processes) {
        p->write("go\n");
        p->closeWriteChannel();
    }
    // Keeps the parent busy for the length of the run; the counters' output is read only
    // afterwards.
    if (withStarts)
        startAndStop(program, folder, seconds, run);
    for (size_t i = 0; i < processes.size(); ++i) {
        QProcess &p = *processes[i];
        Counter &c = run.counters[i];
        // Five minutes beyond the run are left for the save under way and for telling the results:
        // a run of 10 seconds is waited for up to 310. The output is taken in during the wait, so
        // a long list does not block the counter.
        if (!p.waitForFinished(int(seconds * 1000) + 300000))
            p.kill();
        // The lengths cut off are those of the words before the value, the space included: 5 for
        // "bill ", 8 for "refused ", 9 for "declined ".
        for (const QByteArray &raw : p.readAllStandardOutput().split('\n')) {
            const QString line = QString::fromUtf8(raw);
            if (line.startsWith(QLatin1String("bill ")))
                c.numbers << line.mid(5);
            else if (line.startsWith(QLatin1String("void ")))
                c.voided << line.mid(5);
            else if (line.startsWith(QLatin1String("sent ")))
                c.sent << line.mid(5);
            else if (line.startsWith(QLatin1String("refused ")))
                c.refused << line.mid(8);
            else if (line.startsWith(QLatin1String("declined ")))
                c.declined << line.mid(9);
            else if (line.startsWith(QLatin1String("deadlock ")))
                ++c.deadlocks;
            else if (line.startsWith(QLatin1String("done ")))
                c.elapsedMs = line.mid(5).toLongLong();
            else if (line == QLatin1String("day limit"))
                c.reachedDayLimit = true;
            else if (line.startsWith(QLatin1String("failed ")))
                c.failure = line.mid(7);
        }
        // Standard error gives the reason only where the counter has not named one itself.
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
            if (c.failure.isEmpty())
                c.failure = err.isEmpty() ? QStringLiteral("ended with status %1").arg(p.exitCode()) : err;
        }
    }
    return run;
}

// The numbers of a workstation letter today, live or voided (a voided
// bill's number followed by the void's time), without the void's suffix,
// each with the times it is stored: the newest number voided is given again.
QMap<QString, int> storedToday(Connection &db, const Workstation &w, const QDate &day, bool live)
{
    // The numbers start with the letter, G and the day as yyyyMMdd, so one day is the range from
    // its own prefix up to, but not including, that of the next day.
    const QString prefix = QLatin1String(w.head) + QStringLiteral("G");
    Dataset stored(&db);
    stored.open(QStringLiteral("select out_s_no from out_stock where out_s_no >= ? and out_s_no < ? and [Delete] = ?"),
                {prefix + day.toString(QStringLiteral("yyyyMMdd")),
                 prefix + day.addDays(1).toString(QStringLiteral("yyyyMMdd")),
                 live ? QStringLiteral("Online") : QStringLiteral("Offline")});
    QMap<QString, int> out;
    // A void's time follows a backslash, and the part before it is the number as it was given. A
    // live number has no backslash and stays whole. A number voided, given again and voided again
    // counts 2.
    for (stored.first(); !stored.eof(); stored.next())
        ++out[stored.asString(QStringLiteral("out_s_no")).section(QLatin1Char('\\'), 0, 0)];
    return out;
}

// Takes away what was there before, count by count: A twice and B once, less A once and B once,
// leaves A once. Entries that reach 0 are removed, since checkNumbers compares whole maps and a
// leftover 0 would make them differ.
QMap<QString, int> minus(QMap<QString, int> after, const QMap<QString, int> &before)
{
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if ((after[it.key()] -= it.value()) <= 0)
            after.remove(it.key());
    return after;
}

QMap<QString, int> counted(const QStringList &numbers)
{
    QMap<QString, int> out;
    for (const QString &n : numbers)
        ++out[n];
    return out;
}

// The numbers a counter was given against the numbers its letter gained:
// each number as often as it was given, live once unless the counter voided
// it, and voided as often as the counter voided it.
void checkNumbers(const Counter &c, const QMap<QString, int> &live, const QMap<QString, int> &voided,
                  QStringList &problems)
{
    if (!c.failure.isEmpty())
        problems << QStringLiteral("%1: %2").arg(c.computer, c.failure);
    // Transfers count with the bills, as their numbers are looked up among the same stored rows of
    // the letter.
    const QMap<QString, int> given = counted(c.numbers + c.sent), gone = counted(c.voided);
    // Compares the counts as well as the numbers, so a bill voided once but stored as voided twice
    // is noticed.
    if (gone != voided)
        problems << QStringLiteral("%1: its voided bills are not the ones it voided").arg(c.computer);
    // Takes the numbers of both sides, so that a bill told but not stored is found as well as one
    // stored but not told.
    QStringList all = given.keys() + live.keys();
    all.removeDuplicates();
    for (const QString &n : all) {
        // A number given, voided and given again has times 2 and stored 1 live + 1 voided = 2,
        // which is right. Two live bills under one number also add up to 2, and the last branch is
        // there to catch them.
        const int times = given.value(n), stored = live.value(n) + voided.value(n);
        if (times > stored)
            problems << QStringLiteral("%1: bill %2 given %3 times, stored %4").arg(c.computer, n).arg(times).arg(stored);
        else if (times < stored)
            problems << QStringLiteral("%1: bill %2 is stored but no save returned it").arg(c.computer, n);
        else if (live.value(n) > 1)
            problems << QStringLiteral("%1: bill %2 is stored twice").arg(c.computer, n);
    }
}

// The pointer to member picks which list is counted, so one loop serves both the refusals for load
// and those by rule.
int refusals(const Run &r, QStringList Counter::*saves)
{
    int n = 0;
    for (const Counter &c : r.counters)
        n += int((c.*saves).size());
    return n;
}

int deadlocks(const Run &r)
{
    int n = 0;
    for (const Counter &c : r.counters)
        n += c.deadlocks;
    return n;
}

// A counter's mixed day: each save drawn in these shares.
enum class Save { Direct, PointOfSale, Account, Slip, SlipSettlement, Void, Transfer };
// The shares add up to 11, so a direct pick-up is drawn 4 times in 11. counterMain adds them up
// itself, so a share can change without touching anything else. The name goes before the reason of
// a refused save.
constexpr struct { Save save; int share; const char *name; } Mix[] = {
    {Save::Direct, 4, "direct pick-up"}, {Save::PointOfSale, 2, "point of sale"}, {Save::Account, 1, "bill on account"},
    {Save::Slip, 1, "credit slip"},      {Save::SlipSettlement, 1, "credit slip settlement"},
    {Save::Void, 1, "void"},             {Save::Transfer, 1, "stock transfer"},
};

// The counter's windows, open all day as at the counter.
struct Windows
{
    // Built once, before the counter says "ready", so opening the windows is not part of the timed
    // saves.
    explicit Windows(Connection &db) : direct(db)
    {
        for (QWidget *w : std::initializer_list<QWidget *>{&pointOfSale, &account, &slip, &settlement, &transfer})
            w->show();
    }
    // Besides being a window of its own it holds the goods list the other windows' lines are
    // picked from.
    PickupEntry direct;
    TPOSFrontForm pointOfSale;
    TSignMoneyForm account;
    TSIGNForm slip;
    TCheckSignForm settlement;
    TDistributeStockForm transfer;
};

// The boxes the windows raise: the gift reminder is answered as staff
// answer it; any other box is what refused the save it came with.
struct Boxes
{
    // Emptied before each save; what is in it afterwards was raised by that save.
    QStringList texts;
    // The handler keeps a pointer to this object, so it must stay where it was made until the
    // destructor puts the former handler back. Every box, the gift reminder included, gets the
    // default answer; the reminder is just not noted as a reason.
    Dialogs::Handler previous = Dialogs::setHandler([this](const Dialogs::Request &r) {
        if (!r.text.startsWith(QStringLiteral("该客户累计消费已超：")))
            texts << r.text.simplified();
        return Dialogs::Answer{};
    });
    ~Boxes() { Dialogs::setHandler(previous); }
};

// Goods moved to the second site through the transfer window, as a clerk
// enters them: the receiving site, then each line's code and quantity.
QString transferGoods(TDistributeStockForm &w, Dataset &goods, const QList<int> &places)
{
    // Its Enter prices a line only where the clerk's keys are: in its grid.
    QApplication::setActiveWindow(&w);
    w.RzBitBtn7Click();
    // The counters here are registered at the first site, so the goods go to the second, and the
    // shop needs at least two.
    const QString other = DataModule1->Position == BenchSites::position(1) ? BenchSites::position(0) : BenchSites::position(1);
    w.DBComboBox1->setEditText(other);
    // sendEvent returns only after the grid has handled the key, so the next step already finds
    // its effect.
    const auto key = [&](Qt::Key k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(w.DBGrid1, &press);
    };
    for (const int place : places) {
        // Keeps the place inside a small shop's list: with 40 goods, place 45 becomes 5.
        goods.setRecNo(place % std::min(goods.recordCount(), PickupEntry::Popular));
        // A line already open for input is filled as it is; the button is used only when there is
        // none.
        if (w.ADOQuery2->state() != Dataset::State::Insert)
            w.RzBitBtn5Click();
        QAbstractItemModel *m = w.DBGrid1->model();
        m->setData(m->index(w.ADOQuery2->recNo(), TStockBillFrame::ColGoodsNo), goods.asString(QStringLiteral("good_no")));
        key(Qt::Key_Return);
        m->setData(m->index(w.ADOQuery2->recNo(), TStockBillFrame::ColNum), QStringLiteral("1"));
        for (int i = 0; i < 4; ++i)   // quantity, discount, price, amount
            key(Qt::Key_Return);
    }
    w.RzBitBtn12Click();
    // Success is read from the window: it must be in its saved mode and show a number. If a box
    // came up as well, counterMain reports the box's text rather than the general message thrown
    // here.
    const QString sent = w.ADOQuery1->asString(QStringLiteral("in_s_prepaid_no"));
    if (w.billMode() != QStringLiteral("保存") || sent.isEmpty())
        throw DbError(QStringLiteral("the transfer was not saved"));
    return sent;
}

// A member's slips settled as the clerk settles them: the member typed, then
// up to three of the goods the window lists as open, each for at most two
// of what is open, at the goods' price, paid in full.
QString settleSlips(TCheckSignForm &w, const QString &card, const QHash<QString, Money> &prices)
{
    PickupEntry::startOn(w, card);
    QList<PickupEntry::Line> lines;
    Dataset *open = w.ADOQuery3;
    for (open->first(); !open->eof() && lines.size() < 3; open->next()) {
        // The same tolerance as in withOpenSlips, so a rest that counts as settled there is not
        // entered here. Of 5 open pieces 2 are settled, of half a piece that half.
        const double left = open->asFloat(QStringLiteral("UnCheckSignNum"));
        const QString goods = open->asString(QStringLiteral("GoodsNo"));
        if (left > 0.0005 && prices.contains(goods))
            lines << PickupEntry::Line{goods, std::min(left, 2.0), prices.value(goods)};
    }
    // Nothing left to settle is not an error: the empty number tells the caller that no save was
    // made.
    if (lines.isEmpty())
        return {};
    PickupEntry::enterLinesOn(w, lines, true);
    return PickupEntry::storeOn(w);
}

QString rate(const Run &r)
{
    return QStringLiteral("%1 saves, %2 saves/s").arg(r.bills()).arg(r.billsPerSecond(), 0, 'f', 1);
}

}

// Each save that went through counts, voids and transfers included; refused ones do not.
qint64 Run::bills() const
{
    qint64 n = 0;
    for (const Counter &c : counters)
        n += c.numbers.size() + c.voided.size() + c.sent.size();
    return n;
}

// Adds up the counters' own rates, each over its own time, as one may finish its last save later:
// 210 saves in 10.5 s and 150 in 10 s make 20 + 15 = 35 a second. A counter without a measured
// time is left out, which also avoids dividing by zero.
double Run::billsPerSecond() const
{
    double sum = 0;
    for (const Counter &c : counters)
        if (c.elapsedMs > 0)
            sum += double(c.numbers.size() + c.voided.size() + c.sent.size()) * 1000.0 / double(c.elapsedMs);
    return sum;
}

// 1 means the second counter added nothing, 2 that it doubled the work: 35 a second against 20
// gives 1.75. Without a rate for the lone counter the result is 0.
double Report::ratio() const
{
    return one.billsPerSecond() > 0 ? two.billsPerSecond() / one.billsPerSecond() : 0;
}

QString Report::text() const
{
    QString out = QStringLiteral("two counters, one site, a mixed day's saves of 3 lines (direct pick-ups, point of "
                                 "sale, bills on account, credit slips and their settlements, voids, stock transfers) for the same members "
                                 "and goods, %1 s each run, on %2:\n")
                      .arg(seconds, 0, 'f', 1)
                      .arg(server);
    out += QStringLiteral("  one counter    %1\n").arg(rate(one));
    out += QStringLiteral("  two counters   %1\n").arg(rate(two));
    out += QStringLiteral("  two / one      %1\n").arg(ratio(), 0, 'f', 2);
    out += QStringLiteral("  refused for load  %1 alone, %2 together (a lock waited out, a deadlock; deadlocks: %3, %4)\n")
               .arg(refusals(one, &Counter::refused))
               .arg(refusals(two, &Counter::refused))
               .arg(deadlocks(one))
               .arg(deadlocks(two));
    out += QStringLiteral("  refused by rule  %1 alone, %2 together (a member past his credit limit, goods settled beyond his open slips)\n")
               .arg(refusals(one, &Counter::declined))
               .arg(refusals(two, &Counter::declined));
    for (const auto &[saves, told] : {std::pair{&Counter::refused, "refused for load"}, std::pair{&Counter::declined, "refused by rule"}}) {
        // Groups equal reasons over both runs, so a refusal met forty times takes one line with
        // its count.
        QMap<QString, int> reasons;
        for (const Run *r : {&one, &two})
            for (const Counter &c : r->counters)
                for (const QString &why : c.*saves)
                    ++reasons[why];
        for (auto it = reasons.cbegin(); it != reasons.cend(); ++it)
            out += QStringLiteral("  %1 %2 times: %3\n").arg(QLatin1String(told)).arg(it.value()).arg(it.key());
    }
    out += QStringLiteral("  meanwhile      a third program started and stopped %1 times\n").arg(two.starts);
    for (const Run *r : {&one, &two})
        for (const Counter &c : r->counters)
            if (c.reachedDayLimit)
                out += QStringLiteral("  %1 stopped at the day's 999th number\n").arg(c.computer);
    if (problems.isEmpty())
        out += QStringLiteral("  check: every stock counter and customer total is the sum over the bills; "
                              "%1 saves, every number stored as often as given, live unless voided\n")
                   .arg(one.bills() + two.bills());
    for (const QString &p : problems)
        out += QStringLiteral("  wrong: %1\n").arg(p);
    return out;
}

// Needs a running QApplication, since it opens real windows. A refused save is caught inside the
// loop and the day goes on; an error elsewhere ends the counter with a "failed" line and code 1.
int counterMain(const QString &programFolder, const QString &computer, double seconds, quint64 seed)
{
    try {
        TDataModule1 module(programFolder, TDataModule1::Options{computer});
        if (!module.usable())
            throw DbError(module.startupError());
        Connection &db = module.db();
        // Bills left owing and bills paid at once for members apart: a member
        // owing past his limit is refused every bill but a settlement.
        const Members people = members(db, 50);
        Windows w(db);
        // Made after the windows, so that only boxes raised from here on are noted, and destroyed
        // before them.
        Boxes boxes;
        // Read once before the clock starts, so settlements look prices up without a query.
        QHash<QString, Money> prices;
        Dataset &goods = w.direct.goods();
        for (goods.first(); !goods.eof(); goods.next())
            prices.insert(goods.asString(QStringLiteral("good_no")), goods.asMoney(QStringLiteral("good_costprice")));
        // The generator's sequence is fixed by the standard. Each pass takes five numbers whatever
        // it saves (kind, member, three goods), so a refused save does not shift the draws after
        // it.
        std::mt19937_64 random(seed);
        say(QStringLiteral("ready"));
        std::string go;
        // Stands still until the parent's "go"; a closed input lets it go on too.
        std::getline(std::cin, go);

        QStringList numbers, voided, sent, refusals, declines;
        QSet<QString> slips;   // signed for: their goods may be settled since
        int deadlockCount = 0;
        QString failure;
        bool dayLimit = false;
        int shares = 0;
        for (const auto &m : Mix)
            shares += m.share;
        QElapsedTimer clock;
        clock.start();
        // Looked at only between saves: one begun in time is finished and counted, and elapsed is
        // taken after it, so the rate stays true.
        while (clock.elapsed() < qint64(seconds * 1000)) {
            // Walks down the shares: a draw of 5 is not under 4, becomes 1, and 1 is under 2, so
            // it is a point of sale bill. The highest draw, 10, comes down to 0 at the transfer.
            int draw = int(random() % quint64(shares));
            const auto *kind = &Mix[0];
            for (const auto &m : Mix) {
                if (draw < m.share) {
                    kind = &m;
                    break;
                }
                draw -= m.share;
            }
            // A member's slips are settled when he has goods open on them;
            // without any, the clerk signs a slip.
            QList<Member> settling;
            if (kind->save == Save::SlipSettlement) {
                settling = withOpenSlips(db, people.owing);
                if (settling.isEmpty())
                    kind = std::find_if(std::begin(Mix), std::end(Mix), [](const auto &m) { return m.save == Save::Slip; });
            }
            const bool owes = kind->save == Save::Account || kind->save == Save::Slip || kind->save == Save::SlipSettlement;
            // Settlements choose among holders of open slips, other saves on credit among the
            // owing, everything else among the paying. None of the lists drawn from can be empty,
            // as members() has refused a shop without payers.
            const QList<Member> &from = !settling.isEmpty() ? settling : owes && !people.owing.isEmpty() ? people.owing : people.paying;
            const QString card = from[qsizetype(random() % quint64(from.size()))].card;
            boxes.texts.clear();
            // The window goes on showing its last transfer, so only a number different from this
            // one proves a new save.
            const QString transferBefore = w.transfer.ADOQuery1->asString(QStringLiteral("in_s_prepaid_no"));
            const qsizetype savedBefore = numbers.size() + sent.size() + voided.size();
            // The three places may coincide, and then a bill has the same goods on two lines.
            const QList<int> places{int(random() % PickupEntry::Popular), int(random() % PickupEntry::Popular),
                                    int(random() % PickupEntry::Popular)};
            try {
                switch (kind->save) {
                case Save::Direct:
                    // The last argument says whether the bill is paid at once; on account and on
                    // slips it is false, and the amount stays owing.
                    PickupEntry::enterOn(w.direct.window, w.direct.goods(), card, places, true);
                    numbers << PickupEntry::storeOn(w.direct.window);
                    break;
                case Save::PointOfSale:
                    PickupEntry::enterOn(w.pointOfSale, w.direct.goods(), card, places, true);
                    numbers << PickupEntry::storeOn(w.pointOfSale);
                    break;
                case Save::Account:
                    PickupEntry::enterOn(w.account, w.direct.goods(), card, places, false);
                    numbers << PickupEntry::storeOn(w.account);
                    break;
                case Save::Slip:
                    PickupEntry::enterOn(w.slip, w.direct.goods(), card, places, false);
                    numbers << PickupEntry::storeOn(w.slip);
                    slips.insert(numbers.last());
                    break;
                case Save::SlipSettlement:
                    // A member who signed for goods pays for them; another
                    // counter may have settled them all since.
                    if (const QString no = settleSlips(w.settlement, card, prices); !no.isEmpty())
                        numbers << no;
                    break;
                case Save::Void: {
                    // The newest of its own bills not voided yet, as the void
                    // window voids it; a slip whose goods are settled stays.
                    QString target;
                    // Transfers are kept in sent and so are never chosen. A number already voided
                    // is passed over even if it was given again since, so a counter voids each
                    // number at most once.
                    for (qsizetype i = numbers.size() - 1; i >= 0 && target.isEmpty(); --i)
                        if (!voided.contains(numbers[i]) && !slips.contains(numbers[i]))
                            target = numbers[i];
                    if (target.isEmpty())
                        break;
                    // An empty result means that nothing was voided; the bill then stays among
                    // those expected live.
                    if (!OutStockSql::voidBill(db, target, DataModule1->LoginNo, DataModule1->GetServerTime()).isEmpty())
                        voided << target;
                    break;
                }
                case Save::Transfer: {
                    const QString no = transferGoods(w.transfer, w.direct.goods(), places);
                    if (no == transferBefore)
                        throw DbError(QStringLiteral("the transfer was not saved"));
                    sent << no;
                    break;
                }
                }
                // A box alone is no refusal, as some come with a save that went through. Only a
                // box without a new number, void or transfer is turned into an error.
                if (!boxes.texts.isEmpty() && numbers.size() + sent.size() + voided.size() == savedBefore)
                    throw DbError(boxes.texts.join(QLatin1Char(' ')));
            } catch (const DbError &e) {
                // A letter has 999 numbers a day; a long run uses them up.
                if (e.message().contains(QStringLiteral("已用完 999 个"))
                    || boxes.texts.join(QString()).contains(QStringLiteral("已用完 999 个"))) {
                    // The break below leaves the timed loop, not a switch, so the counter ends
                    // early but tells its results as usual. The message may come as the error or
                    // in a box, hence both are searched.
                    dayLimit = true;
                    break;
                }
                // What the box said comes before the error's own text, being the nearer reason.
                // simplified() removes line breaks, which would split the message in the protocol.
                const QString text = (boxes.texts.isEmpty() ? e.message() : boxes.texts.join(QLatin1Char(' '))).simplified();
                QStringList &told = refusedByRule(text) ? declines : refusals;
                told << QStringLiteral("%1: %2").arg(QLatin1String(kind->name), text);
                if (text.contains(QLatin1String("deadlock"), Qt::CaseInsensitive) || text.contains(QStringLiteral("死锁")))
                    ++deadlockCount;
                // A window left half way would refuse every save after: start anew.
                if (refusals.size() + declines.size() > 50) {
                    // Refusals of both kinds count together, and the 51st ends the run.
                    failure = QStringLiteral("more than 50 saves refused, the last: ") + told.last();
                    break;
                }
            }
        }
        // Taken before anything is told, so writing the results is not counted as time at work.
        const qint64 elapsed = clock.elapsed();
        // Told only now: a full pipe would stop the counter while it is timed.
        for (const QString &n : numbers)
            say(QStringLiteral("bill ") + n);
        for (const QString &n : voided)
            say(QStringLiteral("void ") + n);
        for (const QString &n : sent)
            say(QStringLiteral("sent ") + n);
        for (const QString &r : refusals)
            say(QStringLiteral("refused ") + r);
        for (const QString &r : declines)
            say(QStringLiteral("declined ") + r);
        for (int i = 0; i < deadlockCount; ++i)
            say(QStringLiteral("deadlock"));
        if (dayLimit)
            say(QStringLiteral("day limit"));
        // The counter still returns 0 after this, so this line is how the parent learns of the
        // failure.
        if (!failure.isEmpty())
            say(QStringLiteral("failed ") + failure.simplified());
        say(QStringLiteral("done %1").arg(elapsed));
        return 0;
    } catch (const std::exception &e) {
        say(QStringLiteral("failed ") + errorText(e).simplified());
        return 1;
    }
}

// Throws if the shop cannot be opened or its books are wrong to begin with; whatever goes wrong
// later is collected in problems and comes back with the report.
Report run(const QString &benchProgram, const QString &programFolder, double seconds)
{
    Report report;
    report.seconds = seconds;
    TDataModule1 module(programFolder, TDataModule1::Options{BenchSites::computer(0)});
    if (!module.usable())
        throw DbError(module.startupError());
    Connection &db = module.db();
    // Checked first, so that a difference found after the runs must have come from them.
    const QStringList before = ShopCheck::mismatches(db);
    if (!before.isEmpty())
        throw DbError(QStringLiteral("the shop's counters and totals do not agree with its bills before the run "
                                     "(%1 differences, first: %2): generate it again")
                          .arg(before.size())
                          .arg(before.first()));
    // These settings decide how long a commit waits for the disk, so the rates mean little without
    // them.
    if (db.engine() == Engine::Postgres)
        report.server = QStringLiteral("PostgreSQL, fsync %1, synchronous_commit %2, full_page_writes %3")
                            .arg(db.scalar(QStringLiteral("show fsync")).toString(),
                                 db.scalar(QStringLiteral("show synchronous_commit")).toString(),
                                 db.scalar(QStringLiteral("show full_page_writes")).toString());
    else
        report.server = QStringLiteral("SQLite, synchronous = full, write-ahead log");
    // Done before any counter starts, since each is started under one of these computer names.
    registerWorkstation(db, Alone);
    for (const Workstation &w : {Pair[0], Pair[1], Third})
        registerWorkstation(db, w);
    const QDate day = db.serverTime().date();
    const QList<Workstation> all{Alone, Pair[0], Pair[1]};
    // Bills an earlier run stored today under the same letters are noted now and taken off later,
    // leaving only those of this run.
    QList<QMap<QString, int>> earlier, earlierVoided;
    for (const Workstation &w : all) {
        earlier << storedToday(db, w, day, true);
        earlierVoided << storedToday(db, w, day, false);
    }
    // The runs follow each other on the same database, so the pair starts with the lone counter's
    // bills already in it.
    report.one = runCounters(benchProgram, programFolder, {Alone}, seconds, false);
    report.two = runCounters(benchProgram, programFolder, {Pair[0], Pair[1]}, seconds, true);
    report.problems << report.two.startFailures;
    // Must be in the same order as all, the lone counter first and then the pair, because the loop
    // joins a counter to its workstation by index.
    const QList<Counter> counters = report.one.counters + report.two.counters;
    for (int i = 0; i < all.size(); ++i)
        checkNumbers(counters[i], minus(storedToday(db, all[i], day, true), earlier[i]),
                     minus(storedToday(db, all[i], day, false), earlierVoided[i]), report.problems);
    // Comes after all processes have been collected, and covers the saves of both runs at once.
    report.problems << ShopCheck::mismatches(db);
    return report;
}

}
