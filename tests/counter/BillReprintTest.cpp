/*
 * Drives the two bill list windows through a search and a reprint, then looks at what ended up on
 * the receipt template. A test stores bills first, and reprint() finds one of them and presses the
 * print button. The shared printer object then holds the receipt data and the templates, which
 * text() and shown() read. Templates keep their contents from one reprint to the next, so several
 * tests print twice on purpose to show that the second bill replaces what the first one left.
 */
#include <QTest>
#include <gtest/gtest.h>

#include "BillListFixture.h"
#include "core/BillBooking.h"
#include "core/BillReprint.h"
#include "counter/ReturnForm.h"
#include "counter/SearchForm.h"
#include "platform/ui/DateField.h"

namespace {

class BillReprintTest : public BillListTest
{
protected:
    // Reprints the only bill the window finds; the preview is expected under
    // the template's title.
    void reprint(BillListForm &w, const char *number, const char *previewTitle)
    {
        // The dates span the whole of March 2026, where these tests place their bills, so the
        // number alone has to single out the bill.
        w.Edit1->setText(QString::fromUtf8(number));
        w.DateTimePicker1->setDate(QDate(2026, 3, 1));
        w.DateTimePicker2->setDate(QDate(2026, 3, 31));
        // The search window starts out filtered to the logged-in operator's own bills; clearing
        // that field lets a bill of another clerk be found too.
        if (auto *search = qobject_cast<TSearchForm *>(&w))
            search->Edit3->clear();
        QTest::mouseClick(w.RzBitBtn15, Qt::LeftButton);
        // A failed ASSERT leaves only this helper, not the calling test, so the expectations after
        // the call still run.
        ASSERT_EQ(w.ADOQuery1->recordCount(), 1);
        ScriptedDialogs boxes;
        // With a null title no dialog is scripted, which is how a caller states that no preview
        // may appear. The script has to be in place before the click, because a modal preview
        // blocks inside it.
        if (previewTitle)
            boxes.expect(ExpectedDialog::modal(QString::fromUtf8(previewTitle), [](QDialog *) { return 0; }));
        QTest::mouseClick(w.RzBitBtn1, Qt::LeftButton);
        EXPECT_TRUE(boxes.done());
    }
    // Gives the object's raw text: an expression such as [ADOQuery1.CustomerName] comes back
    // unevaluated. The evaluated text is only found in the page that prepare() builds.
    QString text(int templateNo, const char *object)
    {
        return printer->receipt(templateNo)->findObject(0, QString::fromLatin1(object))->text;
    }
    bool shown(int templateNo, const char *object)
    {
        return printer->receipt(templateNo)->findObject(0, QString::fromLatin1(object))->visible;
    }
};

}

// A plain TEST needs a suite name other than the fixture's, since GoogleTest does not allow both
// kinds in one suite; it also needs no database. Several kinds contain another one, such as 签单结帐
// and 签单 or 预收已取 and 预收, yet map to different numbers, so a kind has to be compared whole. 0 means
// the kind has no receipt.
TEST(BillReprint, EachKindHasItsTemplateAndTheOthersNone)
{
    const struct { const char *kind; int templateNo; } cases[] = {
        {"正常", 1}, {"预收", 2}, {"取件", 3}, {"收款", 4}, {"冲片", 5}, {"冲片取件", 6}, {"赠送", 7}, {"签单", 8},
        {"签单结帐", 9}, {"预收已取", 0}, {"待取", 0}, {"优惠", 0}, {"废片", 0}, {"车间", 0}, {"调出", 0}, {"", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BillReprint::templateOf(QString::fromUtf8(c.kind)), c.templateNo) << c.kind;
}

TEST_P(BillReprintTest, ABillWithoutReceiptOpensItsDataAndShowsNothing)
{
    // 优惠 maps to template 0, so no preview is scripted, but the printer's query must still be
    // opened on this bill.
    add({.no = "DG001", .kind = "优惠", .amount = "0", .thisPaid = "20", .unpaid = "-20"});
    TReturnForm w;
    reprint(w, "DG001", nullptr);
    EXPECT_EQ(printer->ADOQuery1->asString(QStringLiteral("out_s_no")), QStringLiteral("DG001"));
}

TEST_P(BillReprintTest, AWalkInSaleShowsNoBalanceAndTheWalkInName)
{
    addMember(QStringLiteral("M001"));
    // This bill is printed first only to fill the template with a member's total, 10.00. Without
    // it the blanks expected for the walk-in could be a template never written to.
    add({.no = "DG000", .time = at(9, 10), .amount = "10", .unpaid = "10"});
    add({.no = "DG001", .customer = "999999999", .amount = "35", .thisPaid = "35"});
    TSearchForm w;
    reprint(w, "DG000", "消费单");   // a member's figures stay on the template
    ASSERT_EQ(text(1, "KHLJ"), QStringLiteral("10.00"));
    reprint(w, "DG001", "消费单");
    EXPECT_EQ(text(1, "KHYE"), QString());
    EXPECT_EQ(text(1, "KHLJ"), QString());
    // The name is checked on the prepared page because that is where expressions are replaced by
    // the bill's values.
    const PageModel page = printer->receipt(1)->prepare();
    ASSERT_EQ(page.named(QStringLiteral("NormalContact")).size(), 1);
    EXPECT_EQ(page.named(QStringLiteral("NormalContact"))[0]->text, QStringLiteral("普客"));
    EXPECT_TRUE(page.texts().contains(QStringLiteral("单号：DG001")));
}

TEST_P(BillReprintTest, AMembersFiguresAreThoseAsOfTheBill)
{
    addMember(QStringLiteral("M001"));
    db().exec(QStringLiteral("update customer_master set cust_club_name = '银卡' where cust_no = 'M001'"));
    db().exec(QStringLiteral("insert into Club_master(club_name, PrintPrice) values ('银卡', ?)"), {false});
    // Five bills around one moment: DG001 and the pick-up DA001 share the same second, DG002 comes
    // one second later, DG003 a day later, and DG004 is earlier but voided. The last two enter
    // none of the figures below.
    add({.no = "DG001", .time = at(10, 10), .amount = "50", .thisPaid = "30", .unpaid = "20"});
    add({.no = "DG002", .time = at(10, 10, 0, 1), .amount = "30", .unpaid = "30"});   // the next second
    add({.no = "DG003", .time = at(11, 9), .amount = "100", .unpaid = "100"});        // later
    add({.no = "DG004", .time = at(9, 9), .amount = "7", .unpaid = "7", .live = "Offline"});
    add({.no = "DA001", .kind = "取件", .time = at(10, 10), .amount = "5", .unpaid = "5", .prepaidNo = "DP001"});

    TSearchForm search;
    reprint(search, "DG001", "消费单");
    // The search window counts a sale's figures through the following second: owed 20 + 30 + 5 =
    // 55, shown negative, and consumed 50 + 30 + 5 = 85.
    EXPECT_EQ(text(1, "KHYE"), QStringLiteral("-55.00"));
    EXPECT_EQ(text(1, "KHLJ"), QStringLiteral("85.00"));
    EXPECT_FALSE(shown(1, "Memo30"));
    reprint(search, "DA001", "预收取件单");   // a pick-up counts up to its own time in both windows
    // DG002's second is left out here: 20 + 5 = 25 owed and 50 + 5 = 55 consumed.
    EXPECT_EQ(text(3, "KHYE"), QStringLiteral("-25.00"));
    EXPECT_EQ(text(3, "KHLJ"), QStringLiteral("55.00"));
    EXPECT_FALSE(shown(3, "Memo30"));

    db().exec(QStringLiteral("update Club_master set PrintPrice = ?"), {true});
    TReturnForm voids;
    reprint(voids, "DG001", "消费单");
    // For the same sale the void window stops at the bill's own second, so DG002's 30.00 drops out
    // of both figures.
    EXPECT_EQ(text(1, "KHYE"), QStringLiteral("-25.00"));
    EXPECT_EQ(text(1, "KHLJ"), QStringLiteral("55.00"));
    // Memo30 follows the PrintPrice flag of the member's club, which was just switched from false
    // to true.
    EXPECT_TRUE(shown(1, "Memo30"));
    EXPECT_EQ(text(1, "NormalContact"), QStringLiteral("[ADOQuery1.CustomerName]"));
}

TEST_P(BillReprintTest, TheSizeLineFollowsTheWindowThatMadeTheBill)
{
    addGoods(QStringLiteral("G1"));
    DataModule1->UsePF = 1;
    add({.no = "DG001", .customer = "999999999"});
    add({.no = "DG002", .customer = "999999999"});
    addLine(QStringLiteral("DG001"), QStringLiteral("1"), QStringLiteral("G1"), 1);
    db().exec(QStringLiteral("update out_stock_item set Length = 12.7, Width = 8.9"));
    // Booking records which kind of window made the bill: DG001 gets the Sale profile, DG002 the
    // PointOfSale one.
    BillBooking::book(db(), QStringLiteral("DG001"), BookingProfile::Sale);
    BillBooking::book(db(), QStringLiteral("DG002"), BookingProfile::PointOfSale);
    const QString size = QStringLiteral("[ADOQuery1.length]*[ADOQuery1.width]");
    const QString model = QStringLiteral("[ADOQuery1.good_special]");

    TSearchForm search;
    // The bill without the size line goes first, so the next reprint must put the size expression
    // in, and the void window's must take it out again.
    reprint(search, "DG002", "消费单");
    EXPECT_EQ(text(1, "Memo20"), model);
    reprint(search, "DG001", "消费单");
    EXPECT_EQ(text(1, "Memo20"), size);
    EXPECT_EQ(printer->receipt(1)->prepare().named(QStringLiteral("Memo20"))[0]->text, QStringLiteral("12.7*8.9"));
    // The void window's receipt data has no sizes.
    TReturnForm voids;
    reprint(voids, "DG001", "消费单");
    EXPECT_EQ(text(1, "Memo20"), model);
    // With the setting off, even the bill that showed its size in this same window goes back to
    // the model.
    DataModule1->UsePF = 0;
    reprint(search, "DG001", "消费单");
    EXPECT_EQ(text(1, "Memo20"), model);
}

QUOM_INSTANTIATE_ENGINES(BillReprintTest);
