#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <atomic>
#include <barrier>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

#include "OutStockFrontFixture.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Schema.h"
#include "platform/db/UpgradeMarker.h"

namespace {

constexpr const char *UpgradeRefusal =
    "保存失败：另一台电脑正在升级数据库（重算统计数据），本次没有保存任何内容，请稍候再保存。";

// Another program's upgrade of the shop's database, held open inside its
// transaction at its first long step until released.
class HeldUpgrade : public SchemaProgress
{
public:
    explicit HeldUpgrade(const ConnectionParams &params)
    {
        m_thread = std::thread([this, params] {
            try {
                Connection c(params);
                if (c.engine() == Engine::Postgres)
                    m_pid = c.scalar(QStringLiteral("select pg_backend_pid()")).toInt();
                Schema::instance().grow(c, this);
                enter();
            } catch (const std::exception &e) {
                m_failure = errorText(e);
                enter();
            }
        });
        m_inside.get_future().wait();
    }
    ~HeldUpgrade() override { finish(); }

    // Lets the upgrade go on and commit; what it failed with, if it did.
    QString finish()
    {
        if (m_thread.joinable()) {
            m_release.set_value();
            m_thread.join();
        }
        return m_failure;
    }
    int serverPid() const { return m_pid; }
    QStringList steps;

    void waiting(Holder) override {}
    void step(const QString &what, int step, int steps_) override
    {
        if (step >= steps_)
            return;
        steps << what;
        if (enter())
            m_released.wait();
    }

private:
    bool enter()
    {
        if (m_entered)
            return false;
        m_entered = true;
        m_inside.set_value();
        return true;
    }
    std::promise<void> m_inside, m_release;
    std::shared_future<void> m_released = m_release.get_future().share();
    std::thread m_thread;
    bool m_entered = false;
    int m_pid = 0;
    QString m_failure;
};

class UpgradeWaitTest : public OutStockFrontTest
{
protected:
    // What an upgrade of a database of years does: a kept table missing with
    // its triggers, and on the server also a trigger whose text changed and
    // a bill column missing.
    void makeUpgradeDue()
    {
        Connection &c = db();
        for (const char *event : {"_insert", "_delete", "_update"})
            c.exec(c.dialect().dropTriggerStatement(QStringLiteral("tr_out_stock_open") + QLatin1String(event),
                                                    QStringLiteral("out_stock")));
        c.exec(QStringLiteral("drop table open_prepaid_orders"));
        if (engine() == Engine::Postgres) {
            const QString body =
                c.scalar(QStringLiteral("select prosrc from pg_proc where proname = 'tr_out_stock_month_sums_insert'"))
                    .toString();
            ASSERT_FALSE(body.isEmpty());
            c.exec(QStringLiteral("create or replace function tr_out_stock_month_sums_insert() returns trigger "
                                  "language plpgsql as $quom$%1 $quom$")
                       .arg(body));
            c.exec(QStringLiteral("alter table out_stock drop column DeleteOperator"));
        }
    }
};
}

// A counter already running while another program upgrades the database
// opens its window, looks the member and goods up, and is told why its save
// cannot go through now: nothing is written and the bill stays to be saved
// once the upgrade is done.
TEST_P(UpgradeWaitTest, ASaveDuringAnotherProgramsUpgradeIsToldSoAndGoesThroughAfterIt)
{
    makeUpgradeDue();
    if (HasFatalFailure())
        return;
    if (engine() == Engine::Sqlite)
        db().exec(QStringLiteral("pragma busy_timeout = 50"));
    else   // a read that waited for the upgrade would fail here, not hang
        db().exec(QStringLiteral("set lock_timeout = '20s'"));
    HeldUpgrade upgrade(folder->params());
    ASSERT_FALSE(upgrade.steps.isEmpty()) << upgrade.finish().toStdString();

    if (engine() == Engine::Postgres) {
        // The tables the counters read are not locked against readers.
        Connection watcher(folder->params());
        const QStringList locked = [&] {
            QStringList out;
            Dataset d(&watcher);
            d.open(QStringLiteral("select c.relname from pg_locks l join pg_class c on c.oid = l.relation "
                                  "where l.pid = ? and l.mode = 'AccessExclusiveLock'"),
                   {upgrade.serverPid()});
            for (d.first(); !d.eof(); d.next())
                out << d.valueAt(d.recNo(), 0).toString();
            return out;
        }();
        for (const char *table : {"out_stock", "out_stock_item", "customer_month_sums", "customer_bill_sums",
                                  "customer_master", "goods_master"})
            EXPECT_FALSE(locked.contains(QLatin1String(table))) << table << " in " << locked.join(u' ').toStdString();
    }

    TOutStockFront_FM &w = open();
    customer(QStringLiteral("C-9001"));
    line(QStringLiteral("P5"), QStringLiteral("2"));
    EXPECT_EQ(money("out_s_amount"), QStringLiteral("30.00"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, UpgradeRefusal)};
        key(Qt::Key_F10);
    }
    EXPECT_EQ(bills(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item")), 0);
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    EXPECT_TRUE(header("out_s_no").isEmpty());
    EXPECT_EQ(w.Saved, 0);

    EXPECT_EQ(upgrade.finish(), QString());
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
        key(Qt::Key_F10);
    }
    ASSERT_EQ(bills(), 1);
    EXPECT_EQ(stored("out_s_amount", header("out_s_no")).toDouble(), 30);
    // The upgrade is whole: a later start finds nothing left to do.
    HeldUpgrade again(folder->params());
    EXPECT_EQ(again.finish(), QString());
    EXPECT_TRUE(again.steps.isEmpty()) << again.steps.join(u',').toStdString();
}

// Counters whose saves meet a frozen counter together each wait their bound
// and are told that the database is busy, never that another computer
// upgrades it: none does. Asked at the same moment, their questions about an
// upgrade must not take each other for one; nor does the mark of an upgrade
// that was killed count once its process number belongs to another program:
// one that started at another moment, or, for the mark of an earlier build,
// which tells no start, one that started after the mark was written.
TEST_P(UpgradeWaitTest, CountersMeetingAFrozenOneTogetherAreToldItIsBusy)
{
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(other.waitForStarted());
    const auto stopped = qScopeGuard([&other] {
        other.kill();
        other.waitForFinished();
    });
    QByteArray mark;
    if (engine() == Engine::Sqlite) {
        Connection upgrading(folder->params());
        UpgradeMarker::Growing growing(upgrading);
        growing.markUnderway();
        QFile made(folder->params().file + QStringLiteral(".upgrading"));
        ASSERT_TRUE(made.open(QIODevice::ReadOnly));
        mark = made.readAll();
    }
    // Its first line is the number of the process that made it, its last
    // that process's start, which an earlier build did not write.
    const struct
    {
        const char *layout;
        QByteArray lines;
    } marks[] = {
        {"this build's", mark.mid(mark.indexOf('\n'))},
        {"an earlier build's", mark.mid(mark.indexOf('\n'), mark.lastIndexOf('\n', mark.size() - 2) - mark.indexOf('\n') + 1)},
    };
    for (const auto &m : marks) {
        SCOPED_TRACE(m.layout);
        if (engine() == Engine::Sqlite) {
            QFile left(folder->params().file + QStringLiteral(".upgrading"));
            ASSERT_TRUE(left.open(QIODevice::WriteOnly | QIODevice::Truncate));
            left.write(QByteArray::number(other.processId()) + m.lines);
            left.flush();
            // Written before the process of that number started.
            ASSERT_TRUE(left.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        Connection frozen(folder->params());
        frozen.begin();   // the embedded file's write lock
        frozen.exec(QStringLiteral("update Register set Head = Head"));
        constexpr int Counters = 8, Rounds = 10;
        std::barrier meet(Counters);
        QStringList told[Counters];
        std::thread counters[Counters];
        for (int i = 0; i < Counters; ++i)
            counters[i] = std::thread([&, i, params = folder->params()] {
                try {
                    Connection c(params);
                    c.exec(c.engine() == Engine::Sqlite ? QStringLiteral("pragma busy_timeout = 30")
                                                        : QStringLiteral("set lock_timeout = 30"));
                    for (int round = 0; round < Rounds; ++round) {
                        meet.arrive_and_wait();
                        try {
                            Transaction save(c);
                            c.exec(QStringLiteral("update Register set Head = Head"));
                            save.commit();
                            told[i] << QStringLiteral("saved");
                        } catch (const std::exception &e) {
                            told[i] << errorText(e);
                        }
                    }
                } catch (const std::exception &e) {
                    told[i] << errorText(e);
                    meet.arrive_and_drop();   // the others go on without this one
                }
            });
        for (auto &t : counters)
            t.join();
        frozen.rollback();
        for (const QStringList &answers : told) {
            ASSERT_EQ(answers.size(), Rounds) << answers.join(u'\n').toStdString();
            for (const QString &answer : answers)
                EXPECT_EQ(answer, QStringLiteral("数据库正被其他程序占用，本次操作没有完成，也没有保存任何内容。请稍候重试。"))
                    << answer.toStdString();
        }
        if (engine() != Engine::Sqlite)
            break;   // the server's lock has no mark
    }
}

// Programs started again and again on a database they find as declared
// while a counter saves: a start only reads what the database holds, so no
// save waits for it, let alone is refused.
TEST_P(UpgradeWaitTest, StartsThatChangeNothingHoldUpNoSave)
{
    const QRegularExpression holds(QStringLiteral("^\\s*(begin|create|alter|drop|insert|update|delete|analyze)\\b|advisory"),
                                   QRegularExpression::CaseInsensitiveOption);
    std::atomic<bool> done = false;
    QStringList held;
    QString failure;
    std::thread starting([&, params = folder->params()] {
        try {
            for (int i = 0; i < 10; ++i) {
                Connection c(params);
                c.setStatementObserver([&](const QString &sql, const QVariantList &) {
                    if (holds.match(sql).hasMatch())
                        held << sql.simplified();
                });
                Schema::instance().grow(c);
            }
        } catch (const std::exception &e) {
            failure = errorText(e);
        }
        done = true;
    });
    TOutStockFront_FM &w = open();
    int saved = 0;
    while (!done || saved < 3) {
        if (w.billMode() != QStringLiteral("新增帐单"))
            key(Qt::Key_F8);
        line(QStringLiteral("P5"), QStringLiteral("1"));   // the walk-in's, which no gift reminder stops
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
        key(Qt::Key_F10);
        if (!boxes.done())
            break;
        ++saved;
    }
    starting.join();
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(held, QStringList());
    EXPECT_EQ(bills(), saved);
}

// A save that meets another program's upgrade waits for it, and goes through
// once the upgrade is committed: a short upgrade refuses nothing.
TEST_P(UpgradeWaitTest, ASaveWaitsForAShortUpgradeAndGoesThrough)
{
    makeUpgradeDue();
    if (HasFatalFailure())
        return;
    HeldUpgrade upgrade(folder->params());
    ASSERT_FALSE(upgrade.steps.isEmpty()) << upgrade.finish().toStdString();
    TOutStockFront_FM &w = open();
    customer(QStringLiteral("C-9001"));
    line(QStringLiteral("P5"), QStringLiteral("2"));
    QString upgradeFailure;
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        upgradeFailure = upgrade.finish();
    });
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
        key(Qt::Key_F10);
    }
    release.join();
    EXPECT_EQ(upgradeFailure, QString());
    ASSERT_EQ(bills(), 1);
    EXPECT_EQ(stored("out_s_amount", header("out_s_no")).toDouble(), 30);
    EXPECT_NE(w.billMode(), QStringLiteral("新增帐单"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

QUOM_INSTANTIATE_ENGINES(UpgradeWaitTest);
