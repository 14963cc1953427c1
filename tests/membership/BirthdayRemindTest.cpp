#include <QKeyEvent>

#include <QTabWidget>
#include <QTreeView>

#include "MembershipFixture.h"
#include "membership/BirthdayRemind.h"

namespace {
class BirthdayRemindTest : public MembershipTest
{
protected:
    void born(const QString &no, const QVariant &birthday)
    {
        db().exec(QStringLiteral("insert into customer_master(cust_no, cust_name, card_no, card_state, cust_birthday) "
                                 "values (?, ?, ?, '正常', ?)"),
                  {no, QStringLiteral("客户") + no, no, birthday});
    }
    static QStringList listed(Dataset &rows)
    {
        QStringList out;
        for (rows.first(); !rows.eof(); rows.next())
            out << rows.asString(QStringLiteral("cust_no"));
        return out;
    }
};

TEST_P(BirthdayRemindTest, ListsBirthdaysOfThisYearBeforeTheLookAheadEnds)
{
    born(QStringLiteral("JAN02"), QDateTime(QDate(1980, 1, 2), QTime()));
    born(QStringLiteral("FEB28"), QDateTime(QDate(1990, 2, 28), QTime()));
    born(QStringLiteral("FEB29"), QDateTime(QDate(1988, 2, 29), QTime()));
    born(QStringLiteral("MAR05"), QDateTime(QDate(1975, 3, 5), QTime()));
    born(QStringLiteral("MAR20"), QDateTime(QDate(2001, 3, 20), QTime()));
    born(QStringLiteral("NONE"), QVariant());
    Dataset rows(&db());
    const struct { QDateTime now; int days; QStringList expected; } cases[] = {
        // Sorted by the full birthday, year of birth first.
        {QDateTime(QDate(2026, 3, 1), QTime(10, 0)), 10, {"MAR05", "JAN02", "FEB29", "FEB28"}},
        // In a year without 29 February that birthday falls on the 28th.
        {QDateTime(QDate(2027, 2, 18), QTime(10, 0)), 10, {"JAN02", "FEB29", "FEB28"}},
        {QDateTime(QDate(2027, 2, 18), QTime(0, 0)), 10, {"JAN02"}},
        {QDateTime(QDate(2028, 2, 18), QTime(10, 0)), 10, {"JAN02", "FEB28"}},
        // No look-ahead: birthdays before now, today's from midnight on.
        {QDateTime(QDate(2026, 3, 5), QTime(0, 0, 1)), 0, {"MAR05", "JAN02", "FEB29", "FEB28"}},
        {QDateTime(QDate(2026, 3, 5), QTime(0, 0)), 0, {"JAN02", "FEB29", "FEB28"}},
        // A look-ahead into next year lists everybody with a birthday.
        {QDateTime(QDate(2026, 12, 25), QTime(9, 0)), 10, {"MAR05", "JAN02", "FEB29", "FEB28", "MAR20"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString());
        BirthdayList::open(rows, c.now, c.days);
        EXPECT_EQ(listed(rows), c.expected);
    }
}

TEST_P(BirthdayRemindTest, WindowListsReadOnlyWithACountAndEscCloses)
{
    const QDate today = DataModule1->GetServerTime().date();
    born(QStringLiteral("SOON"), QDateTime(QDate(1980, today.month(), today.day()), QTime()).addDays(-1));
    DataModule1->BirthdayRemind = 10;
    TBirthdayRemindForm w;
    w.show();
    EXPECT_EQ(listed(*w.ADOQuery1), QStringList{"SOON"});
    EXPECT_EQ(w.dxDBGrid1->footerText(0), QStringLiteral("1"));
    EXPECT_EQ(w.dxDBGrid1->column(0).caption, QStringLiteral("客户编号"));
    EXPECT_EQ(w.dxDBGrid1->visibleColumns().size(), 11);
    QTest::keyClick(w.dxDBGrid1->view(), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

QUOM_INSTANTIATE_ENGINES(BirthdayRemindTest);
}
