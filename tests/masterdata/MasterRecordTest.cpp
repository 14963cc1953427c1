/*
 * Checks that voiding a booked sales bill still reverses the right stock and customer figures
 * after the goods item and the customer on it have been given new codes. The single test seeds its
 * rows, books the bill, renames both records through MasterRecord::save, then voids the bill and
 * compares the balances with their starting values. The order is essential: the bill is booked
 * under the old codes and the void has to find the figures under the new ones.
 */
#include "MasterFixture.h"
#include "core/BillBooking.h"
#include "core/OutStockSql.h"
#include "masterdata/MasterRecord.h"

namespace {
class MasterRecordTest : public MasterTest
{
protected:
    // Changes a record's code as the master windows save it.
    void changeCode(const QString &table, const QString &keyField, const QString &from, const QString &to)
    {
        Dataset entry(&db());
        // The key field is both the row filter and the value that changes. The row is opened under
        // the old code and saved under the new one, so G1 is selected and G9 is written.
        entry.setUpdateTable(table, {keyField});
        entry.open(QStringLiteral("select * from %1 where %2 = ?").arg(table, keyField), {from});
        entry.edit();
        entry.setValue(keyField, to);
        MasterRecord::save(db(), entry, table, keyField);
    }
    double posNum(const QString &goods)
    {
        // Filters by goods code alone, so the answer is clear-cut only while the item has a single
        // GoodsCheck row, as G1 has here.
        return db().scalar(QStringLiteral("select PosNum from GoodsCheck where Good_no = ?"), {goods}).toDouble();
    }
    QString total(const char *column, const QString &customer)
    {
        // A column name cannot be a bound parameter, so it is put into the SQL text, while the
        // customer code is bound. Comparing Money as text makes the check exact to two decimals.
        return Money::fromVariant(db().scalar(QStringLiteral("select %1 from customer_master where cust_no = ?")
                                                  .arg(QLatin1String(column)),
                                              {customer}))
            .toString();
    }
};
}

TEST_P(MasterRecordTest, AVoidAfterCodeChangesTakesBackWhatTheSaveBooked)
{
    db().exec(QStringLiteral("insert into good_master(good_no, good_name) values ('G1', 'a')"));
    db().exec(QStringLiteral("insert into GoodsCheck(Good_no, [Position], InNum, PosNum, BadNum, WorkShopNum) "
                             "values ('G1', '门市1', 0, 10, 0, 0)"));
    db().exec(QStringLiteral("insert into customer_master(cust_no, cust_name, card_no, ConsumeAmount, LeftAmount) "
                             "values ('C1', 'x', 'C1', 100, 0)"));
    db().exec(QStringLiteral("insert into out_stock(out_s_no, out_s_type, out_s_cust_no, out_s_amount, out_s_unpaid, "
                             "[Position]) values ('DG20260301001', '正常', 'C1', 30, 30, '门市1')"));
    db().exec(QStringLiteral("insert into out_stock_item(out_s_no, out_s_item_no, out_s_good_no, out_s_num) "
                             "values ('DG20260301001', '1', 'G1', 2)"));
    BillBooking::book(db(), QStringLiteral("DG20260301001"), BookingProfile::Sale);
    // Booking adds the line's quantity to the counter: 10 + 2 = 12.
    ASSERT_EQ(posNum(QStringLiteral("G1")), 12);

    changeCode(QStringLiteral("good_master"), QStringLiteral("good_no"), QStringLiteral("G1"), QStringLiteral("G9"));
    changeCode(QStringLiteral("customer_master"), QStringLiteral("cust_no"), QStringLiteral("C1"), QStringLiteral("C9"));
    ASSERT_EQ(posNum(QStringLiteral("G9")), 12);
    // The bill's 30 was added to the seeded 100, and the sum has to follow the customer to C9.
    ASSERT_EQ(total("ConsumeAmount", QStringLiteral("C9")), QStringLiteral("130.00"));

    EXPECT_FALSE(OutStockSql::voidBill(db(), QStringLiteral("DG20260301001"), QStringLiteral("E0"),
                                       QDateTime(QDate(2026, 3, 2), QTime(9, 7, 3)))
                     .isEmpty());
    // The void takes the booking back under the new codes: 12 - 2 = 10 pieces and 130 - 30 =
    // 100.00 consumed.
    EXPECT_EQ(posNum(QStringLiteral("G9")), 10);
    EXPECT_EQ(total("ConsumeAmount", QStringLiteral("C9")), QStringLiteral("100.00"));
    EXPECT_EQ(total("LeftAmount", QStringLiteral("C9")), QStringLiteral("0.00"));
}

QUOM_INSTANTIATE_ENGINES(MasterRecordTest);
