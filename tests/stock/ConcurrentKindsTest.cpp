/*
 * Runs two threads that save and void bills at the same time, then checks that no operation failed
 * and that the stock figures are exact. Each thread has its own connection and Counter and works
 * through thirty rounds of five kinds of operation. Errors are gathered as text in one list that
 * the threads share under a mutex. The main thread reads that list and the database only after
 * both threads have ended, and compares the counters with what the rounds must have produced.
 */
#include <QMutex>
#include <QMutexLocker>
#include <gtest/gtest.h>
#include <thread>

#include "StockFixture.h"
#include "core/BillBooking.h"
#include "core/BillNumber.h"
#include "core/CustomerCodes.h"
#include "core/OutStockSql.h"
#include "orders/OrdersSchema.h"
#include "platform/db/DbError.h"
#include "stock/InStockSql.h"
#include "stock/TransferSql.h"

namespace {

// Two counters on one database, each on a connection of its own, saving every
// kind of bill that moves goods with the same goods in opposite line orders,
// and voiding some: the goods' counters, the ledger's kept month and year sums
// and the customers' sums are shared by both, and no save may wait for the
// other in turn.
class ConcurrentKindsTest : public StockTest
{
protected:
    void SetUp() override
    {
        registerOrdersSchema();   // the slips' quantities
        StockTest::SetUp();
        if (HasFatalFailure())
            return;
        addGoods(QStringLiteral("G3"), "4");
        // One member for each counter, matching Counter::member().
        for (const char *c : {"M1", "M2"})
            db().exec(QStringLiteral("insert into customer_master(cust_no, cust_name, card_state) values (?, ?, '正常')"),
                      {QString::fromLatin1(c), QString::fromLatin1(c)});
        // Read once before the threads start, so both counters use the same day and neither thread
        // has to touch DataModule1.
        day = DataModule1->GetServerTime().date();
    }

    enum class Kind { PickUp, PointOfSale, Slip, Transfer, Void };

    struct Counter
    {
        // Only referenced: the connection belongs to the thread that made it and must outlive the
        // Counter.
        Connection &db;
        int index;
        QDate day;
        QStringList goods;   // in this counter's line order
        // Set by saveBill alone, so a transfer does not change which bill Void would take.
        QString lastBill;
        QString member() const { return index == 0 ? QStringLiteral("M1") : QStringLiteral("M2"); }
        // Keeps the number series apart: kind "B" gives B0 for the first counter and B1 for the
        // second.
        QString prefix(const char *kind) const { return QString::fromLatin1(kind) + QString::number(index); }
    };

    static void saveBill(Counter &c, const QString &type, const QString &customer, BookingProfile profile,
                         const QString &site = QStringLiteral("门市1"))
    {
        // Number, bill, lines and booking are committed together, so the other counter never sees
        // a bill without its lines.
        Transaction tx(c.db);
        const QString no = BillNumber::next(c.db, QStringLiteral("out_stock"), QStringLiteral("out_s_no"),
                                            c.prefix("B"), c.day);
        c.db.exec(QStringLiteral("insert into out_stock(out_s_no, out_s_type, out_s_cust_no, out_s_amount, "
                                 "out_s_unpaid, out_s_time, [Position]) values (?, ?, ?, 3, 3, ?, ?)"),
                  {no, type, customer, QDateTime(c.day, QTime(10, 0)), site});
        // Counter 0 writes G1, G2, G3 and counter 1 writes G3, G2, G1. Locking goods in line order
        // could therefore make each wait for the other.
        for (int i = 0; i < c.goods.size(); ++i)
            c.db.exec(QStringLiteral("insert into out_stock_item(out_s_no, out_s_item_no, out_s_good_no, out_s_num, "
                                     "out_s_price, out_s_amount) values (?, ?, ?, 1, 1, 1)"),
                      {no, QString::number(i + 1), c.goods[i]});
        // Booking gets only the number and works from the stored rows, so it must follow the line
        // inserts.
        BillBooking::book(c.db, no, profile);
        tx.commit();
        // Remembered only after the commit, so a failed save leaves the previous bill here.
        c.lastBill = no;
    }

    // Both halves in one transaction, as the transfer window saves them.
    static void saveTransfer(Counter &c)
    {
        Transaction tx(c.db);
        const QString receipt = BillNumber::next(c.db, QStringLiteral("in_stock"), QStringLiteral("in_s_no"),
                                                 c.prefix("R"), c.day);
        const QString bill = BillNumber::next(c.db, QStringLiteral("out_stock"), QStringLiteral("out_s_no"),
                                              c.prefix("T"), c.day);
        const QDateTime when(c.day, QTime(11, 0));
        c.db.exec(QStringLiteral("insert into in_stock(in_s_no, in_s_type, in_s_time, [Position], in_s_amount) "
                                 "values (?, '调入', ?, '门市2', 3)"),
                  {receipt, when});
        QList<InStockSql::Line> lines;
        for (int i = 0; i < c.goods.size(); ++i)
            lines << InStockSql::Line{QString::number(i + 1), c.goods[i], 1, 1, Money::fromDouble(1), Money::fromDouble(1)};
        InStockSql::writeAndBook(c.db, receipt, QStringLiteral("门市2"), lines);
        // The sending half carries the receipt's number, which ties the two halves together.
        TransferSql::insertSendingHalf(c.db, {bill, receipt, QStringLiteral("门市1"), when, QStringLiteral("E01"),
                                              Money::fromDouble(3)});
        TransferSql::writeAndBookLines(c.db, bill, lines);
        tx.commit();
    }

    static void save(Counter &c, Kind kind)
    {
        switch (kind) {
        // A site without counter rows of the goods: nothing but the ledger's
        // sums is shared there.
        case Kind::PickUp: saveBill(c, QStringLiteral("正常"), c.member(), BookingProfile::Sale, QStringLiteral("门市3")); break;
        case Kind::PointOfSale: saveBill(c, QStringLiteral("正常"), CustomerCodes::walkIn(), BookingProfile::PointOfSale); break;
        case Kind::Slip: saveBill(c, QStringLiteral("签单"), c.member(), BookingProfile::Slip, QStringLiteral("门市3")); break;
        case Kind::Transfer: saveTransfer(c); break;
        case Kind::Void:
            // An empty result means nothing was voided. It is turned into an exception so that it
            // ends up in the failures like any other error.
            if (OutStockSql::voidBill(c.db, c.lastBill, QStringLiteral("E01"), QDateTime(c.day, QTime(12, 0))).isEmpty())
                throw DbError(QStringLiteral("%1 was not voided").arg(c.lastBill));
            break;
        }
    }

    QDate day;
    // Guards failures while the threads run; the main thread reads the list without it after
    // joining.
    QMutex mutex;
    QStringList failures;
};

}

TEST_P(ConcurrentKindsTest, TwoCountersSellingTheSameGoodsInOppositeOrdersNeverRefuseASave)
{
    const int rounds = 30;
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        // The parameters are fetched on the main thread when the lambda is created, and t is
        // copied because the loop variable changes.
        threads.emplace_back([this, t, params = folder->params()] {
            try {
                Connection db(params);
                QStringList goods{QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3")};
                if (t == 1)
                    std::reverse(goods.begin(), goods.end());
                Counter c{db, t, day, goods, QString()};
                // Void comes right after Slip, so each round voids the slip it has just saved,
                // while its point of sale and transfer stay.
                for (int i = 0; i < rounds; ++i)
                    for (Kind k : {Kind::PickUp, Kind::Slip, Kind::Void, Kind::PointOfSale, Kind::Transfer}) {
                        // A failed save is noted and the rounds go on. The outer catch takes what
                        // happens outside a save, such as a refused connection, because an
                        // exception leaving a thread would end the program.
                        try {
                            save(c, k);
                        } catch (const std::exception &e) {
                            QMutexLocker lock(&mutex);
                            failures << errorText(e);
                        }
                    }
            } catch (const std::exception &e) {
                QMutexLocker lock(&mutex);
                failures << errorText(e);
            }
        });
    }
    for (std::thread &t : threads)
        t.join();

    // Joined into one string, so a failing run prints every message gathered.
    EXPECT_EQ(failures.join(QLatin1Char('\n')).toStdString(), std::string());
    // Per counter and round: a point of sale and a transfer's sending half
    // leave the shop's site with their three goods.
    for (const char *g : {"G1", "G2", "G3"}) {
        const QString goods = QString::fromLatin1(g);
        // 2 counters times 30 rounds times 2 bills of one piece each gives 120. Pick-ups and slips
        // are saved at 门市3 and do not count here.
        EXPECT_EQ(counter("PosNum", goods, QStringLiteral("门市1")), 2 * rounds * 2) << g;
        // Only the transfers arrive at this site: 2 counters times 30 rounds gives 60.
        EXPECT_EQ(counter("InNum", goods, QStringLiteral("门市2")), 2 * rounds) << g;
        // The kept sums hold what the ledger's rows add up to.
        for (const char *level : {"goods_ledger_month", "goods_ledger_year"})
            EXPECT_EQ(db().scalar(QStringLiteral("select sum(OutNum) from %1 where GoodsNo = ?").arg(QLatin1String(level)),
                                  {goods})
                          .toDouble(),
                      db().scalar(QStringLiteral("select sum(OutNum) from goods_ledger where GoodsNo = ?"), {goods})
                          .toDouble())
                << g << level;
    }
}

QUOM_INSTANTIATE_ENGINES(ConcurrentKindsTest);
