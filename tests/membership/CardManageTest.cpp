/*
 * Drives the card change window, and the CardChange call beneath it, against a database and checks
 * that giving a customer a new number and card moves the rows that name him, or leaves them all
 * alone. SetUp seeds customer M1 with rows in the dependent tables. The helpers then fill the form
 * and submit it with the expected message scripted, and the outcome is read back from the tables,
 * not from the window. The later tests add points cards and bills and rebuild the totals before or
 * after a change, to show that points already earned are still counted.
 */
#include "PointsFixture.h"
#include <QToolButton>

#include "membership/CardManage.h"
#include "membership/ResetTotals.h"
#include "membership/ScoreCards.h"
#include "platform/db/DbError.h"
#include "platform/ui/DataControls.h"

namespace {
class CardManageTest : public PointsTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the helpers below write to the database it prepares.
        PointsTest::SetUp();
        addMember(QStringLiteral("M1"), QStringLiteral("OLD1"), 0, 0, 0);
        // M2 is there to be collided with: his number and his card are the ones the refusal cases
        // try to take.
        addMember(QStringLiteral("M2"), QStringLiteral("TAKEN"), 0, 0, 0);
        addBill(QStringLiteral("B1"), QStringLiteral("M1"));
        addPayment(QStringLiteral("M1"), 5, QDateTime::currentDateTime());
        // The range 100 to 199 holds neither OLD1 nor M1, so a change should alter only the holder
        // of this row and not its ends.
        publish(QStringLiteral("M1"), QStringLiteral("100"), QStringLiteral("199"));
        db().exec(QStringLiteral("insert into GetAccount(GetAccountNo, CustomerNo, CheckAmount) values ('A1', 'M1', 10)"));
    }
    // Fills the old number directly and so bypasses DBEdit2, where a card number is looked up to
    // find that old number.
    static void enter(TCardManageForm &w, const QString &oldNo, const QString &newNo, const QString &newCard)
    {
        typeInto(w.DBEdit1, oldNo);
        typeInto(w.DBEdit3, newNo);
        typeInto(w.DBEdit4, newCard);
    }
    // The expected box is scripted before the click because it opens while the click is still
    // being handled. The default is the success message; refusal tests pass their own.
    static void change(TCardManageForm &w, const char *message = "更改成功！")
    {
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, message}};
        click(w.SpeedButton1);
    }
    // Where the customer's rows stand: the customer, his card and the number each table names.
    QString state()
    {
        QStringList out;
        // The customer is found by name because the name is the one value here that a change
        // leaves alone; his number and card may both be new by now.
        out << read(QStringLiteral("select cust_no from customer_master where cust_name = '会员M1'"))
            << read(QStringLiteral("select card_no from customer_master where cust_name = '会员M1'"));
        // Only the bill is picked by its key. The other three queries have no condition, so they
        // speak for M1 just as long as each table holds the single row from SetUp; tests that
        // publish more ranges use queries of their own.
        for (const char *sql : {"select out_s_cust_no from out_stock where out_s_no = 'B1'",
                                "select CustomerNo from PayScore", "select CustomerNo from CardPublish",
                                "select CustomerNo from GetAccount"})
            out << read(QString::fromLatin1(sql));
        return out.join(QLatin1Char(' '));
    }
    int logRows() { return count(QStringLiteral("select count(*) from cardChange")); }
};

TEST_P(CardManageTest, NewNumberAndCardTakeEveryRowOfTheCustomerAlong)
{
    TCardManageForm w;
    w.show();
    EXPECT_EQ(w.DBEdit2->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.DBEdit5->text(), QStringLiteral("E01"));
    EXPECT_FALSE(w.DBEdit6->text().isEmpty());
    // Return in the card field looks up the holder: OLD1 brings M1 into the old number field, so
    // the operator need not know the number.
    typeInto(w.DBEdit2, QStringLiteral("OLD1"));
    QTest::keyClick(w.DBEdit2, Qt::Key_Return);
    EXPECT_EQ(w.DBEdit1->text(), QStringLiteral("M1"));
    typeInto(w.DBEdit3, QStringLiteral("M9"));
    typeInto(w.DBEdit4, QStringLiteral("NEW9"));
    change(w);
    // The order is that of state(): customer number, card, then the number in the bill, the points
    // payment, the published range and the account.
    EXPECT_EQ(state(), QStringLiteral("M9 NEW9 M9 M9 M9 M9"));
    // The log keeps the old number and card beside the new number, with the logged-in operator as
    // HandleNo.
    EXPECT_EQ(read(QStringLiteral("select Cust_No_S || ' ' || Card_No_S || ' ' || Cust_No_D || ' ' || HandleNo "
                                  "from cardChange")),
              QStringLiteral("M1 OLD1 M9 E01"));

    // The change on screen is written; typing begins the next one, with a number of its own.
    enter(w, QStringLiteral("M9"), QStringLiteral("M9"), QStringLiteral("NEW10"));
    change(w);
    // Old and new number are both M9 this time, so only the card moves, from NEW9 to NEW10.
    EXPECT_EQ(state(), QStringLiteral("M9 NEW10 M9 M9 M9 M9"));
    EXPECT_EQ(logRows(), 2);
    // Two rows with two distinct numbers show that the second change did not reuse the key of the
    // first, although the window stayed open between them.
    EXPECT_EQ(count(QStringLiteral("select count(distinct Card_Change_No) from cardChange")), 2);
}

TEST_P(CardManageTest, TheLogKeepsEveryChangeAsItWasMade)
{
    // M1 becomes N1, then N1 becomes N2: the bills follow him, the log's
    // first row still reads the change it recorded.
    TCardManageForm w;
    w.show();
    enter(w, QStringLiteral("M1"), QStringLiteral("N1"), QStringLiteral("C1"));
    change(w);
    enter(w, QStringLiteral("N1"), QStringLiteral("N2"), QStringLiteral("C2"));
    change(w);
    Dataset log(&db());
    // The expected list relies on Card_Change_No rising with each change, since that is the only
    // order asked for here.
    log.open(QStringLiteral("select Cust_No_S, Cust_No_D, Card_No_D from cardChange order by Card_Change_No"));
    QStringList changes;
    for (log.first(); !log.eof(); log.next())
        changes << QStringLiteral("%1 -> %2 %3")
                       .arg(log.asString(QStringLiteral("Cust_No_S")), log.asString(QStringLiteral("Cust_No_D")),
                            log.asString(QStringLiteral("Card_No_D")));
    EXPECT_EQ(changes, (QStringList{"M1 -> N1 C1", "N1 -> N2 C2"}));
    EXPECT_EQ(state(), QStringLiteral("N2 C2 N2 N2 N2 N2"));
}

// Refusals are tried at three depths: the form's own checks, a database error during a valid
// change, and a number clash met by calling apply without the form. After each one the rows must
// equal the snapshot taken before the first.
TEST_P(CardManageTest, RefusedChangesWriteNothing)
{
    TCardManageForm w;
    w.show();
    const QString before = state();
    // Each case has exactly one thing wrong, so the message tells which check caught it. The last
    // one asks for the walk-in customer's number, which counts as taken just as M2 does.
    const struct { const char *oldNo, *newNo, *card; int kind; const char *message; } cases[] = {
        {"", "M9", "N", QMessageBox::NoIcon, "原客户编号不能为空。"},
        {"M1", "", "N", QMessageBox::NoIcon, "现客户编号不能为空。"},
        {"M1", "M9", "", QMessageBox::NoIcon, "现客户卡号不能为空。"},
        {"NOBODY", "M9", "N", QMessageBox::NoIcon, "该会员编码不存！"},
        {"M1", "M9", "TAKEN", QMessageBox::NoIcon, "该卡号已被其他客户使用！"},
        {"M1", "M2", "N", QMessageBox::NoIcon, "该客户编号已被其他客户使用！"},
        {"M1", "999999999", "N", QMessageBox::NoIcon, "该客户编号已被其他客户使用！"},
    };
    // The same window serves all cases, which also shows that a refusal leaves it ready for the
    // next entry.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        enter(w, QString::fromUtf8(c.oldNo), QString::fromUtf8(c.newNo), QString::fromUtf8(c.card));
        change(w, c.message);
        EXPECT_EQ(state(), before);
        EXPECT_EQ(logRows(), 0);
    }
    // A failure of the database names what failed, the engine's reason on a
    // line of its own, and leaves everything as it was.
    db().exec(QStringLiteral("alter table cardChange rename to cardChangeGone"));
    enter(w, QStringLiteral("M1"), QStringLiteral("M9"), QStringLiteral("N"));
    {
        // Only the fixed beginning is compared, as the text after the line break comes from the
        // engine and differs between engines.
        ScriptedDialogs boxes{
            ExpectedDialog::startingWith(QMessageBox::Critical, AppTitle, "换卡失败，客户资料没有任何更改。\n")};
        click(w.SpeedButton1);
    }
    // The table must have its name back before logRows can count it further down.
    db().exec(QStringLiteral("alter table cardChangeGone rename to cardChange"));
    EXPECT_EQ(state(), before);
    // Another counter giving the number away meanwhile meets the key: the
    // customer's rows were moved first and come back.
    EXPECT_THROW(CardChange::apply(db(), QStringLiteral("M1"), QStringLiteral("M2"), QStringLiteral("N"), *w.ADOQuery1),
                 DbError);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(logRows(), 0);
}

// Many bills can share the number 999999999, so renaming it would hand them all to one member.
// Bill W1 is on that number and would reveal such a change in out_stock as well as in
// customer_master.
TEST_P(CardManageTest, TheWalkInCustomerIsNeverChanged)
{
    addBill(QStringLiteral("W1"), QStringLiteral("999999999"));
    TCardManageForm w;
    w.show();
    // The look-up itself does find the walk-in customer and fills in his number; the refusal comes
    // only when the change is submitted.
    typeInto(w.DBEdit2, QStringLiteral("999999999"));
    QTest::keyClick(w.DBEdit2, Qt::Key_Return);
    EXPECT_EQ(w.DBEdit1->text(), QStringLiteral("999999999"));
    typeInto(w.DBEdit3, QStringLiteral("M8"));
    typeInto(w.DBEdit4, QStringLiteral("N8"));
    change(w, "散客资料不能更改！");
    // The cursor lands on the old number, the entry that has to be corrected.
    EXPECT_EQ(w.focusWidget(), w.DBEdit1);
    EXPECT_EQ(read(QStringLiteral("select out_s_cust_no from out_stock where out_s_no = 'W1'")),
              QStringLiteral("999999999"));
    EXPECT_EQ(rows(QStringLiteral("customer_master"), QStringLiteral("cust_no"), QStringLiteral("999999999")), 1);
    EXPECT_EQ(logRows(), 0);
    // The refusal also sits in apply, so a caller that does not go through the window meets it
    // too.
    EXPECT_THROW(CardChange::apply(db(), QStringLiteral("999999999"), QStringLiteral("M8"), QStringLiteral("N8"),
                                   *w.ADOQuery1),
                 DbError);
    EXPECT_EQ(rows(QStringLiteral("customer_master"), QStringLiteral("cust_no"), QStringLiteral("999999999")), 1);
}

TEST_P(CardManageTest, TheCardFollowsItsCustomer)
{
    // M1's points card OLD1: a range of its one number, issued to him, and a
    // bill that earned 7 points on it. M3 and M4 share "XX", nobody's card.
    const QDate today = QDate::currentDate();
    // A range from today to today is still valid at any hour of the day, because ranges hold
    // through their last day.
    addScoreCard(QStringLiteral("OLD1"), QStringLiteral("OLD1"), QStringLiteral("金卡"), today, today);
    addScoreCard(QStringLiteral("XX"), QStringLiteral("XX"), QStringLiteral("普通"), today, today);
    publish(QStringLiteral("M1"), QStringLiteral("OLD1"), QStringLiteral("OLD1"));
    addCardBill(QStringLiteral("B2"), QStringLiteral("M1"), QStringLiteral("OLD1"), QDateTime::currentDateTime(), 7);
    addMember(QStringLiteral("M3"), QStringLiteral("XX"), 0, 0, 0);
    addMember(QStringLiteral("M4"), QStringLiteral("XX"), 0, 0, 0);
    addCardBill(QStringLiteral("B3"), QStringLiteral("M3"), QStringLiteral("XX"), QDateTime::currentDateTime(), 2);
    ResetTotals::run(db());
    // The 7 points are those of B2 alone: neither bill B1 nor the payment of 5 from SetUp shows in
    // GetScore. Stopping here if the figure is off keeps the comparison after the change
    // meaningful.
    ASSERT_EQ(count(QStringLiteral("select GetScore from customer_master where cust_no = 'M1'")), 7);

    TCardManageForm w;
    w.show();
    enter(w, QStringLiteral("M1"), QStringLiteral("M9"), QStringLiteral("NEW9"));
    change(w);
    const QDateTime now = DataModule1->GetServerTime();
    // The new number earns points with the old one's type; the old one opens
    // no walk-in bill with points.
    EXPECT_EQ(ScoreCards::typeOfSingleCard(db(), QStringLiteral("NEW9"), now), QStringLiteral("金卡"));
    // The range query is the wider check for the old number, since it would find OLD1 inside a
    // longer range as well as in a range of its own.
    EXPECT_TRUE(ScoreCards::typeOfCardInRange(db(), QStringLiteral("OLD1"), now).isEmpty());
    // Both ends have to move. With only one of them rewritten the range would run between NEW9 and
    // OLD1 and no longer mean a single card.
    EXPECT_EQ(count(QStringLiteral("select count(*) from CardPublish where CustomerNo = 'M9' and CardStartNo = 'NEW9' "
                                   "and CardEndNo = 'NEW9'")),
              1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from CardPublish where CardStartNo = 'OLD1'")), 0);
    EXPECT_EQ(read(QStringLiteral("select ScoreCardNo from out_stock where out_s_no = 'B2'")), QStringLiteral("NEW9"));
    // What the points rebuild counts is what it counted before.
    ResetTotals::run(db());
    EXPECT_EQ(count(QStringLiteral("select GetScore from customer_master where cust_no = 'M9'")), 7);

    // A number several customers share moves nothing but the customer's own card.
    enter(w, QStringLiteral("M3"), QStringLiteral("M3"), QStringLiteral("N3"));
    change(w);
    // M4 still holds XX, so its range keeps number and type, and B3 keeps the card it was earned
    // on; only M3's own card_no becomes N3.
    EXPECT_EQ(ScoreCards::typeOfSingleCard(db(), QStringLiteral("XX"), now), QStringLiteral("普通"));
    EXPECT_EQ(read(QStringLiteral("select ScoreCardNo from out_stock where out_s_no = 'B3'")), QStringLiteral("XX"));
    EXPECT_EQ(read(QStringLiteral("select card_no from customer_master where cust_no = 'M3'")), QStringLiteral("N3"));
}

TEST_P(CardManageTest, ACardIssuedUnderTheCustomerNumberFollowsItToo)
{
    // M1 had no card number when his points card was issued: it is his
    // customer number, and a bill earned 4 points on it.
    const QDate today = QDate::currentDate();
    addScoreCard(QStringLiteral("M1"), QStringLiteral("M1"), QStringLiteral("银卡"), today, today);
    publish(QStringLiteral("M1"), QStringLiteral("M1"), QStringLiteral("M1"));
    addCardBill(QStringLiteral("B2"), QStringLiteral("M1"), QStringLiteral("M1"), QDateTime::currentDateTime(), 4);
    TCardManageForm w;
    w.show();
    // Two numbers change at once: the card from OLD1 to NEW9 and the customer from M1 to N1. The
    // range was issued under M1, so it must end up as N1 and not as NEW9.
    enter(w, QStringLiteral("M1"), QStringLiteral("N1"), QStringLiteral("NEW9"));
    change(w);
    const QDateTime now = DataModule1->GetServerTime();
    // N1 earns with it; M1 typed at the counter opens no walk-in bill with points.
    EXPECT_EQ(ScoreCards::typeOfSingleCard(db(), QStringLiteral("N1"), now), QStringLiteral("银卡"));
    EXPECT_TRUE(ScoreCards::typeOfCardInRange(db(), QStringLiteral("M1"), now).isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from CardPublish where CustomerNo = 'N1' and CardStartNo = 'N1'")), 1);
    EXPECT_EQ(read(QStringLiteral("select ScoreCardNo from out_stock where out_s_no = 'B2'")), QStringLiteral("N1"));
    ResetTotals::run(db());
    EXPECT_EQ(count(QStringLiteral("select GetScore from customer_master where cust_no = 'N1'")), 4);

    // A new card number that is his old customer number keeps the card there.
    enter(w, QStringLiteral("N1"), QStringLiteral("P1"), QStringLiteral("N1"));
    change(w);
    // Customer number N1 becomes P1, but the range stays on N1 because that is now his card
    // number.
    EXPECT_EQ(ScoreCards::typeOfSingleCard(db(), QStringLiteral("N1"), now), QStringLiteral("银卡"));
}

// Moving OLD1's range onto NEW1 would leave two ranges for one number, and since the older one
// decides, the card's type could change from 银卡 to 金卡.
TEST_P(CardManageTest, ANewCardThatHasItsRangesAlreadyTakesNoSecondOne)
{
    const QDate today = QDate::currentDate();
    addScoreCard(QStringLiteral("OLD1"), QStringLiteral("OLD1"), QStringLiteral("金卡"), today, today);
    addScoreCard(QStringLiteral("NEW1"), QStringLiteral("NEW1"), QStringLiteral("银卡"), today, today);
    publish(QStringLiteral("M1"), QStringLiteral("OLD1"), QStringLiteral("OLD1"));
    publish(QStringLiteral("M1"), QStringLiteral("NEW1"), QStringLiteral("NEW1"));
    addCardBill(QStringLiteral("B2"), QStringLiteral("M1"), QStringLiteral("OLD1"), QDateTime::currentDateTime(), 7);
    TCardManageForm w;
    w.show();
    enter(w, QStringLiteral("M1"), QStringLiteral("M1"), QStringLiteral("NEW1"));
    change(w);
    // Two rows stood here before the change. A count of one rules out both a leftover OLD1 and a
    // doubled NEW1.
    EXPECT_EQ(count(QStringLiteral("select count(*) from ScoreCard where CardStartNo in ('OLD1', 'NEW1')")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from CardPublish where CardStartNo in ('OLD1', 'NEW1')")), 1);
    // The bill was earned on OLD1, whose range is gone, and its 7 points must still be counted.
    ResetTotals::run(db());
    EXPECT_EQ(count(QStringLiteral("select GetScore from customer_master where cust_no = 'M1'")), 7);
}

TEST_P(CardManageTest, SameNumberChangesOnlyTheCardAndAnUnknownCardIsEmptied)
{
    TCardManageForm w;
    w.show();
    typeInto(w.DBEdit2, QStringLiteral("NOCARD"));
    {
        // An unknown card is reported with the same words as an unknown number; the field is then
        // emptied and keeps the focus, ready for another try.
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "该会员编码不存！"}};
        QTest::keyClick(w.DBEdit2, Qt::Key_Return);
    }
    EXPECT_TRUE(w.DBEdit2->text().isEmpty());
    EXPECT_EQ(w.focusWidget(), w.DBEdit2);

    enter(w, QStringLiteral("M1"), QStringLiteral("M1"), QStringLiteral("NEW1"));
    change(w);
    // M1 as its own new number must not be refused as already taken, so the check for other
    // holders has to leave the customer himself out.
    EXPECT_EQ(state(), QStringLiteral("M1 NEW1 M1 M1 M1 M1"));
    EXPECT_EQ(logRows(), 1);
}

// The TEST_P bodies above run only through an instantiation of their fixture.
QUOM_INSTANTIATE_ENGINES(CardManageTest);
}
