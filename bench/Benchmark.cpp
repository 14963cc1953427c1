#include "Benchmark.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "BareEngine.h"
#include "app/WindowTable.h"
#include "core/MenuSchema.h"
#include "core/WindowDispatch.h"
#include "PickupEntry.h"
#include "ShopGenerator.h"
#include "core/BillSearchSql.h"
#include "core/OrderSql.h"
#include "core/DataModule.h"
#include "core/OutStockSql.h"
#include "core/BillBooking.h"
#include "counter/OutStockFront.h"
#include "orders/Sign.h"
#include "orders/Signmoney.h"
#include "masterdata/LookupDialogs.h"
#include "masterdata/LookupList.h"
#include "membership/ResetTotals.h"
#include "photojobs/Bad.h"
#include "photojobs/CPKJ.h"
#include "photojobs/HandleCheck.h"
#include "photojobs/PhotoNum.h"
#include "reports/BillReportRows.h"
#include "reports/CustomerAnylysis.h"
#include "reports/CustomerHistory.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "stock/StockReadSql.h"

namespace {

QStringList onlyOperations, skippedOperations;

bool wanted(const QString &name)
{
    return (onlyOperations.isEmpty() || onlyOperations.contains(name)) && !skippedOperations.contains(name);
}

qint64 median(QList<qint64> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Sample
{
    QString no, customer;
    QDateTime time;
};

QList<Sample> memberBills(Connection &db, const QDateTime &from, int count)
{
    Dataset rows(&db);
    rows.open(QStringLiteral("select out_s_no, out_s_cust_no, out_s_time from out_stock where out_s_time >= ? "
                             "and out_s_type = ? and out_s_cust_no <> ? and [Delete] = 'Online'"),
              {from, QStringLiteral("正常"), QStringLiteral("999999999")});
    QList<Sample> all;
    for (rows.first(); !rows.eof(); rows.next())
        all << Sample{rows.asString(QStringLiteral("out_s_no")), rows.asString(QStringLiteral("out_s_cust_no")),
                      rows.asDateTime(QStringLiteral("out_s_time"))};
    if (all.size() < count)
        throw DbError(QStringLiteral("the shop has too few member bills in its last month to benchmark"));
    // Sorted here: ordered by the engine, the month was found by walking
    // every bill of the years in number order.
    std::sort(all.begin(), all.end(), [](const Sample &a, const Sample &b) { return a.no < b.no; });
    // Spread over the month, the same bills on every run of the benchmark.
    QList<Sample> out;
    for (int i = 0; i < count; ++i)
        out << all[qsizetype(i) * all.size() / count];
    return out;
}

class ShopBench
{
public:
    ShopBench(const QString &folder, int runs) : m_folder(folder), m_runs(runs) {}

    ShopTimings run(const QString &label)
    {
        ShopTimings out;
        out.label = label;
        startUp(out);
        Connection &db = DataModule1->db();
        const QDateTime newest = Dataset::toDateTime(db.scalar(QStringLiteral("select max(out_s_time) from out_stock")));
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
        out.operations << lookup();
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
        // The search window's month: its start limit, the list, the first bill's lines.
        out.operations << measure(QStringLiteral("a month's bill search"), [&](int) {
            Connection &db = DataModule1->db();
            BillSearchSql::Filter filter;
            filter.to = newest.date();
            filter.from = BillSearchSql::limitedStart(filter.to.addDays(-30), BillSearchSql::newestBillTime(db));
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
            out.operations << pickupSave(card);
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
        // A production desk's query: the open orders of its period, the first one's lines.
        out.operations << measure(QStringLiteral("a desk's open orders"), [&](int) {
            Connection &db = DataModule1->db();
            OrderSql::ListFilter filter;
            filter.XPState = filter.TSState = filter.KPState = false;
            filter.from = newest.addDays(-1);
            filter.to = newest;
            Dataset list(&db);
            list.setPlanShared(OrderSql::listPlanShared(filter));   // as the desks read it
            const SqlQuery found = OrderSql::list(filter);
            list.open(found.sql, found.params);
            if (list.isEmpty())
                return;
            Dataset lines(&db);
            lines.setPlanShared(true);
            const SqlQuery shown = OrderSql::lines(list.asString(QStringLiteral("out_s_no")));
            lines.open(shown.sql, shown.params);
        });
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
        // Each run voids another bill; the bare engine replays it on a second one.
        out.operations << measure(
            QStringLiteral("void a bill"),
            [&](int i) {
                OutStockSql::voidBill(DataModule1->db(), samples[2 * i + 1].no, DataModule1->LoginNo,
                                      DataModule1->GetServerTime());
            },
            [&](Script script, int i) {
                return substitute(script, samples[2 * i + 1].no, samples[2 * i].no);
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

private:
    using Adapt = std::function<Script(Script, int)>;
    static constexpr qint64 SteadyNs = 200'000'000;
    static constexpr int MaxSamples = 5000;

    // With a timed step, the program step prepares each run untimed and unobserved.
    OperationTimings measure(const QString &name, const std::function<void(int)> &program, const Adapt &adapt = {},
                             const std::function<void(int)> &timed = {})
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
            Script script;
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
    static void restartLog(Connection &db)
    {
        if (db.engine() != Engine::Sqlite)
            return;
        if (db.scalar(QStringLiteral("pragma wal_checkpoint(truncate)")).toInt() != 0)
            std::fprintf(stderr, "the write-ahead log was busy and not emptied\n");
    }

    // A write replayed on another bill: the bill's number, and the numbers made from it.
    static Script substitute(Script script, const QString &from, const QString &to)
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

    // The bare engine saves bill i on goods of its own, as cold in the page
    // cache as the program's were: replaying the program's goods at once, it
    // would find their index pages just read.
    static int replayBill(int i) { return i + 83; }
    Script replayGoods(Script script, int i) const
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
    QString quietestCounter()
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

    void startUp(ShopTimings &out)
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

    // A report page's rows as its window reads them for the printed page.
    static void reportPage(const SqlQuery &q)
    {
        Dataset rows(&DataModule1->db());
        DataModule1->OpenQuery(q.sql, &rows, q.params);
    }

    // The time of the customer's bill half-way back in his live history.
    static QDateTime halfWayBack(Connection &db, const QString &customer)
    {
        const qint64 bills = db.scalar(QStringLiteral("select count(*) from out_stock where out_s_cust_no = ?"),
                                       {customer}).toLongLong();
        Dataset rows(&db);
        rows.open(QStringLiteral("select out_s_time from out_stock where out_s_cust_no = ? order by out_s_time desc"),
                  {customer});
        rows.setRecNo(int(bills / 2));
        return rows.asDateTime(QStringLiteral("out_s_time"));
    }

    // A member's entry at the counter: his card typed into the direct
    // pick-up window's customer box and the box left, as the clerk does:
    // the customer found, his balance shown, his gift reminder (answered).
    OperationTimings memberEntry(const QString &name, const QString &card)
    {
        PickupEntry entry(DataModule1->db());
        TOutStockFront_FM &w = entry.window;
        w.show();
        OperationTimings t = measure(
            name, [&](int) { w.RzBitBtn7Click(); }, {},
            [&](int) {
                w.RzDBButtonEdit1->setText(card);
                w.RzDBButtonEdit1Exit();
            });
        w.hide();
        return t;
    }

    // Every window of the menu opened as the main window opens it: made,
    // shown, and its start-up reads run (the events they post included),
    // then closed and freed untimed. A window that fails to open is named
    // on the error stream and left out.
    QList<OperationTimings> windowOpenings()
    {
        registerProgramWindows();
        WindowDispatch &dispatch = WindowDispatch::instance();
        QHash<QString, QString> captions;
        for (const MenuObject &o : shopMenuObjects())
            captions.insert(o.ObjNo, o.ObjCaption);
        // A box a window raises at its opening is answered as staff answer
        // an information; any other stops that window's timing.
        QString refused;
        struct Answering
        {
            QString &refused;
            Dialogs::Handler previous;
            explicit Answering(QString &r) : refused(r)
            {
                previous = Dialogs::setHandler([this](const Dialogs::Request &q) -> Dialogs::Answer {
                    if (q.kind != Dialogs::Kind::Information && refused.isEmpty())
                        refused = q.text;
                    return {};
                });
            }
            ~Answering() { Dialogs::setHandler(previous); }
        } answering(refused);
        QList<OperationTimings> out;
        for (const QString &key : dispatch.keys()) {
            const QString name = QStringLiteral("opening %1 (%2)").arg(captions.value(key), key);
            if (!wanted(name))
                continue;
            QPointer<QDialog> window;
            const auto close = [&] {
                if (window) {
                    window->hide();
                    delete window.data();
                }
                QApplication::processEvents();
            };
            try {
                refused.clear();
                window = dispatch.window(key, nullptr);
                if (!window)
                    continue;   // an action, not a window
                close();
                OperationTimings t = measure(name, [&](int) { close(); }, {}, [&](int) {
                    window = dispatch.window(key, nullptr);
                    window->show();
                    QApplication::processEvents();
                });
                close();
                if (!refused.isEmpty())
                    std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(refused));
                out << t;
            } catch (const std::exception &e) {
                close();
                std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(errorText(e)));
            }
        }
        return out;
    }

    // A member of the samples who holds a single-number points card; empty
    // in a shop of an older generator, which has none.
    static QString pointsCard(Connection &db, const QList<Sample> &samples)
    {
        for (const Sample &s : samples) {
            const QString card = PickupEntry::cardOf(db, s.customer);
            if (!card.isEmpty())
                return card;
        }
        return {};
    }

    // A direct pick-up of three lines for a member who earns points, entered
    // in the window as at the counter and saved by the window's own save.
    // The bare engine writes the same bill under a number of its own.
    QList<OperationTimings> pickupSave(const QString &card)
    {
        PickupEntry entry(DataModule1->db());
        QString billNo;
        StoredShown shown(entry.window);
        OperationTimings t = measure(
            QStringLiteral("direct pick-up save, 3 lines"),
            [&](int i) {
                shown.show();
                entry.enter(card, PickupEntry::billGoods(i));
            },
            [&](Script script, int i) { return replayGoods(substitute(script, billNo, billNo + QStringLiteral("R")), i); },
            [&](int i) {
                billNo = entry.store();
                shown.stored(i);
            });
        shown.show();
        return {t, shown.timings(QStringLiteral("direct pick-up window after its save"))};
    }

    // A save is timed to its commit, as the bare engine's replay of its
    // statements is. The window's turn to the stored bill that follows it
    // runs no statement (every bound box shown again read-only, the entry
    // panel and grid disabled): it is timed apart, before the next bill's
    // entry, without a bare counterpart. The first run's turn, which builds
    // what the window keeps for later turns, is not counted, like the
    // first run of every operation.
    class StoredShown
    {
    public:
        explicit StoredShown(TBillFrame &w) : m_window(w) {}
        void stored(int run) { m_run = run; }
        void show()
        {
            if (m_run < 0)
                return;
            QElapsedTimer clock;
            clock.start();
            m_window.showStored();
            if (m_run > 0)
                m_ns << clock.nsecsElapsed();
            m_run = -1;
        }
        OperationTimings timings(const QString &name) const { return {name, m_ns, {}, 0, true}; }

    private:
        TBillFrame &m_window;
        int m_run = -1;
        QList<qint64> m_ns;
    };

    // A bill of three lines on account for the first sample's member: the
    // money window books nothing, so this is the bill's own writing.
    OperationTimings accountSave(const QList<Sample> &samples)
    {
        DataModule1->ConfirmCode = false;
        TSignMoneyForm w;
        return billSave(QStringLiteral("bill on account save, 3 lines"), w, samples.first().customer, false);
    }

    // A credit slip of three lines for the first sample's member: besides the
    // bill, the site's sold counters and the member's open quantities, in place.
    OperationTimings slipSave(const QList<Sample> &samples)
    {
        TSIGNForm w;
        return billSave(QStringLiteral("credit slip save, 3 lines"), w, samples.first().customer, false);
    }

    // Three lines entered in the window as at the counter, the customer by
    // the code given, saved by the window's own save step. The bare engine
    // writes the same bill under a number of its own.
    OperationTimings billSave(const QString &name, TBillFrame &w, const QString &customer, bool paidInFull)
    {
        Dataset goods(&DataModule1->db());
        goods.open(QStringLiteral("select good_no, good_costprice from good_master order by good_no"));
        // The gift reminder would wait for a person: it is answered as staff
        // answer it. Any other box stops the benchmark with its text.
        struct Answering
        {
            Dialogs::Handler previous = Dialogs::setHandler([](const Dialogs::Request &r) -> Dialogs::Answer {
                if (r.kind != Dialogs::Kind::Information)
                    throw DbError(r.text);
                return {};
            });
            ~Answering() { Dialogs::setHandler(previous); }
        } answering;
        w.show();
        OperationTimings t = windowSave(
            name, w,
            [&](int i) {
                w.RzBitBtn7Click();   // nothing while a new bill is open
                w.RzDBButtonEdit1->setText(customer);
                w.RzDBButtonEdit1Exit();
                Money total;
                for (int line = 0; line < 3; ++line) {
                    goods.setRecNo(PickupEntry::billGoods(i)[line] % std::min(goods.recordCount(), PickupEntry::Popular));
                    const Money price = goods.asMoney(QStringLiteral("good_costprice"));
                    const Money amount = Money::fromUnits(price.units() * 2);
                    w.ADOQuery2->append();
                    w.ADOQuery2->setValue(QStringLiteral("out_s_good_no"), goods.asString(QStringLiteral("good_no")));
                    w.ADOQuery2->setValue(QStringLiteral("out_s_num"), 2.0);
                    w.ADOQuery2->setValue(QStringLiteral("out_s_price"), QVariant::fromValue(price));
                    w.ADOQuery2->setValue(QStringLiteral("out_s_amount"), QVariant::fromValue(amount));
                    w.ADOQuery2->post();
                    total += amount;
                }
                w.ADOQuery1->setValue(QStringLiteral("out_s_amount"), QVariant::fromValue(total));
                if (paidInFull)
                    w.ADOQuery1->setValue(QStringLiteral("out_s_thispaid"), QVariant::fromValue(total));
            });
        w.hide();
        return t;
    }

    // A sorted pick-up of three lines for a member, found by its order's
    // number in the window and saved by the window's own save: the sorting
    // bill turned in place, re-priced and booked as a sale. Each run sorts an
    // order of its own first, untimed; the bare engine turns a sorting bill
    // of its own, sorted alike, under the number with "R": a bill missing
    // there would spare it the turning's writes.
    OperationTimings sortedPickupSave(const QList<Sample> &samples)
    {
        Connection &db = DataModule1->db();
        Dataset goods(&db);
        goods.open(QStringLiteral("select good_no from good_master order by good_no"));
        DataModule1->UseCashBox = false;
        THandleCheckForm w;
        w.show();
        // Numbers of their own on every run of the benchmark against the same
        // shop: a round of a few operations can take less than a second.
        const QString series = QStringLiteral("SB%1N").arg(QDateTime::currentMSecsSinceEpoch() % 10000000000LL);
        OperationTimings t = windowSave(
            QStringLiteral("sorted pick-up save, 3 lines"), w,
            [&](int i) {
                const QString order = series + QString::number(i);
                const QString sorted = order + QStringLiteral("H");
                const QString customer = samples[i % samples.size()].customer;
                const QDateTime now = DataModule1->GetServerTime();
                auto bill = [&](const QString &no, const QString &kind, const QVariant &orderNo) {
                    db.exec(QStringLiteral("insert into out_stock(out_s_no, out_s_type, out_s_cust_no, out_s_time, "
                                           "[Position], out_s_amount, out_s_paid, out_s_thispaid, out_s_unpaid, "
                                           "out_s_prepaid_no, HandleTime) values (?, ?, ?, ?, ?, 0, 0, 0, 0, ?, ?)"),
                            {no, kind, customer, now, DataModule1->Position, orderNo, now});
                };
                bill(order, QStringLiteral("预收"), QVariant());
                for (const QString &no : {sorted, sorted + QStringLiteral("R")}) {
                    bill(no, QStringLiteral("待取"), order);
                    const QList<int> places = PickupEntry::billGoods(no == sorted ? i : replayBill(i));
                    for (int line = 0; line < 3; ++line) {
                        goods.setRecNo(places[line] % std::min(goods.recordCount(), PickupEntry::Popular));
                        db.exec(QStringLiteral("insert into out_stock_item(out_s_no, out_s_item_no, out_s_good_no, "
                                               "out_s_num, out_s_discount, out_s_price, out_s_amount) "
                                               "values (?, ?, ?, 2, 1, 0, 0)"),
                                {no, QStringLiteral("0000%1").arg(line + 1), goods.asString(QStringLiteral("good_no"))});
                    }
                    BillBooking::book(db, no, BookingProfile::Nothing);
                }
                w.RzBitBtn7Click();
                w.OrderNoBox->setText(order);
                w.OrderNoBox->setFocus();
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(w.OrderNoBox, &enter);
                if (w.ADOQuery1->isEmpty())
                    throw DbError(QStringLiteral("the sorted pick-up did not find %1").arg(sorted));
            });
        w.hide();
        return t;
    }

    // A bill entered untimed by the step, then saved by its window's own
    // save, timed; the bare engine writes the same bill under a number of its own.
    OperationTimings windowSave(const QString &name, TBillFrame &w, const std::function<void(int)> &enter)
    {
        QString billNo;
        StoredShown shown(w);
        OperationTimings t = measure(
            name,
            [&](int i) {
                shown.show();
                enter(i);
            },
            [&](Script script, int i) { return replayGoods(substitute(script, billNo, billNo + QStringLiteral("R")), i); },
            [&](int i) {
                QString failure;
                if (!w.storeEntered(&failure))
                    throw DbError(failure);
                billNo = w.ADOQuery1->asString(QStringLiteral("out_s_no"));
                shown.stored(i);
            });
        shown.show();
        return t;
    }

    // Spoiled prints of three lines entered in their window and saved by its
    // own save: a number of the workshop sequence, the lines, the counters.
    OperationTimings spoiledSave()
    {
        Dataset goods(&DataModule1->db());
        goods.open(QStringLiteral("select good_no from good_master order by good_no"));
        TBadForm w;
        w.show();
        OperationTimings t = windowSave(
            QStringLiteral("spoiled-print save, 3 lines"), w,
            [&](int i) {
                w.RzBitBtn7Click();
                for (int line = 0; line < 3; ++line) {
                    goods.setRecNo(PickupEntry::billGoods(i)[line] % std::min(goods.recordCount(), PickupEntry::Popular));
                    w.ADOQuery2->append();
                    w.ADOQuery2->setValue(QStringLiteral("out_s_good_no"), goods.asString(QStringLiteral("good_no")));
                    w.ADOQuery2->setValue(QStringLiteral("out_s_num"), 1.5);
                    w.ADOQuery2->post();
                }
            });
        w.hide();
        return t;
    }

    // The customer look-up's list as its dialog reads it, without the
    // dialog's widgets: the first page at its first showing, and the first
    // page of a name fragment typed once the pause after typing ends.
    QList<OperationTimings> lookup()
    {
        static const char *const fragments[] = {"明", "王", "芳", "李", "建国", "张", "丽", "陈"};
        const LookupRules rules = TCustomerSelectForm::listRules();
        QList<OperationTimings> out;
        out << measure(QStringLiteral("customer look-up, first page"), [&](int) {
            Dataset rows(&DataModule1->db());
            LookupList list(rules, &rows);
            list.open(false);
        });
        out << measure(QStringLiteral("customer look-up, name typed"), [&](int i) {
            Dataset rows(&DataModule1->db());
            LookupList list(rules, &rows);
            list.open(true, QString(), QString::fromUtf8(fragments[i % std::size(fragments)]));
        });
        return out;
    }

    QString m_folder;
    int m_runs;
    std::unique_ptr<TDataModule1> m_module;
    std::unique_ptr<BareEngine> m_replay;        // reads, on a connection of its own
    std::unique_ptr<BareEngine> m_writeReplay;   // saves, on the program's connection
    QStringList m_goodsCodes;   // the popular items, in the goods list's order
};

QString micro(qint64 ns)
{
    return QStringLiteral("%1").arg(double(ns) / 1000.0, 10, 'f', 0);
}

QString ratio(qint64 a, qint64 b)
{
    return b > 0 ? QStringLiteral("%1").arg(double(a) / double(b), 8, 'f', 2) : QStringLiteral("%1").arg(QStringLiteral("-"), 8);
}

}

qint64 OperationTimings::programMedian() const { return median(program); }
qint64 OperationTimings::bareMedian() const { return median(bare); }

const OperationTimings *ShopTimings::find(const QString &name) const
{
    for (const OperationTimings &o : operations)
        if (o.name == name)
            return &o;
    return nullptr;
}

void benchmarkOnly(const QStringList &operations)
{
    onlyOperations = operations;
}

void benchmarkSkip(const QStringList &operations)
{
    skippedOperations = operations;
}

ShopTimings benchmarkShop(const QString &programFolder, const QString &label, int runs)
{
    return ShopBench(programFolder, runs).run(label);
}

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
