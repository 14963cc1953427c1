/*
 * Drives the points payment window as an operator would and checks that a member's spent and
 * remaining points move together with the payment row. A test presses SpeedButton1 for a new
 * payment or SpeedButton2 to edit the current one, fills the fields with enter() and confirms with
 * save(), which scripts the message boxes before the click that raises them. The outcome is then
 * read from the database through totals() and payments(), because the window could show values
 * that were never committed. The member's row in customer_master is the state that payments, the
 * rebuild, the clearing and a rival connection all work on.
 */
#include <chrono>
#include <latch>
#include <thread>

#include "PointsFixture.h"
#include "core/DataClearing.h"
#include "membership/PayScore.h"
#include "membership/ResetTotals.h"

namespace {
class PayScoreTest : public PointsTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because addMember writes through its database. M1 starts
        // with 10 points spent and 100 left, which totals() gives as "10/100". His earned points
        // are 0 and do not explain those figures, so a test that runs the rebuild has to enter a
        // matching bill and payment first.
        PointsTest::SetUp();
        addMember(QStringLiteral("M1"), QStringLiteral("C1"), 0, 10, 100);
        addMember(QStringLiteral("M2"), QStringLiteral("C2"), 0, 0, 0);
    }
    // The question is answered Yes and the second box must carry the given text. A refusal also
    // comes after that confirmation, so a test of one passes its message here in place of the
    // success text.
    static void save(TPayScoreForm &w, const char *message = "积分支付信息保存成功！")
    {
        ScriptedDialogs boxes{{QMessageBox::Question, "确认", "是否保存该记录信息？", QMessageBox::Yes},
                              {QMessageBox::NoIcon, AppTitle, message}};
        click(w.SpeedButton4);
    }
    // Works for a new row and for an edit alike, as it types over both fields and leaves the
    // saving to save().
    static void enter(TPayScoreForm &w, const QString &member, const QString &points)
    {
        typeInto(w.RzDBButtonEdit1, member);
        typeInto(w.DBEdit1, points);
    }
    int payments() { return count(QStringLiteral("select count(*) from PayScore")); }
};

TEST_P(PayScoreTest, SaveEditAndDeleteMoveTheMembersTotals)
{
    TPayScoreForm w;
    w.show();
    click(w.SpeedButton1);
    EXPECT_EQ(w.ADOQuery1->asString(QStringLiteral("Operator")), QStringLiteral("E01"));
    EXPECT_FALSE(w.ADOQuery1->isNull(QStringLiteral("PayTime")));
    enter(w, QStringLiteral("M1"), QStringLiteral("50"));
    save(w);
    EXPECT_EQ(totals(QStringLiteral("M1")), QStringLiteral("60/50"));

    // The edit replaces the 50 instead of adding to it: 60/50 goes back to 10/100, then 30 is
    // taken, giving 40/70. The row count stays at 1.
    click(w.SpeedButton2);
    typeInto(w.DBEdit1, QStringLiteral("30"));
    save(w);
    EXPECT_EQ(totals(QStringLiteral("M1")), QStringLiteral("40/70"));
    EXPECT_EQ(payments(), 1);

    ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "是否删除该记录信息？", QMessageBox::Yes},
                          {QMessageBox::NoIcon, AppTitle, "删除成功！"}};
    click(w.SpeedButton3);
    EXPECT_EQ(totals(QStringLiteral("M1")), QStringLiteral("10/100"));
    EXPECT_EQ(payments(), 0);
}

TEST_P(PayScoreTest, ClearedPaymentsGiveTheirPointsBack)
{
    // M1 earned 100 points on a bill and spent 10, as the rebuild counts
    // them; two more payments are saved through the window, then the
    // payments are cleared as test data: his points stand as the bill gave them.
    addCardBill(QStringLiteral("B1"), QStringLiteral("M1"), QStringLiteral("C1"),
                QDateTime(QDate(2026, 3, 1), QTime(10, 0)), 110);
    // This writes the row alone and moves no totals. The rebuild below turns 110 earned less 10
    // paid into the 100 left.
    addPayment(QStringLiteral("M1"), 10, QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    ResetTotals::run(db());
    ASSERT_EQ(totals(QStringLiteral("M1")), QStringLiteral("10/100"));
    TPayScoreForm w;
    w.show();
    for (const char *points : {"3", "2"}) {
        click(w.SpeedButton1);
        enter(w, QStringLiteral("M1"), QString::fromLatin1(points));
        save(w);
    }
    ASSERT_EQ(totals(QStringLiteral("M1")), QStringLiteral("15/95"));
    DataClearing::clearTables(db(), {QStringLiteral("PayScore")}, QStringLiteral("E01"));
    EXPECT_EQ(payments(), 0);
    // Clearing returns the 3 and the 2 saved through the window and also the 10 of the inserted
    // row, so 15/95 becomes 0/110.
    EXPECT_EQ(totals(QStringLiteral("M1")), QStringLiteral("0/110"));
    EXPECT_EQ(totals(QStringLiteral("M2")), QStringLiteral("0/0"));

    // The members cleared first (with the bills) take their payments along:
    // a member entered again under M1 is never charged with them, whenever
    // the payments go.
    click(w.SpeedButton1);
    enter(w, QStringLiteral("M1"), QStringLiteral("4"));
    save(w);
    DataClearing::clearTables(db(), {QStringLiteral("customer_master"), QStringLiteral("out_stock")},
                              QStringLiteral("E01"));
    EXPECT_EQ(payments(), 0);
    // The new M1 starts at 0/0. Had the payment of 4 outlived the first clearing, the next one
    // would hand its points to this member and leave -4/4.
    addMember(QStringLiteral("M1"), QStringLiteral("C1"), 0, 0, 0);
    DataClearing::clearTables(db(), {QStringLiteral("PayScore")}, QStringLiteral("E01"));
    EXPECT_EQ(totals(QStringLiteral("M1")), QStringLiteral("0/0"));
}

TEST_P(PayScoreTest, NoMemberCheckButANumberIsRequired)
{
    TPayScoreForm w;
    w.show();
    // Nobody has the number: the row is kept, no total moves.
    click(w.SpeedButton1);
    enter(w, QStringLiteral("NOBODY"), QStringLiteral("5"));
    save(w);
    EXPECT_EQ(payments(), 1);

    click(w.SpeedButton1);
    enter(w, QString(), QStringLiteral("5"));
    save(w, "权益人编号不能为空！");
    // The refused row stays open for editing, so the operator can add the number without typing
    // the points again. The count is still the 1 row of NOBODY.
    EXPECT_TRUE(w.editing());
    EXPECT_EQ(payments(), 1);
}

// M1 has 100 points left, M2 none.
TEST_P(PayScoreTest, NobodyPaysMorePointsThanHeHasLeft)
{
    TPayScoreForm w;
    w.show();
    click(w.SpeedButton1);
    enter(w, QStringLiteral("M1"), QStringLiteral("500"));
    save(w, "该会员的积分不足，不能支付！\n可用积分：100，支付积分：500");
    EXPECT_TRUE(w.editing());
    EXPECT_EQ(totals(QStringLiteral("M1")), QStringLiteral("10/100"));
    EXPECT_EQ(payments(), 0);

    // All he has is his to pay.
    typeInto(w.DBEdit1, QStringLiteral("100"));
    save(w);
    EXPECT_EQ(totals(QStringLiteral("M1")), QStringLiteral("110/0"));

    // An edit counts what the row took already: 100 of his 100, no more.
    click(w.SpeedButton2);
    typeInto(w.DBEdit1, QStringLiteral("101"));
    save(w, "该会员的积分不足，不能支付！\n可用积分：100，支付积分：101");
    EXPECT_EQ(totals(QStringLiteral("M1")), QStringLiteral("110/0"));
    // Moved to a member without points, it stays with the first, whose points stay spent.
    enter(w, QStringLiteral("M2"), QStringLiteral("40"));
    save(w, "该会员的积分不足，不能支付！\n可用积分：0，支付积分：40");
    EXPECT_EQ(totals(QStringLiteral("M1")), QStringLiteral("110/0"));
    EXPECT_EQ(totals(QStringLiteral("M2")), QStringLiteral("0/0"));
    // Leaves the refused edit, so that the next click on SpeedButton1 starts from a window without
    // pending input. The saved row of M1 with 100 points remains.
    click(w.SpeedButton5);

    // Points given to M2 by a payment below zero, then spent: its delete
    // would take back what he no longer has.
    click(w.SpeedButton1);
    // A payment of -30 turns M2's 0/0 into -30/30, and the 20 spent next makes it -10/10. Taking
    // the 30 back would leave him at -20.
    enter(w, QStringLiteral("M2"), QStringLiteral("-30"));
    save(w);
    click(w.SpeedButton1);
    enter(w, QStringLiteral("M2"), QStringLiteral("20"));
    save(w);
    w.Edit2->setText(QStringLiteral("M2"));
    click(w.SpeedButton6);
    ASSERT_EQ(w.ADOQuery2->recordCount(), 2);
    // The loop has no check for the end of the rows and relies on the -30 payment being among the
    // two found. The double click then picks that row for the delete.
    for (w.ADOQuery2->first(); w.ADOQuery2->asInteger(QStringLiteral("PayScore")) != -30; w.ADOQuery2->next()) {
    }
    w.dxDBGrid1DblClick();
    {
        ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "是否删除该记录信息？", QMessageBox::Yes},
                              {QMessageBox::NoIcon, AppTitle, "该会员的积分不足，不能删除！\n可用积分：10，需扣回积分：30"}};
        click(w.SpeedButton3);
    }
    EXPECT_EQ(totals(QStringLiteral("M2")), QStringLiteral("-10/10"));
    // The refused delete keeps both rows of M2, beside the one of M1.
    EXPECT_EQ(payments(), 3);
}

TEST_P(PayScoreTest, TwoCountersCannotSpendTheSamePoints)
{
    TPayScoreForm w;
    w.show();
    click(w.SpeedButton1);
    enter(w, QStringLiteral("M1"), QStringLiteral("50"));
    // Another counter's payment of 80 of M1's 100 is under way as this one
    // saves, and is committed while this one waits for it.
    std::latch started(1);
    std::thread counterB([&] {
        Connection other(folder->params());
        Transaction tx(other);
        // EXPECT is needed here: a failing ASSERT would leave the lambda before count_down, and
        // the main thread would wait forever.
        EXPECT_TRUE(PointsPayment::pay(other, QStringLiteral("M1"), 80));
        started.count_down();
        // Keeps the transaction open while the window's save runs into it. The save must then work
        // with the committed 20 points, not the 100 it would have seen before.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        tx.commit();
    });
    started.wait();
    save(w, "该会员的积分不足，不能支付！\n可用积分：20，支付积分：50");
    counterB.join();
    EXPECT_EQ(totals(QStringLiteral("M1")), QStringLiteral("90/20"));
    // PointsPayment::pay moves the totals and writes no payment row, and the window's own row was
    // refused.
    EXPECT_EQ(payments(), 0);
}

TEST_P(PayScoreTest, AnEditMovingThePaymentToAnotherMemberGivesTheFirstHisPointsBack)
{
    db().exec(QStringLiteral("update customer_master set LeftScore = 30 where cust_no = 'M2'"));
    TPayScoreForm w;
    w.show();
    click(w.SpeedButton1);
    enter(w, QStringLiteral("M1"), QStringLiteral("50"));
    save(w);
    click(w.SpeedButton2);
    enter(w, QStringLiteral("M2"), QStringLiteral("20"));
    save(w);
    // The old 50 goes back to M1 and the new 20 is taken from M2, whose 30 left become 10.
    EXPECT_EQ(totals(QStringLiteral("M1")), QStringLiteral("10/100"));
    EXPECT_EQ(totals(QStringLiteral("M2")), QStringLiteral("20/10"));
}

TEST_P(PayScoreTest, AFailedSaveLeavesRowAndTotalsAsTheyWere)
{
    TPayScoreForm w;
    w.show();
    click(w.SpeedButton1);
    enter(w, QStringLiteral("M1"), QStringLiteral("50"));
    // The row cannot be written once the totals have moved.
    db().exec(QStringLiteral("alter table PayScore rename to PayScoreGone"));
    {
        ScriptedDialogs boxes{{QMessageBox::Question, "确认", "是否保存该记录信息？", QMessageBox::Yes},
                              ExpectedDialog::startingWith(QMessageBox::NoIcon, AppTitle, "发生错误在：")};
        click(w.SpeedButton4);
    }
    EXPECT_EQ(totals(QStringLiteral("M1")), QStringLiteral("10/100"));
    EXPECT_TRUE(w.editing());
    EXPECT_EQ(w.RzDBButtonEdit1->text(), QStringLiteral("M1"));
    // The table gets its name back before payments() can count in it.
    db().exec(QStringLiteral("alter table PayScoreGone rename to PayScore"));
    EXPECT_EQ(payments(), 0);
}

TEST_P(PayScoreTest, AnEmptyPaymentDeletesWithoutMovingTotals)
{
    addPayment(QStringLiteral("M1"), 0, QDateTime::currentDateTime());
    // A null amount has to count as no points, both when the row is listed and when it is deleted.
    db().exec(QStringLiteral("update PayScore set PayScore = null"));
    TPayScoreForm w;
    w.show();
    w.Edit2->setText(QStringLiteral("M1"));
    click(w.SpeedButton6);
    ASSERT_EQ(w.ADOQuery2->recordCount(), 1);
    EXPECT_EQ(w.ADOQuery2->asString(QStringLiteral("CustomerName")), QStringLiteral("会员M1"));
    w.dxDBGrid1DblClick();
    ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "是否删除该记录信息？", QMessageBox::Yes},
                          {QMessageBox::NoIcon, AppTitle, "删除成功！"}};
    click(w.SpeedButton3);
    EXPECT_EQ(totals(QStringLiteral("M1")), QStringLiteral("10/100"));
    EXPECT_EQ(payments(), 0);
}

}
TEST_P(PayScoreTest, PointsBeyondWhatTheTotalsHoldCannotBeTyped)
{
    TPayScoreForm w;
    w.show();
    click(w.SpeedButton1);
    enter(w, QStringLiteral("M1"), QStringLiteral("-12345678901"));
    // The field keeps nine digits after the sign and drops the rest. A negative payment gives
    // points, so 10 and 100 become 10 - 123456789 and 100 + 123456789.
    EXPECT_EQ(w.DBEdit1->text(), QStringLiteral("-123456789"));
    save(w);
    EXPECT_EQ(totals(QStringLiteral("M1")), QStringLiteral("-123456779/123456889"));
}

QUOM_INSTANTIATE_ENGINES(PayScoreTest);
