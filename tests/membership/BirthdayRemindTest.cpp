/*
 * Checks which customers the birthday reminder lists for a given day and look-ahead, in what
 * order, and how its window shows them. The first two tests call BirthdayList::open with a fixed
 * date, so their results do not depend on the day they run; the window test has to work from the
 * server's current date. Customers are inserted by born and results are read as customer codes by
 * listed, so the tests compare plain lists.
 */
#include <QKeyEvent>

#include <QTabWidget>
#include <QTreeView>

#include "MembershipFixture.h"
#include "membership/BirthdayRemind.h"

namespace {
class BirthdayRemindTest : public MembershipTest
{
protected:
    // The code doubles as card number and as part of the name, so it must be unique within a test.
    // An invalid QVariant stores a null birthday.
    void born(const QString &no, const QVariant &birthday)
    {
        db().exec(QStringLiteral("insert into customer_master(cust_no, cust_name, card_no, card_state, cust_birthday) "
                                 "values (?, ?, ?, '正常', ?)"),
                  {no, QStringLiteral("客户") + no, no, birthday});
    }
    static QStringList listed(Dataset &rows)
    {
        QStringList out;
        // Starts from first() and so does not depend on where the cursor stood, but leaves it past
        // the last row.
        for (rows.first(); !rows.eof(); rows.next())
            out << rows.asString(QStringLiteral("cust_no"));
        return out;
    }
};

TEST_P(BirthdayRemindTest, ListsBirthdaysFromTodayUpToTheLookAheadAcrossTheYearsEnd)
{
    Dataset rows(&db());
    // Each row gives the day, the birthday, the look-ahead and the expected answer. For 29
    // February the end day decides: 18 February 2028 + 10 days stops at the 28th of a leap year
    // and misses it, while 20 December 2026 + 70 days reaches 28 February 2027, where it is kept.
    const struct { QDate today; QDate birthday; int days; bool listed; } cases[] = {
        {QDate(2026, 3, 1), QDate(1975, 3, 5), 10, true},
        {QDate(2026, 3, 1), QDate(2001, 3, 20), 10, false},
        // A birthday already past this year waits for next year's list.
        {QDate(2026, 3, 1), QDate(1980, 1, 2), 10, false},
        {QDate(2026, 3, 1), QDate(1980, 2, 28), 10, false},
        {QDate(2026, 12, 16), QDate(1980, 3, 1), 10, false},
        // Today and the last day of the look-ahead both count, whatever the hour.
        {QDate(2026, 3, 1), QDate(1975, 3, 1), 10, true},
        {QDate(2026, 3, 1), QDate(1975, 3, 11), 10, true},
        {QDate(2026, 3, 1), QDate(1975, 3, 12), 10, false},
        {QDate(2026, 3, 5), QDate(1975, 3, 5), 0, true},
        {QDate(2026, 3, 5), QDate(1975, 3, 6), 0, false},
        // Across New Year's Eve: 20 December + 15 days reaches 4 January.
        {QDate(2026, 12, 20), QDate(1990, 12, 31), 15, true},
        {QDate(2026, 12, 20), QDate(1990, 1, 1), 15, true},
        {QDate(2026, 12, 20), QDate(1990, 1, 4), 15, true},
        {QDate(2026, 12, 20), QDate(1990, 1, 5), 15, false},
        {QDate(2026, 12, 20), QDate(1990, 12, 19), 15, false},
        {QDate(2026, 12, 20), QDate(1990, 6, 1), 15, false},
        // 29 February is kept on the 28th in a year without it.
        {QDate(2027, 2, 18), QDate(1988, 2, 29), 10, true},
        {QDate(2027, 2, 28), QDate(1988, 2, 29), 0, true},
        {QDate(2027, 3, 1), QDate(1988, 2, 29), 10, false},
        {QDate(2028, 2, 18), QDate(1988, 2, 29), 10, false},
        {QDate(2028, 2, 20), QDate(1988, 2, 29), 10, true},
        {QDate(2028, 2, 29), QDate(1988, 2, 29), 0, true},
        {QDate(2026, 12, 20), QDate(1988, 2, 29), 70, true},
        // A look-ahead of a year or more lists everybody with a birthday.
        {QDate(2026, 6, 1), QDate(1990, 5, 31), 365, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.today.toString(Qt::ISODate) + QStringLiteral(" + %1 days, born ").arg(c.days)
                      + c.birthday.toString(Qt::ISODate)).toStdString());
        db().exec(QStringLiteral("delete from customer_master"));
        born(QStringLiteral("C1"), QDateTime(c.birthday, QTime()));
        // A customer without a birthday stands beside C1 in each case and must stay off the list,
        // even with the look-ahead of 365 days.
        born(QStringLiteral("NONE"), QVariant());
        // The same answer is expected at midnight and at 23:59, so the time of day must not shift
        // either end of the range.
        for (const QTime at : {QTime(0, 0), QTime(23, 59)}) {
            BirthdayList::open(rows, QDateTime(c.today, at), c.days);
            EXPECT_EQ(listed(rows), c.listed ? QStringList{"C1"} : QStringList{});
        }
    }
}

TEST_P(BirthdayRemindTest, SortsByTheFullBirthdayYearOfBirthFirst)
{
    born(QStringLiteral("MAR05"), QDateTime(QDate(1975, 3, 5), QTime()));
    born(QStringLiteral("MAR02"), QDateTime(QDate(1990, 3, 2), QTime()));
    born(QStringLiteral("MAR09"), QDateTime(QDate(1960, 3, 9), QTime()));
    Dataset rows(&db());
    BirthdayList::open(rows, QDateTime(QDate(2026, 3, 1), QTime(10, 0)), 10);
    // The expected order follows the birth years 1960, 1975, 1990. Sorting by month and day would
    // give exactly the reverse, so the two cannot be confused.
    EXPECT_EQ(listed(rows), (QStringList{"MAR09", "MAR05", "MAR02"}));
}

TEST_P(BirthdayRemindTest, WindowListsReadOnlyWithACountAndEscCloses)
{
    const QDate today = DataModule1->GetServerTime().date();
    // 1980 is a leap year, so today's month and day form a valid date even on 29 February. Three
    // days ahead falls within the look-ahead of 10, while yesterday's birthday does not come round
    // again in that time.
    born(QStringLiteral("SOON"), QDateTime(QDate(1980, today.month(), today.day()), QTime()).addDays(3));
    born(QStringLiteral("PAST"), QDateTime(QDate(1980, today.month(), today.day()), QTime()).addDays(-1));
    DataModule1->BirthdayRemind = 10;
    TBirthdayRemindForm w;
    w.show();
    EXPECT_EQ(listed(*w.ADOQuery1), QStringList{"SOON"});
    EXPECT_EQ(w.dxDBGrid1->footerText(0), QStringLiteral("1"));
    EXPECT_EQ(w.dxDBGrid1->column(0).caption, QStringLiteral("客户编号"));
    EXPECT_EQ(w.dxDBGrid1->visibleColumns().size(), 11);
    // The key goes to the view inside the grid, where the focus would be, so Esc has to work from
    // there and not just on the window itself.
    QTest::keyClick(w.dxDBGrid1->view(), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

QUOM_INSTANTIATE_ENGINES(BirthdayRemindTest);
}
