/*
 * Checks the score statistics of card holders, first by calling ScoreStatistics::openPeriod on a
 * plain dataset and then through the window that shows them. SetUp stores members, card ranges,
 * bills and payments, and the first two tests read the results back as text rows from lines(). The
 * expected figures rest on those seeds together, so changing one bill, range or payment shifts
 * several cases. In the window one button serves both pages: the current page decides which query
 * a click fills.
 */
#include <QApplication>

#include "PointsFixture.h"
#include "membership/StaticScore.h"

namespace {
class StaticScoreTest : public PointsTest
{
protected:
    void SetUp() override
    {
        PointsTest::SetUp();
        // The 999 appears in no expected row, because the left score is worked out as 200 - 30 =
        // 170.
        addMember(QStringLiteral("H1"), QStringLiteral("C1"), 200, 30, 999);
        addMember(QStringLiteral("H2"), QStringLiteral("C2"), 7.6, 2.4, 0);
        addMember(QStringLiteral("N1"), QStringLiteral("C3"), 500, 0, 500);   // holds no card
        // H1 holds two ranges that both contain "1500", and "150" lies in them as text.
        publish(QStringLiteral("H1"), QStringLiteral("1000"), QStringLiteral("1999"));
        publish(QStringLiteral("H1"), QStringLiteral("1500"), QStringLiteral("1600"));
        publish(QStringLiteral("H2"), QStringLiteral("5000"), QStringLiteral("5999"));
        addCardBill(QStringLiteral("B1"), QStringLiteral("999999999"), QStringLiteral("1500"), at(10, 9), 8);
        addCardBill(QStringLiteral("B2"), QStringLiteral("999999999"), QStringLiteral("150"), at(11, 0), 5);
        addCardBill(QStringLiteral("B3"), QStringLiteral("999999999"), QStringLiteral("1200"), at(11, 23), 3,
                    QStringLiteral("Offline"));
        addCardBill(QStringLiteral("B4"), QStringLiteral("H1"), QStringLiteral("1200"), at(12, 0), 100);
        addPayment(QStringLiteral("H1"), 4, at(10, 23));
        addPayment(QStringLiteral("H1"), 50, at(12, 0));
    }
    // The 59 seconds put at(12, 0) at 00:00:59 on the 12th: outside a period ending on the 11th,
    // inside one starting on the 12th.
    static QDateTime at(int day, int hour) { return QDateTime(QDate(2026, 3, day), QTime(hour, 0, 59)); }
    // "cust_no GetScore PayScore LeftScore" per row.
    static QStringList lines(Dataset &rows)
    {
        QStringList out;
        for (rows.first(); !rows.eof(); rows.next()) {
            QStringList cells;
            // A column without a value still adds an empty cell, so a holder with neither score
            // reads "H2   0" with three spaces.
            for (const char *f : {"cust_no", "GetScore", "PayScore", "LeftScore"})
                cells << rows.asString(QString::fromLatin1(f));
            out << cells.join(QLatin1Char(' '));
        }
        return out;
    }
};

TEST_P(StaticScoreTest, PeriodCountsCardBillsPerHolderRangeAndPaymentsOfWholeDays)
{
    Dataset rows(&db());
    // First case for H1: B1 counts 8 in each of two ranges and B2 adds 5, so 8 + 8 + 5 = 21, and
    // the payment of 4 leaves 17. The second case swaps the dates and expects the same rows.
    const struct { QDate first, last; QStringList expected; } cases[] = {
        // B1 lies in both of H1's ranges; B2 "150" lies in "1000".."1999" as text; B3 is void.
        {QDate(2026, 3, 10), QDate(2026, 3, 11), {"H1 21 4 17", "H2   0"}},
        {QDate(2026, 3, 11), QDate(2026, 3, 10), {"H1 21 4 17", "H2   0"}},
        {QDate(2026, 3, 12), QDate(2026, 3, 12), {"H1 100 50 50", "H2   0"}},
        {QDate(2026, 3, 13), QDate(2026, 3, 20), {"H1   0", "H2   0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first.toString(Qt::ISODate).toStdString() + " " + c.last.toString(Qt::ISODate).toStdString());
        ScoreStatistics::openPeriod(rows, QString(), c.first, c.last);
        EXPECT_EQ(lines(rows), c.expected);
    }
    ScoreStatistics::openPeriod(rows, QStringLiteral("2"), QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_EQ(lines(rows), QStringList{"H2   0"});
}

TEST_P(StaticScoreTest, StoredTotalsOfHoldersOnlyWithLeftFromWholeNumbers)
{
    TStaticScoreForm w;
    EXPECT_EQ(w.DateTimePicker1->date(), QDate::currentDate().addDays(-30));
    EXPECT_EQ(w.DateTimePicker2->date(), QDate::currentDate());
    w.show();
    click(w.SpeedButton1);
    // 7.6 and 2.4 are 8 and 2 as whole numbers; N1 holds no card.
    EXPECT_EQ(lines(*w.ADOQuery2), (QStringList{"H1 200 30 170", "H2 7.6 2.4 6"}));
    EXPECT_EQ(w.dxDBGrid2->footerText(0), QStringLiteral("2"));
    // The sum of the left scores above, 170 + 6.
    EXPECT_EQ(w.dxDBGrid2->footerText(4), QStringLiteral("176"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    w.PageControl1->setCurrentWidget(w.TabSheet2);
    w.DateTimePicker1->setDate(QDate(2026, 3, 12));
    w.DateTimePicker2->setDate(QDate(2026, 3, 10));
    click(w.SpeedButton1);
    // Dates are reversed here too. From the 10th to the 12th H1 has 21 + 100 = 121 and paid 4 + 50
    // = 54.
    EXPECT_EQ(lines(*w.ADOQuery1), (QStringList{"H1 121 54 67", "H2   0"}));
}

TEST_P(StaticScoreTest, AFailedQueryShowsTheErrorAndGivesTheCursorBack)
{
    TStaticScoreForm w;
    w.show();
    // Takes away a table the query reads, so the click has to fail.
    db().exec(QStringLiteral("alter table CardPublish rename to CardPublishGone"));
    {
        ScriptedDialogs boxes{ExpectedDialog::startingWith(QMessageBox::Critical, AppTitle, "")};
        click(w.SpeedButton1);
    }
    db().exec(QStringLiteral("alter table CardPublishGone rename to CardPublish"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(w.ADOQuery2->isEmpty());
}

QUOM_INSTANTIATE_ENGINES(StaticScoreTest);
}
