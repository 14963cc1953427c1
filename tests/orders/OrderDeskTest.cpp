/*
 * Follows orders through the retouch, colour and enlarge desks. The first two tests call
 * OrderSql::mark directly and check when a mark or its withdrawal is written; the others work the
 * desk windows, their lists and their search boxes. An order passes the steps in sequence, so a
 * desk lists an order only once the step before is done, and a mark can be taken back only while
 * the next step is not. The login number in DataModule1 is shared state that decides who is
 * marking, so tests that mark through a window set it first.
 */
#include <QApplication>
#include <QTest>
#include <QTreeView>

#include "orders/OrderSteps.h"
#include "tests/orders/OrderFixture.h"

namespace {
class OrderDeskTest : public OrderTest
{
protected:
    template <class D>
    std::unique_ptr<D> desk()
    {
        auto d = std::make_unique<D>();
        d->show();
        return d;
    }
    // False also when the order does not exist, since the count is then 0.
    bool flag(const char *column, const QString &no)
    {
        return count(QStringLiteral("select count(*) from out_stock where out_s_no = ? and %1 = ?").arg(QLatin1String(column)),
                     {no, true})
            == 1;
    }
};

using Step = OrderSql::Step;
}

TEST_P(OrderDeskTest, AMarkOrUnmarkWritesOnlyFromTheStateTheDeskListed)
{
    // One attempt on a fresh order: stepsDone brings it to its starting state, on tells marking
    // from taking back, and written is the result expected from mark().
    struct Case
    {
        const char *name;
        Step step;
        int stepsDone;      // steps marked before, in order
        bool on;
        const char *markedBy;
        bool written;
    };
    // A step needs the one before it and must not be done yet, so colour is refused at 0 steps and
    // written at 1. Taking back needs the same staff number and no later step: A001 gets his
    // retouch back at 1 step but not at 2, where colour already builds on it.
    const Case cases[] = {
        {"retouch an untouched order", Step::Retouch, 0, true, nullptr, true},
        {"colour before retouch", Step::Colour, 0, true, nullptr, false},
        {"colour after retouch", Step::Colour, 1, true, nullptr, true},
        {"enlarge after colour", Step::Enlarge, 2, true, nullptr, true},
        {"retouch twice", Step::Retouch, 1, true, nullptr, false},
        {"take back own retouch", Step::Retouch, 1, false, "A001", true},
        {"take back another's retouch", Step::Retouch, 1, false, "B002", false},
        {"take back retouch after colour", Step::Retouch, 2, false, "A001", false},
        {"take back own enlargement", Step::Enlarge, 3, false, "A001", true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString no = QStringLiteral("K%1").arg(++n);
        addOrder(no, QStringLiteral("正常"), c.stepsDone);
        // Overwrites the staff number left by addOrder, so that the case decides whose mark it is.
        // The column name comes from OrderSql because it cannot be bound.
        if (c.markedBy)
            db().exec(QStringLiteral("update out_stock set %1 = ? where out_s_no = ?").arg(OrderSql::staffColumn(c.step)),
                      {QString::fromLatin1(c.markedBy), no});
        EXPECT_EQ(OrderSql::mark(db(), c.step, no, c.on, QStringLiteral("A001")), c.written);
        const QString staff = db().scalar(QStringLiteral("select %1 from out_stock where out_s_no = ?")
                                              .arg(OrderSql::staffColumn(c.step)),
                                          {no})
                                  .toString();
        // The staff column is compared only after a write: the marker's number when marked, empty
        // when taken back.
        if (c.written) {
            EXPECT_EQ(staff, c.on ? QStringLiteral("A001") : QString());
        }
    }
    // A settled or voided order takes no mark.
    addOrder(QStringLiteral("S1"), QStringLiteral("正常"), 0);
    db().exec(QStringLiteral("update out_stock set DJState = '结帐' where out_s_no = 'S1'"));
    addOrder(QStringLiteral("V1"), QStringLiteral("正常"), 0);
    // The brackets are needed because Delete is an SQL keyword.
    db().exec(QStringLiteral("update out_stock set [Delete] = 'Offline' where out_s_no = 'V1'"));
    for (const char *no : {"S1", "V1"})
        EXPECT_FALSE(OrderSql::mark(db(), Step::Retouch, QString::fromLatin1(no), true, QStringLiteral("A001")));
}

TEST_P(OrderDeskTest, TwoCountersMarkingOneOrderWriteOnce)
{
    addOrder(QStringLiteral("K1"), QStringLiteral("正常"), 0);
    // A second connection to the same database stands in for the other counter. Its mark comes
    // after the first one is stored, finds the order already retouched and returns false, so A001
    // stays as the marker.
    Connection other(folder->params());
    EXPECT_TRUE(OrderSql::mark(db(), Step::Retouch, QStringLiteral("K1"), true, QStringLiteral("A001")));
    EXPECT_FALSE(OrderSql::mark(other, Step::Retouch, QStringLiteral("K1"), true, QStringLiteral("B002")));
    EXPECT_EQ(db().scalar(QStringLiteral("select out_s_XP_No from out_stock where out_s_no = 'K1'")).toString(),
              QStringLiteral("A001"));
}

TEST_P(OrderDeskTest, DoubleClickMarksAndOnlyTheMarkerTakesItBack)
{
    DataModule1->LoginNo = QStringLiteral("A001");
    addOrder(QStringLiteral("K1"), QStringLiteral("预收"), 1);
    // K2 has no retouch yet, so the colour desk must leave it out of its list.
    addOrder(QStringLiteral("K2"), QStringLiteral("正常"), 0);
    auto ts = desk<TOrderTSForm>();
    EXPECT_EQ(ts->windowTitle(), QStringLiteral("订单调色"));
    EXPECT_FALSE(ts->RadioGroup1->isEnabled());
    EXPECT_TRUE(ts->RadioGroup2->isEnabled());
    ts->RzBitBtn1Click();
    ASSERT_EQ(ts->ADOQuery1->recordCount(), 1);   // only the retouched order, of either kind
    EXPECT_EQ(ts->ADOQuery1->asString(QStringLiteral("CustName")), QStringLiteral("王芳"));
    ts->dxDBGrid1DblClick();
    EXPECT_TRUE(flag("TSState", QStringLiteral("K1")));
    EXPECT_EQ(ts->ADOQuery1->recordCount(), 0);   // re-read: marked orders leave the open list

    // Index 0 lists the orders already marked at this desk, index 1 those still open.
    ts->RadioGroup2->setItemIndex(0);
    ts->RzBitBtn1Click();
    ASSERT_EQ(ts->ADOQuery1->recordCount(), 1);
    // Only the login changes; the list still shows K1 with A001 as its marker, and the refusal
    // names him.
    DataModule1->LoginNo = QStringLiteral("B002");
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "只有工号：A001才可取消。")};
        ts->dxDBGrid1DblClick();
    }
    EXPECT_TRUE(flag("TSState", QStringLiteral("K1")));
    DataModule1->LoginNo = QStringLiteral("A001");
    ts->dxDBGrid1DblClick();
    EXPECT_FALSE(flag("TSState", QStringLiteral("K1")));
    // Taking back clears the staff number as well as the flag.
    EXPECT_TRUE(db().scalar(QStringLiteral("select out_s_TS_No from out_stock where out_s_no = 'K1'")).isNull());

    // A stale list: the next desk moved the order meanwhile, nothing is written.
    ts->RadioGroup2->setItemIndex(1);
    ts->RzBitBtn1Click();
    // K1 is back to being only retouched, so colour has to be marked before enlargement.
    OrderSql::mark(db(), Step::Colour, QStringLiteral("K1"), true, QStringLiteral("A001"));
    OrderSql::mark(db(), Step::Enlarge, QStringLiteral("K1"), true, QStringLiteral("C003"));
    ts->RadioGroup2->setItemIndex(0);
    ts->RzBitBtn1Click();
    EXPECT_EQ(ts->ADOQuery1->recordCount(), 0);   // enlarged: no longer this desk's to take back
}

// Enter on the row does at each desk what the double click does.
TEST_P(OrderDeskTest, EnterOnTheRowMarksItAtEachDesk)
{
    DataModule1->LoginNo = QStringLiteral("A001");
    addOrder(QStringLiteral("K1"), QStringLiteral("预收"), 0);
    // The ASSERTs leave only this lambda, and the flag checks after each call then show the
    // failure.
    const auto enterOnTheRow = [](TOrderStepForm &d) {
        d.activateWindow();
        // Qt reports a focus widget only for an active window, so the key press below has to wait
        // for that.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.RzBitBtn1Click();
        ASSERT_EQ(d.ADOQuery1->recordCount(), 1);
        d.dxDBGrid1->view()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    // The window lives until the end of this statement, so each desk is gone before the next one
    // opens. The order of the desks matters: K1 reaches each list through the mark set just
    // before.
    enterOnTheRow(*desk<TOrderXPForm>());
    EXPECT_TRUE(flag("XPState", QStringLiteral("K1")));
    enterOnTheRow(*desk<TOrderTSForm>());
    EXPECT_TRUE(flag("TSState", QStringLiteral("K1")));
    enterOnTheRow(*desk<TOrderKPForm>());
    EXPECT_TRUE(flag("KPState", QStringLiteral("K1")));
}

TEST_P(OrderDeskTest, CustomerTextMatchesPartOfTheCodeLiterally)
{
    for (const char *code : {"123", "9120", "45", "1%2"}) {
        db().exec(QStringLiteral("insert into customer_master(cust_no, cust_name, card_state) values (?, ?, '正常')"),
                  {QString::fromLatin1(code), QString::fromLatin1(code)});
        addOrder(QStringLiteral("K") + QString::fromLatin1(code), QStringLiteral("正常"), 0, QString::fromLatin1(code));
    }
    // "12" is found at the start of 123 and inside 9120. "%" is taken as a plain character and
    // finds only 1%2; as a wildcard it would match all four codes. The blanks around 45 are
    // dropped.
    const struct { const char *typed; QStringList found; } cases[] = {
        {"12", {"K123", "K9120"}}, {"%", {"K1%2"}}, {"  45 ", {"K45"}}};
    auto xp = desk<TOrderXPForm>();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        xp->ComboBox1->setEditText(QString::fromLatin1(c.typed));
        xp->RzBitBtn1Click();
        QStringList found;
        for (int r = 0; r < xp->ADOQuery1->recordCount(); ++r)
            found << xp->ADOQuery1->valueAt(r, xp->ADOQuery1->fieldIndex(QStringLiteral("out_s_no"))).toString();
        EXPECT_EQ(found, c.found);
    }
}

TEST_P(OrderDeskTest, PeriodBoxesReversedHalfFilledOrLeftAsOpened)
{
    const QDateTime now = DataModule1->GetServerTime();
    addOrder(QStringLiteral("OLD"), QStringLiteral("正常"), 0, QStringLiteral("M001"), now.addDays(-5));
    addOrder(QStringLiteral("NEW"), QStringLiteral("正常"), 0, QStringLiteral("M001"), now.addSecs(-30));
    auto xp = desk<TOrderXPForm>();
    auto run = [&] {
        xp->RzBitBtn1Click();
        QStringList found;
        for (int r = 0; r < xp->ADOQuery1->recordCount(); ++r)
            found << xp->ADOQuery1->valueAt(r, xp->ADOQuery1->fieldIndex(QStringLiteral("out_s_no"))).toString();
        return found;
    };
    // With the boxes as the window filled them, the order from five days ago lies outside the
    // period.
    EXPECT_EQ(run(), QStringList{QStringLiteral("NEW")});

    // A window opened yesterday still lists today's orders: the end it was
    // given is read as the end of the current day until the operator types one.
    xp->RzMaskEdit2->setText(now.addDays(-1).toString(QStringLiteral("yyyy-MM-dd 23:59:00")));
    xp->RzMaskEdit1->setText(now.addDays(-2).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    EXPECT_EQ(run(), QStringList{QStringLiteral("NEW")});

    const QString from = now.addDays(-6).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString to = now.addDays(-4).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    xp->RzMaskEdit1->setText(to);   // reversed: as the two exchanged
    xp->RzMaskEdit2->setText(from);
    // Stands for the operator's typing. Without it the end would be read as the end of today, and
    // the period from four days ago until then would find NEW instead of OLD.
    emit xp->RzMaskEdit2->textEdited(from);
    EXPECT_EQ(run(), QStringList{QStringLiteral("OLD")});

    xp->RzMaskEdit1->clear();   // one box empty: every time
    EXPECT_EQ(run(), (QStringList{QStringLiteral("NEW"), QStringLiteral("OLD")}));

    // The list from the run before stays in place, which is why both orders are still expected
    // after the error box.
    xp->RzMaskEdit1->setText(QStringLiteral("2026-03-0"));   // half filled: told, the list kept
    {
        ScriptedDialogs boxes{ExpectedDialog::startingWith(QMessageBox::Critical, AppTitle, "'2026-03-0")};
        EXPECT_EQ(run(), (QStringList{QStringLiteral("NEW"), QStringLiteral("OLD")}));
    }
    {
        // The start box still holds the half-filled date here, so a timer that reported it would
        // open a box this script does not expect.
        ScriptedDialogs none;   // the timer skips it without a box
        xp->timerQuery();
    }
}

QUOM_INSTANTIATE_ENGINES(OrderDeskTest);
