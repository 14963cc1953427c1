/*
 * Fills a fresh database with a generated shop for each test and holds the stored totals, stock
 * counters and points against the bills they come from. ShopCheck::mismatches does most of the
 * comparing: an empty list means agreement, and one test spoils values on purpose to show that it
 * reports them. Other tests book a transfer or void a bill on top of the shop, compute the kept
 * tables again, or compare shops by seed. Each test calls generateShop before anything else,
 * because the fixture only opens the database.
 */
#include <QDateTime>

#include "tests/support/Engines.h"
#include "app/SchemaSetup.h"
#include "bench/ShopCheck.h"
#include "bench/ShopGenerator.h"
#include "core/OutStockSql.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"
#include "platform/db/SqlDialect.h"
#include "stock/TransferSql.h"

namespace {

// The last day is fixed, so the shop doesn't depend on the day the tests run. 0.05 years is about
// 18 days, so 400 bills make some 22 a day.
ShopOptions tinyShop(quint64 seed = 7)
{
    ShopOptions o;
    o.years = 0.05;
    o.bills = 400;
    o.customers = 40;
    o.goods = 60;
    o.goodsTypes = 6;
    o.sites = 2;
    o.seed = seed;
    o.lastDay = QDate(2026, 3, 31);
    return o;
}

class ShopGeneratorTest : public EngineTest
{
protected:
    void SetUp() override
    {
        registerProgramSchema();
        folder = std::make_unique<TestProgramFolder>(engine());
        db = std::make_unique<Connection>(folder->params());
    }
    // A null answer reads as 0, the same as a count that found nothing.
    qlonglong count(const QString &sql, const QVariantList &params = {}) { return db->scalar(sql, params).toLongLong(); }

    // Members are destroyed in reverse order, so the connection closes before its folder goes;
    // keep db declared after folder.
    std::unique_ptr<TestProgramFolder> folder;
    std::unique_ptr<Connection> db;
};

TEST_P(ShopGeneratorTest, CountersAndTotalsAgreeWithTheBills)
{
    const ShopFacts facts = generateShop(*db, tinyShop());
    EXPECT_EQ(facts.bills, 400);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock")), 400);
    EXPECT_GT(facts.voided, 0);
    // A voided bill's number ends in a colon and two digits, as in "\00:05", and the pattern picks
    // out that ending.
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where [Delete] = 'Offline' and out_s_no like ?"),
                    {QStringLiteral("%:__")}),
              facts.voided);
    // Every counter kind is there, continuations named after the bill they continue.
    for (const char *kind : {"正常", "收款", "冲片", "冲片取件", "预收", "取件"})
        EXPECT_GT(count(QStringLiteral("select count(*) from out_stock where out_s_type = ?"), {QString::fromUtf8(kind)}), 0)
            << kind;
    // A prepaid bill with a live pick-up naming it must have Sended at 2; the query counts those
    // that don't.
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock p join out_stock c on c.out_s_prepaid_no = p.out_s_no "
                                   "where c.out_s_type = ? and c.[Delete] = 'Online' and p.Sended <> 2"),
                    {QStringLiteral("取件")}),
              0);
    EXPECT_GT(count(QStringLiteral("select count(*) from customer_master where LeftScore > 0")), 0);
    // Points come with the points card issued to the bill's member, and only with it.
    EXPECT_GT(count(QStringLiteral("select count(*) from out_stock where ScoreCardNo is not null")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock o join CardPublish p on p.CardStartNo = o.ScoreCardNo "
                                   "where o.out_s_cust_no <> p.CustomerNo")),
              0);
    // Some members with ordinary bills must hold no points at all, or the shop would have no
    // purchase made without a card.
    EXPECT_GT(count(QStringLiteral("select count(*) from customer_master c where GetScore = 0 and exists "
                                   "(select 1 from out_stock o where o.out_s_cust_no = c.cust_no and o.out_s_type = ?)"),
                    {QStringLiteral("正常")}),
              0);
    EXPECT_EQ(ShopCheck::mismatches(*db), QStringList());
}

TEST_P(ShopGeneratorTest, CheckFindsAChangedTotalOrCounter)
{
    generateShop(*db, tinyShop());
    const QString customer = db->scalar(QStringLiteral("select min(out_s_cust_no) from out_stock where out_s_type = ?"),
                                        {QStringLiteral("收款")})
                                 .toString();
    // One total and one counter are put off by 1, in different tables, so exactly two mismatches
    // are due. Their order is left open, hence the test of both entries below.
    db->exec(QStringLiteral("update customer_master set LeftAmount = LeftAmount + 1 where cust_no = ?"), {customer});
    db->exec(QStringLiteral("update GoodsCheck set PosNum = PosNum - 1 where Good_no = ? and [Position] = ?"),
             {QStringLiteral("P00001"), QStringLiteral("门市1")});
    const QStringList wrong = ShopCheck::mismatches(*db);
    ASSERT_EQ(wrong.size(), 2) << wrong.join(u'\n').toStdString();
    EXPECT_TRUE(wrong[0].contains(customer + QStringLiteral("/LeftAmount")) || wrong[1].contains(customer + QStringLiteral("/LeftAmount")));

    // The inner min picks a single bill, which gives the "1 bills" in the message. The two earlier
    // changes still stand, so the list is searched for this line and not compared whole.
    db->exec(QStringLiteral("update out_stock set ScoreCardNo = null where out_s_no = (select min(i.out_s_no) from "
                            "out_stock_item i join out_stock o on o.out_s_no = i.out_s_no where i.Score > 0 "
                            "and o.[Delete] = 'Online')"));
    EXPECT_TRUE(ShopCheck::mismatches(*db).contains(QStringLiteral("1 bills earned points without a points card")));
}

// A transfer's sending half names no member ("XXXX"): its money is on no
// customer's totals, and the check counts it nowhere either.
TEST_P(ShopGeneratorTest, ATransferAgreesWithTheCheck)
{
    generateShop(*db, tinyShop());
    const QDateTime time(QDate(2026, 4, 1), QTime(9, 0));
    // The line's amount is 2 x 24.5 at discount 1, which is 49, and the header carries the same
    // sum.
    const Money price = Money::parse(QStringLiteral("24.5")), amount = Money::parse(QStringLiteral("49"));
    TransferSql::insertSendingHalf(*db, {.billNo = QStringLiteral("T0001"), .receiptNo = QStringLiteral("R0001"),
                                         .site = QStringLiteral("门市1"), .time = time,
                                         .operatorCode = QStringLiteral("E01"), .amount = amount});
    TransferSql::writeAndBookLines(*db, QStringLiteral("T0001"),
                                   {{.itemNo = QStringLiteral("1"), .goodNo = QStringLiteral("P00001"), .quantity = 2,
                                     .discount = 1, .price = price, .amount = amount}});
    EXPECT_EQ(ShopCheck::mismatches(*db), QStringList());
}

TEST_P(ShopGeneratorTest, AGeneratedBillVoidsLikeASavedOne)
{
    generateShop(*db, tinyShop());
    // A member's direct pick-up with points: the void takes back stock, totals and points.
    const QString bill = db->scalar(QStringLiteral("select max(o.out_s_no) from out_stock o join out_stock_item i "
                                                   "on i.out_s_no = o.out_s_no where o.out_s_type = ? and i.Score > 0 "
                                                   "and o.[Delete] = 'Online'"),
                                    {QStringLiteral("正常")})
                             .toString();
    ASSERT_FALSE(bill.isEmpty());
    // The void adds the minutes and seconds of its time to the number: 9:00:05 gives "\00:05".
    const QString voided = OutStockSql::voidBill(*db, bill, QStringLiteral("E01"), QDateTime(QDate(2026, 4, 1), QTime(9, 0, 5)));
    EXPECT_EQ(voided, bill + QStringLiteral("\\00:05"));
    EXPECT_EQ(ShopCheck::mismatches(*db), QStringList());
}

// Every row of every kept table, as text, in one order.
QStringList keptRows(Connection &db)
{
    QStringList rows;
    for (const TableDef &t : Schema::instance().tables()) {
        // Only tables with a fill, those computed from other rows, count as kept.
        if (!t.fill)
            continue;
        Dataset d(&db);
        d.open(QStringLiteral("select * from %1").arg(db.dialect().quoteIdentifier(t.name)));
        for (d.first(); !d.eof(); d.next()) {
            // The table's name leads each row, so equal cells from two tables stay distinct.
            QStringList cells{t.name};
            for (int c = 0; c < d.fieldCount(); ++c)
                cells << Dataset::toText(d.valueAt(d.recNo(), c));
            rows << cells.join(u'|');
        }
    }
    // The select names no order and rows computed again may come back in another one; sorting
    // makes two readings comparable.
    rows.sort();
    return rows;
}

TEST_P(ShopGeneratorTest, AShopOfMonthsKeepsTheSumsItsBillsMake)
{
    // A few months of bills, written without a journal: the sums the
    // triggers booked bill by bill are the ones the bills make.
    ShopOptions months = tinyShop();
    months.years = 0.25;
    generateShop(*db, months);
    EXPECT_EQ(ShopCheck::mismatches(*db), QStringList());
    // Left as a shop's database: every trigger in place, and the embedded
    // file back in the journal mode the program's saves rely on.
    const QHash<QString, QString> triggers = db->triggerTexts();
    for (const TriggerDef &t : Schema::instance().triggers()) {
        EXPECT_TRUE(triggers.contains(t.name.toLower())) << t.name.toStdString();
    }
    if (engine() == Engine::Sqlite) {
        EXPECT_EQ(db->scalar(QStringLiteral("pragma journal_mode")).toString(), QStringLiteral("wal"));
    }
    const QStringList kept = keptRows(*db);
    // Two empty lists would compare equal and prove nothing, so there must be rows before the
    // comparison.
    ASSERT_FALSE(kept.isEmpty());
    // Each kept table as it would be computed afresh from the bills.
    const TriggerDef &any = Schema::instance().triggers().first();
    // No kept table is emptied here: the test relies on the missing trigger to make grow compute
    // them again.
    db->exec(db->dialect().dropTriggerStatement(any.name, any.table));
    Schema::instance().grow(*db);
    EXPECT_EQ(keptRows(*db), kept);
}

// The shapes of a real shop, scaled down: one company account with most of
// the member bills, one goods item on a large share of the lines, open
// prepaid orders kept, a newest day busier than the rest; still booked as
// the saves book them.
TEST_P(ShopGeneratorTest, ShapesLoadOneMemberOneItemTheOpenOrdersAndOneDay)
{
    // 2000 bills over about 91 days are some 22 a day, so 300 on the last day stand out more than
    // tenfold.
    ShopOptions o = tinyShop();
    o.bills = 2000;
    o.years = 0.25;
    o.companyBills = 400;
    o.busyItemLines = 1500;
    o.openPrepaids = 60;
    o.busyDayBills = 300;
    const ShopFacts facts = generateShop(*db, o);
    EXPECT_EQ(facts.companyBills,
              count(QStringLiteral("select count(*) from out_stock where out_s_cust_no = ?"), {BenchShapes::company()}));
    // The company's share is only steered towards the 400 asked for, so a band is tested; the busy
    // item's lines get one around 1500 likewise.
    EXPECT_GT(facts.companyBills, 300);
    EXPECT_LT(facts.companyBills, 700);
    EXPECT_EQ(facts.busyItemLines, count(QStringLiteral("select count(*) from out_stock_item where out_s_good_no = ?"),
                                         {BenchShapes::busyItem()}));
    EXPECT_GT(facts.busyItemLines, 1000);
    EXPECT_LT(facts.busyItemLines, 2200);
    const qlonglong open = count(QStringLiteral("select count(*) from out_stock where out_s_type = ? "
                                                "and [Delete] = 'Online' and Sended = 1"),
                                 {QStringLiteral("预收")});
    // The 60 orders asked for are a floor, while the busy day's 300 further down must be met
    // exactly.
    EXPECT_GE(open, 60);
    EXPECT_LT(open, 100);   // older ones are collected
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_time >= ?"),
                    {QDateTime(o.lastDay, QTime(0, 0))}),
              300);
    EXPECT_EQ(count(QStringLiteral("select count(*) from customer_master where cust_no = ? and card_no = ?"),
                    {BenchShapes::company(), BenchShapes::companyCard()}),
              1);
    EXPECT_EQ(ShopCheck::mismatches(*db), QStringList());
}

TEST_P(ShopGeneratorTest, TheSameSeedGivesTheSameShop)
{
    // Count, sum, highest number and lowest customer are joined into one text that doesn't depend
    // on row order.
    const QString fingerprint = QStringLiteral(
        "select count(*) || ':' || sum(out_s_amount) || ':' || max(out_s_no) || ':' || min(out_s_cust_no) from out_stock");
    generateShop(*db, tinyShop(11));
    const QString first = db->scalar(fingerprint).toString();
    TestProgramFolder other(engine());
    Connection second(other.params());
    generateShop(second, tinyShop(11));
    EXPECT_EQ(second.scalar(fingerprint).toString(), first);
    TestProgramFolder third(engine());
    Connection different(third.params());
    // Only the seed differs from the shops above, so a changed fingerprint shows that the seed
    // really steers the bills.
    generateShop(different, tinyShop(12));
    EXPECT_NE(different.scalar(fingerprint).toString(), first);
}

}

QUOM_INSTANTIATE_ENGINES(ShopGeneratorTest);
