/*
 * Checks the SQL helpers that tell live bills from voided ones and work out a customer's balance
 * and spending as of a moment. Each test stores bills through bill(), timed by at(), and compares
 * the results with sums done by hand. The balance is the unpaid amounts summed and negated, so a
 * debt is below zero; spending sums the bill amounts. Both take live bills up to and including the
 * time asked for.
 */
#include <gtest/gtest.h>

#include "CounterFixture.h"
#include "counter/OutStockSql.h"

namespace {
class OutStockSqlTest : public CounterTest
{
protected:
    QDateTime at(int day, int hour, int minute = 0, int second = 0)
    {
        return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second));
    }
    // The amount and the unpaid part are given apart, because a top-up has amount 0 and unpaid
    // -50.
    void bill(const char *no, const QDateTime &time, const char *amount, const char *unpaid, const char *live,
              const char *customer = "M001")
    {
        BillRow b;
        b.no = QString::fromLatin1(no);
        b.customer = QString::fromLatin1(customer);
        b.amount = amount;
        b.unpaid = unpaid;
        b.time = time;
        b.live = QString::fromLatin1(live);
        addBill(b);
    }
};
}

TEST_P(OutStockSqlTest, LiveBillsAreOnlineInAnyCaseAndByDefault)
{
    // Each amount doubles the one before, so a sum shows which bills were counted: 10 + 20 + 40 +
    // 80 = 150 leaves out only the voided 160.
    bill("B1", at(1, 9), "10", "10", "Online");
    bill("B2", at(1, 9), "20", "20", "OnLine");
    bill("B3", at(1, 9), "40", "40", "ONLINE");
    bill("B4", at(1, 9), "80", "80", "");   // written without the flag, as every writer does
    bill("B5", at(1, 9), "160", "160", "Offline");

    EXPECT_EQ(db().scalar(QStringLiteral("select [Delete] from out_stock where out_s_no = 'B4'")).toString(),
              QStringLiteral("Online"));
    const QString live = OutStockSql::liveFilter();
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where ") + live), 4);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where [Delete] = 'OnLine'")), 4);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where [Delete] = 'offline'")), 1);
    EXPECT_EQ(OutStockSql::consumptionAsOf(db(), QStringLiteral("M001"), at(1, 9)).toString(), QStringLiteral("150.00"));
}

TEST_P(OutStockSqlTest, BalanceAndSpendingAsOfABillCountLiveBillsUpToItsTime)
{
    bill("B1", at(1, 9), "100", "30", "Online");
    bill("B2", at(2, 9), "0", "-50", "Online");        // a top-up: credit
    bill("B3", at(2, 9, 0, 1), "40", "40", "Online");   // one second later
    bill("B4", at(2, 8), "500", "500", "Offline");      // voided
    bill("B5", at(1, 9), "70", "70", "Online", "M002");

    // At the second of B2 the balance is -(30 - 50) = 20, and one second later B3 makes it -(30 -
    // 50 + 40) = -20. The voided 500 lies before both times and must not show in either.
    const struct { QDateTime time; const char *balance, *spending; } cases[] = {
        {at(1, 8, 59, 59), "0.00", "0.00"},
        {at(1, 9), "-30.00", "100.00"},
        {at(2, 9), "20.00", "100.00"},
        {at(2, 9, 0, 1), "-20.00", "140.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.time.toString().toStdString());
        EXPECT_EQ(OutStockSql::balanceAsOf(db(), QStringLiteral("M001"), c.time).toString(), QString::fromLatin1(c.balance));
        EXPECT_EQ(OutStockSql::consumptionAsOf(db(), QStringLiteral("M001"), c.time).toString(),
                  QString::fromLatin1(c.spending));
    }
    // Customer codes compare without regard to case, as the operator types them.
    EXPECT_EQ(OutStockSql::balanceAsOf(db(), QStringLiteral("m002"), at(3, 0)).toString(), QStringLiteral("-70.00"));

    // These codes carry no balance or spending, even with a live unpaid bill of 25 on record. The
    // code is part of the bill number to keep the numbers distinct.
    for (const char *code : {"999999999", "XXXXXXXXX", "XXXX", "XX"}) {
        bill(QByteArray("W").append(code).constData(), at(1, 9), "25", "25", "Online", code);
        EXPECT_TRUE(OutStockSql::balanceAsOf(db(), QString::fromLatin1(code), at(3, 0)).isZero()) << code;
        EXPECT_TRUE(OutStockSql::consumptionAsOf(db(), QString::fromLatin1(code), at(3, 0)).isZero()) << code;
    }
}

QUOM_INSTANTIATE_ENGINES(OutStockSqlTest);
