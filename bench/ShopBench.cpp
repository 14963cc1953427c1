#include "ShopBench.h"

#include <QElapsedTimer>
#include <QHash>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "BareEngine.h"
#include "FileCache.h"
#include "PickupEntry.h"
#include "ShopGenerator.h"
#include "core/BillSearchSql.h"
#include "core/OrderSql.h"
#include "core/DataModule.h"
#include "core/OutStockSql.h"
#include "masterdata/LookupDialogs.h"
#include "membership/ResetTotals.h"
#include "photojobs/CPKJ.h"
#include "photojobs/PhotoNum.h"
#include "reports/BillReportRows.h"
#include "reports/CustomerAnylysis.h"
#include "reports/CustomerHistory.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "stock/StockReadSql.h"


QStringList ShopBench::only, ShopBench::skipped;

bool ShopBench::wanted(const QString &name)
{
    return (only.isEmpty() || only.contains(name)) && !skipped.contains(name);
}

ShopBench::ShopBench(const QString &folder, int runs) : m_folder(folder), m_runs(runs) {}

ShopBench::~ShopBench() = default;

qint64 medianOf(QList<qint64> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

ShopTimings ShopBench::run(const QString &label)
{
    ShopTimings out;
    out.label = label;
    startUp(out);
    Connection &db = DataModule1->db();
    // Timed as on a counter open for the day, whatever the shop's file went
    // through before: a page the system's file cache does not hold costs a
    // read from the disk (about 30 µs here), and a void on 10 years touches
    // some twenty pages of the member's and the goods' kept sums that none
    // of the operations before it read.
    if (db.engine() == Engine::Sqlite) {
        const double held = FileCache::warm(db.params().file);
        std::fprintf(stderr, "%s: %.0f%% of the shop's file held in the system's file cache\n", qPrintable(label),
                     held * 100);
    }
    // The shop's own newest bill: a generated shop ends before the day it is
    // benchmarked, and the benchmark's saves of today would otherwise make
    // today, with only their bills, the day its day reports read.
    QDateTime newest = Dataset::toDateTime(db.scalar(QStringLiteral("select max(out_s_time) from out_stock "
                                                                    "where out_s_time < ?"),
                                                     {db.serverDate().startOfDay()}));
    if (!newest.isValid())
        newest = Dataset::toDateTime(db.scalar(QStringLiteral("select max(out_s_time) from out_stock")));
    const QDateTime monthAgo = newest.addDays(-30);
    const QList<Sample> samples = memberBills(db, monthAgo, 2 * (m_runs + 1));
    m_replay = BareEngine::open(db.params());
    m_writeReplay = BareEngine::borrow(db.database());
    {
        Dataset goods(&db);
        goods.open(QStringLiteral("select good_no from good_master order by good_no"));
        for (goods.first(); !goods.eof() && m_goodsCodes.size() < PickupEntry::Popular; goods.next())
            m_goodsCodes << goods.asString(QStringLiteral("good_no"));
    }

    out.operations << measure(QStringLiteral("new bill number"), [](int) { DataModule1->NewBillNo(QStringLiteral("Out_Stock")); });
    out.operations << measure(QStringLiteral("balance as of a bill"), [&](int i) {
        const Sample &s = samples[i % samples.size()];
        OutStockSql::balanceAsOf(DataModule1->db(), s.customer, s.time);
        OutStockSql::consumptionAsOf(DataModule1->db(), s.customer, s.time);
    });
    out.operations << lookup(samples);
    // The prepaid pick-up's look-up of an order by its number, open or not.
    QStringList prepaids;
    {
        Dataset rows(&db);
        rows.open(QStringLiteral("select out_s_no from out_stock where out_s_type = ? and out_s_time >= ? "
                                 "order by out_s_no"),
                  {QStringLiteral("预收"), monthAgo});
        for (rows.first(); !rows.eof(); rows.next())
            prepaids << rows.asString(QStringLiteral("out_s_no"));
    }
    if (!prepaids.isEmpty())
        out.operations << measure(QStringLiteral("open prepaid order"), [&](int i) {
            Dataset order(&DataModule1->db());
            order.setPlanShared(true);   // as the bill frame reads it
            order.open(OutStockSql::openPrepaidOrder(), {prepaids[i % prepaids.size()]});
        });
    // The search window's month: its start limit, the list, the first bill's
    // lines. The month is searched as the service operator searches it: a
    // clerk's limit counts from the newest bill, which after a round is one
    // of the benchmark's own saves of today, and would cut it to 3 days.
    out.operations << measure(QStringLiteral("a month's bill search"), [&](int) {
        Connection &db = DataModule1->db();
        BillSearchSql::Filter filter;
        filter.to = newest.date();
        filter.from = filter.to.addDays(-30);
        BillSearchSql::newestBillTime(db);   // read by the window for the limit all the same
        Dataset list(&db);
        const SqlQuery found = BillSearchSql::search(filter);
        list.open(found.sql, found.params);
        if (list.isEmpty())
            return;
        Dataset lines(&db);
        const SqlQuery shown = BillSearchSql::lines(list.asString(QStringLiteral("out_s_no")));
        lines.open(shown.sql, shown.params);
    });
    if (const QString card = pointsCard(db, samples); !card.isEmpty())
        out.operations << pickupSave(card) << firstSaveOfASession(card);
    else
        std::fprintf(stderr, "%s: no member of the last month holds a points card; no pick-up save\n",
                     qPrintable(label));
    out.operations << accountSave(samples);
    out.operations << slipSave(samples);
    out.operations << sortedPickupSave(samples);
    // The sorting reminder's list: the open orders not sorted yet, due within a month.
    out.operations << measure(QStringLiteral("sorting reminder list"), [&](int) {
        Dataset list(&DataModule1->db());
        list.open(OutStockSql::unsortedPrepaidOrdersBefore(), {newest.addDays(30)});
    });
    // A production desk's query: the open orders of its period, the first
    // one's lines, read again into the datasets its window keeps.
    {
        OrderSql::ListFilter filter;
        filter.XPState = filter.TSState = filter.KPState = false;
        filter.from = newest.addDays(-1);
        filter.to = newest;
        Dataset list(&db);
        list.setPlanShared(OrderSql::listPlanShared(filter));   // as the desks read it
        Dataset lines(&db);
        lines.setPlanShared(true);
        out.operations << measure(QStringLiteral("a desk's open orders"), [&](int) {
            const SqlQuery found = OrderSql::list(filter);
            list.open(found.sql, found.params);
            if (list.isEmpty())
                return;
            const SqlQuery shown = OrderSql::lines(list.asString(QStringLiteral("out_s_no")));
            lines.open(shown.sql, shown.params);
        });
    }
    // A walk-in's film ticket: number, bill, line and booking in one save.
    // The bare engine writes the same under a number of its own.
    const FilmTicket::Goods film{db.scalar(QStringLiteral("select min(good_no) from good_master")).toString(),
                                 Money::parse(QStringLiteral("12.5"))};
    QString ticket;
    out.operations << measure(
        QStringLiteral("quick film ticket"),
        [&](int) { ticket = FilmTicket::issue(DataModule1->db(), film, 2, QString()); },
        [&](Script script, int) { return substitute(script, ticket, ticket + QStringLiteral("R")); });
    out.operations << spoiledSave();
    // The print counts of the newest month, every goods type ticked.
    out.operations << measure(QStringLiteral("a month's print counts"), [&](int) {
        Connection &db = DataModule1->db();
        Dataset rows(&db);
        const SqlQuery q = PrintCounts::query(db.dialect(), monthAgo.date(), newest.date(), PrintCounts::goodsTypes(db));
        rows.open(q.sql, q.params);
    });
    // The goods ledger of the month's busiest goods item at every site: the
    // totals before the month, then the month's documents. The month's
    // bills lead the join: led by the lines, in goods order for the
    // grouping, the engine read every line of the years.
    const QString busiest = db.scalar(db.dialect().firstRowOnly(QStringLiteral(
                                          "select i.out_s_good_no from out_stock o cross join out_stock_item i "
                                          "where i.out_s_no = o.out_s_no and o.out_s_time >= ? "
                                          "group by i.out_s_good_no order by count(*) desc, i.out_s_good_no")),
                                      {monthAgo})
                                .toString();
    out.operations << measure(QStringLiteral("a month's goods ledger"), [&](int) {
        Connection &db = DataModule1->db();
        const QString site = QStringLiteral("%");
        StockReadSql::totalsBefore(db, busiest, site, monthAgo);
        Dataset rows(&db);
        const SqlQuery q = StockReadSql::ledger(busiest, site, monthAgo, newest.addSecs(1));
        rows.open(q.sql, q.params);
    });
    // The reports of the newest month: the closing rows and the business-day
    // sums; a customer's account of the month; every customer's month sums.
    out.operations << measure(QStringLiteral("a month's daily closing report"), [&](int) {
        BillReportRows::Filter filter{.from = monthAgo, .to = newest};
        Dataset rows(&DataModule1->db());
        const SqlQuery q = BillReportRows::dayRows(filter);
        rows.open(q.sql, q.params);
    });
    out.operations << measure(QStringLiteral("a month's business-day sums"), [&](int) {
        const QTime handOver(16, 0);
        BillReportRows::Filter filter{.from = BillReportRows::businessDayStart(monthAgo.date(), handOver),
                                      .to = BillReportRows::businessDayEnd(newest.date(), handOver),
                                      .fromExclusive = true};
        Dataset rows(&DataModule1->db());
        const SqlQuery q = BillReportRows::businessDaySums(DataModule1->db().dialect(), filter, handOver);
        rows.open(q.sql, q.params);
    });
    out.operations << measure(QStringLiteral("a customer's month history"), [&](int i) {
        const CustomerHistory::Period period{monthAgo.date(), newest.date()};
        Dataset rows(&DataModule1->db());
        const QString &customer = samples[i % samples.size()].customer;
        CustomerHistory::openAccount(rows, customer, period);
        CustomerHistory::owedBefore(DataModule1->db(), customer, period);
    });
    out.operations << measure(QStringLiteral("every customer's month sums"), [&](int) {
        Dataset rows(&DataModule1->db());
        CustomerAccounts::openPeriod(rows, monthAgo.date(), newest.date());
    });
    out.operations << windowQueries(newest);
    // Each run voids another bill; the bare engine replays it on a second one.
    // A void's work grows with the bill's lines (their goods' kept sums):
    // bills of as many lines on every shop, as the saves' bills are.
    const QList<Sample> voided = memberBills(db, monthAgo, 2 * (m_runs + 1), 3);
    out.operations << measure(
        QStringLiteral("void a bill, 3 lines"),
        [&](int i) {
            OutStockSql::voidBill(DataModule1->db(), voided[2 * i + 1].no, DataModule1->LoginNo,
                                  DataModule1->GetServerTime());
        },
        [&](Script script, int i) {
            return substitute(script, voided[2 * i + 1].no, voided[2 * i].no);
        });
    // The daily closing window's pages for the newest day, its open
    // prepaid orders whatever their date, and the month report's rows.
    const QDateTime dayStart = newest.date().startOfDay();
    out.operations << measure(QStringLiteral("日结报表: a day's closing rows"), [&](int) {
        reportPage(BillReportRows::dayRows({.from = dayStart, .to = newest}));
    });
    out.operations << measure(QStringLiteral("日结报表: a day's equipment sales"), [&](int) {
        reportPage(BillReportRows::equipmentLines({.from = dayStart, .to = newest}));
    });
    out.operations << measure(QStringLiteral("日结报表: 预收未取件 page"), [&](int) {
        reportPage(BillReportRows::openPrepaid());
    });
    out.operations << measure(QStringLiteral("月报表: a month's business-day rows"), [&](int) {
        const QTime handOver(16, 0);
        reportPage(BillReportRows::businessDayRows(
            DataModule1->db().dialect(),
            {.from = BillReportRows::businessDayStart(monthAgo.date(), handOver),
             .to = BillReportRows::businessDayEnd(newest.date(), handOver),
             .fromExclusive = true},
            handOver));
    });
    if (const QString card = pointsCard(db, samples); !card.isEmpty())
        out.operations << memberEntry(QStringLiteral("member entry, card typed"), card);
    // The first member: on a shop of the company-account shape, a
    // company with a hundred thousand bills; otherwise one of years.
    if (PickupEntry::cardOf(db, BenchShapes::company()) == BenchShapes::companyCard()) {
        out.operations << memberEntry(QStringLiteral("first member's entry, card typed"), BenchShapes::companyCard());
        const QDateTime halfWay = halfWayBack(db, BenchShapes::company());
        out.operations << measure(QStringLiteral("first member's balance half-way back"), [&](int) {
            OutStockSql::balanceAsOf(DataModule1->db(), BenchShapes::company(), halfWay);
            OutStockSql::consumptionAsOf(DataModule1->db(), BenchShapes::company(), halfWay);
        });
    }
    out.operations << windowOpenings();
    // The whole shop at once: every customer's totals and every counter.
    out.operations << measure(QStringLiteral("totals rebuild"), [](int) { ResetTotals::run(DataModule1->db()); });
    m_replay.reset();
    m_writeReplay.reset();
    delete CustomerSelectForm;
    m_module.reset();
    return out;
}


// With a timed step, the program step prepares each run untimed and unobserved.
OperationTimings ShopBench::measure(const QString &name, const std::function<void(int)> &program,
                                    const Adapt &adapt, const std::function<void(int)> &timed)
{
    OperationTimings t{name, {}, {}};
    if (!wanted(name))
        return t;
    Connection &db = DataModule1->db();
    // A write changes the shop at each run: it runs as often as asked.
    // A read of a few dozen microseconds runs until its median holds
    // still, the first run (warming the caches) not counted.
    const bool writes = bool(adapt);
    // A save of the program is followed at once by the bare engine's save
    // of the same bill on the program's own connection: both meet the
    // same page cache, the same log and the same load of the machine,
    // which on a shared machine moves a commit's sync from one second to
    // the next. Before it the bare engine reads what the program's
    // untimed entry read, untimed. Reads run first all in the program,
    // then all in the bare engine on a connection of its own, each side
    // warming its own caches: a read replayed at once would find the
    // pages the program's run had just read.
    QList<Script> readScripts;
    qint64 spent = 0;
    if (writes)
        restartLog(db);
    for (int i = 0; i <= m_runs || (!writes && spent < SteadyNs && i <= MaxSamples); ++i) {
        Script reads;
        if (timed) {
            db.setStatementObserver([&](const QString &sql, const QVariantList &params) {
                if (sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive))
                    reads << Statement{sql, params};
            });
            program(i);
            db.setStatementObserver({});
        }
        const std::function<void(int)> &step = timed ? timed : program;
        // Room made beforehand: the recording runs inside the program's time.
        Script script;
        script.reserve(t.statements + 8);
        db.setStatementObserver([&](const QString &sql, const QVariantList &params) { script << Statement{sql, params}; });
        QElapsedTimer clock;
        clock.start();
        step(i);
        const qint64 programNs = clock.nsecsElapsed();
        db.setStatementObserver({});
        if (i > 0) {   // the first run warms the caches
            spent += programNs;
            t.program << programNs;
            t.statements = script.size();
        }
        if (!writes) {
            readScripts << script;
            continue;
        }
        script = adapt(script, i);
        m_writeReplay->run(reads);
        clock.restart();
        m_writeReplay->run(script);
        if (i > 0)
            t.bare << clock.nsecsElapsed();
    }
    // A step that read nothing is the window's own work: no bare engine beside it.
    if (!writes && t.statements == 0) {
        t.windowOnly = true;
        return t;
    }
    for (qsizetype i = 0; i < readScripts.size(); ++i) {
        QElapsedTimer clock;
        clock.start();
        m_replay->run(readScripts[i]);
        if (i > 0)
            t.bare << clock.nsecsElapsed();
    }
    return t;
}

// Writes timed from an empty write-ahead log on the embedded engine, so
// that no operation's commits depend on where the one before left the log.
void ShopBench::restartLog(Connection &db)
{
    if (db.engine() != Engine::Sqlite)
        return;
    if (db.scalar(QStringLiteral("pragma wal_checkpoint(truncate)")).toInt() != 0)
        std::fprintf(stderr, "the write-ahead log was busy and not emptied\n");
}

// A write replayed on another bill: the bill's number, and the numbers made from it.
Script ShopBench::substitute(Script script, const QString &from, const QString &to)
{
    for (Statement &s : script)
        for (QVariant &v : s.params)
            if (v.typeId() == QMetaType::QString) {
                const QString text = v.toString();
                if (text == from || text.startsWith(from + QLatin1Char('\\')))
                    v = to + text.mid(from.size());
            }
    return script;
}

Script ShopBench::replayGoods(Script script, int i) const
{
    QHash<QString, QString> codes;
    const QList<int> from = PickupEntry::billGoods(i), to = PickupEntry::billGoods(replayBill(i));
    for (qsizetype k = 0; k < from.size(); ++k)
        codes.insert(m_goodsCodes[from[k] % m_goodsCodes.size()], m_goodsCodes[to[k] % m_goodsCodes.size()]);
    for (Statement &s : script)
        for (QVariant &v : s.params)
            if (v.typeId() == QMetaType::QString)
                if (const auto found = codes.constFind(v.toString()); found != codes.constEnd())
                    v = found.value();
    return script;
}

// A counter numbers at most 999 bills a day, and the benchmark's saves
// take hundreds of them: a shop benchmarked again the same day saves on
// the counter that has numbered the fewest today.
QString ShopBench::quietestCounter()
{
    TDataModule1 probe(m_folder, TDataModule1::Options{BenchSites::computer(0)});
    if (!probe.usable())
        throw DbError(probe.startupError());
    Connection &db = probe.db();
    const QString today = db.serverDate().toString(QStringLiteral("yyyyMMdd"));
    QString quietest = BenchSites::computer(0);
    qint64 fewest = -1;
    for (int site = 0; site < 26; ++site) {
        const QString computer = BenchSites::computer(site);
        const QVariant head =
            db.scalar(QStringLiteral("select Head from Register where ComputerNo = ?"), {computer});
        if (head.isNull())
            break;
        const qint64 numbered =
            db.scalar(QStringLiteral("select count(*) from out_stock where out_s_no like ?"),
                      {head.toString() + QStringLiteral("G") + today + QStringLiteral("___")})
                .toLongLong();
        if (fewest < 0 || numbered < fewest) {
            fewest = numbered;
            quietest = computer;
        }
    }
    return quietest;
}

void ShopBench::startUp(ShopTimings &out)
{
    OperationTimings t{QStringLiteral("start-up to the login"), {}, {}};
    const QString computer = quietestCounter();
    for (int i = 0; i <= m_runs; ++i) {
        m_module.reset();
        Script script;
        Connection::setNewConnectionObserver(
            [&](const QString &sql, const QVariantList &params) { script << Statement{sql, params}; });
        QElapsedTimer clock;
        clock.start();
        m_module = std::make_unique<TDataModule1>(m_folder, TDataModule1::Options{computer});
        const qint64 programNs = clock.nsecsElapsed();
        Connection::setNewConnectionObserver({});
        DataModule1->db().setStatementObserver({});
        if (!m_module->usable())
            throw DbError(m_module->startupError());
        // The first start may still grow an older shop's schema: it is
        // neither timed nor worth replaying.
        if (i == 0)
            continue;
        clock.restart();
        BareEngine::open(m_module->db().params())->run(script);
        t.program << programNs;
        t.bare << clock.nsecsElapsed();
        t.statements = script.size();
    }
    out.operations << t;
}
