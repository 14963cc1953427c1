#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QRegularExpression>
#include <QSet>
#include <future>
#include <gtest/gtest.h>
#include <thread>

#include "BillStoreFixture.h"
#include "WholeReads.h"
#include "core/BillSearchSql.h"
#include "core/CoreSchema.h"
#include "core/OutStockSql.h"
#include "core/UpgradeProgress.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Schema.h"

namespace {
// What a growing told its progress.
struct Recorded : SchemaProgress
{
    void waiting(Holder holder) override
    {
        ++waits;
        holders << holder;
        if (onWait)
            onWait();
    }
    void step(const QString &what, int step, int steps) override
    {
        if (step < steps)
            steps_ << what;
        if (onStep)
            onStep();
    }
    int waits = 0;
    QList<Holder> holders;
    QStringList steps_;
    std::function<void()> onWait, onStep;
};

class SchemaGrowTest : public BillStoreTest
{
protected:
    void member(const char *no, const char *customer, const char *time, const char *amount, const char *unpaid,
                const char *kind = "正常")
    {
        BillRow b;
        b.no = QString::fromLatin1(no);
        b.kind = QString::fromUtf8(kind);
        b.customer = QString::fromLatin1(customer);
        b.time = QDateTime::fromString(QString::fromLatin1(time), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        b.amount = amount;
        b.thisPaid = amount;
        b.unpaid = unpaid;
        addBill(b);
    }
    // A shop with bills of two members over two years and an open order.
    void fill()
    {
        member("B1", "M001", "2025-01-10 10:00:00", "100", "20");
        member("B2", "M001", "2025-07-01 09:00:00", "50", "-10");
        member("B3", "M002", "2026-02-03 11:00:00", "70", "70");
        member("P1", "M002", "2026-02-04 11:00:00", "30", "0", "预收");
        member("P2", "M001", "2026-02-05 11:00:00", "30", "0", "预收");
        member("P2A", "M001", "2026-02-06 11:00:00", "30", "0", "取件");
        db().exec(QStringLiteral("update out_stock set out_s_prepaid_no = 'P2' where out_s_no = 'P2A'"));
    }
    QStringList rows(const QString &sql)
    {
        Dataset d(&db());
        d.open(sql);
        QStringList out;
        for (d.first(); !d.eof(); d.next()) {
            QStringList fields;
            for (int i = 0; i < d.fieldCount(); ++i)
                fields << d.valueAt(d.recNo(), i).toString();
            out << fields.join(QLatin1Char(' '));
        }
        return out;
    }
    QStringList monthSums()
    {
        return rows(QStringLiteral("select Cust_no, Unpaid, Amount, Paid from customer_month_sums "
                                   "order by Cust_no, MonthStart"));
    }
    // The kept tables named by the statements that empty one.
    static QSet<QString> emptied(const QStringList &ran)
    {
        static const QRegularExpression emptying(QStringLiteral("^\\s*delete from \"?(\\w+)\"?\\s*$"),
                                                 QRegularExpression::CaseInsensitiveOption);
        QSet<QString> out;
        for (const QString &sql : ran)
            if (const auto m = emptying.match(sql); m.hasMatch())
                out << m.captured(1).toLower();
        return out;
    }
    static void dropTriggers(Connection &c, const QString &prefix)
    {
        for (const char *event : {"_insert", "_delete", "_update"})
            c.exec(c.dialect().dropTriggerStatement(prefix + QLatin1String(event), QStringLiteral("out_stock")));
    }
};
}

// The embedded file is never analysed: it is told the shape of a shop of
// years, so that a month's bills of one kind are found by their time rather
// than every bill of the kind and their members' names by their codes, and
// statistics the file holds of its own stay.
TEST_P(SchemaGrowTest, TheEmbeddedFileIsToldTheShapeOfAShopOfYearsAndKeepsItsOwn)
{
    if (GetParam() != Engine::Sqlite)
        return;
    const QString kinds = QStringLiteral("ix_out_stock_out_s_type_out_s_memo");
    const auto stat = [&](const QString &index) {
        return db().scalar(QStringLiteral("select stat from sqlite_stat1 where tbl = 'out_stock' and idx = ?"), {index});
    };
    EXPECT_EQ(stat(kinds).toString(), QStringLiteral("2000000 333334 333334"));
    EXPECT_EQ(rows(QStringLiteral("select idx from sqlite_stat1 where idx not in (select name from sqlite_master)")),
              QStringList());

    BillSearchSql::Filter month{.from = QDate(2026, 3, 1), .to = QDate(2026, 3, 31), .kind = QStringLiteral("取件")};
    const SqlQuery search = BillSearchSql::search(month);
    const QStringList steps = planSteps(db(), search.sql, search.params);
    EXPECT_TRUE(steps.filter(QStringLiteral("SEARCH o ")).join(QString()).contains(QLatin1String("(out_s_time>? AND out_s_time<?)")))
        << steps.join(u'\n').toStdString();
    // Each bill's member is named from beside his code, not from his row.
    EXPECT_TRUE(steps.filter(QStringLiteral("SEARCH c ")).join(QString()).contains(QLatin1String("COVERING INDEX")))
        << steps.join(u'\n').toStdString();

    db().exec(QStringLiteral("update sqlite_stat1 set stat = '10 5 1' where idx = ?"), {kinds});
    db().exec(QStringLiteral("delete from sqlite_stat1 where idx = 'ix_out_stock_out_s_time'"));
    Schema::instance().grow(db());
    EXPECT_EQ(stat(kinds).toString(), QStringLiteral("10 5 1"));
    EXPECT_EQ(stat(QStringLiteral("ix_out_stock_out_s_time")).toString(), QStringLiteral("2000000 1"));
    EXPECT_EQ(rows(QStringLiteral("select tbl, idx from sqlite_stat1 group by tbl, idx having count(*) > 1")),
              QStringList());
}

// A start on a database that lost a trigger of one kept table computes that
// table and makes the trigger again, and leaves every other kept table as it
// stands (here one made wrong on purpose, which a recomputing would put
// right); a start on one that lost a kept table computes that one alone. A
// start after that finds nothing to do.
TEST_P(SchemaGrowTest, AStartComputesOnlyTheKeptTablesThatAreMissingOrMissedChanges)
{
    fill();
    const QStringList months = monthSums();
    const QString openOrders = QStringLiteral("select OrderNo from open_prepaid_orders order by OrderNo");
    const QStringList open = rows(openOrders);
    ASSERT_EQ(open, QStringList{QStringLiteral("P1")});
    db().exec(QStringLiteral("insert into open_prepaid_orders (OrderNo) values ('X9')"));

    db().exec(db().dialect().dropTriggerStatement(QStringLiteral("tr_out_stock_month_sums_insert"),
                                                  QStringLiteral("out_stock")));
    member("B4", "M002", "2026-02-20 11:00:00", "5", "5");   // missed by the month sums
    db().exec(QStringLiteral("delete from out_stock where out_s_no = 'B4'"));   // taken off though never added
    ASSERT_NE(monthSums(), months);

    QStringList ran;
    const auto grow = [this, &ran](Recorded &progress) {
        ran.clear();
        db().setStatementObserver([&ran](const QString &sql, const QVariantList &) { ran << sql; });
        Schema::instance().grow(db(), &progress);
        db().setStatementObserver({});
    };
    const struct
    {
        const char *start;
        std::function<void()> lose;
        QString computed;
        QStringList openAfter;
        QString step;   // as the upgrade's window names it
    } starts[] = {
        {"a trigger lost", [] {}, QStringLiteral("customer_month_sums"), open + QStringList{QStringLiteral("X9")},
         QStringLiteral("计算顾客每月的消费和欠款合计")},
        {"a kept table lost", [this] { db().exec(QStringLiteral("drop table open_prepaid_orders")); },
         QStringLiteral("open_prepaid_orders"), open, QStringLiteral("计算未取件的预收单列表")},
        {"an index lost",
         [this] {
             db().exec(QStringLiteral("drop index %1")
                           .arg(Schema::indexName(QStringLiteral("out_stock"), {QStringLiteral("out_s_time")})));
         },
         QString(), open, QStringLiteral("建立业务单据的查询索引")},
    };
    for (const auto &s : starts) {
        SCOPED_TRACE(s.start);
        s.lose();
        Recorded progress;
        grow(progress);
        EXPECT_EQ(emptied(ran), s.computed.isEmpty() ? QSet<QString>() : QSet<QString>{s.computed})
            << ran.join(u'\n').toStdString();
        ASSERT_EQ(progress.steps_.size(), 1) << progress.steps_.join(u'\n').toStdString();
        EXPECT_EQ(progress.steps_.front(), s.step);
        EXPECT_EQ(monthSums(), months);
        EXPECT_EQ(rows(openOrders), s.openAfter);
    }
    EXPECT_TRUE(db().triggerTexts().contains(QStringLiteral("tr_out_stock_month_sums_insert")));

    // The trigger made again keeps the sums.
    member("B5", "M001", "2026-03-01 00:00:00", "7", "7");
    EXPECT_EQ(OutStockSql::consumptionAsOf(db(), QStringLiteral("M001"), QDateTime(QDate(2026, 3, 1), QTime(0, 0))),
              Money::fromDouble(100 + 50 + 30 + 30 + 7));

    Recorded again;
    grow(again);
    EXPECT_TRUE(emptied(ran).isEmpty());
    EXPECT_TRUE(again.steps_.isEmpty());
    EXPECT_EQ(again.waits, 0);
}

// A second program started while the first grows the database waits for it,
// says so, and then runs on the grown database with nothing left to do.
TEST_P(SchemaGrowTest, ASecondStartWaitsForTheUpgradeOfTheFirstAndThenRuns)
{
    fill();
    dropTriggers(db(), QStringLiteral("tr_out_stock_open"));
    db().exec(QStringLiteral("drop table open_prepaid_orders"));

    std::promise<void> inside, release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<QString> firstDone;
    const ConnectionParams params = folder->params();
    std::thread first([&] {
        try {
            Connection c(params);
            Recorded progress;
            bool told = false;
            progress.onStep = [&] {
                if (!std::exchange(told, true)) {
                    inside.set_value();
                    released.wait();
                }
            };
            Schema::instance().grow(c, &progress);
            if (!told)
                inside.set_value();
            firstDone.set_value(progress.steps_.join(u','));
        } catch (const std::exception &e) {
            try {
                inside.set_value();
            } catch (const std::future_error &) {
            }
            firstDone.set_value(QStringLiteral("failed: ") + errorText(e));
        }
    });
    inside.get_future().wait();

    Recorded second;
    bool freed = false;
    second.onWait = [&] {
        if (!std::exchange(freed, true))
            release.set_value();
    };
    {
        Connection c(params);
        EXPECT_NO_THROW(Schema::instance().grow(c, &second));
    }
    if (!freed)
        release.set_value();
    first.join();
    const QString firstSteps = firstDone.get_future().get();
    EXPECT_EQ(firstSteps, QStringLiteral("计算未取件的预收单列表"));
    EXPECT_GE(second.waits, 1);
    EXPECT_EQ(second.holders.count(SchemaProgress::Holder::Upgrade), second.waits);
    EXPECT_TRUE(second.steps_.isEmpty());
    EXPECT_EQ(rows(QStringLiteral("select OrderNo from open_prepaid_orders")), QStringList{QStringLiteral("P1")});
}

// Two programs started at once on a new database both start: one makes the
// tables and seeds them, the other waits and finds them made.
TEST_P(SchemaGrowTest, TwoStartsAtOnceOnANewDatabaseBothSucceed)
{
    registerCoreSchema();
    TestProgramFolder fresh(engine());
    const ConnectionParams params = fresh.params();
    QString failures[2];
    std::promise<void> go;
    std::shared_future<void> started = go.get_future().share();
    std::thread starts[2];
    for (int i = 0; i < 2; ++i)
        starts[i] = std::thread([&, i] {
            try {
                Connection c(params);
                started.wait();
                Schema::instance().grow(c);
            } catch (const std::exception &e) {
                failures[i] = errorText(e);
            }
        });
    go.set_value();
    for (auto &t : starts)
        t.join();
    EXPECT_EQ(failures[0], QString());
    EXPECT_EQ(failures[1], QString());
    TDataModule1::Options options;
    options.computerNo = QStringLiteral("TEST-PC2");
    TDataModule1 second(fresh.path(), options);
    EXPECT_TRUE(second.usable()) << second.startupError().toStdString();
}

// The window of an upgrade tells what is built and how far, or what the
// program waits for (another one's upgrade, or a counter that holds the
// database), and goes when all is done.
TEST_P(SchemaGrowTest, TheUpgradeWindowShowsTheStepOrTheWait)
{
    UpgradeProgress progress;
    EXPECT_EQ(progress.window(), nullptr);
    progress.waiting(SchemaProgress::Holder::Counter);
    ASSERT_NE(progress.window(), nullptr);
    EXPECT_EQ(progress.window()->windowTitle(), QStringLiteral("正在升级数据库…"));
    const auto text = [&] { return progress.window()->findChild<QLabel *>()->text(); };
    EXPECT_EQ(text(), QStringLiteral("正在升级数据库…\n数据库正被另一台收银电脑占用，本机的数据库升级等它用完后自动开始，"
                                     "请勿关闭程序。"));
    progress.waiting(SchemaProgress::Holder::Upgrade);
    EXPECT_EQ(text(), QStringLiteral("正在升级数据库…\n另一台电脑正在升级数据库，本机等待其完成后自动继续，请勿关闭程序。"));
    progress.step(QStringLiteral("计算 customer_month_sums"), 1, 3);
    EXPECT_TRUE(progress.window()->isVisible());
    EXPECT_TRUE(text().contains(QStringLiteral("计算 customer_month_sums（第 2 步，共 3 步）"))) << text().toStdString();
    progress.step(QString(), 3, 3);
    EXPECT_EQ(progress.window(), nullptr);
}

// A step of an upgrade runs for minutes on a shop of years: its window is
// drawn, moved and tells the step's time all the while.
TEST_P(SchemaGrowTest, TheUpgradeWindowIsDrawnAndMovedWhileAStepRuns)
{
    UpgradeProgress progress;
    progress.step(QStringLiteral("计算 goods_ledger"), 1, 3);
    QWidget *window = progress.window();
    ASSERT_NE(window, nullptr);
    struct Paints : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            count += e->type() == QEvent::Paint;
            return false;
        }
    } paints;
    window->installEventFilter(&paints);
    // The system moves the window and asks it to draw itself again.
    const QPoint from = window->pos();
    int paintsWhenMoved = -1;
    QTimer::singleShot(150, window, [&] {
        window->move(from + QPoint(40, 30));
        window->update();
        paintsWhenMoved = paints.count;
    });

    db().setWhileRunning([&] { progress.working(); });
    QElapsedTimer clock;
    clock.start();
    // A statement of over a second, on either engine.
    if (db().engine() == Engine::Postgres)
        db().exec(QStringLiteral("select pg_sleep(1.2)"));
    else
        db().exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 12000000) "
                                 "select count(*) from n"));
    db().setWhileRunning({});
    ASSERT_GT(clock.elapsed(), 1000) << "the statement ran too short to tell";
    ASSERT_GE(paintsWhenMoved, 0) << "no event was handled while the statement ran";
    EXPECT_EQ(window->pos(), from + QPoint(40, 30));
    EXPECT_GT(paints.count, paintsWhenMoved);
    const QString text = window->findChild<QLabel *>()->text();
    EXPECT_TRUE(text.contains(QStringLiteral("计算 goods_ledger（第 2 步，共 3 步）"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("本步已用 [1-9]\\d* 秒")))) << text.toStdString();
}

QUOM_INSTANTIATE_ENGINES(SchemaGrowTest);
