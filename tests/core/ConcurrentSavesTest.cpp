/*
 * Checks that saves and voids running at the same time lose nothing and that failures reach the
 * operator in clear words. saveBill is the common unit of work: it draws a number, writes the
 * header and three lines, and books them in one transaction on the connection it is given. Worker
 * threads report through record(), and the main thread reads the lists after joining them. The
 * later tests force a deadlock on the server and a wait for the embedded file.
 */
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "BillStoreFixture.h"
#include "core/BillBooking.h"
#include "core/BillNumber.h"
#include "core/OutStockSql.h"
#include "platform/db/DbError.h"

namespace {

// Several counters on one database, each on a connection of its own, as
// separate programs would be.
class ConcurrentSavesTest : public BillStoreTest
{
protected:
    void SetUp() override
    {
        BillStoreTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the inserts would run on a database that was not set up.
        if (HasFatalFailure())
            return;
        for (const char *g : {"G1", "G2", "G3"})
            addGoods(QString::fromLatin1(g));
        addMember(QStringLiteral("M001"));
        // The server's date is read once and handed to the threads, so the bills and the expected
        // numbers share one day.
        day = DataModule1->GetServerTime().date();
    }

    // A direct pick-up save as the bill frame makes it: number, header,
    // lines, bookings, one transaction.
    static QString saveBill(Connection &db, const QString &prefix, const QDate &day, bool reversed)
    {
        Transaction tx(db);
        // The number is drawn inside the transaction that stores the bill. The test expects an
        // unbroken series, so a number must not be handed out twice or lost.
        const QString no = BillNumber::next(db, QStringLiteral("out_stock"), QStringLiteral("out_s_no"), prefix, day);
        // Amount 1 and unpaid 1 make the sums easy to follow: a booked bill adds 1 to the member's
        // consumption and takes 1 from his balance.
        db.exec(QStringLiteral("insert into out_stock(out_s_no, out_s_type, out_s_cust_no, out_s_amount, out_s_unpaid, "
                               "out_s_time, [Position]) values (?, '正常', 'M001', 1, 1, ?, ?)"),
                {no, QDateTime(day, QTime(10, 0)), site()});
        QStringList goods{QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3")};
        // Bills listing G3, G2, G1 run against bills listing G1, G2, G3. If booking locked the
        // counter rows in line order, two such saves could block each other.
        if (reversed)
            std::reverse(goods.begin(), goods.end());
        for (int i = 0; i < goods.size(); ++i)
            db.exec(QStringLiteral("insert into out_stock_item(out_s_no, out_s_item_no, out_s_good_no, out_s_num) "
                                   "values (?, ?, ?, 1)"),
                    {no, QString::number(i + 1), goods[i]});
        BillBooking::book(db, no, BookingProfile::Sale);
        tx.commit();
        return no;
    }

    QDate day;
    QMutex mutex;
    QStringList saved;
    QStringList failures;

    // Called from several threads at once, hence the lock. An empty failure text means the bill
    // was saved.
    void record(const QString &no, const QString &failure)
    {
        QMutexLocker lock(&mutex);
        if (failure.isEmpty())
            saved << no;
        else
            failures << failure;
    }
};

}

TEST_P(ConcurrentSavesTest, CountersSharingALetterStoreEveryBillWithConsecutiveNumbersAndExactCounts)
{
    // Bills saved earlier, with their lines in the other order, that two more
    // counters void meanwhile.
    QStringList earlier;
    // These use the prefix EG, so the DG series of the threads still starts at 001.
    for (int i = 0; i < 12; ++i)
        earlier << saveBill(db(), QStringLiteral("EG"), day, i % 2 == 0);
    // Read after the earlier bills were booked: PosNum started at 10 and stands at 22 with twelve
    // bills of one piece.
    const double posNum = goodsCounter("PosNum", QStringLiteral("G1"));
    const QString consumed = amount("ConsumeAmount", QStringLiteral("M001"));

    const int counters = 6;
    const int billsEach = 8;
    std::vector<std::thread> threads;
    for (int c = 0; c < counters; ++c) {
        threads.emplace_back([this, c, params = folder->params()] {
            try {
                Connection db(params);
                for (int i = 0; i < billsEach; ++i) {
                    // A failed bill is noted and the loop goes on with the next one; the outer
                    // handler takes a failed connection. An exception leaving the thread function
                    // would end the whole program.
                    try {
                        record(saveBill(db, QStringLiteral("DG"), day, (c + i) % 2 == 1), QString());
                    } catch (const std::exception &e) {
                        record(QString(), errorText(e));
                    }
                }
            } catch (const std::exception &e) {
                record(QString(), errorText(e));
            }
        });
    }
    for (int v = 0; v < 2; ++v) {
        threads.emplace_back([this, v, earlier, params = folder->params()] {
            try {
                Connection db(params);
                // The two threads take the even and the odd positions, so they do not void the
                // same bill.
                for (int i = v; i < earlier.size(); i += 2) {
                    const QDateTime when(day, QTime(9, i, v));
                    if (OutStockSql::voidBill(db, earlier[i], QStringLiteral("E01"), when).isEmpty())
                        record(QString(), QStringLiteral("%1 was not voided").arg(earlier[i]));
                }
            } catch (const std::exception &e) {
                record(QString(), errorText(e));
            }
        });
    }
    // After the joins no thread writes to the lists any more, so they are read below without the
    // mutex.
    for (std::thread &t : threads)
        t.join();

    EXPECT_EQ(failures.join(QLatin1Char('\n')).toStdString(), std::string());
    // Threads finish in no fixed order. The zero-padded numbers sort as text in counting order,
    // here from 001 to 048.
    saved.sort();
    QStringList expected;
    for (int n = 1; n <= counters * billsEach; ++n)
        expected << QStringLiteral("DG%1%2").arg(day.toString(QStringLiteral("yyyyMMdd"))).arg(n, 3, 10, QLatin1Char('0'));
    EXPECT_EQ(saved.join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
    // PosNum goes from 22 to 22 - 12 + 48 = 58 for each item.
    for (const char *g : {"G1", "G2", "G3"})
        EXPECT_EQ(goodsCounter("PosNum", QString::fromLatin1(g)), posNum - earlier.size() + counters * billsEach) << g;
    // In the same way consumption goes from 112 to 148: twelve bills voided, 48 added.
    EXPECT_EQ(amount("ConsumeAmount", QStringLiteral("M001")),
              (Money::parse(consumed) - Money::fromDouble(earlier.size()) + Money::fromDouble(counters * billsEach))
                  .toString());
    // A voided bill stays in the table and is marked Offline.
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where [Delete] = 'Offline'")), earlier.size());
    // The member's kept sums lost none of the bills saved and voided at once.
    const QDateTime later(day.addDays(1), QTime(0, 0));
    EXPECT_EQ(OutStockSql::consumptionAsOf(db(), QStringLiteral("M001"), later), Money::fromDouble(counters * billsEach));
    EXPECT_EQ(OutStockSql::balanceAsOf(db(), QStringLiteral("M001"), later), -Money::fromDouble(counters * billsEach));
}

TEST_P(ConcurrentSavesTest, ASaveTheServerGivesUpOrADuplicateNumberIsSaidInChineseWithTheReasonBelow)
{
    saveBill(db(), QStringLiteral("DG"), day, false);
    try {
        // The save above drew number 001 of the day, so this insert hits a number already in use.
        db().exec(QStringLiteral("insert into out_stock(out_s_no, out_s_type) values (?, '正常')"),
                  {QStringLiteral("DG") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("001")});
        ADD_FAILURE() << "duplicate number stored";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("保存失败：编号或代码已被其他记录使用，本次没有保存任何内容。\n")))
            << e.message().toStdString();
        // Below the first line, which is for the operator, the engine's own reason must follow.
        EXPECT_FALSE(e.message().section(QLatin1Char('\n'), 1).trimmed().isEmpty());
    }
    if (engine() != Engine::Postgres)
        return;   // the embedded engine writes one transaction at a time

    // Two transactions that each hold a row the other asks for: the server
    // ends one of them.
    std::vector<std::thread> threads;
    std::atomic<int> holding = 0;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([this, t, &holding, params = folder->params()] {
            const QString mine = t == 0 ? QStringLiteral("G1") : QStringLiteral("G2");
            const QString other = t == 0 ? QStringLiteral("G2") : QStringLiteral("G1");
            try {
                Connection db(params);
                Transaction tx(db);
                db.exec(QStringLiteral("update good_master set good_stock = good_stock + 1 where good_no = ?"), {mine});
                // Counted after the update, when the row is locked. Both threads wait until the
                // count is 2, so each holds its row before it asks for the other's.
                ++holding;
                while (holding < 2)
                    std::this_thread::yield();
                db.exec(QStringLiteral("update good_master set good_stock = good_stock + 1 where good_no = ?"), {other});
                tx.commit();
            } catch (const DbError &e) {
                // The error must be marked as passing, since the same save can succeed when
                // repeated.
                EXPECT_TRUE(e.passing());
                record(QString(), e.message());
            }
        });
    for (std::thread &t : threads)
        t.join();
    // One transaction is ended and the other commits, so there is one failure and not two.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith(QStringLiteral("保存失败：其他收银台正在同时保存相同的内容，本次没有保存任何内容，请重新保存。\n")))
        << failures[0].toStdString();
    // 40P01 is PostgreSQL's code for a detected deadlock.
    EXPECT_TRUE(failures[0].contains(QStringLiteral("40P01"))) << failures[0].toStdString();
}

TEST_P(ConcurrentSavesTest, ASaveWaitingForAnotherProgramsWriteShowsTheBusyCursorMeanwhile)
{
    if (engine() != Engine::Sqlite)
        GTEST_SKIP() << "only the embedded engine's file is held whole by one writer";
    std::atomic<bool> held = false, seen = false;
    std::thread other([&held, &seen, params = folder->params()] {
        Connection db(params);
        Transaction tx(db);
        held = true;
        // The other program lets go once this one shows it waits (or after a while).
        for (int i = 0; i < 1000 && !seen; ++i) {
            if (QGuiApplication::overrideCursor())
                seen = true;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        tx.commit();
    });
    // The save starts after the other connection has its transaction open; otherwise it might have
    // nothing to wait for.
    while (!held)
        std::this_thread::yield();
    {
        Transaction tx(db());
        saveBill(db(), QStringLiteral("DG"), day, false);
        tx.commit();
    }
    other.join();
    EXPECT_TRUE(seen);
    // The busy cursor must be taken away again once the save has gone through.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

QUOM_INSTANTIATE_ENGINES(ConcurrentSavesTest);
