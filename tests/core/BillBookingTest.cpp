#include <QMap>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>

#include "BillStoreFixture.h"
#include "RebuildBooks.h"
#include "WholeReads.h"
#include "core/BillBooking.h"
#include "core/BookingRebuild.h"
#include "core/GoodsCheckSql.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

namespace {

using Values = QMap<QString, double>;

class BillBookingTest : public BillStoreTest
{
protected:
    void SetUp() override
    {
        BillStoreTest::SetUp();
        if (HasFatalFailure())
            return;
        addGoods(QStringLiteral("G1"));
        addGoods(QStringLiteral("G2"));
        addMember(QStringLiteral("M001"));
    }

    // A bill of 50.00, 30.00 paid, 5.00 waived, 15.00 owed; G1 twice, G2
    // three times and one G1 taken back.
    void addSaleBill(const QString &no, const QString &customer)
    {
        BillRow b;
        b.no = no;
        b.customer = customer;
        b.amount = "50";
        b.thisPaid = "30";
        b.freePaid = "5";
        b.unpaid = "15";
        addBill(b);
        addLine(no, QStringLiteral("00001"), QStringLiteral("G1"), 2);
        addLine(no, QStringLiteral("00002"), QStringLiteral("G2"), 3);
        addLine(no, QStringLiteral("00003"), QStringLiteral("G1"), -1);
    }

    // Every counter and total a booking might touch.
    Values snapshot(const QStringList &customers = {QStringLiteral("M001"), QStringLiteral("999999999")})
    {
        Values v;
        for (const char *goods : {"G1", "G2", "G3"}) {
            const QString g = QString::fromLatin1(goods);
            for (const char *column : {"InNum", "PosNum", "BadNum", "WorkShopNum"})
                v[QStringLiteral("%1/%2").arg(QLatin1String(column), g)] = goodsCounter(column, g);
            v[QStringLiteral("good_stock/") + g] =
                number(QStringLiteral("select good_stock from good_master where good_no = ?"), {g});
        }
        for (const QString &c : customers)
            for (const char *column : {"ConsumeAmount", "PaidAmount", "FreeAmount", "LeftAmount", "cust_accounts",
                                       "GetScore", "PayScore", "LeftScore"})
                v[QStringLiteral("%1/%2").arg(QLatin1String(column), c)] =
                    number(QStringLiteral("select %1 from customer_master where cust_no = ?").arg(QLatin1String(column)),
                           {c});
        return v;
    }

    static Values changes(const Values &before, const Values &after)
    {
        Values d;
        for (auto it = after.begin(); it != after.end(); ++it) {
            const double delta = std::round((it.value() - before.value(it.key())) * 10000) / 10000;
            if (delta != 0)
                d[it.key()] = delta;
        }
        return d;
    }
};

std::string show(const Values &v)
{
    QStringList parts;
    for (auto it = v.begin(); it != v.end(); ++it)
        parts << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
    return parts.join(QStringLiteral(" ")).toStdString();
}

}

TEST_P(BillBookingTest, EachKindBooksWhatTheRebuildCountsAndUnbookingRestoresIt)
{
    // Every bill 50.00, 30.00 paid, 5.00 waived, 15.00 owed; G1 twice, G2
    // three times and one G1 taken back. What a kind counts does not depend
    // on the window: only the profile's own extras do.
    const struct
    {
        const char *kind;
        const char *customer;
        BookingProfile profile;
        Values expected;
    } cases[] = {
        {"正常", "M001", BookingProfile::Sale,
         {{"PosNum/G1", 1}, {"PosNum/G2", 3}, {"ConsumeAmount/M001", 50}, {"PaidAmount/M001", 30},
          {"FreeAmount/M001", 5}, {"LeftAmount/M001", -15}}},
        // A bill on account by money: his balance and the goods alike.
        {"正常", "M001", BookingProfile::Nothing,
         {{"PosNum/G1", 1}, {"PosNum/G2", 3}, {"ConsumeAmount/M001", 50}, {"PaidAmount/M001", 30},
          {"FreeAmount/M001", 5}, {"LeftAmount/M001", -15}}},
        {"正常", "M001", BookingProfile::PointOfSale,
         {{"PosNum/G1", 1}, {"PosNum/G2", 3}, {"ConsumeAmount/M001", 50}, {"PaidAmount/M001", 30},
          {"FreeAmount/M001", 5}, {"LeftAmount/M001", -15}, {"good_stock/G1", -1}, {"good_stock/G2", -3},
          {"cust_accounts/M001", 15}}},
        {"正常", "999999999", BookingProfile::PointOfSale,
         {{"PosNum/G1", 1}, {"PosNum/G2", 3}, {"good_stock/G1", -1}, {"good_stock/G2", -3},
          {"cust_accounts/999999999", 15}}},
        {"签单结帐", "M001", BookingProfile::Totals,
         {{"ConsumeAmount/M001", 50}, {"PaidAmount/M001", 30}, {"FreeAmount/M001", 5}, {"LeftAmount/M001", -15}}},
        {"赠送", "XXXX", BookingProfile::Stock, {{"PosNum/G1", 1}, {"PosNum/G2", 3}}},
        {"调出", "XXXX", BookingProfile::Stock, {{"PosNum/G1", 1}, {"PosNum/G2", 3}}},
        {"废片", "XXXXXXXXX", BookingProfile::Spoiled, {{"BadNum/G1", 1}, {"BadNum/G2", 3}}},
        {"车间", "XXXXXXXXX", BookingProfile::Workshop, {{"WorkShopNum/G1", 1}, {"WorkShopNum/G2", 3}}},
        {"待取", "999999999", BookingProfile::Nothing, {}},
        {"正常", "M404", BookingProfile::Sale, {{"PosNum/G1", 1}, {"PosNum/G2", 3}}},
    };
    // A walk-in row that carries totals shows that nothing is added to them.
    db().exec(QStringLiteral("update customer_master set ConsumeAmount = 9, LeftAmount = 9 where cust_no = '999999999'"));
    int n = 0;
    for (const auto &c : cases) {
        const QString name = BillBooking::profileName(c.profile);
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(c.kind), QLatin1String(c.customer), name).toStdString());
        const QString no = QStringLiteral("DG20260301%1").arg(++n, 3, 10, QLatin1Char('0'));
        addSaleBill(no, QString::fromLatin1(c.customer));
        db().exec(QStringLiteral("update out_stock set out_s_type = ? where out_s_no = ?"), {QString::fromUtf8(c.kind), no});
        const Values start = snapshot();

        BillBooking::book(db(), no, c.profile);
        EXPECT_EQ(show(changes(start, snapshot())), show(c.expected));
        EXPECT_EQ(BillBooking::bookedProfile(db(), no), name);

        EXPECT_TRUE(BillBooking::unbook(db(), no));
        EXPECT_EQ(show(changes(start, snapshot())), std::string());
        EXPECT_EQ(BillBooking::bookedProfile(db(), no), QString());
        EXPECT_FALSE(BillBooking::unbook(db(), no)) << "a second void must take nothing back";
        EXPECT_EQ(show(changes(start, snapshot())), std::string());
        db().exec(QStringLiteral("update out_stock set [Delete] = 'Offline' where out_s_no = ?"), {no});
    }
}

// A save books one bill: the server plans each of its statements anew at
// the first saves of a session. A look-up of the counter row, goods item or
// member of the bill's lines taken into the statement's join made the planner
// weigh the commonest values of both tables against each other, pair by pair
// (14 ms for the check of the counter rows alone on a month's shop): each is
// looked up apart, under a subplan of its own.
TEST_P(BillBookingTest, OneBillsLinesLookUpTheirRowsApartOnTheServer)
{
    if (engine() != Engine::Postgres)
        GTEST_SKIP() << "the embedded engine compiles a statement without weighing its tables' values";
    // G3 has no counter row at the site: the booking makes it first.
    db().exec(QStringLiteral("insert into good_master(good_no, good_name, good_stock) values ('G3', 'G3', 0)"));
    addSaleBill(QStringLiteral("DG20260301001"), QStringLiteral("M001"));
    addLine(QStringLiteral("DG20260301001"), QStringLiteral("00004"), QStringLiteral("G3"), 1);
    QList<std::pair<QString, QVariantList>> ran;
    db().setStatementObserver([&ran](const QString &sql, const QVariantList &params) {
        const QString text = sql.trimmed().toLower();
        if (text.startsWith(QLatin1String("select")) || text.startsWith(QLatin1String("insert")))
            ran.append({sql, params});
    });
    BillBooking::book(db(), QStringLiteral("DG20260301001"), BookingProfile::PointOfSale);
    db().setStatementObserver({});
    ASSERT_EQ(goodsCounter("PosNum", QStringLiteral("G3")), 1.0);

    static const QRegularExpression lines(QStringLiteral(" on (out_stock|out_stock_item) "));
    static const QRegularExpression lookUp(QStringLiteral("Scan .* on (goodscheck|good_master|customer_master) "));
    QSqlQuery q(db().database());
    int checked = 0;
    for (const auto &[sql, params] : ran) {
        QString error;
        const QStringList plan = serverPlan(q, sql, params, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString() << "\n" << sql.toStdString();
        if (!plan.join(QLatin1Char('\n')).contains(lines))
            continue;
        ++checked;
        // The indents of the subplans the step is in.
        QList<qsizetype> subplans;
        for (const QString &step : plan) {
            const qsizetype indent = step.size() - QStringView(step).trimmed().size();
            while (!subplans.isEmpty() && indent <= subplans.last())
                subplans.removeLast();
            if (step.trimmed().startsWith(QLatin1String("SubPlan")))
                subplans << indent;
            else if (subplans.isEmpty() && (step + QLatin1Char(' ')).contains(lookUp))
                ADD_FAILURE() << "joined: " << step.toStdString() << "\n" << plan.join(QLatin1Char('\n')).toStdString()
                              << "\n" << sql.toStdString();
        }
    }
    // The check of the counter rows, the rows' making and the record.
    EXPECT_GE(checked, 3);
}

TEST_P(BillBookingTest, TheRebuildChangesNothingAfterSavesVoidsAndRebookings)
{
    // Counters and totals of a new shop, then bills of several kinds booked,
    // one voided, one changed and booked again.
    db().exec(QStringLiteral("update GoodsCheck set PosNum = 0, BadNum = 0, WorkShopNum = 0"));
    db().exec(QStringLiteral("update customer_master set ConsumeAmount = 0, PaidAmount = 0, FreeAmount = 0, "
                             "LeftAmount = 0, GetScore = 0, PayScore = 0, LeftScore = 0"));
    const struct
    {
        const char *no, *kind, *customer;
        BookingProfile profile;
    } bills[] = {
        {"DG20260306001", "正常", "M001", BookingProfile::Sale},
        {"DG20260306002", "正常", "M001", BookingProfile::PointOfSale},
        {"DG20260306003", "赠送", "M001", BookingProfile::Stock},
        {"DG20260306004", "车间", "XXXXXXXXX", BookingProfile::Workshop},
        {"DG20260306005", "正常", "M001", BookingProfile::Nothing},
    };
    for (const auto &b : bills) {
        addSaleBill(QLatin1String(b.no), QLatin1String(b.customer));
        db().exec(QStringLiteral("update out_stock set out_s_type = ? where out_s_no = ?"),
                  {QString::fromUtf8(b.kind), QLatin1String(b.no)});
        BillBooking::book(db(), QLatin1String(b.no), b.profile);
    }
    // A void takes back and turns the bill; a settlement pays the rest.
    BillBooking::unbook(db(), QStringLiteral("DG20260306002"));
    db().exec(QStringLiteral("update out_stock set [Delete] = 'Offline' where out_s_no = 'DG20260306002'"));
    db().exec(QStringLiteral("update out_stock set out_s_thispaid = 45, out_s_unpaid = 0 where out_s_no = 'DG20260306005'"));
    BillBooking::rebook(db(), QStringLiteral("DG20260306005"));

    const Values booked = snapshot();
    EXPECT_EQ(booked.value(QStringLiteral("LeftAmount/M001")), -15 - 15);   // the sale and the gift; the rest paid
    EXPECT_EQ(booked.value(QStringLiteral("PosNum/G2")), 3 * 3);   // sale, gift, bill on account
    rebuildBooks(db());
    EXPECT_EQ(show(changes(booked, snapshot())), std::string());
    // The rebuild's record takes back what the saves had booked.
    for (const auto &b : bills)
        BillBooking::unbook(db(), QLatin1String(b.no));
    Values zero = snapshot();
    for (auto it = zero.begin(); it != zero.end(); ++it) {
        if (!it.key().startsWith(QLatin1String("InNum")) && !it.key().startsWith(QLatin1String("good_stock"))
            && !it.key().startsWith(QLatin1String("cust_accounts")) && !it.key().endsWith(QLatin1String("999999999"))) {
            EXPECT_EQ(it.value(), 0) << it.key().toStdString();
        }
    }
}

TEST_P(BillBookingTest, UnbookTakesBackWhatWasBookedNotWhatTheBillSaysNow)
{
    BillRow b;
    b.no = QStringLiteral("DG20260303001");
    b.amount = "80";
    b.thisPaid = "20";
    b.unpaid = "60";
    addBill(b);
    addLine(b.no, QStringLiteral("1"), QStringLiteral("G1"), 1.5);
    addLine(b.no, QStringLiteral("2"), QStringLiteral("G2"), 2);
    addLine(b.no, QStringLiteral("3"), QStringLiteral("G3"), 4);   // no counter row at the site yet: the booking makes it
    db().exec(QStringLiteral("insert into good_master(good_no, good_name) values ('G3', 'G3')"));
    const Values start = snapshot();

    BillBooking::book(db(), b.no, BookingProfile::Sale);
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("G1")), 11.5);

    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("G3")), 4);

    // Later windows change the bill without booking: a settlement takes the
    // rest in cash, a line is deleted, the customer gets a new code.
    db().exec(QStringLiteral("update out_stock set out_s_thispaid = 80, out_s_unpaid = 0 where out_s_no = ?"), {b.no});
    db().exec(QStringLiteral("delete from out_stock_item where out_s_no = ? and out_s_item_no = '2'"), {b.no});
    db().exec(QStringLiteral("update customer_master set cust_no = 'M002' where cust_no = 'M001'"));
    db().exec(QStringLiteral("update out_stock set out_s_cust_no = 'M002' where out_s_cust_no = 'M001'"));

    ASSERT_TRUE(BillBooking::unbook(db(), b.no));
    Values end = snapshot({QStringLiteral("M002"), QStringLiteral("999999999")});
    Values expected;
    for (auto it = start.begin(); it != start.end(); ++it)
        expected[QString(it.key()).replace(QStringLiteral("M001"), QStringLiteral("M002"))] = it.value();
    EXPECT_EQ(show(changes(expected, end)), std::string());
}

TEST_P(BillBookingTest, RefusesMissingAndTwiceBookedBillsAndJoinsTheSaveTransaction)
{
    EXPECT_THROW(BillBooking::book(db(), QStringLiteral("NOBILL"), BookingProfile::Sale), DbError);
    EXPECT_FALSE(BillBooking::unbook(db(), QStringLiteral("NOBILL")));

    addSaleBill(QStringLiteral("DG20260304001"), QStringLiteral("M001"));
    BillBooking::book(db(), QStringLiteral("DG20260304001"), BookingProfile::Stock);
    const Values once = snapshot();
    EXPECT_THROW(BillBooking::book(db(), QStringLiteral("DG20260304001"), BookingProfile::Stock), DbError);
    EXPECT_EQ(show(changes(once, snapshot())), std::string());

    // A save that fails after booking leaves neither the bill nor its bookings.
    {
        Transaction tx(db());
        addSaleBill(QStringLiteral("DG20260304002"), QStringLiteral("M001"));
        BillBooking::book(db(), QStringLiteral("DG20260304002"), BookingProfile::Sale);
    }
    EXPECT_EQ(show(changes(once, snapshot())), std::string());
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_booking where out_s_no = 'DG20260304002'")), 0);
}

TEST_P(BillBookingTest, HandedLinesBookTheReceivedCounterUnderANumberNoBillHas)
{
    const Values before = snapshot();
    // Goods G3 has no counter row at the site: nothing to book, nothing recorded.
    BillBooking::bookLines(db(), QStringLiteral("DR20260304001"), BookingProfile::Received, site(),
                           {{QStringLiteral("G2"), 2.5}, {QStringLiteral("G1"), -2}, {QStringLiteral("G3"), 4}});
    EXPECT_EQ(show(changes(before, snapshot())), "InNum/G1=-2 InNum/G2=2.5");
    EXPECT_EQ(BillBooking::bookedProfile(db(), QStringLiteral("DR20260304001")), QStringLiteral("Received"));
    EXPECT_TRUE(BillBooking::unbook(db(), QStringLiteral("DR20260304001")));
    EXPECT_EQ(show(changes(before, snapshot())), std::string());

    // The record is keyed by number alone: a bill's number is refused.
    addSaleBill(QStringLiteral("DG20260304001"), QStringLiteral("M001"));
    EXPECT_THROW(BillBooking::bookLines(db(), QStringLiteral("DG20260304001"), BookingProfile::Received, site(),
                                        {{QStringLiteral("G1"), 1}}),
                 DbError);
    EXPECT_THROW(BillBooking::book(db(), QStringLiteral("DG20260304001"), BookingProfile::Received), DbError);
    EXPECT_EQ(show(changes(before, snapshot())), std::string());
}

TEST_P(BillBookingTest, ASitesCountersFollowEveryDocumentBookedToIt)
{
    // 门市5: a workstation's site that has no counter rows yet.
    db().exec(QStringLiteral("insert into Register(ComputerNo, Head, [Position]) values ('PC-5', 'B', '门市5')"));
    const auto at5 = [this](const char *column, const char *goods) {
        return number(QStringLiteral("select %1 from GoodsCheck where Good_no = ? and [Position] = '门市5'")
                          .arg(QLatin1String(column)),
                      {QLatin1String(goods)});
    };
    BillBooking::bookLines(db(), QStringLiteral("DR20260304001"), BookingProfile::Received, QStringLiteral("门市5"),
                           {{QStringLiteral("G1"), 7}});
    addSaleBill(QStringLiteral("DG20260304001"), QStringLiteral("M001"));
    db().exec(QStringLiteral("update out_stock set [Position] = '门市5'"));
    BillBooking::book(db(), QStringLiteral("DG20260304001"), BookingProfile::Sale);
    const QStringList expected{"7/1", "0/3"};   // InNum/PosNum of G1, G2
    const auto counters = [&] {
        return QStringList{QStringLiteral("%1/%2").arg(at5("InNum", "G1")).arg(at5("PosNum", "G1")),
                           QStringLiteral("%1/%2").arg(at5("InNum", "G2")).arg(at5("PosNum", "G2"))};
    };
    EXPECT_EQ(counters(), expected);
    rebuildBooks(db());
    EXPECT_EQ(counters(), expected);

    // Its rows cleared and made again at the next start count the same. A row
    // made reads the record of its goods and site, not the whole record.
    db().exec(QStringLiteral("delete from GoodsCheck where [Position] = '门市5'"));
    const QStringList reads =
        wholeReads(db(), [&] { GoodsCheckSql::addRow(db(), QStringLiteral("G1"), QStringLiteral("门市5")); });
    EXPECT_EQ(reads.filter(QRegularExpression(QStringLiteral("^SCAN b( |$)|Seq Scan on out_stock_booking")))
                  .join(u'\n')
                  .toStdString(),
              std::string());
    startDataModule();
    EXPECT_EQ(counters(), expected);
    rebuildBooks(db());
    EXPECT_EQ(counters(), expected);

    // Rows cleared again, the documents go: nothing refuses, and the rows
    // made afterwards are empty.
    db().exec(QStringLiteral("delete from GoodsCheck where [Position] = '门市5'"));
    EXPECT_TRUE(BillBooking::unbook(db(), QStringLiteral("DR20260304001")));
    EXPECT_TRUE(BillBooking::unbook(db(), QStringLiteral("DG20260304001")));
    startDataModule();
    EXPECT_EQ(counters(), (QStringList{"0/0", "0/0"}));
}

TEST_P(BillBookingTest, AmountsAreStoredRoundedToTheirColumnAlikeOnBothEngines)
{
    // A header and a line written through the edit buffer, as the bill and
    // master windows write them.
    Dataset header(&db());
    header.setUpdateTable(QStringLiteral("out_stock"), {QStringLiteral("out_s_no")});
    header.open(QStringLiteral("select * from out_stock where 1 = 0"));
    header.append();
    header.setValue(QStringLiteral("out_s_no"), QStringLiteral("DG20260305001"));
    header.setValue(QStringLiteral("out_s_cust_no"), QStringLiteral("M001"));
    header.setValue(QStringLiteral("Position"), site());
    header.setValue(QStringLiteral("out_s_amount"), QVariant::fromValue(Money::parse(QStringLiteral("10.005"))));
    header.setValue(QStringLiteral("out_s_unpaid"), -10.005);
    header.post();
    EXPECT_EQ(header.asMoney(QStringLiteral("out_s_amount")).toString(4), QStringLiteral("10.0100"));
    Dataset line(&db());
    line.setUpdateTable(QStringLiteral("out_stock_item"), {QStringLiteral("out_s_no"), QStringLiteral("out_s_item_no")});
    line.open(QStringLiteral("select * from out_stock_item where 1 = 0"));
    line.append();
    line.setValue(QStringLiteral("out_s_no"), QStringLiteral("DG20260305001"));
    line.setValue(QStringLiteral("out_s_item_no"), QStringLiteral("1"));
    line.setValue(QStringLiteral("out_s_good_no"), QStringLiteral("G1"));
    line.setValue(QStringLiteral("out_s_price"), 1.2345);
    line.setValue(QStringLiteral("out_s_num"), 0.3333);
    line.post();
    // A dataset opened again on another table rounds to that table's columns.
    Dataset reused(&db());
    reused.setUpdateTable(QStringLiteral("out_stock"), {QStringLiteral("out_s_no")});
    reused.open(QStringLiteral("select out_s_no, out_s_amount, out_s_cust_no from out_stock where 1 = 0"));
    reused.append();
    reused.setValue(QStringLiteral("out_s_no"), QStringLiteral("DG20260305003"));
    reused.setValue(QStringLiteral("out_s_amount"), 2.0005);
    reused.post();
    reused.setUpdateTable(QStringLiteral("out_stock_item"), {QStringLiteral("out_s_no"), QStringLiteral("out_s_item_no")});
    reused.open(QStringLiteral("select out_s_no, out_s_price, out_s_item_no from out_stock_item where 1 = 0"));
    reused.append();
    reused.setValue(QStringLiteral("out_s_no"), QStringLiteral("DG20260305003"));
    reused.setValue(QStringLiteral("out_s_price"), 2.0005);
    reused.setValue(QStringLiteral("out_s_item_no"), QStringLiteral("1"));
    reused.post();
    // An edit rounds what it changes the same way.
    header.edit();
    header.setValue(QStringLiteral("out_s_thispaid"), 0.125);
    header.post();

    auto stored = [&](const char *sql, const char *billNo = "DG20260305001") {
        return Money::fromVariant(db().scalar(QString::fromLatin1(sql) + QStringLiteral(" where out_s_no = ?"),
                                              {QString::fromLatin1(billNo)}))
            .toString(4);
    };
    EXPECT_EQ(stored("select out_s_amount from out_stock"), QStringLiteral("10.0100"));
    EXPECT_EQ(stored("select out_s_unpaid from out_stock"), QStringLiteral("-10.0100"));
    EXPECT_EQ(stored("select out_s_thispaid from out_stock"), QStringLiteral("0.1300"));
    EXPECT_EQ(stored("select out_s_price from out_stock_item"), QStringLiteral("1.2350"));
    EXPECT_EQ(stored("select out_s_amount from out_stock", "DG20260305003"), QStringLiteral("2.0000"));
    EXPECT_EQ(stored("select out_s_price from out_stock_item", "DG20260305003"), QStringLiteral("2.0010"));
    EXPECT_EQ(db().scalar(QStringLiteral("select out_s_num from out_stock_item where out_s_no = ?"),
                          {QStringLiteral("DG20260305001")})
                  .toDouble(),
              0.3333);

    // A bill written unrounded by hand: what the booking adds to a 2-decimal
    // total is rounded to it, and the void takes back the same.
    BillRow b;
    b.no = QStringLiteral("DG20260305002");
    b.unpaid = "0.005";
    addBill(b);
    const Values start = snapshot();
    BillBooking::book(db(), b.no, BookingProfile::PointOfSale);
    EXPECT_EQ(show(changes(start, snapshot())), show({{"LeftAmount/M001", -0.01}, {"cust_accounts/M001", 0.01}}));
    BillBooking::unbook(db(), b.no);
    EXPECT_EQ(show(changes(start, snapshot())), std::string());
}

QUOM_INSTANTIATE_ENGINES(BillBookingTest);
