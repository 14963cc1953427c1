/*
 * Checks how NewBillNo forms the next number of a kind of bill: a prefix, the day as yyyyMMdd and
 * three digits, one above the highest matching number in out_stock. The tests write numbers
 * straight into that table and compare the answer. Asking does not use a number up; the answer
 * moves on only when a higher number is stored.
 */
#include <gtest/gtest.h>

#include "platform/db/DbError.h"
#include "tests/support/CoreFixture.h"

namespace {
class NewBillNoTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // Taken from the data module rather than from the local clock, so that the expected
        // numbers carry the server's day.
        today = DataModule1->GetServerTime().toString(QStringLiteral("yyyyMMdd"));
    }
    void store(const QString &number)
    {
        db().exec(QStringLiteral("insert into out_stock(out_s_no) values (?)"), {number});
    }
    QString today;
};
}

TEST_P(NewBillNoTest, CountsTheDaysNumbersOfItsPrefixOnly)
{
    EXPECT_EQ(DataModule1->NewBillNo(QStringLiteral("Out_Stock")), QStringLiteral("DG") + today + QStringLiteral("001"));
    // The stored numbers pile up over the cases, and the highest one decides, not how many there
    // are: with 005 and 041 stored the next is 042.
    const struct { const char *stored; const char *next; } cases[] = {
        {"005", "006"}, {"041", "042"}, {"099", "100"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        store(QStringLiteral("DG") + today + QString::fromLatin1(c.stored));
        EXPECT_EQ(DataModule1->NewBillNo(QStringLiteral("out_stock")), QStringLiteral("DG") + today + QString::fromLatin1(c.next));
    }
    // Follow-up and voided numbers, yesterday's numbers and other prefixes do not count.
    store(QStringLiteral("DG") + today + QStringLiteral("099B"));
    store(QStringLiteral("DG") + today + QStringLiteral("100_0930"));
    // Day 00 exists in no month, so this number can never belong to today.
    store(QStringLiteral("DG") + today.left(6) + QStringLiteral("00") + QStringLiteral("998"));
    store(QStringLiteral("EG") + today + QStringLiteral("500"));
    EXPECT_EQ(DataModule1->NewBillNo(QStringLiteral("OUT_STOCK")), QStringLiteral("DG") + today + QStringLiteral("100"));
}

TEST_P(NewBillNoTest, WorkshopBillsAreNumberedApartInTheBillTable)
{
    store(QStringLiteral("DG") + today + QStringLiteral("007"));
    // DG and DGC numbers share one table. The stored 007 must not raise the workshop's count, nor
    // the workshop's 001 the other one.
    EXPECT_EQ(DataModule1->NewBillNo(QStringLiteral("WORKSHOP")), QStringLiteral("DGC") + today + QStringLiteral("001"));
    store(QStringLiteral("DGC") + today + QStringLiteral("001"));
    EXPECT_EQ(DataModule1->NewBillNo(QStringLiteral("workshop")), QStringLiteral("DGC") + today + QStringLiteral("002"));
    EXPECT_EQ(DataModule1->NewBillNo(QStringLiteral("Out_Stock")), QStringLiteral("DG") + today + QStringLiteral("008"));
}

TEST_P(NewBillNoTest, ALetterInLowerCaseCountsTheNumbersInCapitals)
{
    // The key column compares without regard to case, so "dG...042" would
    // clash with a stored "DG...042".
    store(QStringLiteral("DG") + today + QStringLiteral("041"));
    // Head is the first letter of the prefix, so DG becomes dG.
    DataModule1->Head = QStringLiteral("d");
    EXPECT_EQ(DataModule1->NewBillNo(QStringLiteral("Out_Stock")), QStringLiteral("dG") + today + QStringLiteral("042"));
}

TEST_P(NewBillNoTest, OracleFormHasNoLengthFilter)
{
    // Only the form of the statement changes; the test's database stays the same. 041 sorts behind
    // 040B, so the last number still ends in digits.
    DataModule1->DBType = QStringLiteral("ORACLE");
    store(QStringLiteral("DG") + today + QStringLiteral("041"));
    store(QStringLiteral("DG") + today + QStringLiteral("040B"));
    EXPECT_EQ(DataModule1->NewBillNo(QStringLiteral("Out_Stock")), QStringLiteral("DG") + today + QStringLiteral("042"));
    // A follow-up number that sorts last ends in a letter: no number then.
    store(QStringLiteral("DG") + today + QStringLiteral("041B"));
    EXPECT_THROW(DataModule1->NewBillNo(QStringLiteral("Out_Stock")), DbError);
}

TEST_P(NewBillNoTest, RefusesAKeyWithoutRowAndTheThousandthNumber)
{
    EXPECT_THROW(DataModule1->NewBillNo(QStringLiteral("NoSuchKind")), DbError);
    // 999 + 1 no longer fits three digits.
    store(QStringLiteral("DG") + today + QStringLiteral("999"));
    EXPECT_THROW(DataModule1->NewBillNo(QStringLiteral("Out_Stock")), DbError);
}

TEST_P(NewBillNoTest, EmptyNumberingTableStartsAndNumbersNothing)
{
    db().exec(QStringLiteral("delete from TableInfo"));
    // The data module is started again because it holds the numbering rows in TableInfoList from
    // its start.
    startDataModule();
    EXPECT_TRUE(DataModule1->usable());
    EXPECT_EQ(DataModule1->TableInfoList.Head, nullptr);
    EXPECT_THROW(DataModule1->NewBillNo(QStringLiteral("Out_Stock")), DbError);
}

QUOM_INSTANTIATE_ENGINES(NewBillNoTest);
