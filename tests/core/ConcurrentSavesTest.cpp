#include <QMutex>
#include <QMutexLocker>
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
        if (HasFatalFailure())
            return;
        for (const char *g : {"G1", "G2", "G3"})
            addGoods(QString::fromLatin1(g));
        addMember(QStringLiteral("M001"));
        day = DataModule1->GetServerTime().date();
    }

    // A direct pick-up save as the bill frame makes it: number, header,
    // lines, bookings, one transaction.
    static QString saveBill(Connection &db, const QString &prefix, const QDate &day, bool reversed)
    {
        Transaction tx(db);
        const QString no = BillNumber::next(db, QStringLiteral("out_stock"), QStringLiteral("out_s_no"), prefix, day);
        db.exec(QStringLiteral("insert into out_stock(out_s_no, out_s_type, out_s_cust_no, out_s_amount, out_s_unpaid, "
                               "out_s_time, [Position]) values (?, '正常', 'M001', 1, 1, ?, ?)"),
                {no, QDateTime(day, QTime(10, 0)), site()});
        QStringList goods{QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3")};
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
    for (int i = 0; i < 12; ++i)
        earlier << saveBill(db(), QStringLiteral("EG"), day, i % 2 == 0);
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
    for (std::thread &t : threads)
        t.join();

    EXPECT_EQ(failures.join(QLatin1Char('\n')).toStdString(), std::string());
    saved.sort();
    QStringList expected;
    for (int n = 1; n <= counters * billsEach; ++n)
        expected << QStringLiteral("DG%1%2").arg(day.toString(QStringLiteral("yyyyMMdd"))).arg(n, 3, 10, QLatin1Char('0'));
    EXPECT_EQ(saved.join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
    for (const char *g : {"G1", "G2", "G3"})
        EXPECT_EQ(goodsCounter("PosNum", QString::fromLatin1(g)), posNum - earlier.size() + counters * billsEach) << g;
    EXPECT_EQ(amount("ConsumeAmount", QStringLiteral("M001")),
              (Money::parse(consumed) - Money::fromDouble(earlier.size()) + Money::fromDouble(counters * billsEach))
                  .toString());
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where [Delete] = 'Offline'")), earlier.size());
    // The member's kept sums lost none of the bills saved and voided at once.
    const QDateTime later(day.addDays(1), QTime(0, 0));
    EXPECT_EQ(OutStockSql::consumptionAsOf(db(), QStringLiteral("M001"), later), Money::fromDouble(counters * billsEach));
    EXPECT_EQ(OutStockSql::balanceAsOf(db(), QStringLiteral("M001"), later), -Money::fromDouble(counters * billsEach));
}

QUOM_INSTANTIATE_ENGINES(ConcurrentSavesTest);
