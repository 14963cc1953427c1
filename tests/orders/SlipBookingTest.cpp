/*
 * Books slips and their settlements directly through the booking code, with no window involved,
 * and checks the customer's quantities per goods. saveSlip writes the header and lines and books
 * them in one transaction, and open reads the result back as signed, settled and open quantity. On
 * these two the tests build voids, refusals and several counters saving at once. Order matters
 * throughout: a slip must be booked before it can be settled, and its settlement voided before the
 * slip itself can be.
 */
#include <QMutex>
#include <QMutexLocker>
#include <thread>

#include "core/BillBooking.h"
#include "core/OutStockSql.h"
#include "tests/orders/CreditFixture.h"

namespace {

// Slips booked as their save books them, on the customer's open quantities.
class SlipBookingTest : public BillStoreTest
{
protected:
    void SetUp() override
    {
        // The schema is registered before the base SetUp runs, and goods and members are added
        // only after it, once db() can be used.
        registerOrdersSchema();
        BillStoreTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so this one has to
        // look for the failure itself before it touches the database.
        if (HasFatalFailure())
            return;
        for (const char *g : {"G1", "G2", "G3"})
            addGoods(QString::fromLatin1(g));
        addMember(QStringLiteral("M001"));
    }

    // A slip's (or its settlement's) header and lines (goods, quantity) in
    // one transaction with its booking.
    static void saveSlip(Connection &db, const QString &no, const QString &customer,
                         const QList<std::pair<const char *, double>> &lines, const char *kind = "签单",
                         BookingProfile profile = BookingProfile::Slip)
    {
        // If the booking throws, commit is never reached and the header and lines go with it. The
        // settlement test depends on this when it looks for C1 after a refusal.
        Transaction tx(db);
        db.exec(QStringLiteral("insert into out_stock(out_s_no, out_s_type, out_s_cust_no, [Position]) "
                               "values (?, ?, ?, ?)"),
                {no, QString::fromUtf8(kind), customer, site()});
        // Numbers run down while the rows go in, as in the window's save: with four lines the
        // first is 00004 and the last 00001, padded to five digits.
        for (int i = 0; i < lines.size(); ++i)
            db.exec(QStringLiteral("insert into out_stock_item(out_s_no, out_s_item_no, out_s_good_no, out_s_num) "
                                   "values (?, ?, ?, ?)"),
                    {no, QStringLiteral("%1").arg(lines.size() - i, 5, 10, QLatin1Char('0')),
                     QString::fromLatin1(lines[i].first), lines[i].second});
        // The booking gets only the bill number and the profile, so the header and lines must
        // already be written in this transaction.
        BillBooking::book(db, no, profile);
        tx.commit();
    }

    QString open(const QString &customer, const char *goods) { return slipQuantities(db(), customer, goods); }
};

}

TEST_P(SlipBookingTest, LinesAddToOneRowPerGoodsAsTypedAndAVoidTakesThemBack)
{
    // G1 stands on two lines that must meet in one row, 2 + 3 = 5. G2 tests a zero and G3 a
    // negative quantity.
    saveSlip(db(), QStringLiteral("S1"), QStringLiteral("M001"), {{"G1", 2}, {"G2", 0}, {"G1", 3}, {"G3", -2}});
    EXPECT_EQ(open(QStringLiteral("M001"), "G1"), QStringLiteral("5/null/5"));
    EXPECT_EQ(open(QStringLiteral("M001"), "G2"), QStringLiteral("0/null/0"));   // listed, though nothing moved
    EXPECT_EQ(open(QStringLiteral("M001"), "G3"), QStringLiteral("-2/null/-2"));
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("G1")), 15);
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("G3")), 8);
    EXPECT_EQ(BillBooking::bookedProfile(db(), QStringLiteral("S1")), QStringLiteral("Slip"));

    // The walk-in's slips are counted like a member's; a member's code is
    // matched as the customer entry matches it.
    saveSlip(db(), QStringLiteral("S2"), QStringLiteral("999999999"), {{"G1", 4}});
    saveSlip(db(), QStringLiteral("S3"), QStringLiteral("m001"), {{"G1", 1}});
    EXPECT_EQ(open(QStringLiteral("999999999"), "G1"), QStringLiteral("4/null/4"));
    EXPECT_EQ(open(QStringLiteral("M001"), "G1"), QStringLiteral("6/null/6"));
    // There is one row per customer and goods: G1, G2 and G3 for M001, and G1 for the walk-in. The
    // slip under "m001" adds to the existing row and makes no fifth.
    EXPECT_EQ(count(QStringLiteral("select count(*) from CustomerSign")), 4);

    ASSERT_FALSE(OutStockSql::voidBill(db(), QStringLiteral("S1"), QStringLiteral("E01"), QDateTime::currentDateTime())
                     .isEmpty());
    // Only S1's share is taken back: 6 - 5 leaves the 1 from S3.
    EXPECT_EQ(open(QStringLiteral("M001"), "G1"), QStringLiteral("1/null/1"));
    // The row stays with 0 open after the void and is not removed. Taking back -2 raises both the
    // row and the G3 counter by 2.
    EXPECT_EQ(open(QStringLiteral("M001"), "G3"), QStringLiteral("0/null/0"));
    // The G1 counter stood at 10 + 5 + 4 + 1 = 20 for all customers together, and the void takes
    // off 5.
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("G1")), 15);
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("G3")), 10);
    EXPECT_EQ(open(QStringLiteral("999999999"), "G1"), QStringLiteral("4/null/4"));
}

TEST_P(SlipBookingTest, NoSettlementOrVoidLeavesLessThanNothingOpen)
{
    saveSlip(db(), QStringLiteral("S1"), QStringLiteral("M001"), {{"G1", 5}});
    // Each settlement uses the number C1. That works because a refused one leaves no bill behind,
    // so the number is free for the next attempt.
    const auto settle = [this](const char *goods, double quantity) {
        saveSlip(db(), QStringLiteral("C1"), QStringLiteral("M001"), {{goods, quantity}}, "签单结帐",
                 BookingProfile::SlipSettlement);
    };
    const auto voidBill = [this](const char *no) {
        return OutStockSql::voidBill(db(), QString::fromLatin1(no), QStringLiteral("E01"), QDateTime::currentDateTime());
    };
    // Beyond what is open, or goods never signed for: refused whole.
    const struct { const char *goods; double quantity; const char *message; } beyond[] = {
        {"G1", 7, "商品 G1 的结帐数量 7 超过未结数量 5，不能结帐！"},
        {"G2", 1, "商品 G2 的结帐数量 1 超过未结数量 0，不能结帐！"},
    };
    for (const auto &c : beyond) {
        SCOPED_TRACE(c.goods);
        // The exception is caught by hand, since its message with the goods and both quantities is
        // part of the check. ADD_FAILURE reports the case where nothing is thrown.
        try {
            settle(c.goods, c.quantity);
            ADD_FAILURE() << "the settlement was booked";
        } catch (const BillBooking::Refused &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_no = 'C1'")), 0);
        EXPECT_EQ(open(QStringLiteral("M001"), "G1"), QStringLiteral("5/null/5"));
    }
    // Settling exactly what is open is allowed and brings it to 0. The signed quantity stays at 5,
    // and the settled part changes from null to 5.
    settle("G1", 5);
    EXPECT_EQ(open(QStringLiteral("M001"), "G1"), QStringLiteral("5/5/0"));

    // The slip's goods are settled: its void would leave -5 open.
    try {
        voidBill("S1");
        ADD_FAILURE() << "the slip was voided";
    } catch (const BillBooking::Refused &e) {
        EXPECT_EQ(e.message(), QStringLiteral("签单 S1 的商品 G1 已经结帐，未结数量 0 少于签单数量 5，不能退单！\n"
                                              "请先退掉该商品的签单结帐单据。"));
    }
    // The refused void must leave everything as it was: the quantities, the bill still Online, and
    // the counter at 15. The counter also shows that the settlement moved no goods, since the slip
    // had already counted them out.
    EXPECT_EQ(open(QStringLiteral("M001"), "G1"), QStringLiteral("5/5/0"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_no = 'S1' and [Delete] = 'Online'")), 1);
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("G1")), 15);

    // The settlement first, then the slip.
    ASSERT_FALSE(voidBill("C1").isEmpty());
    // The settled part goes back to 0 and not to null, so the row shows 5/0/5 where it was
    // 5/null/5 before the settlement.
    EXPECT_EQ(open(QStringLiteral("M001"), "G1"), QStringLiteral("5/0/5"));
    ASSERT_FALSE(voidBill("S1").isEmpty());
    EXPECT_EQ(open(QStringLiteral("M001"), "G1"), QStringLiteral("0/0/0"));
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("G1")), 10);
}

TEST_P(SlipBookingTest, AStoredSlipTakesNoLineOfItsOwn)
{
    saveSlip(db(), QStringLiteral("S1"), QStringLiteral("M001"), {{"G1", 2}});
    // Under the slip profile, booking a single line onto a stored bill has to throw. The row keeps
    // the 2 from the save and does not become 3.
    EXPECT_THROW(BillBooking::bookLine(db(), QStringLiteral("S1"), BookingProfile::Slip, QStringLiteral("G1"), 1),
                 DbError);
    EXPECT_EQ(open(QStringLiteral("M001"), "G1"), QStringLiteral("2/null/2"));
}

TEST_P(SlipBookingTest, CountersSavingSlipsOfOneCustomerAndGoodsAtOnceKeepEveryQuantity)
{
    // Goods without a counter at the site: nothing else makes the slips wait for each other.
    db().exec(QStringLiteral("insert into good_master(good_no, good_name) values ('N1', 'N1')"));
    const int counters = 4;
    const int slipsEach = 6;
    QMutex mutex;
    QStringList failures;
    std::vector<std::thread> threads;
    for (int c = 0; c < counters; ++c) {
        // Each thread opens its own connection from a copy of the parameters. The counter number c
        // is also captured by value, because the loop changes it while the threads run.
        threads.emplace_back([&, c, params = folder->params()] {
            try {
                Connection db(params);
                // The bill numbers S0-0 to S3-5 never clash, so the counters meet only on the one
                // row for M001 and N1. With no row there at the start, the first slips also
                // compete to create it.
                for (int i = 0; i < slipsEach; ++i)
                    saveSlip(db, QStringLiteral("S%1-%2").arg(c).arg(i), QStringLiteral("M001"), {{"N1", 1}, {"N1", 2}});
            } catch (const std::exception &e) {
                // An exception that left the thread function would end the whole program, so it is
                // caught and noted. The lock is needed because several threads may add to the list
                // at once.
                QMutexLocker lock(&mutex);
                failures << errorText(e);
            }
        });
    }
    // All threads must have finished before the list is read, which is why the check below needs
    // no lock.
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(failures.join(QLatin1Char('\n')).toStdString(), std::string());
    const int slips = counters * slipsEach;
    // Each slip adds 1 + 2 = 3, and 4 counters with 6 slips each make 24 slips, so 72 must be
    // open. A lost update would show as a smaller number.
    EXPECT_EQ(open(QStringLiteral("M001"), "N1"), QStringLiteral("%1/null/%1").arg(3 * slips));
}

QUOM_INSTANTIATE_ENGINES(SlipBookingTest);
