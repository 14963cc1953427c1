#include <gtest/gtest.h>

#include "BillStoreFixture.h"
#include "core/BillBooking.h"
#include "core/OutStockSql.h"
#include "platform/db/DbError.h"

namespace {
class OutStockSqlTest : public BillStoreTest
{
protected:
    QDateTime at(int day, int hour, int minute = 0, int second = 0)
    {
        return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second));
    }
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

    // Only the walk-in is skipped; a placeholder code sums its own bills.
    for (const char *code : {"999999999", "XX"}) {
        bill(QByteArray("W").append(code).constData(), at(1, 9), "25", "25", "Online", code);
        const bool walkIn = qstrcmp(code, "999999999") == 0;
        EXPECT_EQ(OutStockSql::balanceAsOf(db(), QString::fromLatin1(code), at(3, 0)).toString(),
                  QLatin1String(walkIn ? "0.00" : "-25.00"))
            << code;
        EXPECT_EQ(OutStockSql::consumptionAsOf(db(), QString::fromLatin1(code), at(3, 0)).toString(),
                  QLatin1String(walkIn ? "0.00" : "25.00"))
            << code;
    }
}

TEST_P(OutStockSqlTest, AVoidTakesBackTheBookingsAndRenamesTheBillOnce)
{
    addGoods(QStringLiteral("G1"));
    addMember(QStringLiteral("M001"));
    bill("DG20260301001", at(1, 9), "50", "20", "Online");
    addLine(QStringLiteral("DG20260301001"), QStringLiteral("1"), QStringLiteral("G1"), 2);
    addLine(QStringLiteral("DG20260301001"), QStringLiteral("2"), QStringLiteral("G1"), 1);
    BillBooking::book(db(), QStringLiteral("DG20260301001"), BookingProfile::Sale, 5);
    ASSERT_EQ(goodsCounter("PosNum", QStringLiteral("G1")), 13);
    ASSERT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("30.00"));

    const QDateTime when = at(2, 9, 7, 3);
    const QString voided = OutStockSql::voidBill(db(), QStringLiteral("DG20260301001"), QStringLiteral("E01"), when);
    EXPECT_EQ(voided, QStringLiteral("DG20260301001\\07:03"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_no = ? and [Delete] = 'Offline' "
                                   "and DeleteOperator = 'E01' and DeleteTime = ?"),
                    {voided, when}),
              1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item where out_s_no = ?"), {voided}), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item where out_s_no = 'DG20260301001'")), 0);
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("G1")), 10);
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("50.00"));
    EXPECT_EQ(amount("GetScore", QStringLiteral("M001")), QStringLiteral("20.00"));

    // The same bill voided again (from a list opened before) changes nothing
    // and leaves the caller's transaction able to commit.
    {
        Transaction tx(db());
        EXPECT_EQ(OutStockSql::voidBill(db(), QStringLiteral("DG20260301001"), QStringLiteral("E02"), at(2, 10)),
                  QString());
        EXPECT_NO_THROW(tx.commit());
    }
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("G1")), 10);

    // The freed number is issued again and voided at the same minute and
    // second of a later hour: the void fails whole, the bill keeps its bookings.
    bill("DG20260301001", at(2, 9), "30", "30", "Online");
    BillBooking::book(db(), QStringLiteral("DG20260301001"), BookingProfile::Sale, 0);
    EXPECT_THROW(OutStockSql::voidBill(db(), QStringLiteral("DG20260301001"), QStringLiteral("E01"), at(2, 10, 7, 3)),
                 DbError);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_no = 'DG20260301001' and [Delete] = 'Online'")),
              1);
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("20.00"));
    EXPECT_EQ(BillBooking::bookedProfile(db(), QStringLiteral("DG20260301001")), QStringLiteral("Sale"));
}

TEST_P(OutStockSqlTest, AVoidedPickUpOpensItsPrepaidBillAgainUnderTheSameNumber)
{
    const QString openSearch = QStringLiteral("select count(*) from out_stock where out_s_no = 'DG20260301001'")
        + OutStockSql::openPrepaidFilter();
    BillRow prepaid;
    prepaid.no = QStringLiteral("DG20260301001");
    prepaid.kind = QStringLiteral("预收");
    prepaid.customer = QStringLiteral("999999999");
    addBill(prepaid);
    BillRow pickUp = prepaid;
    pickUp.no = QStringLiteral("DG20260301001A");
    pickUp.kind = QStringLiteral("取件");
    addBill(pickUp);   // never booked: a void still goes through
    db().exec(QStringLiteral("update out_stock set Sended = 2 where out_s_no = 'DG20260301001'"));
    db().exec(QStringLiteral("update out_stock set out_s_prepaid_no = 'DG20260301001' where out_s_no = 'DG20260301001A'"));
    ASSERT_EQ(count(openSearch), 0);

    ASSERT_EQ(OutStockSql::voidBill(db(), pickUp.no, QStringLiteral("E01"), at(2, 9, 0, 5)),
              QStringLiteral("DG20260301001A\\00:05"));
    EXPECT_EQ(count(openSearch), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_no = 'DG20260301001' and Sended = 1")), 1);
    addBill(pickUp);   // the next pick-up receives the same number
    db().exec(QStringLiteral("update out_stock set out_s_prepaid_no = 'DG20260301001' where out_s_no = 'DG20260301001A'"));

    // Voiding the prepaid bill itself leaves its pick-ups naming the old number.
    OutStockSql::voidBill(db(), prepaid.no, QStringLiteral("E01"), at(2, 10));
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_prepaid_no = 'DG20260301001'")), 2);
}

QUOM_INSTANTIATE_ENGINES(OutStockSqlTest);
