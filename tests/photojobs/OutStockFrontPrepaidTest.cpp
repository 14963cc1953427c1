/*
 * Drives the prepaid order window by keystrokes, grid edits and scripted dialogs, then compares
 * the order it holds with what reaches the database. The fixture keeps one window per test: open()
 * makes and shows it, and the other helpers act on it, so open() must come first. A deposit here
 * is the number of rolls times 20.00 less the customer's balance, never below zero, and the
 * order's memo is composed from the same count. Later tests cover refused and failed saves,
 * payment, receipts, a lost server connection and amounts too large to record. A dialog a step
 * will raise is scripted before that step.
 */
#include <QCheckBox>
#include <QScrollBar>

#include "core/CodeConfirm.h"
#include "counter/CashForm.h"
#include "photojobs/OutStockFrontPrepaid.h"
#include "platform/base/PasswordHash.h"
#include "platform/db/DbError.h"
#include "tests/photojobs/PrepaidFixture.h"

namespace {

class OutStockFrontPrepaidTest : public PrepaidTest
{
protected:
    // The window is destroyed before the base fixture tears down, so it does not outlive what that
    // fixture set up.
    void TearDown() override
    {
        window.reset();
        PrepaidTest::TearDown();
    }

    TOutStockFrontPrepaid_FM &open()
    {
        // A window already made is kept, which lets a test build it under conditions of its own
        // and then call open() merely to show it.
        if (!window)
            window = std::make_unique<TOutStockFrontPrepaid_FM>();
        show(*window);
        return *window;
    }

    // Selects the old code first, so the typed one replaces it instead of being added to it. The
    // Enter commits the code; a test that needs it still pending types into the box itself.
    void customer(const QString &code)
    {
        TOutStockFrontPrepaid_FM &w = *window;
        w.RzDBButtonEdit1->setFocus();
        w.RzDBButtonEdit1->selectAll();
        QTest::keyClicks(w.RzDBButtonEdit1, code);
        key(Qt::Key_Return);
    }

    // Writes straight into the model at the current roll line, without an editor. The window's
    // checks then wait for Enter or for the focus to leave the grid.
    void cell(int column, const QString &text)
    {
        QAbstractItemModel *m = window->RollGrid->model();
        // A failed ASSERT ends this helper only; the calling test goes on.
        ASSERT_TRUE(m->setData(m->index(window->RollItems->recNo(), column), text));
    }

    // Fills the current roll line (the New default, or the line the last
    // quantity appended): code, Enter, quantity, Enter.
    void roll(const QString &code, const QString &num)
    {
        TOutStockFrontPrepaid_FM &w = *window;
        w.RollGrid->setFocus();
        // Enter acts on the selected column, so the goods column is chosen first. A good code
        // moves the selection to the quantity, which the ASSERT below confirms before the quantity
        // is written.
        w.RollGrid->setSelectedIndex(TOutStockFrontPrepaid_FM::RollGoodsNo);
        cell(TOutStockFrontPrepaid_FM::RollGoodsNo, code);
        QTest::keyClick(w.RollGrid, Qt::Key_Return);
        ASSERT_EQ(w.RollGrid->SelectedIndex(), TOutStockFrontPrepaid_FM::RollNum);
        cell(TOutStockFrontPrepaid_FM::RollNum, num);
        QTest::keyClick(w.RollGrid, Qt::Key_Return);
    }

    // Starts the next order whatever the window shows.
    void fresh()
    {
        TOutStockFrontPrepaid_FM &w = *window;
        // An unsaved new order is cancelled and the mode set to the one a save leaves, so that the
        // New click starts from the same state in both cases.
        if (w.billMode() == QStringLiteral("新增帐单")) {
            w.ADOQuery1->cancel();
            w.SetBillMode(QStringLiteral("保存"));
        }
        w.RzBitBtn7Click();
    }

    // Reads the header in the window's own dataset, saved or not; the tests use stored() with a
    // bill number for what the database holds.
    QString header(const char *field) { return window->ADOQuery1->asString(QLatin1String(field)); }
    QString money(const char *field) { return window->ADOQuery1->asMoney(QLatin1String(field)).toString(); }

    // For saves that succeed: the print question is scripted before F10, since the dialog appears
    // while the key is being handled.
    void save()
    {
        ScriptedDialogs boxes{printQuestion()};
        key(Qt::Key_F10);
    }

    // Empty until open() or a test fills it. The helpers above dereference it unchecked, so a test
    // with a window of its own cannot use them.
    std::unique_ptr<TOutStockFrontPrepaid_FM> window;
};

}

TEST_P(OutStockFrontPrepaidTest, ShowStartsAnOrderWithOneRollOfTheDefaults)
{
    TOutStockFrontPrepaid_FM &w = open();
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    EXPECT_EQ(header("out_s_type"), QStringLiteral("预收"));
    EXPECT_EQ(header("Sended"), QStringLiteral("1"));
    EXPECT_EQ(header("out_s_cust_no"), QStringLiteral("999999999"));
    EXPECT_TRUE(header("out_s_no").isEmpty());   // NOOrder 0: drawn at the save
    EXPECT_TRUE(w.ADOQuery1->isNull(QStringLiteral("HandleTime")));   // stamped by the sorting
    // The first preset, "今天18点".
    EXPECT_EQ(w.ADOQuery1->asDateTime(QStringLiteral("out_s_readytime")).time(), QTime(18, 0));
    // The order starts with one line already filled, so the default deposit is 1 x 20.00 and the
    // default memo begins with one roll.
    ASSERT_EQ(w.RollItems->recordCount(), 1);
    EXPECT_EQ(w.RollItems->asString(QStringLiteral("GoodsNo")), QStringLiteral("135"));
    EXPECT_EQ(w.RollGrid->cellText(0, TOutStockFrontPrepaid_FM::RollName), QStringLiteral("彩卷冲洗"));
    // Every roll column is in sight: the number of rolls is never cut off.
    EXPECT_EQ(w.RollGrid->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(w.RzButtonEdit1->text(), QStringLiteral("0135"));
    EXPECT_EQ(w.Edit2->text(), QStringLiteral("5寸光面5R"));
    EXPECT_EQ(money("out_s_prepaid"), QStringLiteral("20.00"));
    EXPECT_EQ(header("out_s_memo"), QStringLiteral("1卷，5寸光面5R    要求："));
    EXPECT_EQ(w.RzBitBtn5->isVisible(), false);

    // With NOOrder 1 the number is drawn when the order starts, so it is there before any save.
    DataModule1->NOOrder = 1;
    fresh();
    EXPECT_FALSE(header("out_s_no").isEmpty());
}

// Each case sets the member's balance, starts an order and enters its rolls. With a balance of 30,
// two rolls ask 40 - 30 = 10.00; with 50 the result would be -10 and is held at 0.00; a debt of 10
// raises one roll to 20 + 10 = 30.00.
TEST_P(OutStockFrontPrepaidTest, TheDepositCountsWholeRollsAgainstTheBalanceShown)
{
    const struct { const char *customer, *balance; QStringList rolls; const char *deposit; int count; } cases[] = {
        {nullptr, "0", {QStringLiteral("1")}, "20.00", 1},
        {"M001", "30", {QStringLiteral("2")}, "10.00", 2},
        {"M001", "40", {QStringLiteral("2")}, "0.00", 2},
        {"M001", "50", {QStringLiteral("2")}, "0.00", 2},
        {"M001", "-10", {QStringLiteral("1")}, "30.00", 1},
        {nullptr, "0", {QStringLiteral("1.5"), QStringLiteral("2.5")}, "80.00", 4},   // halves to even: 2 + 2
    };
    TOutStockFrontPrepaid_FM &w = open();
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(c.balance), c.rolls.join(QLatin1Char(' ')),
                                                    QLatin1String(c.deposit)).toStdString());
        // The balance is changed before the customer is entered, so the lookup reads the new value
        // and not that of the case before.
        db().exec(QStringLiteral("update customer_master set LeftAmount = ? where cust_no = 'M001'"),
                  {QString::fromLatin1(c.balance)});
        fresh();
        if (c.customer)
            customer(QString::fromLatin1(c.customer));
        // A member's balance shows two decimals, as in 30.00, while the untouched walk-in shows a
        // bare 0.
        EXPECT_EQ(w.RzEdit2->text(), Money::parse(QString::fromLatin1(c.balance)).toString(c.customer ? 2 : 0));
        // The first roll overwrites the default line and later ones fill the line the previous
        // Enter appended. The blank line left at the end adds nothing to the count.
        for (const QString &r : c.rolls)
            roll(QStringLiteral("135"), r);
        EXPECT_EQ(money("out_s_prepaid"), QString::fromLatin1(c.deposit));
        EXPECT_EQ(w.RollCount, c.count);
        EXPECT_TRUE(header("out_s_memo").startsWith(QString::number(c.count) + QStringLiteral("卷，")));
    }

    // Leaving the customer box does not change it; leaving the grid does.
    db().exec(QStringLiteral("update customer_master set LeftAmount = -10 where cust_no = 'M001'"));
    fresh();
    customer(QStringLiteral("M001"));
    // Still the 20.00 worked out for the walk-in. Leaving the grid is what brings in the balance:
    // 20 - (-10) = 30.00.
    EXPECT_EQ(money("out_s_prepaid"), QStringLiteral("20.00"));
    w.RollGrid->setFocus();
    w.DBEdit9->setFocus();
    EXPECT_EQ(money("out_s_prepaid"), QStringLiteral("30.00"));
}

// The member's balance of 100 covers two rolls, so his deposit is 0.00. Were that balance carried
// into the next order, its single roll would also ask 0.00 instead of the 20.00 expected at the
// end.
TEST_P(OutStockFrontPrepaidTest, NewAfterAMembersOrderStartsFromTheWalkIn)
{
    db().exec(QStringLiteral("update customer_master set LeftAmount = 100 where cust_no = 'M001'"));
    TOutStockFrontPrepaid_FM &w = open();
    customer(QStringLiteral("M001"));
    roll(QStringLiteral("135"), QStringLiteral("2"));
    EXPECT_EQ(money("out_s_prepaid"), QStringLiteral("0.00"));
    save();
    ASSERT_EQ(w.Saved, 1);
    key(Qt::Key_F8);
    EXPECT_TRUE(w.RzEdit1->text().isEmpty());
    EXPECT_EQ(w.RzEdit2->text(), QStringLiteral("0"));
    EXPECT_EQ(money("out_s_prepaid"), QStringLiteral("20.00"));
}

TEST_P(OutStockFrontPrepaidTest, TheMemoNamesRollsPrintsAndEveryRequirementTab)
{
    // Stored before the window is opened, so that its tabs include them. The four choices are of
    // two types and so give two tabs; the one with the lowest last argument comes first in its tab
    // and is chosen by default.
    addRequire(QStringLiteral("纸面"), QStringLiteral("光面"), 2);
    addRequire(QStringLiteral("纸面"), QStringLiteral("绒面"), 1);
    addRequire(QStringLiteral("边框"), QStringLiteral("无边"), 1);
    addRequire(QStringLiteral("边框"), QStringLiteral("白边"), 2);
    TOutStockFrontPrepaid_FM &w = open();
    ASSERT_EQ(w.RzPageControl1->count(), 2);
    EXPECT_EQ(w.RzPageControl1->tabText(0), QStringLiteral("纸面"));   // tabs in type order, choices by Rorder
    EXPECT_EQ(w.RequireGroups[0]->itemText(0), QStringLiteral("绒面"));
    EXPECT_EQ(header("out_s_memo"), QStringLiteral("1卷，5寸光面5R    要求：  绒面  无边"));
    // The second choice of the second tab replaces only that tab's part of the memo; the first tab
    // keeps its own.
    w.RequireGroups[1]->findChildren<QRadioButton *>()[1]->click();
    EXPECT_EQ(header("out_s_memo"), QStringLiteral("1卷，5寸光面5R    要求：  绒面  白边"));
    w.RzButtonEdit1->setText(QStringLiteral("01"));   // no such goods while typing: no message
    // An unknown code leaves the goods name empty, while the count and the chosen requirements
    // stay.
    EXPECT_EQ(header("out_s_memo"), QStringLiteral("1卷，    要求：  绒面  白边"));
}

// The memo's head takes 16 characters and each choice 22, two spaces and 20 of text, so the full
// memo would have 16 + 11 x 22 = 258. The cut at 200 falls inside the ninth choice.
TEST_P(OutStockFrontPrepaidTest, ElevenRequirementTypesGiveElevenTabsAndTheMemoIsCutTo200)
{
    // The types are padded to two digits so that text order is also number order; unpadded, T10
    // would sort before T2.
    for (int t = 1; t <= 11; ++t)
        addRequire(QStringLiteral("T%1").arg(t, 2, 10, QLatin1Char('0')), QStringLiteral("要求%1").arg(t, 18, 10, QLatin1Char('0')), 1);
    TOutStockFrontPrepaid_FM &w = open();
    EXPECT_EQ(w.RzPageControl1->count(), 11);
    const QString memo = header("out_s_memo");
    EXPECT_EQ(memo.size(), 200);   // 11 choices of 20 characters: cut as a typed memo is
    EXPECT_TRUE(memo.startsWith(QStringLiteral("1卷，5寸光面5R    要求：  要求000000000000000001  ")));
    // A choice past the memo's cut can still be set and read on its tab.
    w.RequireGroups[10]->setItemIndex(0);
    EXPECT_EQ(w.RequireGroups[10]->itemText(0), QStringLiteral("要求000000000000000011"));
}

// Builds an order of two good lines and two the save must refuse, removes the bad ones as a clerk
// would, and checks the stored header, the item rows and the member's totals.
TEST_P(OutStockFrontPrepaidTest, SaveWritesTheRollsThePrintRowAndTheMembersDeposit)
{
    TOutStockFrontPrepaid_FM &w = open();
    customer(QStringLiteral("M001"));   // balance 50: two rolls ask for nothing, four for 30
    roll(QStringLiteral("135"), QStringLiteral("1.5"));
    // Written without roll(), because Enter on this code raises a dialog that has to be scripted
    // first.
    cell(TOutStockFrontPrepaid_FM::RollGoodsNo, QStringLiteral("ZZ9"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "没有此编码的商品，请重新输入编码！")};
        QTest::keyClick(w.RollGrid, Qt::Key_Return);   // refused, yet the line stays
    }
    cell(TOutStockFrontPrepaid_FM::RollNum, QStringLiteral("3"));
    // The quantity column is selected by hand here, as no accepted code has moved the selection to
    // it.
    w.RollGrid->setSelectedIndex(TOutStockFrontPrepaid_FM::RollNum);
    QTest::keyClick(w.RollGrid, Qt::Key_Return);
    cell(TOutStockFrontPrepaid_FM::RollNum, QStringLiteral("1"));   // a line without goods
    w.RollGrid->setSelectedIndex(TOutStockFrontPrepaid_FM::RollNum);
    QTest::keyClick(w.RollGrid, Qt::Key_Return);
    roll(QStringLiteral("135"), QStringLiteral("2.5"));
    w.DBEdit9->setFocus();   // leaving the grid drops the untouched new line: 2 + 3 + 1 + 2 rolls
    EXPECT_EQ(w.RollItems->recordCount(), 4);
    // Lines with a bad or missing code still count: 8 rolls x 20.00 = 160.00, less the balance of
    // 50.00.
    EXPECT_EQ(money("out_s_prepaid"), QStringLiteral("110.00"));
    w.DBEdit9->selectAll();
    QTest::keyClicks(w.DBEdit9, QStringLiteral("30"));   // typed by hand: saved as typed
    // A line the save cannot take is refused at its cell, never dropped
    // unseen: the clerk takes each off, and the rolls then ask for what was typed.
    const struct { const char *told; int row; } refused[] = {{"没有此编码的商品，请重新输入编码！", 1},
                                                            {"请输入商品编码！", 1}};
    for (const auto &r : refused) {
        {
            ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, QString::fromUtf8(r.told))};
            key(Qt::Key_F10);
        }
        EXPECT_EQ(bills(), 0);
        // The grid has to hold the focus, or the Ctrl+Delete below would not reach the refused
        // line.
        ASSERT_TRUE(w.RollGrid->owns(QApplication::focusWidget()));
        EXPECT_EQ(w.RollItems->recNo(), r.row);
        EXPECT_EQ(w.RollGrid->SelectedIndex(), TOutStockFrontPrepaid_FM::RollGoodsNo);
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "删除记录吗？", QMessageBox::Yes)};
        key(Qt::Key_Delete, Qt::ControlModifier);
    }
    // The lines of 1.5 and 2.5 remain, 2 rolls each, so the deposit is 4 x 20.00 - 50.00 = 30.00.
    EXPECT_EQ(w.RollItems->recordCount(), 2);
    {
        ScriptedDialogs boxes{printQuestion()};
        key(Qt::Key_F10);   // the rolls left ask 80.00 less the balance: the 30.00 typed
    }
    ASSERT_EQ(w.Saved, 1);
    EXPECT_EQ(w.billMode(), QStringLiteral("保存"));
    const QString no = header("out_s_no");
    EXPECT_EQ(stored("out_s_type", no), QStringLiteral("预收"));
    EXPECT_EQ(stored("Sended", no), QStringLiteral("1"));
    EXPECT_EQ(storedMoney("out_s_prepaid", no), QStringLiteral("30.00"));
    EXPECT_EQ(storedMoney("out_s_thispaid", no), QStringLiteral("30.00"));
    // Nothing is sold yet, so the amount is 0.00 and the 30.00 paid stands as a negative unpaid
    // sum.
    EXPECT_EQ(storedMoney("out_s_unpaid", no), QStringLiteral("-30.00"));
    EXPECT_EQ(storedMoney("out_s_amount", no), QStringLiteral("0.00"));
    EXPECT_TRUE(db().scalar(QStringLiteral("select HandleTime from out_stock where out_s_no = ?"), {no}).isNull());
    // The rolls of a prepaid order go to PrepaidItem; the table of sold items stays empty.
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item")), 0);

    Dataset items(&db());
    // Sorting by length first puts numbers kept as text in number order, 9 before 10.
    items.open(QStringLiteral("select ItemNo, GoodsNo, Num, [Type] from PrepaidItem where Out_s_no = ? "
                              "order by length(ItemNo), ItemNo"),
               {no});
    // The quantities are stored rounded, so 1.5 and 2.5 both become 2. The row X carries the print
    // goods with a quantity of zero.
    const struct { const char *itemNo, *goods; double num; const char *type; } expected[] = {
        {"1", "135", 2, "冲卷"}, {"2", "135", 2, "冲卷"}, {"X", "0135", 0, "冲洗"}};
    ASSERT_EQ(items.recordCount(), 3);
    for (const auto &e : expected) {
        SCOPED_TRACE(e.itemNo);
        EXPECT_EQ(items.asString(QStringLiteral("ItemNo")), QLatin1String(e.itemNo));
        EXPECT_EQ(items.asString(QStringLiteral("GoodsNo")), QLatin1String(e.goods));
        EXPECT_EQ(items.asFloat(QStringLiteral("Num")), e.num);
        EXPECT_EQ(items.asString(QStringLiteral("Type")), QString::fromUtf8(e.type));
        items.next();
    }
    // The deposit of 30.00 is added both to what the member has paid, 80.00 to 110.00, and to his
    // balance, 50.00 to 80.00.
    EXPECT_EQ(amount("PaidAmount", QStringLiteral("M001")), QStringLiteral("110.00"));
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("80.00"));
    EXPECT_EQ(amount("ConsumeAmount", QStringLiteral("M001")), QStringLiteral("100.00"));
}

// K150 lies within the card range K100 to K199. Typed in the customer box, it is kept as the
// order's card number while the customer stays the walk-in.
TEST_P(OutStockFrontPrepaidTest, AWalkInOrderTouchesNoCustomerAndKeepsAPointsCard)
{
    addScoreCard(QStringLiteral("K100"), QStringLiteral("K199"), QStringLiteral("积分"),
                 DataModule1->GetServerTime().addDays(30));
    // Read before the order, so the comparison after the save shows that the deposit of 20.00 was
    // not added to the walk-in's record.
    const double walkInPaid = number(QStringLiteral("select PaidAmount from customer_master where cust_no = '999999999'"));
    TOutStockFrontPrepaid_FM &w = open();
    customer(QStringLiteral("K150"));
    EXPECT_EQ(header("out_s_cust_no"), QStringLiteral("999999999"));
    EXPECT_TRUE(w.Edit1->isVisible());
    save();
    const QString no = header("out_s_no");
    EXPECT_EQ(stored("ScoreCardNo", no), QStringLiteral("K150"));
    EXPECT_EQ(storedMoney("out_s_thispaid", no), QStringLiteral("20.00"));
    EXPECT_EQ(number(QStringLiteral("select PaidAmount from customer_master where cust_no = '999999999'")), walkInPaid);
    EXPECT_EQ(amount("PaidAmount", QStringLiteral("M001")), QStringLiteral("80.00"));
}

TEST_P(OutStockFrontPrepaidTest, RefusalsWriteNothing)
{
    // A member with a stored password hash is asked for the password once ConfirmCode is switched
    // on below.
    db().exec(QStringLiteral("update customer_master set Card_Code = ? where cust_no = 'M001'"),
              {PasswordHash::hash(QStringLiteral("1234"))});
    TOutStockFrontPrepaid_FM &w = open();
    w.RzButtonEdit1->setText(QStringLiteral("9999"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "冲洗编号错误！")};
        key(Qt::Key_F10);
    }
    // A refused print code puts the focus back in its box and leaves the order open, so the
    // operator can correct it and go on.
    EXPECT_EQ(QApplication::focusWidget(), w.RzButtonEdit1);
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));

    w.RzButtonEdit1->setText(QStringLiteral("0135"));
    DataModule1->ConfirmCode = true;
    w.RzDBButtonEdit1->setFocus();
    w.RzDBButtonEdit1->selectAll();
    // Typed without the Enter that customer() sends, so the code is still pending when F10 comes
    // and the password question arises during the save itself.
    QTest::keyClicks(w.RzDBButtonEdit1, QStringLiteral("M001"));
    {
        // The password is asked as the box is left; refused, the box is
        // emptied, and the refusal is all the operator is told.
        ScriptedDialogs boxes{ExpectedDialog::modal(QStringLiteral("密码验证"), [](QDialog *d) {
            auto *prompt = static_cast<TCodeConfirmForm *>(d);
            prompt->Confirmed = false;
            prompt->SpeedButton2Click();   // 放弃
            return 0;
        })};
        key(Qt::Key_F10);
    }
    EXPECT_EQ(bills(), 0);
    EXPECT_EQ(w.Saved, 0);
    EXPECT_EQ(amount("PaidAmount", QStringLiteral("M001")), QStringLiteral("80.00"));
}

TEST_P(OutStockFrontPrepaidTest, PayHandsTheDepositToTheCashDialog)
{
    DataModule1->UseCashBox = true;
    const auto previousDrawer = TCashForm::startDrawer;
    TCashForm::startDrawer = [](const QString &) {};
    // Checks that the dialog asks for 2 x 20.00 = 40.00, then either gives up or hands over 50 and
    // confirms.
    auto cash = [](bool pay) {
        return ExpectedDialog::modal(QStringLiteral("收款"), [pay](QDialog *d) {
            auto *form = static_cast<TCashForm *>(d);
            form->show();
            EXPECT_EQ(form->Edit2->text(), QStringLiteral("40.00"));
            if (!pay)
                return int(QDialog::Rejected);
            form->Edit1->setText(QStringLiteral("50"));
            form->Button1->click();
            return 0;
        });
    };
    TOutStockFrontPrepaid_FM &w = open();
    roll(QStringLiteral("135"), QStringLiteral("2"));
    {
        ScriptedDialogs boxes{cash(false)};
        key(Qt::Key_F9);
    }
    // Giving up in the cash dialog saves nothing and leaves the order open, so F9 can be pressed
    // again.
    EXPECT_EQ(bills(), 0);
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    {
        // The dialogs are listed in the order they appear: the cash is taken first, and the print
        // question follows the save.
        ScriptedDialogs boxes{cash(true), printQuestion()};
        key(Qt::Key_F9);
    }
    // Put back before the next ASSERT, which on failure would leave the test and keep the empty
    // hook for the tests after it.
    TCashForm::startDrawer = previousDrawer;
    ASSERT_EQ(bills(), 1);
    // The deposit is stored, not the 50 handed over.
    EXPECT_EQ(storedMoney("out_s_thispaid", header("out_s_no")), QStringLiteral("40.00"));
    EXPECT_EQ(w.billMode(), QStringLiteral("保存"));
}

namespace {
// A save that fails inside its transaction, after the header was written.
class FailingPrepaid : public TOutStockFrontPrepaid_FM
{
public:
    bool fail = true;

protected:
    void writeBody(Connection &db, const QString &billNo) override
    {
        // The real rows are written first and the error thrown after, so the test can tell whether
        // they are undone along with the header.
        TOutStockFrontPrepaid_FM::writeBody(db, billNo);
        if (fail)
            throw DbError(QStringLiteral("磁盘已满"));
    }
};
}

TEST_P(OutStockFrontPrepaidTest, AFailedSaveStoresNothingAndTheNextSaveStoresTheOrderOnce)
{
    // A window of its own type, not the fixture's, so the helpers that go through the fixture's
    // window are not used here.
    FailingPrepaid w;
    show(w);
    w.RzDBButtonEdit1->setFocus();
    QTest::keyClicks(w.RzDBButtonEdit1, QStringLiteral("M001"));
    {
        // The customer typed is shown before anything is saved for him.
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle,
                                             "已按客户编码找到客户 M001 王芳，余额 50.00，本单已按该客户重新计算，请核对后再保存！"),
                              ExpectedDialog(QMessageBox::NoIcon, AppTitle, "数据库发生错误，请重新输入")};
        // The first click only looks up the pending customer code and shows the notice. The second
        // one tries to save and meets the error, so the two dialogs are used up one per click.
        w.RzBitBtn12Click(w.RzBitBtn12);
        EXPECT_EQ(w.RzEdit1->text(), QStringLiteral("王芳"));
        w.RzBitBtn12Click(w.RzBitBtn12);
    }
    // The bill, its items and the member's totals must all be as before; anything else would mean
    // that part of the failed save had stayed.
    EXPECT_EQ(bills(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from PrepaidItem")), 0);
    EXPECT_EQ(amount("PaidAmount", QStringLiteral("M001")), QStringLiteral("80.00"));
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    EXPECT_EQ(w.Saved, 0);
    w.fail = false;
    {
        ScriptedDialogs boxes{printQuestion()};
        w.RzBitBtn12Click(w.RzBitBtn12);
    }
    EXPECT_EQ(bills(), 1);
    // One roll and the print row. Had the failed attempt left its rows behind, there would be
    // more.
    EXPECT_EQ(count(QStringLiteral("select count(*) from PrepaidItem")), 2);
    // Leaving the customer box did not recompute the deposit of the walk-in.
    EXPECT_EQ(amount("PaidAmount", QStringLiteral("M001")), QStringLiteral("100.00"));
}

// Made while the server was down, the window could not read its ready-time
// presets: its orders still take the first one ("今天18点") once the server
// answers, and store it.
TEST_P(OutStockFrontPrepaidTest, AWindowMadeWhileTheServerWasDownGivesItsOrdersThePresetReadyTime)
{
    if (engine() != Engine::Postgres)
        GTEST_SKIP() << "the embedded file has no server to lose";
    {
        // The session to end is the one the tests and the window use, so its id is asked through
        // db(), and a second connection ends it.
        const int pid = db().scalar(QStringLiteral("select pg_backend_pid()")).toInt();
        Connection admin(folder->params());
        // With a timeout given, the call waits up to 60000 ms and returns true only when the
        // session has really ended; the window is therefore built on a dead connection.
        ASSERT_TRUE(admin.scalar(QStringLiteral("select pg_terminate_backend(?, 60000)"), {pid}).toBool());
    }
    {
        ScriptedDialogs boxes{ExpectedDialog::startingWith(QMessageBox::Critical, AppTitle, "与数据库服务器的连接已断开")};
        // Set directly, because open() would also show the window, and only its making belongs to
        // the time without a server.
        window = std::make_unique<TOutStockFrontPrepaid_FM>();
    }
    TOutStockFrontPrepaid_FM &w = open();
    const QDateTime ready(DataModule1->GetServerTime().date(), QTime(18, 0));
    // The first order was started by open(), the second by fresh(), so both ways of starting one
    // are held to the preset time.
    for (int order = 1; order <= 2; ++order) {
        SCOPED_TRACE(order);
        if (order > 1)
            fresh();
        ASSERT_EQ(w.billMode(), QStringLiteral("新增帐单"));
        EXPECT_EQ(w.ADOQuery1->asDateTime(QStringLiteral("out_s_readytime")), ready);
        save();
        // This reads 1 after the second order too, so Saved is not a running count of saves.
        ASSERT_EQ(w.Saved, 1);
        EXPECT_EQ(db().scalar(QStringLiteral("select out_s_readytime from out_stock where out_s_no = ?"),
                              {header("out_s_no")})
                      .toDateTime(),
                  ready);
    }
}

// A member's receipt carries the name from his record; for the walk-in it is the name typed into
// Edit1.
TEST_P(OutStockFrontPrepaidTest, TheReceiptNamesTheCustomerOrTheWalkIn)
{
    receiptPrinter();
    TOutStockFrontPrepaid_FM &w = open();
    customer(QStringLiteral("M001"));
    {
        ScriptedDialogs boxes{printQuestion(QMessageBox::Yes)};
        key(Qt::Key_F10);
    }
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(texts(printed[0].model, "NormalContact"), QStringList{QStringLiteral("王芳")});
    key(Qt::Key_F8);
    customer(QStringLiteral("999999999"));
    w.Edit1->setText(QStringLiteral("张先生"));
    key(Qt::Key_F11);   // saved without the question, then printed
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(texts(printed[1].model, "NormalContact"), QStringList{QStringLiteral("张先生")});
    EXPECT_EQ(bills(), 2);
}

TEST_P(OutStockFrontPrepaidTest, ACountOfRollsWhoseDepositNoAmountHoldsIsTakenBack)
{
    TOutStockFrontPrepaid_FM &w = open();
    // Past what a 32-bit count holds, yet a deposit an amount holds.
    roll(QStringLiteral("135"), QStringLiteral("3000000000"));
    EXPECT_EQ(money("out_s_prepaid"), QStringLiteral("60000000000.00"));
    EXPECT_TRUE(header("out_s_memo").startsWith(QStringLiteral("3000000000卷，")));
    fresh();
    // The quantity can be left by Enter or by taking the focus out of the grid, and both have to
    // catch the amount: 1e14 rolls x 20.00 = 2e15.
    for (const bool byEnter : {true, false}) {
        SCOPED_TRACE(byEnter);
        roll(QStringLiteral("135"), QStringLiteral("2"));
        w.RollGrid->setSelectedIndex(TOutStockFrontPrepaid_FM::RollGoodsNo);
        cell(TOutStockFrontPrepaid_FM::RollGoodsNo, QStringLiteral("135"));
        cell(TOutStockFrontPrepaid_FM::RollNum, QStringLiteral("1e14"));
        ScriptedDialogs boxes{ExpectedDialog::startingWith(QMessageBox::Critical, AppTitle, "金额超出可记录的范围：")};
        if (byEnter) {
            w.RollGrid->setSelectedIndex(TOutStockFrontPrepaid_FM::RollNum);
            QTest::keyClick(w.RollGrid, Qt::Key_Return);
            // After the refusal the selection stays on the quantity, ready for another number.
            EXPECT_EQ(w.RollGrid->SelectedIndex(), TOutStockFrontPrepaid_FM::RollNum);
        } else {
            w.DBEdit9->setFocus();
        }
        // Only the offending quantity is cleared. The line of 2 rolls entered before keeps its
        // share, hence 40.00 and a memo of two rolls.
        EXPECT_TRUE(w.RollItems->isNull(QStringLiteral("Num")));
        EXPECT_EQ(w.RollCount, 2);
        EXPECT_EQ(money("out_s_prepaid"), QStringLiteral("40.00"));
        EXPECT_TRUE(header("out_s_memo").startsWith(QStringLiteral("2卷，")));
        fresh();
    }
}

// TEST_P only defines the tests; they run once for each engine instantiated here.
QUOM_INSTANTIATE_ENGINES(OutStockFrontPrepaidTest);
