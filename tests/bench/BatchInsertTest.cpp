/*
 * Writes three rows twice into one table, once value by value and once as lists of variants, then
 * reads both sets back and compares them cell by cell. The two sets share a transaction and differ
 * only in the bill number, T or V, which keeps them apart when they are read. The row number in
 * BookNo ties each stored row to the case it came from.
 */
#include "app/SchemaSetup.h"
#include "bench/BatchInsert.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"
#include "tests/support/Engines.h"

namespace {

class BatchInsertTest : public EngineTest
{
};

// Rows given value by value land as the same rows given as variants, across
// a full statement and the single rows written at the end.
TEST_P(BatchInsertTest, ValueByValueStoresWhatVariantsStore)
{
    registerProgramSchema();
    TestProgramFolder folder(engine());
    Connection db(folder.params());
    Schema::instance().grow(db);
    const QStringList columns{QStringLiteral("out_s_no"), QStringLiteral("BookNo"), QStringLiteral("Profile"),
                              QStringLiteral("Counter"), QStringLiteral("Good_no"), QStringLiteral("Position"),
                              QStringLiteral("Quantity"), QStringLiteral("Amount")};
    struct Case
    {
        QString counter, position;
        bool nullGood;
        double quantity;
        Money amount;
    };
    // The cases mix unset strings, a null item, a character outside the basic plane, a negative
    // fraction and negative money. With statements of two rows, the first two cases fill one and
    // the third is left over.
    const Case cases[] = {
        {QString(), QStringLiteral("门市1"), true, 0, Money()},
        {QStringLiteral("PosNum"), QString::fromUtf8("相册😀"), false, -2.5, Money::fromUnits(123456)},
        {QStringLiteral("cust_accounts"), QString(), false, 60, Money::fromUnits(-10 * Money::Scale)},
    };
    db.begin();
    {
        BatchInsert typed(db, QStringLiteral("out_stock_booking"), columns, 2);
        BatchInsert variants(db, QStringLiteral("out_stock_booking"), columns, 2);
        int n = 0;
        for (const Case &c : cases) {
            // The values carry no column names, so the calls must follow the order of the columns
            // list, with exactly one call for each column, null included.
            typed.text(u"T").number(n).text(u"Sale").text(c.counter);
            c.nullGood ? typed.null() : typed.text(u"P00001");
            typed.text(c.position).real(c.quantity).money(c.amount);
            typed.endRow();
            variants.add({QStringLiteral("V"), n, QStringLiteral("Sale"), c.counter,
                          c.nullGood ? QVariant() : QVariant(QStringLiteral("P00001")), c.position, c.quantity,
                          QVariant::fromValue(c.amount)});
            ++n;
        }
        // The third row waits in a half-filled statement until the flush; without it each set
        // would come back with two rows.
        typed.flush();
        variants.flush();
    }
    db.commit();

    const QString read = QStringLiteral(
        "select BookNo, Profile, Counter, Good_no, [Position], Quantity, Amount from out_stock_booking "
        "where out_s_no = ? order by BookNo");
    Dataset t(&db), v(&db);
    t.open(read, {QStringLiteral("T")});
    v.open(read, {QStringLiteral("V")});
    ASSERT_EQ(t.recordCount(), 3);
    ASSERT_EQ(v.recordCount(), 3);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        t.setRecNo(r);
        v.setRecNo(r);
        // The first column is skipped because it holds T or V and differs by design.
        for (const QString &column : columns.mid(1)) {
            // Null is compared apart from the text, since a null and an empty string both read as
            // empty text.
            EXPECT_EQ(t.value(column).isNull(), v.value(column).isNull()) << column.toStdString();
            EXPECT_EQ(t.value(column).toString(), v.value(column).toString()) << column.toStdString();
        }
        EXPECT_EQ(t.value(QStringLiteral("Counter")).toString(), cases[r].counter);
        EXPECT_EQ(t.value(QStringLiteral("Position")).toString(), cases[r].position);
        EXPECT_EQ(t.value(QStringLiteral("Good_no")).isNull(), cases[r].nullGood);
        EXPECT_DOUBLE_EQ(t.value(QStringLiteral("Amount")).toDouble(), cases[r].amount.toDouble());
    }
}

}

QUOM_INSTANTIATE_ENGINES(BatchInsertTest);
