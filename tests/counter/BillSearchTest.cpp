/*
 * Exercises the filters, totals, preview and direct opening of the two bill list windows, the
 * search and the void window. Tests store bills, set the filter fields, run the search by its
 * button and compare the bill numbers left in the window's query. Both windows share the
 * BillListForm interface, so the helpers serve either one, while the tests pin down where they
 * differ: the end of the time range, the operator filter and whose bills are listed. Filter fields
 * keep their values between searches on one window, so each case in a loop sets again those it
 * depends on.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "BillListFixture.h"
#include "counter/ReturnForm.h"
#include "counter/SearchForm.h"
#include "platform/report/GridReport.h"
#include "platform/ui/DateField.h"

namespace {

class BillSearchTest : public BillListTest
{
protected:
    // The numbers the list shows, in the list's order.
    static QStringList listed(BillListForm &w)
    {
        QStringList numbers;
        for (int r = 0; r < w.ADOQuery1->recordCount(); ++r)
            numbers << w.ADOQuery1->valueAt(r, w.ADOQuery1->fieldIndex(QStringLiteral("out_s_no"))).toString();
        // Sorting makes the comparison independent of the row order, so expected lists must be
        // written in ascending order. A test about the order itself has to read the grid's
        // shownRows() instead.
        numbers.sort();
        return numbers;
    }
    // Sets only the two business dates; whatever stands in the other filters still applies to the
    // search.
    static void search(BillListForm &w, const QDate &from, const QDate &to)
    {
        w.DateTimePicker1->setDate(from);
        w.DateTimePicker2->setDate(to);
        QTest::mouseClick(w.RzBitBtn15, Qt::LeftButton);
    }
    static QStringList list(std::initializer_list<const char *> numbers)
    {
        QStringList out;
        for (const char *n : numbers)
            out << QString::fromUtf8(n);
        return out;
    }
};

}

TEST_P(BillSearchTest, TheStartDateIsClampedToThreeDaysBeforeTheNewestBillButForTheServiceOperator)
{
    const QDate newest(2026, 5, 20);
    // A start more than 30 days before the newest bill is moved to 3 days before it, while exactly
    // 30 days is kept. From 2026-05-20, 31 days back is 04-19 and becomes 05-17, but 30 days back
    // stays 04-20. The KWEZ login is exempt, and with no bills there is nothing to clamp against.
    const struct { const char *login; int daysBack; bool bills; int startsDaysBack; } cases[] = {
        {"E01", 40, true, 3}, {"E01", 31, true, 3}, {"E01", 30, true, 30}, {"KWEZ", 40, true, 40}, {"E01", 40, false, 40},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.login << " " << c.daysBack << (c.bills ? "" : " without bills"));
        // Each case starts from an empty table, because the newest stored bill decides the clamp.
        db().exec(QStringLiteral("delete from out_stock"));
        if (c.bills) {
            add({.no = "OLD", .time = QDateTime(newest.addDays(-35), QTime(9, 0))});
            add({.no = "NEW", .time = QDateTime(newest, QTime(10, 0)), .live = "Offline"});   // voided bills count too
        }
        // The login is set before the window is built, since the window takes its operator from
        // it.
        DataModule1->LoginNo = QString::fromLatin1(c.login);
        TSearchForm w;
        // Without the operator filter, only the dates can keep OLD out of the list.
        w.Edit3->clear();
        search(w, newest.addDays(-c.daysBack), newest);
        EXPECT_EQ(w.DateTimePicker1->date(), newest.addDays(-c.startsDaysBack));
        // OLD lies 35 days back, so it is listed only where the start stays at 40 days and bills
        // exist, which is the KWEZ case alone.
        EXPECT_EQ(listed(w).contains(QStringLiteral("OLD")), c.bills && c.startsDaysBack > 35);
    }
}

TEST_P(BillSearchTest, TabWalksTheFiltersRowByRow)
{
    TSearchForm w;
    w.show();
    w.activateWindow();
    // Keyboard focus exists only in an active window; without it focusWidget() may be null and the
    // key clicks below would have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.Edit2->setFocus();
    QList<QWidget *> reached;
    for (int i = 0; i < 3; ++i) {
        // Each Tab goes to the widget that has the focus now, so the loop follows the real tab
        // chain instead of addressing fields by name.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget();
    }
    EXPECT_EQ(reached, (QList<QWidget *>{w.Edit3, w.CheckBox1, w.ComboBox1}));
}

TEST_P(BillSearchTest, EachWindowEndsTheBusinessTimeAtItsOwnEdge)
{
    // The bills sit on the edges of 10 to 11 March: the first and last second inside, the midnight
    // that ends the range, and the second before it starts.
    add({.no = "FIRST", .time = at(10, 0)});
    add({.no = "LAST", .time = at(11, 23, 59, 59)});
    add({.no = "MIDNIGHT", .time = at(12, 0)});
    add({.no = "BEFORE", .time = at(9, 23, 59, 59)});
    TSearchForm s;
    s.Edit3->clear();
    search(s, QDate(2026, 3, 10), QDate(2026, 3, 11));
    // The search window stops before the midnight of the 12th; the void window below includes that
    // very moment.
    EXPECT_EQ(listed(s), list({"FIRST", "LAST"}));
    TReturnForm r;
    search(r, QDate(2026, 3, 10), QDate(2026, 3, 11));
    EXPECT_EQ(listed(r), list({"FIRST", "LAST", "MIDNIGHT"}));

    // Without a business time nothing is searched; a date that is no date stops the search.
    {
        // The messages are expected in this order: first for the emptied end date, then for 30
        // February, which no year has.
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "请输入业务时间范围"},
                              {QMessageBox::Critical, AppTitle, "'2026-02-30' 不是有效的日期"}};
        r.DateTimePicker2->clear();
        QTest::mouseClick(r.RzBitBtn15, Qt::LeftButton);
        r.DateTimePicker2->setText(QStringLiteral("2026-02-30"));
        QTest::mouseClick(r.RzBitBtn15, Qt::LeftButton);
    }
    // Neither refused search touched the list: it still shows the result of the last valid one.
    EXPECT_EQ(listed(r), list({"FIRST", "LAST", "MIDNIGHT"}));
}

TEST_P(BillSearchTest, ANumberFindsTheBillAndEveryBillThatContinuesIt)
{
    add({.no = "DP001", .kind = "预收"});
    add({.no = "DP001H", .kind = "待取", .prepaidNo = "DP001"});
    add({.no = "DP001A", .kind = "取件", .prepaidNo = "DP001"});
    add({.no = "DP002", .kind = "预收"});
    // The number and the customer carry a quote and the LIKE wildcards, to show that typed text is
    // matched literally.
    add({.no = "DG'1_", .customer = "M%1"});
    TReturnForm w;
    // A number matches in any letter case and as part of the stored one, and the filters apply
    // together: DP00 alone would fit all the DP bills, but with 预收 only DP001 and DP002 remain. As
    // a wildcard, % would list every bill and M_ would fit M%1; taken literally, both find
    // nothing.
    const struct { const char *number, *customer, *kind; QStringList found; } cases[] = {
        {"dp001", "", "", list({"DP001", "DP001A", "DP001H"})},
        {"DP00", "", "预收", list({"DP001", "DP002"})},
        {"'", "", "", list({"DG'1_"})},
        {"_", "", "", list({"DG'1_"})},
        {"%", "", "", {}},
        {"", "%", "", list({"DG'1_"})},
        {"", "M_", "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " / " << c.customer << " / " << c.kind);
        w.Edit1->setText(QString::fromUtf8(c.number));
        w.Edit2->setText(QString::fromUtf8(c.customer));
        // The kind is typed into the combo's edit field, so an empty text removes the filter
        // without choosing an entry.
        w.ComboBox1->setEditText(QString::fromUtf8(c.kind));
        search(w, QDate(2026, 3, 10), QDate(2026, 3, 10));
        EXPECT_EQ(listed(w), c.found);
    }
    EXPECT_EQ(w.ComboBox1->count(), 4);   // the kinds found when the window was made
}

TEST_P(BillSearchTest, AReadyTimeRangeCountsOnlyWhenBothDatesAreSetInEitherOrder)
{
    add({.no = "R10", .ready = at(10, 18)});
    add({.no = "R12", .ready = at(12, 0)});   // the midnight after the last day still counts
    add({.no = "R13", .ready = at(13, 9)});
    TReturnForm w;
    // The first two cases name the same days in opposite order and must find the same bills. In
    // the third the end date is empty, so the range is ignored altogether: R10 is listed although
    // it was ready before the 13th.
    const struct { QDate from, to; QStringList found; } cases[] = {
        {QDate(2026, 3, 11), QDate(2026, 3, 10), list({"R10", "R12"})},
        {QDate(2026, 3, 10), QDate(2026, 3, 11), list({"R10", "R12"})},
        {QDate(2026, 3, 13), QDate(), list({"R10", "R12", "R13"})},
    };
    for (const auto &c : cases) {
        w.DateTimePicker3->setDate(c.from);
        w.DateTimePicker4->setDate(c.to);
        search(w, QDate(2026, 3, 10), QDate(2026, 3, 10));
        EXPECT_EQ(listed(w), c.found);
    }
}

TEST_P(BillSearchTest, TheSearchListsTheOperatorsOwnBillsAndTheVoidWindowEveryonesWithFooterSums)
{
    // The amounts are chosen so that each wrong inclusion shows: A3 is voided, A2 belongs to
    // another clerk, and T1 carries 60 that must stay out of the money columns.
    add({.no = "A1", .amount = "50", .thisPaid = "30", .unpaid = "20"});
    add({.no = "A2", .amount = "12.5", .thisPaid = "12.5", .clerk = "E02"});
    add({.no = "A3", .amount = "99", .clerk = "E01", .live = "Offline"});
    // A transfer's half is listed with the bills, but it took no money.
    add({.no = "T1", .kind = "调出", .customer = "XXXX", .amount = "60", .thisPaid = "60", .clerk = "E02"});
    TSearchForm s;
    s.show();
    EXPECT_TRUE(s.Edit3->isEnabled());
    EXPECT_EQ(s.Edit3->text(), QStringLiteral("E01"));
    search(s, QDate(2026, 3, 10), QDate(2026, 3, 10));
    // The operator's own number is filled in beforehand, so A2 and T1 appear only after the field
    // is cleared.
    EXPECT_EQ(listed(s), list({"A1"}));
    EXPECT_EQ(s.ADOQuery2->isOpen(), true);   // the first bill's lines
    s.Edit3->clear();
    search(s, QDate(2026, 3, 10), QDate(2026, 3, 10));
    EXPECT_EQ(listed(s), list({"A1", "A2", "T1"}));
    s.close();

    TReturnForm r;
    r.show();
    // In the void window the operator field is empty and locked, so the list covers every clerk
    // without anything being cleared.
    EXPECT_FALSE(r.Edit3->isEnabled());
    EXPECT_TRUE(r.Edit3->text().isEmpty());
    search(r, QDate(2026, 3, 10), QDate(2026, 3, 10));
    EXPECT_EQ(listed(r), list({"A1", "A2", "T1"}));
    // Looks a column up by its caption, so the checks do not depend on the column order; -1 means
    // no such caption.
    const auto column = [&r](const char *caption) {
        for (int c = 0; c < r.DBGrid1->columnCount(); ++c)
            if (r.DBGrid1->column(c).caption == QString::fromUtf8(caption))
                return c;
        return -1;
    };
    const auto footer = [&](const char *caption) { return r.DBGrid1->footerText(column(caption)); };
    // 50 + 12.5 = 62.50 and, in the next column, 30 + 12.5 = 42.50; the transfer's 60 is in
    // neither.
    EXPECT_EQ(footer("业务金额"), QStringLiteral("62.50"));
    EXPECT_EQ(footer("本次实际收款"), QStringLiteral("42.50"));
    EXPECT_EQ(footer("本单欠收"), QStringLiteral("20.00"));
    EXPECT_EQ(footer("本单预收款"), QStringLiteral("0.00"));
    // Finds the transfer's row in the query; the loop relies on T1 being in the list.
    int transfer = 0;
    while (r.ADOQuery1->valueAt(transfer, r.ADOQuery1->fieldIndex(QStringLiteral("out_s_no"))).toString() != "T1")
        ++transfer;
    EXPECT_EQ(r.DBGrid1->cellText(transfer, column("本次实际收款")), QString());
    EXPECT_EQ(r.DBGrid1->cellText(transfer, column("业务金额")), QString());
    EXPECT_FALSE(r.DBGrid1->textColor().isValid());
    // Sorted by an amount, the transfer's empty half comes first, as every
    // empty cell does, and the footers keep their figures.
    r.DBGrid1->sortBy(QStringLiteral("ListAmount"));
    // shownRows() gives the query's row numbers in the order the grid displays them, so this list,
    // unlike listed(), keeps the sorted order.
    QStringList sorted;
    for (int row : r.DBGrid1->shownRows())
        sorted << r.ADOQuery1->valueAt(row, r.ADOQuery1->fieldIndex(QStringLiteral("out_s_no"))).toString();
    EXPECT_EQ(sorted, list({"T1", "A2", "A1"}));
    EXPECT_EQ(footer("业务金额"), QStringLiteral("62.50"));
    EXPECT_EQ(footer("本次实际收款"), QStringLiteral("42.50"));

    // Unchecking "有效" lists the voided bills only, in red, and nothing can be voided.
    QTest::mouseClick(r.CheckBox1, Qt::LeftButton);
    EXPECT_EQ(listed(r), list({"A3"}));
    EXPECT_EQ(r.DBGrid1->textColor(), QColor(Qt::red));
    EXPECT_FALSE(r.RzBitBtn2->isEnabled());
    r.close();
}

TEST_P(BillSearchTest, ThePreviewShowsTheListAsSortedWithItsFootersOverAsManySheetsAsItNeeds)
{
    // Forty bills, B101 to B140, at 1.25 each make a footer of 50.00, a figure no single row
    // shows. The text behind constData() lives only until the add() statement ends.
    for (int i = 1; i <= 40; ++i)
        add({.no = QByteArray("B").append(QByteArray::number(100 + i)).constData(), .amount = "1.25"});
    TReturnForm w;
    search(w, QDate(2026, 3, 10), QDate(2026, 3, 10));
    w.DBGrid1->sortBy(QStringLiteral("out_s_no"), Qt::DescendingOrder);
    const PageModel model = GridReport::layout(*w.DBGrid1, w.windowTitle());
    // An ASSERT, because the code below reads the first page directly.
    ASSERT_EQ(model.pages.size(), 2);
    QStringList first;
    for (const PageItem &item : model.pages[0].items)
        first << item.text;
    EXPECT_TRUE(first.contains(QStringLiteral("退单业务")));
    EXPECT_TRUE(first.contains(QStringLiteral("单据号码")));
    // The grid was sorted descending, so B140 before B139 shows that the layout takes the grid's
    // order.
    EXPECT_LT(first.indexOf(QStringLiteral("B140")), first.indexOf(QStringLiteral("B139")));
    EXPECT_FALSE(first.contains(QStringLiteral("50.00")));
    EXPECT_TRUE(model.texts().contains(QStringLiteral("50.00")));   // the footer, on the last sheet
    EXPECT_TRUE(model.texts().contains(QStringLiteral("第 2 页，共 2 页")));

    // The preview dialog bears the window's title; returning 0 closes it at once.
    ScriptedDialogs boxes{ExpectedDialog::modal(QStringLiteral("退单业务"), [](QDialog *) { return 0; })};
    w.previewList();
}

TEST_P(BillSearchTest, TheLedgerOpensTheSearchOnOneBillWithItsLines)
{
    addGoods(QStringLiteral("G1"));
    add({.no = "DG001", .customer = "999999999", .time = at(1, 9)});
    add({.no = "DG002"});
    addLine(QStringLiteral("DG001"), QStringLiteral("1"), QStringLiteral("G1"), 2);
    QStringList seen;
    // ShowBill() blocks in the dialog, so the checks run from inside it, through the global
    // SearchForm. DG002 is stored only to prove that the window opens narrowed to the one bill
    // asked for, with no dates set by the caller.
    ScriptedDialogs boxes{ExpectedDialog::modal(QStringLiteral("单据检索"), [&seen](QDialog *) {
                               seen = listed(*SearchForm);
                               EXPECT_EQ(SearchForm->ADOQuery2->recordCount(), 1);
                               EXPECT_EQ(SearchForm->ADOQuery2->asString(QStringLiteral("good_name")),
                                         QStringLiteral("G1"));
                               return int(QDialog::Accepted);
                           })};
    TSearchForm::ShowBill(QStringLiteral("DG001"));
    EXPECT_EQ(seen, list({"DG001"}));
    // The window outlives ShowBill(), and deleting it must also reset the global pointer, or later
    // code would reach a destroyed window through it.
    delete SearchForm;
    EXPECT_EQ(SearchForm, nullptr);
}

// TEST_P cases run only once the suite is instantiated, so without this line none of the tests
// above would be executed.
QUOM_INSTANTIATE_ENGINES(BillSearchTest);
