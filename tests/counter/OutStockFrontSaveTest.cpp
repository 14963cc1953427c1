#include <algorithm>
#include <QCheckBox>
#include <QGuiApplication>
#include <atomic>
#include <functional>
#include <utility>
#include <chrono>
#include <latch>
#include <thread>

#include "OutStockFrontFixture.h"
#include "core/BillNumber.h"
#include "core/CodeConfirm.h"
#include "core/CustomerCodes.h"
#include "counter/CashForm.h"
#include "counter/OutStockFront.h"
#include "masterdata/LookupDialogs.h"
#include "platform/base/PasswordHash.h"
#include "platform/db/DbError.h"

namespace {
// The direct pick-up's save against other counters, the day's numbers, the
// clock and failures half-way: what it keeps and what it refuses.
class OutStockFrontSaveTest : public OutStockFrontTest
{
protected:
    // The save tells the number it stored when the one shown since New was not free.
    static ExpectedDialog renumbered(const QString &shown, const QString &stored)
    {
        return ExpectedDialog(QMessageBox::NoIcon, AppTitle,
                              QStringLiteral("单据号 %1 已不可用，本单已保存为单据号 %2！").arg(shown, stored));
    }
};
}

TEST_P(OutStockFrontSaveTest, NumberShownAtNewIsDrawnAgainWhenTakenMeanwhile)
{
    DataModule1->NOOrder = 1;
    TOutStockFront_FM &w = open();
    const QString shown = header("out_s_no");
    ASSERT_FALSE(shown.isEmpty());
    addBill({.no = shown, .customer = QStringLiteral("999999999")});   // another window of this counter
    line(QStringLiteral("P5"), QStringLiteral("1"));
    const QString next = shown.left(shown.size() - 3) + QStringLiteral("002");
    ScriptedDialogs boxes{renumbered(shown, next),
                          ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
    key(Qt::Key_F10);
    EXPECT_EQ(w.Saved, 1);
    EXPECT_EQ(header("out_s_no"), next);
    EXPECT_EQ(stored("out_s_amount", header("out_s_no")).toDouble(), 15);
}

TEST_P(OutStockFrontSaveTest, ACounterSharingTheLetterSavingTheShownNumberMeanwhileIsWaitedForAndTheBillRenumbered)
{
    DataModule1->NOOrder = 1;
    TOutStockFront_FM &w = open();
    const QString shown = header("out_s_no");
    ASSERT_GE(shown.size(), 11);
    line(QStringLiteral("P5"), QStringLiteral("1"));
    // Another counter with the same letter draws that number in its save and
    // commits only once this counter's save waits for it (or after a while).
    std::atomic<bool> drawn = false;
    std::thread other([&drawn, params = folder->params(), prefix = shown.left(shown.size() - 11),
                       day = DataModule1->GetServerTime().date()] {
        Connection c(params);
        Transaction tx(c);
        const QString no = BillNumber::next(c, QStringLiteral("out_stock"), QStringLiteral("out_s_no"), prefix, day);
        c.exec(QStringLiteral("insert into out_stock(out_s_no, out_s_type, out_s_cust_no) values (?, '正常', ?)"),
               {no, CustomerCodes::walkIn()});
        drawn = true;
        for (int i = 0; i < 1000; ++i) {
            const bool waited = params.engine == Engine::Postgres
                ? c.scalar(QStringLiteral("select count(*) from pg_stat_activity where wait_event_type = 'Lock'")).toInt() > 0
                : QGuiApplication::overrideCursor() != nullptr;
            if (waited)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        tx.commit();
    });
    while (!drawn)
        std::this_thread::yield();
    {
        ScriptedDialogs boxes{renumbered(shown, shown.left(shown.size() - 3) + QStringLiteral("002")),
                              ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
        key(Qt::Key_F10);
    }
    other.join();
    EXPECT_EQ(w.Saved, 1);
    EXPECT_EQ(bills(), 2);
    EXPECT_NE(header("out_s_no"), shown);
    EXPECT_EQ(stored("out_s_amount", header("out_s_no")).toDouble(), 15);
}

TEST_P(OutStockFrontSaveTest, TheDaysNumbersUsedUpAddNoBlankBillAtNewAndKeepTheBillAtTheSave)
{
    const QString first = QStringLiteral("DG") + DataModule1->GetServerTime().date().toString(QStringLiteral("yyyyMMdd"));
    addBill({.no = first + QStringLiteral("999"), .customer = CustomerCodes::walkIn()});
    const QString usedUp = QStringLiteral("今天的单据编号 %1 已用完 999 个，不能再开新单。").arg(first);
    DataModule1->NOOrder = 1;
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Critical, AppTitle, usedUp)};
        open();
    }
    EXPECT_TRUE(window->ADOQuery1->isEmpty());   // nothing for F11 to print
    window.reset();

    DataModule1->NOOrder = 0;
    TOutStockFront_FM &w = open();
    line(QStringLiteral("P5"), QStringLiteral("2"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, usedUp)};
        key(Qt::Key_F10);
    }
    EXPECT_EQ(bills(), 1);
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    EXPECT_EQ(w.ADOQuery2->recordCount(), 1);
    EXPECT_EQ(w.Saved, 0);
}

TEST_P(OutStockFrontSaveTest, ABillTypedBeforeMidnightAndSavedAfterHasTheNumberAndTimeOfOneDay)
{
    for (int order : {0, 1}) {
        DataModule1->NOOrder = order;
        TOutStockFront_FM &w = open();
        // New happened the day before, a moment before midnight.
        const QDateTime before(DataModule1->GetServerTime().date().addDays(-1), QTime(23, 59, 58));
        w.ADOQuery1->setValue(QStringLiteral("out_s_time"), before);
        if (order)
            w.ADOQuery1->setValue(QStringLiteral("out_s_no"),
                                  QStringLiteral("DG") + before.date().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("001"));
        line(QStringLiteral("P5"), QStringLiteral("1"));
        {
            const QString today = QStringLiteral("DG") + DataModule1->GetServerTime().date().toString(QStringLiteral("yyyyMMdd"));
            ScriptedDialogs boxes;
            if (order)   // the number shown was of the day before; today's first went to the bill before
                boxes.expect(renumbered(header("out_s_no"), today + QStringLiteral("002")));
            boxes.expect(ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No));
            key(Qt::Key_F10);
        }
        ASSERT_EQ(w.Saved, 1) << order;
        const QString no = header("out_s_no");
        const QDate stamped =
            db().scalar(QStringLiteral("select out_s_time from out_stock where out_s_no = ?"), {no}).toDateTime().date();
        EXPECT_GT(stamped, before.date()) << order;
        EXPECT_EQ(no.mid(2, 8), stamped.toString(QStringLiteral("yyyyMMdd"))) << order;
        window.reset();
    }
}

// Opening the window rehearses its save on the session, so that the
// clerk's first save does not wait for the engine to prepare it: nothing of
// the rehearsal stays, and the bill the clerk enters is as it was.
TEST_P(OutStockFrontSaveTest, OpeningTheWindowRehearsesItsSaveAndLeavesNothing)
{
    const QStringList tables = {QStringLiteral("out_stock"), QStringLiteral("out_stock_item"),
                                QStringLiteral("out_stock_booking"), QStringLiteral("NumberLock"),
                                QStringLiteral("customer_month_sums")};
    const auto rows = [&] {
        QStringList counted;
        for (const QString &table : tables)
            counted << QString::number(count(QStringLiteral("select count(*) from ") + table));
        counted << amount("ConsumeAmount", QStringLiteral("M001"))
                << db().scalar(QStringLiteral("select sum(PosNum) from GoodsCheck")).toString();
        return counted;
    };
    const QStringList before = rows();
    DataModule1->NOOrder = 1;
    QStringList ran;
    db().setStatementObserver([&ran](const QString &sql, const QVariantList &) { ran << sql; });
    TOutStockFront_FM &w = open();
    db().setStatementObserver({});
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    EXPECT_EQ(w.ADOQuery1->recordCount(), 1);
    EXPECT_EQ(w.ADOQuery2->recordCount(), 0);
    EXPECT_EQ(header("out_s_cust_no"), CustomerCodes::walkIn());
    EXPECT_TRUE(header("ScoreCardNo").isEmpty());
    const QString shown = header("out_s_no");
    EXPECT_TRUE(shown.endsWith(QStringLiteral("001"))) << shown.toStdString();
    // A walk-in's save and a member's, to the end.
    EXPECT_TRUE(std::any_of(ran.begin(), ran.end(), [](const QString &s) {
        return s.startsWith(QLatin1String("insert into out_stock_booking(")) && s.contains(QLatin1String("Cust_no) select"));
    }));
    for (const char *start : {"update GoodsCheck set PosNum", " Select Formula From Formula"})
        EXPECT_TRUE(std::any_of(ran.begin(), ran.end(), [&](const QString &s) { return s.startsWith(QLatin1String(start)); }))
            << start;
    EXPECT_EQ(ran.count(QStringLiteral("rollback")), 2);
    EXPECT_FALSE(ran.contains(QStringLiteral("commit")));
    if (engine() == Engine::Postgres) {
        // Kept on the server's session.
        const QStringList prepared =
            Dataset::firstColumn(db(), QStringLiteral("select statement from pg_prepared_statements"));
        EXPECT_TRUE(std::any_of(prepared.begin(), prepared.end(),
                                [](const QString &s) { return s.startsWith(QLatin1String("update GoodsCheck set")); }));
    }
    customer(QStringLiteral("M001"));
    line(QStringLiteral("P5"), QStringLiteral("2"));
    ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
    key(Qt::Key_F10);
    EXPECT_EQ(w.Saved, 1);
    EXPECT_EQ(header("out_s_no"), shown);
    EXPECT_EQ(bills(), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item")), 1);
    EXPECT_EQ(amount("ConsumeAmount", QStringLiteral("M001")), QStringLiteral("130.00"));
}

// Another program holding the rehearsal's goods item (a clearing, a
// rebuild on the server) or the embedded file's write lock does not hold the
// window: the rehearsal gives up, and the save the clerk makes afterwards
// waits as any save does.
TEST_P(OutStockFrontSaveTest, ARowOrFileHeldByAnotherProgramDoesNotHoldTheOpening)
{
    Connection other(db().params());
    other.begin();   // the embedded file's write lock
    if (engine() == Engine::Postgres)
        other.scalar(QStringLiteral("select good_no from good_master where good_no = 'F7' for update"));
    TOutStockFront_FM &w = open();
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    EXPECT_EQ(w.ADOQuery2->recordCount(), 0);
    other.rollback();
    customer(QStringLiteral("M001"));
    line(QStringLiteral("F7"), QStringLiteral("2"));
    ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
    key(Qt::Key_F10);
    EXPECT_EQ(w.Saved, 1);
    EXPECT_EQ(bills(), 1);
}

TEST_P(OutStockFrontSaveTest, AFailedSaveStoresNothingAndLeavesAnUnsavedBill)
{
    FailingSave<TOutStockFront_FM> w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.RzDBButtonEdit1->setFocus();
    QTest::keyClicks(w.RzDBButtonEdit1, QStringLiteral("C-9001"));
    BillFrameTest::line(w, QStringLiteral("P5"), QStringLiteral("2"));
    // Paid to a tenth of a cent: the save rounds it, and the owed amount with it.
    w.DBEdit8->setFocus();
    w.DBEdit8->selectAll();
    QTest::keyClicks(w.DBEdit8, QStringLiteral("10.005"));
    w.DBEdit4->setFocus();
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "发生错误在：磁盘已满，请退出重新输入")};
        w.RzBitBtn12Click(w.RzBitBtn12);
    }
    EXPECT_EQ(bills(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_booking")), 0);
    EXPECT_EQ(amount("ConsumeAmount", QStringLiteral("M001")), QStringLiteral("100.00"));
    EXPECT_EQ(w.billMode(), QStringLiteral("保存"));
    EXPECT_EQ(w.ADOQuery1->state(), Dataset::State::Insert);
    EXPECT_TRUE(w.ADOQuery1->asString(QStringLiteral("out_s_no")).isEmpty());
    // The boxes show the unsaved header as the save left it.
    EXPECT_EQ(BillFrameTest::money(w, "out_s_thispaid"), QStringLiteral("10.01"));
    EXPECT_EQ(w.DBEdit6->text(), QStringLiteral("19.99"));
    EXPECT_TRUE(w.DBEdit1->text().isEmpty());
    EXPECT_EQ(w.Saved, 0);
    w.RzBitBtn12Click(w.RzBitBtn12);   // Save is off after the failure
    w.RzBitBtn13Click(w.RzBitBtn13);   // nothing to print
    EXPECT_EQ(bills(), 0);
    w.RzBitBtn7Click();
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    EXPECT_EQ(w.ADOQuery1->recordCount(), 1);
}

// Another counter froze in the middle of a save of the same letter: this
// counter's save waits no longer than the bound, is refused with the words
// the embedded file's busy wait has, keeps its bill, and saves once the other
// lets go. On the server a frozen program's transaction is ended there.
TEST_P(OutStockFrontSaveTest, ASaveWaitingForAFrozenCounterEndsAfterTheBoundWithItsBillKept)
{
    DataModule1->NOOrder = 1;
    TOutStockFront_FM &w = open();
    const QString shown = header("out_s_no");
    ASSERT_GE(shown.size(), 11);
    customer(QStringLiteral("C-9001"));
    line(QStringLiteral("P5"), QStringLiteral("2"));
    if (engine() == Engine::Postgres) {
        // What every session of the program keeps, whatever a test shortens below.
        EXPECT_EQ(db().scalar(QStringLiteral("show lock_timeout")).toString(), QStringLiteral("10s"));
        EXPECT_EQ(db().scalar(QStringLiteral("show idle_in_transaction_session_timeout")).toString(),
                  QStringLiteral("1min"));
        db().exec(QStringLiteral("set lock_timeout = 300"));
    } else {
        db().exec(QStringLiteral("pragma busy_timeout = 300"));
    }
    const auto frozen = [this, &shown] {
        auto other = std::make_unique<Connection>(folder->params());
        other->begin();   // the embedded file's write lock
        BillNumber::lockPrefix(*other, shown.left(shown.size() - 11));
        return other;
    };
    const auto saved = [this, &w] {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
        key(Qt::Key_F10);
        EXPECT_EQ(w.Saved, 1);
    };
    {
        const std::unique_ptr<Connection> other = frozen();
        {
            ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle,
                                                 "数据库正被其他程序占用，本次操作没有完成，也没有保存任何内容。请稍候重试。")};
            key(Qt::Key_F10);
        }
        EXPECT_EQ(bills(), 0);
        EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
        EXPECT_EQ(w.ADOQuery2->recordCount(), 1);
        EXPECT_EQ(w.Saved, 0);
        if (engine() == Engine::Sqlite) {
            other->rollback();
            saved();
            EXPECT_EQ(bills(), 1);
            return;
        }
        // The server ends the frozen program's transaction once it stands
        // idle past its limit (shortened here), and the waiting save goes on.
        other->rollback();
        other->exec(QStringLiteral("set idle_in_transaction_session_timeout = 200"));
        other->begin();
        BillNumber::lockPrefix(*other, shown.left(shown.size() - 11));
        db().exec(QStringLiteral("set lock_timeout = 30000"));
        saved();
    }
    EXPECT_EQ(bills(), 1);
    EXPECT_EQ(stored("out_s_amount", header("out_s_no")).toDouble(), 30);
}

// The server was down when the window was shown (its session ended): the
// window read nothing, and 新增 reads it once the server answers again.
TEST_P(OutStockFrontSaveTest, AWindowShownWhileTheServerWasDownOpensItsBillAtNew)
{
    if (engine() != Engine::Postgres)
        GTEST_SKIP() << "the embedded file has no server to lose";
    window = std::make_unique<TOutStockFront_FM>();
    {
        const int pid = db().scalar(QStringLiteral("select pg_backend_pid()")).toInt();
        Connection admin(folder->params());
        ASSERT_TRUE(admin.scalar(QStringLiteral("select pg_terminate_backend(?, 60000)"), {pid}).toBool());
    }
    {
        ScriptedDialogs boxes{ExpectedDialog::startingWith(QMessageBox::Critical, AppTitle, "与数据库服务器的连接已断开")};
        open();
    }
    EXPECT_FALSE(window->ADOQuery1->isOpen());
    key(Qt::Key_F8);
    EXPECT_EQ(window->billMode(), QStringLiteral("新增帐单"));
    customer(QStringLiteral("C-9001"));
    line(QStringLiteral("P5"), QStringLiteral("2"));
    ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
    key(Qt::Key_F10);
    EXPECT_EQ(window->Saved, 1);
    EXPECT_EQ(bills(), 1);
}

// The server was down when the window was made: it read neither its memo
// list nor its ready-time presets. Once the server answers, 新增 reads them,
// and the bill takes and stores the preset ready time (row 2, "明天18点").
TEST_P(OutStockFrontSaveTest, AWindowMadeWhileTheServerWasDownGivesItsBillsThePresetReadyTime)
{
    if (engine() != Engine::Postgres)
        GTEST_SKIP() << "the embedded file has no server to lose";
    addBill({.no = QStringLiteral("OLD1"), .customer = CustomerCodes::walkIn()});
    db().exec(QStringLiteral("update out_stock set out_s_memo = '加急' where out_s_no = 'OLD1'"));
    {
        const int pid = db().scalar(QStringLiteral("select pg_backend_pid()")).toInt();
        Connection admin(folder->params());
        ASSERT_TRUE(admin.scalar(QStringLiteral("select pg_terminate_backend(?, 60000)"), {pid}).toBool());
    }
    {
        ScriptedDialogs boxes{ExpectedDialog::startingWith(QMessageBox::Critical, AppTitle, "与数据库服务器的连接已断开")};
        window = std::make_unique<TOutStockFront_FM>();
    }
    TOutStockFront_FM &w = open();
    key(Qt::Key_F8);
    ASSERT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    const QDateTime ready(DataModule1->GetServerTime().date().addDays(1), QTime(18, 0));
    EXPECT_EQ(w.ADOQuery1->asDateTime(QStringLiteral("out_s_readytime")), ready);
    EXPECT_GE(w.DBEdit4->findText(QStringLiteral("加急")), 0);
    customer(QStringLiteral("C-9001"));
    line(QStringLiteral("P5"), QStringLiteral("2"));
    ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
    key(Qt::Key_F10);
    ASSERT_EQ(w.Saved, 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select out_s_readytime from out_stock where out_s_no = ?"), {header("out_s_no")})
                  .toDateTime(),
              ready);
}

namespace {
// A direct pick-up whose save runs something of the test's half-way, once.
class InterruptedSave : public TOutStockFront_FM
{
public:
    std::function<void()> midway;

protected:
    void writeBody(Connection &db, const QString &billNo) override
    {
        if (const auto interrupt = std::exchange(midway, nullptr))
            interrupt();
        TOutStockFront_FM::writeBody(db, billNo);
    }
};
}

// The disk of the shop's file is full at the save: the clerk reads so in the
// shop's words, the bill stays in the window, and F10 saves it once there is room.
TEST_P(OutStockFrontSaveTest, ASaveOnAFullDiskKeepsItsBillToSaveAgain)
{
    if (engine() != Engine::Sqlite)
        GTEST_SKIP() << "the server's disk is the server's";
    auto *interrupted = new InterruptedSave;
    window.reset(interrupted);
    TOutStockFront_FM &w = open();
    customer(QStringLiteral("C-9001"));
    line(QStringLiteral("P5"), QStringLiteral("2"));
    // Half-way the file may grow no more, as on a disk without room, and the
    // save's rows need more.
    interrupted->midway = [this] {
        const int pages = db().scalar(QStringLiteral("pragma page_count")).toInt();
        db().exec(QStringLiteral("pragma max_page_count = %1").arg(pages));
        db().exec(QStringLiteral("insert into Register(ComputerNo, Head, [Position]) "
                                 "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) "
                                 "select 'FULL-' || hex(randomblob(16)), 'D', '门市1' from n"));
    };
    {
        ScriptedDialogs boxes{ExpectedDialog::startingWith(
            QMessageBox::NoIcon, AppTitle,
            QStringLiteral("数据库文件 %1 所在的磁盘已满，数据库无法写入，本次操作没有完成。请清理该磁盘的空间后重试。")
                .arg(db().params().file))};
        key(Qt::Key_F10);
    }
    EXPECT_EQ(bills(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Register")), 1);
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    EXPECT_EQ(w.ADOQuery2->recordCount(), 1);
    EXPECT_TRUE(header("out_s_no").isEmpty());
    db().exec(QStringLiteral("pragma max_page_count = 1073741823"));
    ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
    key(Qt::Key_F10);
    EXPECT_EQ(w.Saved, 1);
    EXPECT_EQ(bills(), 1);
}

TEST_P(OutStockFrontSaveTest, ASaveStoppedByALockedFileOrALostServerKeepsTheBillToSaveAgain)
{
    auto *interrupted = new InterruptedSave;
    window.reset(interrupted);
    TOutStockFront_FM &w = open();
    customer(QStringLiteral("C-9001"));
    line(QStringLiteral("P5"), QStringLiteral("2"));
    // Another program holds the shop's file, or the server drops the session.
    std::unique_ptr<Connection> other;
    const char *expected = nullptr;
    if (engine() == Engine::Sqlite) {
        db().exec(QStringLiteral("pragma busy_timeout = 50"));
        other = std::make_unique<Connection>(folder->params());
        other->exec(QStringLiteral("begin exclusive"));
        expected = "数据库正被其他程序占用，本次操作没有完成，也没有保存任何内容。请稍候重试。";
    } else {
        interrupted->midway = [this] {
            const int pid = db().scalar(QStringLiteral("select pg_backend_pid()")).toInt();
            Connection admin(folder->params());
            ASSERT_TRUE(admin.scalar(QStringLiteral("select pg_terminate_backend(?, 60000)"), {pid}).toBool());
        };
        expected = "与数据库服务器的连接已断开，本次操作没有完成，也没有保存任何内容。请重试。";
    }
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, expected)};
        key(Qt::Key_F10);
    }
    if (other)
        other->exec(QStringLiteral("rollback"));
    EXPECT_EQ(bills(), 0);
    EXPECT_EQ(amount("ConsumeAmount", QStringLiteral("M001")), QStringLiteral("100.00"));
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    EXPECT_TRUE(header("out_s_no").isEmpty());
    EXPECT_EQ(w.Saved, 0);

    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
        key(Qt::Key_F10);
    }
    ASSERT_EQ(bills(), 1);
    const QString no = header("out_s_no");
    EXPECT_EQ(stored("out_s_amount", no).toDouble(), 30);
    EXPECT_EQ(stored("out_s_thispaid", no).toDouble(), 10);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item")), 1);
    EXPECT_EQ(amount("ConsumeAmount", QStringLiteral("M001")), QStringLiteral("130.00"));
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("0.00"));
}

TEST_P(OutStockFrontSaveTest, TheCreditLimitBoundsWhatTheMemberOwes)
{
    TOutStockFront_FM &w = memberBillOf30();
    w.DBEdit8->selectAll();
    QTest::keyClicks(w.DBEdit8, QStringLiteral("5"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该客户额度不足，不容许欠款！")};
        w.RzBitBtn12Click(w.RzBitBtn12);
    }
    EXPECT_EQ(bills(), 0);
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    w.DBEdit8->selectAll();
    QTest::keyClicks(w.DBEdit8, QStringLiteral("10"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
        w.RzBitBtn12Click(w.RzBitBtn12);
    }
    ASSERT_EQ(bills(), 1);
    const QString no = header("out_s_no");
    EXPECT_EQ(stored("out_s_unpaid", no).toDouble(), 20);
    EXPECT_EQ(amount("ConsumeAmount", QStringLiteral("M001")), QStringLiteral("130.00"));
    EXPECT_EQ(amount("PaidAmount", QStringLiteral("M001")), QStringLiteral("90.00"));
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("0.00"));
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("P5")), 12);
}

TEST_P(OutStockFrontSaveTest, TheCreditTestCountsWhatAnotherCounterBookedSinceTheEntry)
{
    TOutStockFront_FM &w = memberBillOf30();
    Connection other(folder->params());   // another counter's bill spends the balance meanwhile
    other.exec(QStringLiteral("update customer_master set LeftAmount = LeftAmount - 20 where cust_no = 'M001'"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该客户额度不足，不容许欠款！")};
        w.RzBitBtn12Click(w.RzBitBtn12);
    }
    EXPECT_EQ(bills(), 0);
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("0.00"));
    ASSERT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    EXPECT_EQ(w.RzEdit2->text(), QStringLiteral("0.00"));

    // Paid in full the same bill goes through; and a top-up there since the
    // entry counts as well, though the balance shown is older.
    w.DBEdit8->selectAll();
    QTest::keyClicks(w.DBEdit8, QStringLiteral("30"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
        w.RzBitBtn12Click(w.RzBitBtn12);
    }
    EXPECT_EQ(bills(), 1);
    w.RzBitBtn7Click();
    customer(QStringLiteral("M001"));   // shows 0
    line(QStringLiteral("P5"), QStringLiteral("2"));
    w.DBEdit8->setFocus();
    w.DBEdit8->selectAll();
    QTest::keyClicks(w.DBEdit8, QStringLiteral("0"));
    other.exec(QStringLiteral("update customer_master set LeftAmount = LeftAmount + 30 where cust_no = 'M001'"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
        w.RzBitBtn12Click(w.RzBitBtn12);
    }
    EXPECT_EQ(bills(), 2);
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("0.00"));
}

TEST_P(OutStockFrontSaveTest, TwoCountersSavingForOneMemberAtOnceSpendTheBalanceOnce)
{
    TOutStockFront_FM &w = memberBillOf30();
    // The other counter's save for the member is under way when this one
    // saves, and spends the whole balance when it commits.
    std::latch started(1);
    std::thread counterB([&] {
        Connection other(folder->params());
        Transaction tx(other);
        other.exec(QStringLiteral("insert into NumberLock(Prefix) values (?) "
                                  "on conflict (Prefix) do update set Prefix = excluded.Prefix"),
                   {QStringLiteral("客户:M001")});
        other.exec(QStringLiteral("update customer_master set LeftAmount = LeftAmount - 20 where cust_no = 'M001'"));
        started.count_down();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        tx.commit();
    });
    started.wait();
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该客户额度不足，不容许欠款！")};
        w.RzBitBtn12Click(w.RzBitBtn12);
    }
    counterB.join();
    EXPECT_EQ(bills(), 0);
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("0.00"));
    // Refused inside the save: the clerk is in 实际收款 all the same.
    EXPECT_EQ(QApplication::focusWidget(), w.DBEdit8);
}

QUOM_INSTANTIATE_ENGINES(OutStockFrontSaveTest);
