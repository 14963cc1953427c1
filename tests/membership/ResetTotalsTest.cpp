/*
 * Checks the rebuild that works out customer totals and goods counters afresh from the stored
 * bills and payments. The helpers write bills without booking them, addShop() lays out one case
 * per customer and garble() spoils the totals, so a right figure afterwards can only come from the
 * rebuild. Results are compared as text lines from totals() and counters(), or as a snapshot from
 * everything() where two states must match. The later tests cover repeated runs, voids after a
 * rebuild and a failure in the middle of one.
 */
#include <QPushButton>

#include "PointsFixture.h"
#include "core/BillBooking.h"
#include "core/OutStockSql.h"
#include "membership/ResetForm.h"
#include "membership/ResetTotals.h"

namespace {

// Bills of every sort for a few members at two sites; the totals and counters
// start with values no bill explains, as after a crash between two writes.
class ResetTotalsTest : public PointsTest
{
protected:
    // Plain values with defaults let a test name just the fields that matter to its case.
    // Designated initialisers must follow the order of declaration, so moving a field here breaks
    // the calls.
    struct Bill
    {
        const char *no, *customer, *kind;
        double amount = 0, thisPaid = 0, freePaid = 0, unpaid = 0;
        // A null card is written as a database NULL, not as an empty text.
        const char *card = nullptr;
        const char *site = "店1";
        const char *state = "Online";
    };
    struct Line
    {
        const char *goods;
        double num;
        // Points of the whole line, not of one piece: a line with num 2 and score 3 earns 3.
        int score = 0;
    };

    // Writes rows alone and moves no total, counter or stock. A test that needs a booked bill
    // calls BillBooking::book afterwards.
    void addBill(const Bill &b, const QList<Line> &lines = {})
    {
        db().exec(QStringLiteral("insert into out_stock(out_s_no, out_s_cust_no, out_s_type, out_s_amount, "
                                 "out_s_thispaid, out_s_freepaid, out_s_unpaid, ScoreCardNo, [Position], [Delete], "
                                 "out_s_time) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {QString::fromUtf8(b.no), QString::fromUtf8(b.customer), QString::fromUtf8(b.kind), b.amount,
                   b.thisPaid, b.freePaid, b.unpaid, b.card ? QVariant(QString::fromUtf8(b.card)) : QVariant(),
                   QString::fromUtf8(b.site), QString::fromUtf8(b.state),
                   QDateTime(QDate(2026, 12, 1), QTime(10, 0))});
        // Items are numbered from 1 within the bill, since bill and item number together tell the
        // lines apart.
        int n = 0;
        for (const Line &l : lines)
            db().exec(QStringLiteral("insert into out_stock_item(out_s_no, out_s_item_no, out_s_good_no, out_s_num, "
                                     "Score) values (?, ?, ?, ?, ?)"),
                      {QString::fromUtf8(b.no), QString::number(++n), QString::fromUtf8(l.goods), l.num, l.score});
    }
    void addCounter(const QString &goods, const QString &site)
    {
        // The 99s must be overwritten by the rebuild even where nothing was sold. InNum is not the
        // rebuild's to change, so its 7 has to survive.
        db().exec(QStringLiteral("insert into GoodsCheck(Good_no, [Position], InNum, PosNum, BadNum, WorkShopNum) "
                                 "values (?, ?, 7, 99, 99, 99)"),
                  {goods, site});
    }
    void garble()
    {
        // There is no where clause, so the walk-in's row gets its nines as well, and they show
        // later that the rebuild passes it by.
        db().exec(QStringLiteral("update customer_master set ConsumeAmount = 9, PaidAmount = 9, FreeAmount = 9, "
                                 "LeftAmount = 9, GetScore = 9, PayScore = 9, LeftScore = 9"));
    }
    // "ConsumeAmount PaidAmount FreeAmount LeftAmount GetScore PayScore LeftScore" of the customer.
    QString totals(const QString &customer)
    {
        Dataset row(&db());
        row.open(QStringLiteral("select ConsumeAmount, PaidAmount, FreeAmount, LeftAmount, GetScore, PayScore, LeftScore "
                                "from customer_master where cust_no = ?"),
                 {customer});
        QStringList out;
        // Null is shown as 0, so a column the rebuild left empty would not be told apart from a
        // zero here.
        for (int i = 0; i < 7; ++i)
            out << QString::number(row.isNull(row.fieldName(i)) ? 0.0 : row.asFloat(row.fieldName(i)));
        return out.join(QLatin1Char(' '));
    }
    // "InNum PosNum BadNum WorkShopNum" of the counter.
    QString counters(const QString &goods, const QString &site)
    {
        Dataset row(&db());
        row.open(QStringLiteral("select InNum, PosNum, BadNum, WorkShopNum from GoodsCheck where Good_no = ? and "
                                "[Position] = ?"),
                 {goods, site});
        QStringList out;
        for (int i = 0; i < 4; ++i)
            out << QString::number(row.asFloat(row.fieldName(i)));
        return out.join(QLatin1Char(' '));
    }
    // Every total and counter there is, for comparing two states.
    QString everything()
    {
        QStringList out;
        Dataset rows(&db());
        rows.open(QStringLiteral("select cust_no from customer_master order by cust_no"));
        for (rows.first(); !rows.eof(); rows.next())
            out << rows.asString(QStringLiteral("cust_no")) + ": " + totals(rows.asString(QStringLiteral("cust_no")));
        rows.open(QStringLiteral("select Good_no, [Position] from GoodsCheck order by Good_no, [Position]"));
        for (rows.first(); !rows.eof(); rows.next())
            out << rows.asString(QStringLiteral("Good_no")) + "@" + rows.asString(QStringLiteral("Position")) + ": "
                    + counters(rows.asString(QStringLiteral("Good_no")), rows.asString(QStringLiteral("Position")));
        rows.open(QStringLiteral("select good_no, good_stock from good_master order by good_no"));
        for (rows.first(); !rows.eof(); rows.next())
            out << rows.asString(QStringLiteral("good_no")) + " stock " + rows.asString(QStringLiteral("good_stock"));
        return out.join(QLatin1Char('\n'));
    }
    void rebuild() { ResetTotals::run(db()); }

    // A shop's worth of cases, each customer one of them.
    void addShop()
    {
        addMember(QStringLiteral("C0"), QStringLiteral("K0"), 0, 0, 0);   // nothing at all
        addMember(QStringLiteral("C1"), QStringLiteral("K1"), 0, 0, 0);   // only voided bills
        addMember(QStringLiteral("C2"), QStringLiteral("K2"), 0, 0, 0);   // a top-up
        addMember(QStringLiteral("C3"), QStringLiteral("K3"), 0, 0, 0);   // a card range, points spent
        addMember(QStringLiteral("C4"), QStringLiteral("K4"), 0, 0, 0);   // sales of every kind
        for (const char *goods : {"G1", "G2"})
            addGoods(QString::fromUtf8(goods), QStringLiteral("冲印"), 1);
        for (const char *site : {"店1", "店2"}) {
            addCounter(QStringLiteral("G1"), QString::fromUtf8(site));
            addCounter(QStringLiteral("G2"), QString::fromUtf8(site));
        }
        // The two voided bills spell their state differently, "Offline" and "OffLine"; both must
        // be left out, whatever the case of the letters.
        addBill({.no = "V1", .customer = "C1", .kind = "正常", .amount = 50, .thisPaid = 40, .unpaid = 10,
                 .state = "Offline"},
                {{"G1", 5}});
        addBill({.no = "V2", .customer = "C1", .kind = "收款", .thisPaid = 30, .unpaid = -30, .state = "OffLine"});
        // Money paid without a purchase is a negative unpaid amount, so this top-up raises the
        // amount left to 100.
        addBill({.no = "T1", .customer = "C2", .kind = "收款", .thisPaid = 100, .unpaid = -100});
        publish(QStringLiteral("C3"), QStringLiteral("1"), QStringLiteral("2"));
        // Belongs to the walk-in customer and carries a card that text order puts between "1" and
        // "2". It tempts the rebuild to give the 5 points to C3.
        addBill({.no = "P1", .customer = "999999999", .kind = "正常", .amount = 20, .thisPaid = 20, .card = "100"},
                {{"G2", 1, 5}});
        addPayment(QStringLiteral("C3"), 2, QDateTime(QDate(2026, 12, 2), QTime(9, 0)));
        addBill({.no = "S1", .customer = "C4", .kind = "正常", .amount = 30, .thisPaid = 25, .freePaid = 1,
                 .unpaid = 4},
                {{"G1", 2}, {"G2", 1}});
        addBill({.no = "S2", .customer = "C4", .kind = "冲片取件", .amount = 10, .thisPaid = 10, .site = "店2"},
                {{"G1", 3}});
        addBill({.no = "S3", .customer = "C4", .kind = "赠送"}, {{"G1", 4}});
        addBill({.no = "S4", .customer = "C4", .kind = "预收", .thisPaid = 15, .unpaid = -15}, {{"G1", 8}});
        // Workshop use and waste have counters of their own, and must not be added to the sold
        // number.
        addBill({.no = "W1", .customer = "XXXXXXXXX", .kind = "车间"}, {{"G1", 6}});
        addBill({.no = "B1", .customer = "XXXXXXXXX", .kind = "废片", .site = "店2"}, {{"G2", 2}});
        // A goods item without a counter at the site counts nowhere.
        addBill({.no = "S5", .customer = "C4", .kind = "正常", .site = "店3"}, {{"G1", 1}});
        // Comes last, since it can only spoil the members that are already entered.
        garble();
    }
};

}

TEST_P(ResetTotalsTest, EveryCustomerGetsTheTotalsOfHisLiveBills)
{
    addShop();
    rebuild();
    // The order is consumed, paid, free, left, then points earned, paid and left. For C4 that is
    // 30 + 10 consumed, 25 + 10 + 15 paid and 1 free, which leaves 50 + 1 - 40 = 11.
    const struct { const char *customer, *totals; } expected[] = {
        {"C0", "0 0 0 0 0 0 0"},
        {"C1", "0 0 0 0 0 0 0"},
        {"C2", "0 100 0 100 0 0 0"},
        // The walk-in's bill earns nobody points, though its card "100" lies in
        // his range "1" to "2" as text: his payment stands alone.
        {"C3", "0 0 0 0 0 2 -2"},
        // The prepaid bill's money counts as every live bill's does.
        {"C4", "40 50 1 11 0 0 0"},
        {"999999999", "9 9 9 9 9 9 9"},
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(e.customer);
        EXPECT_EQ(totals(QString::fromUtf8(e.customer)), QString::fromUtf8(e.totals));
    }
}

TEST_P(ResetTotalsTest, CountersCountTheRebuildsKindsAtTheBillsSite)
{
    addShop();
    rebuild();
    // The order is InNum, PosNum, BadNum, WorkShopNum. G1 at 店1 sold 2 + 4 + 8 = 14, without the 5
    // of the voided V1. G2 there sold 2, one on S1 and one on the walk-in's P1.
    const struct { const char *goods, *site, *counters; } expected[] = {
        // Sold: S1 (a "正常" bill, whichever window wrote it), the gift S3 and the prepaid S4.
        {"G1", "店1", "7 14 0 6"},
        {"G1", "店2", "7 3 0 0"},
        {"G2", "店1", "7 2 0 0"},
        {"G2", "店2", "7 0 2 0"},
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(std::string(e.goods) + "@" + e.site);
        EXPECT_EQ(counters(QString::fromUtf8(e.goods), QString::fromUtf8(e.site)), QString::fromUtf8(e.counters));
    }
}

TEST_P(ResetTotalsTest, ABillsPointsGoToItsMemberOnceWhateverRangesItsCardLiesIn)
{
    addMember(QStringLiteral("C5"), QStringLiteral("K5"), 0, 0, 0);
    addMember(QStringLiteral("C6"), QStringLiteral("K6"), 0, 0, 0);
    // Card A4 lies in both ranges of C5. A join over the ranges would count his bill twice and
    // give 8 points instead of 4.
    publish(QStringLiteral("C5"), QStringLiteral("A1"), QStringLiteral("A5"));
    publish(QStringLiteral("C5"), QStringLiteral("A3"), QStringLiteral("A9"));
    addBill({.no = "P2", .customer = "C5", .kind = "正常", .card = "A4"}, {{"G1", 1, 4}});
    // The same card on a bill of C6: the customer on the bill decides, not the owner of the range.
    addBill({.no = "P3", .customer = "C6", .kind = "正常", .card = "A4"}, {{"G1", 1, 3}});
    rebuild();
    EXPECT_EQ(totals(QStringLiteral("C5")), QStringLiteral("0 0 0 0 4 0 4"));
    EXPECT_EQ(totals(QStringLiteral("C6")), QStringLiteral("0 0 0 0 3 0 3"));
}

TEST_P(ResetTotalsTest, ASecondRunChangesNothing)
{
    addShop();
    rebuild();
    // Taken after the first run, because the nines it started from are gone by then. A rebuild
    // that added to the totals instead of setting them would differ here.
    const QString first = everything();
    rebuild();
    EXPECT_EQ(everything(), first);
}

TEST_P(ResetTotalsTest, AVoidAfterTheRebuildTakesBackWhatItCounted)
{
    addShop();
    // A member's point-of-sale bill: its save books its sale and points as
    // every sale does, and the goods' stock and his account besides.
    db().exec(QStringLiteral("update good_master set good_stock = 20"));
    addBill({.no = "POS1", .customer = "C4", .kind = "正常", .amount = 12, .thisPaid = 12, .card = "1"},
            {{"G1", 2, 3}, {"G2", 1, 1}});
    // Booking moves stock and account at once. The rebuild then has to count the same bill without
    // doubling what the booking did.
    BillBooking::book(db(), QStringLiteral("POS1"), BookingProfile::PointOfSale);
    // A direct pick-up bill booked with its points on the member himself.
    addBill({.no = "N1", .customer = "C4", .kind = "正常", .amount = 8, .thisPaid = 8}, {{"G2", 1, 2}});
    BillBooking::book(db(), QStringLiteral("N1"), BookingProfile::Sale);
    rebuild();
    // Card "1" of POS1 lies in C3's range, yet he earns nothing, because the bill names C4.
    EXPECT_EQ(totals(QStringLiteral("C3")), QStringLiteral("0 0 0 0 0 2 -2"));
    // The two bills add 12 + 8 to the earlier 40 consumed and 50 paid. Points are 3 + 1 from POS1
    // and 2 from N1.
    EXPECT_EQ(totals(QStringLiteral("C4")), QStringLiteral("60 70 1 11 6 0 6"));

    const QDateTime at(QDate(2026, 12, 14), QTime(9, 0, 5));
    // A void that did nothing would make the comparison below meaningless, so an empty result
    // stops the test.
    ASSERT_FALSE(OutStockSql::voidBill(db(), QStringLiteral("POS1"), QStringLiteral("E01"), at).isEmpty());
    ASSERT_FALSE(OutStockSql::voidBill(db(), QStringLiteral("N1"), QStringLiteral("E01"), at).isEmpty());
    const QString afterVoids = everything();
    // The point-of-sale stock came back too.
    EXPECT_EQ(read(QStringLiteral("select good_stock from good_master where good_no = 'G1'")), QStringLiteral("20"));
    // With both bills voided, the rebuild no longer counts them. An equal snapshot proves that the
    // voids took off exactly what the first rebuild had counted, neither more nor less.
    rebuild();
    EXPECT_EQ(everything(), afterVoids);
}

TEST_P(ResetTotalsTest, TheButtonAsksFirstAndTellsTheEndAfterTheCommit)
{
    addShop();
    const QString before = everything();
    TResetForm w;
    {
        // Answering No must end the matter: no second box is scripted and no figure may change.
        ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "是否重新处理合计信息？", QMessageBox::No}};
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    }
    EXPECT_EQ(everything(), before);

    // A failure at the last write leaves every total and counter as it was.
    if (engine() == Engine::Sqlite) {
        // The trigger fires when LeftScore is written, by which time other totals may have moved;
        // these must be rolled back with it. SQLite can raise the error within the trigger, while
        // PostgreSQL needs a function for it.
        db().exec(QStringLiteral("create trigger refuse before update of LeftScore on customer_master "
                                 "begin select raise(abort, 'refused by test'); end"));
    } else {
        db().exec(QStringLiteral("create function refuse() returns trigger language plpgsql as "
                                 "$$ begin raise exception 'refused by test'; end $$"));
        db().exec(QStringLiteral("create trigger refuse before update of LeftScore on customer_master "
                                 "for each statement execute function refuse()"));
    }
    {
        ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "是否重新处理合计信息？", QMessageBox::Yes},
                              ExpectedDialog::startingWith(QMessageBox::Critical, AppTitle, QString())};
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        // The database's own message has to reach the operator, not just a general notice of
        // failure.
        EXPECT_TRUE(boxes.seen().last().contains(QStringLiteral("refused by test")));
    }
    EXPECT_EQ(everything(), before);
    // The booking records are part of the same transaction and must be gone as well.
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_booking")), 0);

    // PostgreSQL wants the table named when a trigger is dropped, SQLite does not accept it. With
    // the trigger gone, the same window must succeed on the next try.
    db().exec(QStringLiteral("drop trigger refuse") + (engine() == Engine::Postgres ? " on customer_master" : ""));
    {
        ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "是否重新处理合计信息？", QMessageBox::Yes},
                              {QMessageBox::NoIcon, AppTitle, "处理结束。"}};
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    }
    EXPECT_EQ(totals(QStringLiteral("C2")), QStringLiteral("0 100 0 100 0 0 0"));
}

// The TEST_P bodies run once per engine given here, which is why the trigger test asks engine()
// for its SQL dialect.
QUOM_INSTANTIATE_ENGINES(ResetTotalsTest);
