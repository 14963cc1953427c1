/*
 * Drives the reminder window against test orders and checks which of them it lists and how a
 * listed row leads into the sorting window. The fixture sets a 30-day limit, and its helpers write
 * orders straight to the database with chosen ready times, follow-up bills and stamps. A test then
 * shows the window and clicks SpeedButton1, since the grid stays empty until that click. The later
 * tests open the modal sorting window from the grid, so its checks run in a callback registered
 * beforehand.
 */
#include <QTreeView>
#include <QToolButton>

#include "core/OutStockSql.h"
#include "photojobs/GetHandle.h"
#include "photojobs/HandleRemind.h"
#include "tests/photojobs/PrepaidFixture.h"

namespace {

class HandleRemindTest : public PrepaidTest
{
protected:
    void SetUp() override
    {
        PrepaidTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so without this check the
        // goods would be added to a half-built fixture.
        if (HasFatalFailure())
            return;
        addPickupGoods();
        DataModule1->ZLRemind = 30;
    }
    void TearDown() override
    {
        delete GetHandleForm;
        delete HandleRemindForm;
        PrepaidTest::TearDown();
    }
    // An order of the given deposit ready so many days from now; none: never.
    QString order(const char *end, const char *deposit, std::optional<int> readyInDays)
    {
        const QString no = addOrder(QLatin1String(end), QStringLiteral("M001"), deposit);
        // Days count from the server's clock. Without a value an invalid QVariant is bound, which
        // stores NULL as the ready time.
        db().exec(QStringLiteral("update out_stock set out_s_readytime = ? where out_s_no = ?"),
                  {readyInDays ? QVariant(DataModule1->GetServerTime().addDays(*readyInDays)) : QVariant(), no});
        return no;
    }
    // Adds a follow-up bill numbered order plus letter, such as 001H, and points it back at the
    // order through out_s_prepaid_no. HandleTime is left alone, so a sorted order needs its stamp
    // set separately.
    void continueWith(const QString &order, const QString &letter, const QString &kind)
    {
        addBill({.no = order + letter, .kind = kind});
        db().exec(QStringLiteral("update out_stock set out_s_prepaid_no = ? where out_s_no = ?"), {order, order + letter});
    }
    QStringList listed(THandleRemindForm &w)
    {
        QStringList out;
        for (int row : w.dxDBGrid2->shownRows())
            out << w.dxDBGrid2->cellText(row, 0);
        return out;
    }
};

}

TEST_P(HandleRemindTest, ListsTheOpenOrdersNotSortedThatAreDueWithinTheDays)
{
    // With the limit at 30, 29 days ahead is listed and 31 is not; an overdue order at -1 still
    // counts, one without a ready time does not.
    const QString soon = order("001", "10", 29);
    order("002", "20", 31);
    const QString late = order("003", "30", -1);
    order("004", "40", std::nullopt);
    const QString sorted = order("005", "50", 1);
    db().exec(QStringLiteral("update out_stock set HandleTime = ? where out_s_no = ?"), {DataModule1->GetServerTime(), sorted});
    continueWith(sorted, QStringLiteral("H"), QStringLiteral("待取"));
    // This order carries no HandleTime, so the pick-up bill alone must keep it off the list.
    continueWith(order("006", "60", 1), QStringLiteral("A"), QStringLiteral("取件"));   // handed out directly
    voidWritten(order("007", "70", 1), QStringLiteral("E01"), DataModule1->GetServerTime());
    // A sorting voided: the order is open again, yet stamped, and not reminded.
    const QString resorted = order("008", "80", 1);
    db().exec(QStringLiteral("update out_stock set HandleTime = ? where out_s_no = ?"), {DataModule1->GetServerTime(), resorted});
    continueWith(resorted, QStringLiteral("H"), QStringLiteral("待取"));
    voidWritten(resorted + QStringLiteral("H"), QStringLiteral("E01"), DataModule1->GetServerTime());

    THandleRemindForm w;
    show(w);
    EXPECT_TRUE(listed(w).isEmpty());   // nothing before the first refresh
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    // The comparison includes row order: 001 comes first although 003 is due earlier.
    EXPECT_EQ(listed(w), (QStringList{soon, late}));
    const int prepaid = 8;   // 本单预收款
    // Pins the column index before the footer is read; the sum is 10 + 30 from the two listed
    // deposits.
    ASSERT_EQ(w.dxDBGrid2->column(prepaid).field, QStringLiteral("out_s_prepaid"));
    EXPECT_EQ(w.dxDBGrid2->footerText(prepaid), QStringLiteral("40.00"));
    EXPECT_EQ(w.dxDBGrid2->cellText(w.dxDBGrid2->shownRows().first(), 4), QStringLiteral("王芳"));
}

TEST_P(HandleRemindTest, ADoubleClickSortsTheOrderOfTheRow)
{
    const QString due = order("001", "10", 1);
    THandleRemindForm w;
    show(w);
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    ASSERT_EQ(w.ADOQuery1->recordCount(), 1);
    int built = 0;
    // Must exist before the double click, which blocks in the modal window until the callback
    // closes it. The count is carried out through built and checked afterwards.
    ScriptedDialogs boxes{ExpectedDialog::modal(QStringLiteral("待取整理"), [&](QDialog *d) {
        auto *sorting = static_cast<TGetHandleForm *>(d);
        show(*sorting);
        EXPECT_EQ(sorting->OrderNoBox->text(), due);
        EXPECT_EQ(QApplication::focusWidget(), sorting->OrderNoBox);
        // Return in the number box loads the order's lines, so the record count is read only after
        // it.
        key(Qt::Key_Return);
        built = sorting->ADOQuery2->recordCount();
        EXPECT_EQ(sorting->ADOQuery1->asString(QStringLiteral("out_s_prepaid_no")), due);
        sorting->close();
        return 0;
    })};
    w.dxDBGrid2DblClick();
    EXPECT_EQ(built, 3);   // two rolls and the prints
}

TEST_P(HandleRemindTest, EnterOnTheRowSortsItsOrderAsTheDoubleClickDoes)
{
    const QString due = order("001", "10", 1);
    THandleRemindForm w;
    show(w);
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    ASSERT_EQ(w.ADOQuery1->recordCount(), 1);
    QString numberShown;
    ScriptedDialogs boxes{ExpectedDialog::modal(QStringLiteral("待取整理"), [&](QDialog *d) {
        auto *sorting = static_cast<TGetHandleForm *>(d);
        show(*sorting);
        numberShown = sorting->OrderNoBox->text();
        sorting->close();
        return 0;
    })};
    // The key goes to whatever has the focus, so the grid's inner view must hold it first.
    w.dxDBGrid2->view()->setFocus();
    key(Qt::Key_Return);
    EXPECT_EQ(numberShown, due);
}

TEST_P(HandleRemindTest, ADoubleClickOnAListWithoutRowsOpensTheSortingWindowEmpty)
{
    // A due order exists, so the empty number box below comes from the missing refresh, not from
    // missing data.
    order("001", "10", 1);
    THandleRemindForm w;
    show(w);
    ASSERT_TRUE(w.dxDBGrid2->shownRows().isEmpty());   // not refreshed yet
    int opened = 0;
    ScriptedDialogs boxes{ExpectedDialog::modal(QStringLiteral("待取整理"), [&](QDialog *d) {
        auto *sorting = static_cast<TGetHandleForm *>(d);
        show(*sorting);
        EXPECT_TRUE(sorting->OrderNoBox->text().isEmpty());
        ++opened;
        sorting->close();
        return 0;
    })};
    // Qt item views take mouse events on their viewport, so the click is sent there rather than to
    // the view.
    QTest::mouseDClick(w.dxDBGrid2->view()->viewport(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
}

QUOM_INSTANTIATE_ENGINES(HandleRemindTest);
