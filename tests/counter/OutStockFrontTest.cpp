/*
 * Drives the bill window with key presses, typed fields and button handlers, then compares its
 * datasets, the stored rows, the focus and the printed pages with figures worked out beforehand. A
 * test usually calls open(), enters a customer and lines, and saves with F10 or RzBitBtn12Click;
 * the bill mode moves from 新增帐单 to 保存 when the save goes through, and decides which keys act. A
 * dialog is scripted before the key that raises it, because it is answered inside that key's
 * handling. The bodies share the fixture's window, database connection and list of printed pages,
 * and rely on its goods and member rows.
 */
#include <QCheckBox>
#include <QGuiApplication>
#include <atomic>
#include <functional>
#include <utility>
#include <chrono>
#include <latch>
#include <thread>

#include "OutStockFrontFixture.h"
#include "core/BillNumber.h"
#include "core/CodeConfirm.h"
#include "core/CustomerCodes.h"
#include "counter/CashForm.h"
#include "counter/OutStockFront.h"
#include "masterdata/LookupDialogs.h"
#include "platform/base/PasswordHash.h"
#include "platform/db/DbError.h"


// Takes one bill through entry, save and New, and presses at each stage the keys that must have no
// effect there as well as those that must act.
TEST_P(OutStockFrontTest, KeysStartSaveAndAskOnlyWhereTheyShould)
{
    TOutStockFront_FM &w = open();
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    EXPECT_TRUE(header("out_s_no").isEmpty());   // drawn at the save with NOOrder off
    EXPECT_EQ(header("out_s_cust_no"), QStringLiteral("999999999"));
    // The header's time serves as the mark of the open bill: the F8 that follows must leave it as
    // it was.
    const QString started = header("out_s_time");
    key(Qt::Key_F8);   // a bill is open: New is off
    EXPECT_EQ(header("out_s_time"), started);

    customer(QStringLiteral("999999999"));
    EXPECT_EQ(w.Edit1->text(), QStringLiteral("普客"));
    line(QStringLiteral("P5"), QStringLiteral("2"));
    // P5 is listed at 15.00, so two of them make 30.00; the line just completed counts in the
    // header at once, before any save.
    EXPECT_EQ(money("out_s_amount"), QStringLiteral("30.00"));
    EXPECT_EQ(w.ADOQuery2->asString(QStringLiteral("out_s_item_no")), QStringLiteral("00002"));   // the trailing line
    line(QStringLiteral("F7"), QStringLiteral("4"));
    {
        // The answer is queued before F10 is pressed, as the question comes up while the key is
        // being handled. No leaves the bill saved but unprinted.
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
        key(Qt::Key_F10);
    }
    // Read only now: with NOOrder off the header has no number until the save draws one, and the
    // queries below need it.
    const QString no = header("out_s_no");
    ASSERT_FALSE(no.isEmpty());
    EXPECT_EQ(w.billMode(), QStringLiteral("保存"));
    EXPECT_EQ(w.Saved, 1);
    // The boxes show the stored bill, its number drawn at the save, and take no typing.
    EXPECT_EQ(w.DBEdit1->text(), no);
    // 2 at 15.00 and 4 at 2.50 make 30.00 + 10.00 = 40.00.
    EXPECT_EQ(w.DBEdit9->text(), QStringLiteral("40.00"));
    // The cast gives the braced list a single element type; without it the loop's list could not
    // be deduced, as the customer field has a type of its own.
    for (DBEdit *box : {w.DBEdit1, w.DBEdit8, w.DBEdit9, static_cast<DBEdit *>(w.RzDBButtonEdit1)})
        EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(stored("out_s_amount", no).toDouble(), 40);
    EXPECT_EQ(stored("out_s_thispaid", no).toDouble(), 40);
    EXPECT_EQ(stored("out_s_type", no), QStringLiteral("正常"));
    // Read back from the table through a second dataset, so that the check sees what was stored
    // and not what the window still holds.
    Dataset lines(&db());
    lines.open(QStringLiteral("select out_s_item_no, out_s_good_no from out_stock_item where out_s_no = ? "
                              "order by out_s_item_no"),
               {no});
    ASSERT_EQ(lines.recordCount(), 2);   // the trailing empty line is not stored
    // The save stores plain numbers, 1 and 2, where the window's own lines are numbered with five
    // digits, as in 00002.
    EXPECT_EQ(lines.asString(QStringLiteral("out_s_item_no")), QStringLiteral("1"));
    lines.next();
    EXPECT_EQ(lines.asString(QStringLiteral("out_s_item_no")), QStringLiteral("2"));
    EXPECT_EQ(lines.asString(QStringLiteral("out_s_good_no")), QStringLiteral("F7"));

    key(Qt::Key_F10);   // saved: Save is off, no question
    key(Qt::Key_F9);
    EXPECT_EQ(bills(), 1);
    // The mode is 保存 now, so the same key that did nothing at the start opens a new bill: number
    // blank, no lines.
    key(Qt::Key_F8);
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    EXPECT_TRUE(header("out_s_no").isEmpty());
    EXPECT_EQ(w.ADOQuery2->recordCount(), 0);
}

// Closing with Esc moves the focus out of a field holding an unknown code. That must not run the
// check which leaving the field otherwise makes, and the unsaved bill must not come back at the
// next opening.
TEST_P(OutStockFrontTest, EscClosesWithoutLookupsAndTheAbandonedBillIsGone)
{
    TOutStockFront_FM &w = open();
    line(QStringLiteral("P5"), QStringLiteral("1"));
    w.RzDBButtonEdit2->setFocus();
    QTest::keyClicks(w.RzDBButtonEdit2, QStringLiteral("NOBODY"));
    key(Qt::Key_Escape);   // no staff message
    EXPECT_FALSE(w.isVisible());
    // Opening again shows the same window object, since w is still used afterwards; what the
    // abandoned bill left in it would therefore show up here.
    open();
    w.RzDBButtonEdit1->setFocus();
    QTest::keyClicks(w.RzDBButtonEdit1, QStringLiteral("NOSUCH"));
    {
        // An empty script: no box is expected while the window closes, although NOSUCH is no
        // customer.
        ScriptedDialogs none;
        key(Qt::Key_Escape);   // leaving the customer field by closing: no lookup
    }
    open();
    // The walk-in number in place of NOSUCH and an empty line set show that opening began a new
    // header and did not take up the abandoned one.
    EXPECT_EQ(header("out_s_cust_no"), QStringLiteral("999999999"));
    EXPECT_EQ(w.ADOQuery2->recordCount(), 0);
    EXPECT_EQ(bills(), 0);
}

// A new line's number is one more than the last line's, not the count of lines, and the checks
// below hold for lines added by Enter, by Insert and after deletions.
TEST_P(OutStockFrontTest, LinesAreNumberedFromTheLastAndTheGridKeysStayOnTheLine)
{
    TOutStockFront_FM &w = open();
    line(QStringLiteral("P5"), QStringLiteral("1"));
    line(QStringLiteral("F7"), QStringLiteral("2"));
    EXPECT_EQ(w.ADOQuery2->recordCount(), 3);   // two lines and the trailing one
    // 1 at 15.00 and 2 at 2.50 make 20.00; the trailing line has no goods and adds nothing.
    EXPECT_EQ(money("out_s_amount"), QStringLiteral("20.00"));

    // Up and Down do not leave a line being entered; Insert appends at the end.
    cell(TBillFrame::ColGoodsNo, QStringLiteral("P5"));
    // Record numbers count from 0, so 2 is the third line, the one P5 was just written to. Up
    // would move to record 1 if the grid let go of a line being entered.
    QTest::keyClick(w.DBGrid1, Qt::Key_Up);
    EXPECT_EQ(w.ADOQuery2->recNo(), 2);
    QTest::keyClick(w.DBGrid1, Qt::Key_Insert);
    EXPECT_EQ(w.ADOQuery2->recordCount(), 4);
    EXPECT_EQ(w.ADOQuery2->asString(QStringLiteral("out_s_item_no")), QStringLiteral("00004"));

    // Delete removes the current line and its amount; the next line counts on from the last.
    w.ADOQuery2->cancel();
    // The fourth line, only just inserted, is given up first. Record 1 is then the F7 line of
    // 5.00, and deleting it takes the amount from 20.00 to 15.00.
    w.ADOQuery2->setRecNo(1);
    QTest::keyClick(w.DBGrid1, Qt::Key_Delete);
    EXPECT_EQ(money("out_s_amount"), QStringLiteral("15.00"));
    // With 00003 gone as well only 00001 is left, so the line started next becomes 00002 and the
    // numbers of deleted lines are used again.
    w.ADOQuery2->last();
    QTest::keyClick(w.DBGrid1, Qt::Key_Delete);   // the untyped line "00003"
    w.RzDBButtonEdit5->setFocus();
    key(Qt::Key_Return);   // Enter in the last staff field starts a line
    EXPECT_EQ(w.ADOQuery2->asString(QStringLiteral("out_s_item_no")), QStringLiteral("00002"));
    EXPECT_EQ(w.ADOQuery2->recordCount(), 2);
}

TEST_P(OutStockFrontTest, CtrlEnterInTheCodeCellFindsTheGoodsWithoutTheMouse)
{
    TOutStockFront_FM &w = open();
    // Builds the scripted answer to the goods look-up: it puts the code into the form's own edit
    // field and returns Accepted, so the window must take the code from there. The cast holds
    // because the box expected under this title is a LookupForm.
    auto goodsFound = [](const char *code) {
        return ExpectedDialog::modal(QStringLiteral("商品查找"), [code](QDialog *d) {
            static_cast<LookupForm *>(d)->Edit1->setText(QString::fromLatin1(code));
            return int(QDialog::Accepted);
        });
    };
    // Half a code typed into the cell's editor: the look-up's code replaces
    // it, and Enter goes on with the line at that code's price.
    QTest::keyClick(w.DBGrid1, Qt::Key_Insert);
    // The letter opens the cell's editor with F in it. The look-up must discard this half-typed
    // text, or the editor would write it over the code found when it closes.
    QTest::keyClick(w.DBGrid1, Qt::Key_F);
    ASSERT_TRUE(w.DBGrid1->isEditorOpen());
    {
        ScriptedDialogs boxes{goodsFound("P5")};
        key(Qt::Key_Return, Qt::ControlModifier);
    }
    // The editor has to be closed by the look-up itself; the line already holds P5 before any
    // further Enter.
    EXPECT_FALSE(w.DBGrid1->isEditorOpen());
    EXPECT_EQ(w.ADOQuery2->asString(QStringLiteral("out_s_good_no")), QStringLiteral("P5"));
    // Enter goes to the quantity here, where the tests that set UsePF to 1 are taken to the length
    // first. The price of 15.00 shows that the code found was looked up as a typed one is.
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    EXPECT_EQ(w.DBGrid1->SelectedIndex(), TBillFrame::ColNum);
    EXPECT_EQ(w.ADOQuery2->asMoney(QStringLiteral("out_s_price")).toString(), QStringLiteral("15.00"));

    // On the cell itself, no editor open. The look-up filters on the
    // goods' model (good_special) too, which a good without one would fail.
    db().exec(QStringLiteral("update good_master set good_special = ? where good_no = 'F7'"), {QStringLiteral("135")});
    // The Enter above left the selection on the quantity, and Ctrl+Enter opens the goods look-up
    // from the code cell, so the selection is put back.
    w.DBGrid1->setSelectedIndex(TBillFrame::ColGoodsNo);
    ASSERT_FALSE(w.DBGrid1->isEditorOpen());
    {
        ScriptedDialogs boxes{goodsFound("F7")};
        // Qt reports the keypad's Enter as Key_Enter and the main one as Key_Return. The first
        // half used Return, this one the keypad, so both are covered.
        QTest::keyClick(w.DBGrid1, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    }
    EXPECT_EQ(w.ADOQuery2->asString(QStringLiteral("out_s_good_no")), QStringLiteral("F7"));
}

// Each refusal must put the selection on the cell that needs mending, wherever Enter was pressed,
// and must not add a further line.
TEST_P(OutStockFrontTest, LineEntryRefusesWhatIsMissing)
{
    TOutStockFront_FM &w = open();
    QTest::keyClick(w.DBGrid1, Qt::Key_Insert);
    cell(TBillFrame::ColGoodsNo, QStringLiteral("NOPE"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "没有此编码的商品，请重新输入编码！")};
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    }
    EXPECT_EQ(w.DBGrid1->SelectedIndex(), TBillFrame::ColGoodsNo);
    // Enter is pressed in the price cell with the code emptied: the missing code is found from
    // there, and the selection goes back to the code and not on to the next line.
    cell(TBillFrame::ColGoodsNo, QString());
    w.DBGrid1->setSelectedIndex(TBillFrame::ColPrice);
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "请输入商品编码！")};
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    }
    EXPECT_EQ(w.DBGrid1->SelectedIndex(), TBillFrame::ColGoodsNo);
    // With the code present again the check gets as far as the quantity, which is now the empty
    // one.
    cell(TBillFrame::ColGoodsNo, QStringLiteral("P5"));
    cell(TBillFrame::ColNum, QString());
    w.DBGrid1->setSelectedIndex(TBillFrame::ColPrice);
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "请输入商品数量！")};
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    }
    EXPECT_EQ(w.DBGrid1->SelectedIndex(), TBillFrame::ColNum);
    // Three refused Enters later there is still the one line inserted at the start.
    EXPECT_EQ(w.ADOQuery2->recordCount(), 1);
}

TEST_P(OutStockFrontTest, TypedCellsReachTheLine)
{
    TOutStockFront_FM &w = open();
    QTest::keyClick(w.DBGrid1, Qt::Key_Insert);
    QTest::keyClicks(w.DBGrid1, QStringLiteral("P"));   // opens the cell editor with the key
    // The first key opened an editor, which took the focus, so the second character is sent to the
    // focused widget; sent to the grid it would not arrive in the open editor.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
    key(Qt::Key_Return);
    // Enter in the editor has to write its text to the dataset before the goods are looked up;
    // otherwise the price would be sought for an empty code.
    EXPECT_EQ(w.ADOQuery2->asString(QStringLiteral("out_s_good_no")), QStringLiteral("P5"));
    EXPECT_EQ(w.ADOQuery2->asMoney(QStringLiteral("out_s_price")).toString(), QStringLiteral("15.00"));
    EXPECT_EQ(w.DBGrid1->cellText(0, TBillFrame::ColName), QStringLiteral("P5"));
}

// A staff code is looked up when its field is left and once more at the save, since F10 can be
// pressed with the focus still in the field.
TEST_P(OutStockFrontTest, StaffCodesAreCheckedOnLeavingAndAtTheSave)
{
    TOutStockFront_FM &w = open();
    line(QStringLiteral("P5"), QStringLiteral("1"));
    w.RzDBButtonEdit2->setFocus();
    QTest::keyClicks(w.RzDBButtonEdit2, QStringLiteral("E01"));
    key(Qt::Key_Return);
    // A known code shows the employee's name and lets Enter go on to the next staff field.
    EXPECT_EQ(w.RzEdit3->text(), QStringLiteral("李明"));
    EXPECT_EQ(QApplication::focusWidget(), w.RzDBButtonEdit3);
    QTest::keyClicks(w.RzDBButtonEdit3, QStringLiteral("X9"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该员工编码不存在！")};
        key(Qt::Key_Return);
    }
    // The unknown code keeps the focus where it was typed, so X9 is still there for the save below
    // to find.
    EXPECT_EQ(QApplication::focusWidget(), w.RzDBButtonEdit3);
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该员工编码不存在！")};
        key(Qt::Key_F10);
    }
    // The save was refused before anything was stored, and the mode stays 新增帐单 so that the clerk
    // can correct the code and press F10 again.
    EXPECT_EQ(bills(), 0);
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
}


TEST_P(OutStockFrontTest, CustomerEntryTakesTheCardAndAsksThePasswordOnlyWhenSet)
{
    // PrintPrice is stored as false for the class; PrintPriceFlag below must follow it once a
    // member of 金卡 is entered.
    db().exec(QStringLiteral("insert into Club_master(club_name, PrintPrice) values ('金卡', ?)"), {false});
    db().exec(QStringLiteral("update customer_master set Card_Code = ? where cust_no = 'M001'"),
              {PasswordHash::hash(QStringLiteral("1234"))});
    TOutStockFront_FM &w = open();
    // A card number is typed, but the header keeps the member's own number, M001. No password is
    // asked although one is stored, because ConfirmCode is not yet on.
    customer(QStringLiteral("C-9001"));
    EXPECT_EQ(header("out_s_cust_no"), QStringLiteral("M001"));
    EXPECT_EQ(w.RzEdit1->text(), QStringLiteral("王芳"));
    EXPECT_EQ(w.Label6->text(), QStringLiteral("金卡客户"));
    EXPECT_EQ(w.RzEdit2->text(), QStringLiteral("20.00"));
    EXPECT_EQ(w.ClubName, QStringLiteral("金卡"));
    EXPECT_FALSE(w.PrintPriceFlag);
    EXPECT_FALSE(w.Edit1->isVisible());

    // Set while the window is open, and it holds from the next customer entry on, so no reopening
    // is needed.
    DataModule1->ConfirmCode = true;
    auto password = [](const char *typed) {
        // The handler returns 0 whether the password was confirmed or given up, so the window can
        // tell the two apart only by what the pressed button leaves in the prompt. Confirmed is
        // set to false first, so that a given-up prompt does not count as confirmed.
        return ExpectedDialog::modal(QStringLiteral("密码验证"), [typed](QDialog *d) {
                                  auto *prompt = static_cast<TCodeConfirmForm *>(d);
                                  prompt->Confirmed = false;
                                  prompt->Edit1->setText(QString::fromLatin1(typed));
                                  if (prompt->Edit1->text() == QLatin1String("1234"))
                                      prompt->SpeedButton1Click();
                                  else
                                      prompt->SpeedButton2Click();   // 放弃
                                  return 0;
                              });
    };
    {
        ScriptedDialogs boxes{password("9999")};
        customer(QStringLiteral("C-9001"));
    }
    // Giving up empties the customer number, so the bill does not stay on the member entered
    // before, and the focus waits in the customer field for another try.
    EXPECT_TRUE(header("out_s_cust_no").isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), w.RzDBButtonEdit1);
    {
        ScriptedDialogs boxes{password("1234")};
        customer(QStringLiteral("M001"));
    }
    EXPECT_EQ(header("out_s_cust_no"), QStringLiteral("M001"));
    customer(QStringLiteral("999999999"));   // the walk-in is never asked
    // The name box Edit1 belongs to walk-ins: hidden for the member above, visible again now.
    EXPECT_TRUE(w.Edit1->isVisible());
    EXPECT_EQ(w.RzEdit2->text(), QStringLiteral("0"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该会员编码不存在或者被禁止，请管理员开通！")};
        customer(QStringLiteral("C-0000"));
    }
    EXPECT_EQ(QApplication::focusWidget(), w.RzDBButtonEdit1);
}

// The reminder box takes the window activation while the customer is being entered. The step to
// the ready time must survive that, or the clerk's next keys would go to the wrong field.
TEST_P(OutStockFrontTest, EnterAfterTheGiftReminderGoesOnToTheReadyTime)
{
    // A bill of a minute ago with 250 paid brings the total to the figure named in the reminder.
    addBill({.no = QStringLiteral("OLD1"), .thisPaid = "250", .time = QDateTime::currentDateTime().addSecs(-60)});
    TOutStockFront_FM &w = open();
    // A real box takes the activation away; the desktop hands it back to the
    // bill window only after the box has returned.
    QWidget elsewhere;
    ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该客户累计消费已超：250 RMB，请赠送物品。")};
    // Declared ahead of the lambda, which refers to it: setHandler returns the handler it
    // replaces, the scripted one, and that is known only after the lambda has been passed in.
    Dialogs::Handler script;
    script = Dialogs::setHandler([&](const Dialogs::Request &request) {
        // Showing another window before answering stands for the real box taking the activation
        // from the bill window.
        show(elsewhere);
        return script(request);
    });
    customer(QStringLiteral("M001"));
    // The scripted handler goes back in before the lambda's captured variables leave scope, which
    // would leave an installed handler pointing at them.
    Dialogs::setHandler(script);
    elsewhere.hide();
    show(w);
    EXPECT_EQ(QApplication::focusWidget(), w.DBEdit3);
}

TEST_P(OutStockFrontTest, TheBalancePaysFirstAndTheWaiverTakesTheRest)
{
    // For a bill of 30.00 the amount to pay now is 30 less the balance, but not below 0, and
    // Unpaid is 30 less that. A balance of 20 gives 10.00 and 20.00; 100 covers the whole bill, so
    // 0.00 and 30.00; a debt of 50 is collected along with the bill, so 80.00 and -50.00.
    const struct { const char *balance, *paid, *unpaid; } cases[] = {
        {"100", "0.00", "30.00"}, {"20", "10.00", "20.00"}, {"-50", "80.00", "-50.00"}};
    TOutStockFront_FM &w = open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.balance);
        // The balance is changed behind the window's back; entering the customer again below is
        // what reads it.
        db().exec(QStringLiteral("update customer_master set LeftAmount = ? where cust_no = 'M001'"),
                  {QString::fromLatin1(c.balance)});
        // The first round uses the bill that open() began. Later rounds find the mode set to 保存 at
        // the end of the round before, and need a new one.
        if (w.billMode() != QStringLiteral("新增帐单"))
            w.RzBitBtn7Click();
        customer(QStringLiteral("M001"));
        line(QStringLiteral("P5"), QStringLiteral("2"));
        EXPECT_EQ(money("out_s_thispaid"), QString::fromLatin1(c.paid));
        EXPECT_EQ(money("Unpaid"), QString::fromLatin1(c.unpaid));
        EXPECT_EQ(w.DBEdit6->text(), QString::fromLatin1(c.unpaid));
        // The bill is dropped without a save, so that no round changes the balance or the stored
        // bills; the mode is set by hand because New works only once no bill is open.
        w.ADOQuery1->cancel();
        w.SetBillMode(QStringLiteral("保存"));
    }

    w.RzBitBtn7Click();
    line(QStringLiteral("P5"), QStringLiteral("2"));
    w.DBEdit8->setFocus();   // entering the paid-now field drops the trailing line
    EXPECT_EQ(w.ADOQuery2->recordCount(), 1);
    w.DBEdit8->selectAll();
    QTest::keyClicks(w.DBEdit8, QStringLiteral("25"));
    // Setting the check box from code does not emit Qt's clicked signal, so its handler is called
    // directly. 30.00 less 25 paid leaves 5.00 to waive.
    w.CheckBox1->setChecked(true);
    w.CheckBox1Click();
    EXPECT_EQ(money("out_s_freepaid"), QStringLiteral("5.00"));
    EXPECT_EQ(money("Unpaid"), QStringLiteral("0.00"));
    // Paid beyond the amount, nothing is written off: the surplus goes on the account.
    w.DBEdit8->selectAll();
    QTest::keyClicks(w.DBEdit8, QStringLiteral("40"));
    // The box is still checked, so the handler works the waiver out anew: 30.00 - 40 = -10.00, and
    // the earlier 5.00 must go back to zero.
    w.CheckBox1Click();
    EXPECT_EQ(money("out_s_freepaid"), QStringLiteral("0.00"));
    EXPECT_EQ(money("Unpaid"), QStringLiteral("-10.00"));

    // Pay without the cash box: what the operator types replaces the
    // amount proposed in the paid-now field.
    w.DBEdit4->setFocus();
    key(Qt::Key_F9);
    ASSERT_EQ(QApplication::focusWidget(), w.DBEdit8);
    // Typed without selectAll, unlike above: the result is 28 only if F9 left the proposed amount
    // selected.
    QTest::keyClicks(w.DBEdit8, QStringLiteral("28"));
    EXPECT_EQ(w.DBEdit8->text(), QStringLiteral("28"));
}

// The area is taken to the four decimals its amount is worked out with, and
// shown so: the quantity shown, stored, printed and counted out of stock is
// one figure.
TEST_P(OutStockFrontTest, InchesAreBroughtToSquareMetres)
{
    // Set before open(), as it decides whether the size and unit columns are shown and where Enter
    // goes.
    DataModule1->UsePF = 1;
    receiptPrinter();
    // Taken before the sale, so that the check after it compares the difference and not a total
    // the fixture might change.
    const double soldBefore = goodsCounter("PosNum", QStringLiteral("P5"));
    TOutStockFront_FM &w = open();
    EXPECT_FALSE(w.DBGrid1->isColumnHidden(TBillFrame::ColUnit));
    QTest::keyClick(w.DBGrid1, Qt::Key_Insert);
    cell(TBillFrame::ColGoodsNo, QStringLiteral("P5"));
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    // With sizes in use Enter leaves the code for the length, and the quantity is worked out from
    // length, width and unit.
    ASSERT_EQ(w.DBGrid1->SelectedIndex(), TBillFrame::ColLength);
    cell(TBillFrame::ColLength, QStringLiteral("10"));
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    cell(TBillFrame::ColWidth, QStringLiteral("12"));
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    cell(TBillFrame::ColUnit, QStringLiteral("英寸"));
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    EXPECT_EQ(w.ADOQuery2->asFloat(QStringLiteral("out_s_num")), 0.0774);   // 120 / 1550 = 0.07741935…
    EXPECT_EQ(w.DBGrid1->cellText(0, TBillFrame::ColNum), QStringLiteral("0.0774"));
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    // The price is typed over the list price of 15.00: 0.0774 at 100 gives 7.74.
    cell(TBillFrame::ColPrice, QStringLiteral("100"));
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    EXPECT_EQ(money("out_s_amount"), QStringLiteral("7.74"));
    // A quantity typed on a line without sizes is taken to its three decimals.
    ASSERT_EQ(w.ADOQuery2->recNo(), 1);
    cell(TBillFrame::ColGoodsNo, QStringLiteral("F7"));
    // Enter passes over the size cells, left empty, until it reaches the quantity. The bound of
    // four lets a selection that gets stuck fail the assertion below instead of looping for ever.
    for (int i = 0; i < 4 && w.DBGrid1->SelectedIndex() != TBillFrame::ColNum; ++i)
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    ASSERT_EQ(w.DBGrid1->SelectedIndex(), TBillFrame::ColNum);
    cell(TBillFrame::ColNum, QStringLiteral("2.0004"));
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    // Both lines are complete and the trailing one stands behind them; the two Enters took the
    // second line through quantity and price.
    ASSERT_EQ(w.ADOQuery2->recordCount(), 3);
    EXPECT_EQ(w.DBGrid1->cellText(1, TBillFrame::ColNum), QStringLiteral("2"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::Yes)};
        key(Qt::Key_F10);
    }
    ASSERT_EQ(w.Saved, 1);
    const QString no = header("out_s_no");
    // Compared exactly: the rounded figure is what must be stored, not the longer quotient.
    EXPECT_EQ(number(QStringLiteral("select out_s_num from out_stock_item where out_s_no = ? and out_s_good_no = 'P5'"), {no}),
              0.0774);
    EXPECT_NEAR(goodsCounter("PosNum", QStringLiteral("P5")) - soldBefore, 0.0774, 1e-9);   // a sum of doubles
    ASSERT_EQ(printed.size(), 1u);
    // The receipt prints each line's quantity as the grid shows it, and its total is the sum of
    // those: 0.0774 + 2 = 2.0774.
    EXPECT_EQ(texts(printed[0].model, "Memo3"), (QStringList{QStringLiteral("0.0774"), QStringLiteral("2")}));
    EXPECT_TRUE(printed[0].model.texts().contains(QStringLiteral("共 2.0774 件")));
}

// With sizes, Enter in a size cell prices the line before the size changes
// its quantity; a line stored without a later Enter is priced at the save.
TEST_P(OutStockFrontTest, ALineLeftInItsSizeIsPricedByItsAreaWhenStored)
{
    // The ways a clerk can leave a line whose sizes are typed but whose amount has not followed.
    // Each must end with the same stored row.
    enum Leave { EnterInWidth, WidthStillTyped, PaidNowThenSave, InsertThenSave };
    const struct { const char *name; Leave leave; } cases[] = {
        {"Enter left the width", EnterInWidth},
        {"the width still in its cell", WidthStillTyped},
        {"the paid-now field entered first", PaidNowThenSave},
        {"a next line added first", InsertThenSave},
    };
    DataModule1->UsePF = 1;
    TOutStockFront_FM &w = open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The round before ended in a saved bill, so a new one is started; the first round goes on
        // with the one from open().
        if (w.billMode() != QStringLiteral("新增帐单"))
            w.RzBitBtn7Click();
        customer(QStringLiteral("999999999"));
        // Counted anew in each round, as the bills of earlier rounds stay stored; the refused F10
        // below must not add to it.
        const int before = bills();
        QTest::keyClick(w.DBGrid1, Qt::Key_Insert);
        cell(TBillFrame::ColGoodsNo, QStringLiteral("P5"));
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        cell(TBillFrame::ColLength, QStringLiteral("2"));
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        ASSERT_EQ(w.DBGrid1->SelectedIndex(), TBillFrame::ColWidth);
        if (c.leave == WidthStillTyped) {
            QTest::keyClick(w.DBGrid1, Qt::Key_3);   // opens the cell's editor
            ASSERT_TRUE(w.DBGrid1->isEditorOpen());
        } else {
            cell(TBillFrame::ColWidth, QStringLiteral("3"));
            QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        }
        // Left without the Enter that prices it, the line is worked out by
        // the first key and shown: 6 at 15.00, 90.00; the next key takes it.
        // The width typed moves the quantity too; Enter in it already did.
        const ExpectedDialog repriced(QMessageBox::NoIcon, AppTitle,
                                      c.leave == WidthStillTyped
                                          ? "第1行 P5 的数量已按长和宽重新计算为 6，小计已重新计算为 90.00，请核对后再保存！"
                                          : "第1行 P5 的小计已按数量和单价重新计算为 90.00，请核对后再保存！");
        if (c.leave == PaidNowThenSave) {
            {
                ScriptedDialogs boxes{repriced};
                key(Qt::Key_F9);
            }
            // The first F9 only showed the new amount. The second goes on to the paid-now field,
            // which proposes the corrected 90.00.
            EXPECT_EQ(w.DBGrid1->cellText(0, TBillFrame::ColAmount), QStringLiteral("90.00"));
            key(Qt::Key_F9);
            ASSERT_EQ(QApplication::focusWidget(), w.DBEdit8);
            EXPECT_EQ(money("out_s_thispaid"), QStringLiteral("90.00"));
        }
        // Adding a line works out the one being left, so no repricing box is scripted for this
        // case and the F10 below goes straight to the save.
        if (c.leave == InsertThenSave)
            QTest::keyClick(w.DBGrid1, Qt::Key_Insert);
        if (c.leave == EnterInWidth || c.leave == WidthStillTyped) {
            ScriptedDialogs boxes{repriced};
            key(Qt::Key_F10);
            // The key that reported the new figures stored nothing. It also took the width out of
            // its editor, as the area could not be worked out otherwise.
            EXPECT_EQ(bills(), before);
            EXPECT_FALSE(w.DBGrid1->isEditorOpen());
            EXPECT_EQ(money("out_s_amount"), QStringLiteral("90.00"));
        }
        {
            ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
            key(Qt::Key_F10);
        }
        const QString no = header("out_s_no");
        ASSERT_FALSE(no.isEmpty());
        Dataset lines(&db());
        lines.open(QStringLiteral("select out_s_num, out_s_amount from out_stock_item where out_s_no = ?"), {no});
        // One row in each case, including the one with a line added by Insert: that line has no
        // goods and is not stored.
        ASSERT_EQ(lines.recordCount(), 1);
        EXPECT_DOUBLE_EQ(lines.asFloat(QStringLiteral("out_s_num")), 6);
        EXPECT_EQ(lines.asMoney(QStringLiteral("out_s_amount")).toString(), QStringLiteral("90.00"));
        EXPECT_EQ(stored("out_s_amount", no).toDouble(), 90);
    }
}

TEST_P(OutStockFrontTest, AWalkInBillCountsStockOnly)
{
    // Kept for comparison, as the walk-in customer has a row in customer_master like a member, but
    // its totals must not move with a sale.
    const double walkInBefore = number(QStringLiteral("select ConsumeAmount from customer_master where cust_no = '999999999'"));
    TOutStockFront_FM &w = open();
    line(QStringLiteral("F7"), QStringLiteral("3"));
    cell(TBillFrame::ColGoodsNo, QStringLiteral("ZZ"));   // no such goods
    w.RzBitBtn5Click();                                    // with the empty line after it
    {
        // Refused at its cell, as Enter refuses it, never dropped unseen.
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "没有此编码的商品，请重新输入编码！")};
        w.RzBitBtn12Click(w.RzBitBtn12);
    }
    EXPECT_EQ(bills(), 0);
    // The refusal made the offending line current again, although the empty line after it had been
    // the last one added.
    EXPECT_EQ(w.ADOQuery2->asString(QStringLiteral("out_s_good_no")), QStringLiteral("ZZ"));
    EXPECT_EQ(w.DBGrid1->SelectedIndex(), TBillFrame::ColGoodsNo);
    w.RzBitBtn6Click();   // the clerk takes it off
    ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
    w.RzBitBtn12Click(w.RzBitBtn12);
    ASSERT_EQ(w.Saved, 1);
    // Three F7 sold, on a count of 10.
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("F7")), 13);
    EXPECT_EQ(number(QStringLiteral("select ConsumeAmount from customer_master where cust_no = '999999999'")),
              walkInBefore);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item")), 1);
    EXPECT_EQ(w.ADOQuery2->recordCount(), 1);
}

// A card's last day is stored as a date with the time midnight. Comparing it with the current time
// would end the card as its last day begins, so the whole day must count.
TEST_P(OutStockFrontTest, PointsCardsAreValidThroughTheirLastDay)
{
    const QDateTime now = DataModule1->GetServerTime();
    // A null QTime gives midnight, so this end lies in the past at nearly any hour of today, and
    // K150 must be accepted all the same.
    addScoreCard(QStringLiteral("K100"), QStringLiteral("K199"), QStringLiteral("积分"), QDateTime(now.date(), QTime()));
    addScoreCard(QStringLiteral("K200"), QStringLiteral("K299"), QStringLiteral("积分"),
                 QDateTime(now.date().addDays(-1), QTime()));
    // A range of one number, the same as the member's card number, so that one entry has to find
    // both the member and the card.
    addScoreCard(QStringLiteral("C-9001"), QStringLiteral("C-9001"), QStringLiteral("金卡积分"), now.addDays(30));
    TOutStockFront_FM &w = open();

    customer(QStringLiteral("K150"));   // a number of a range, no member: a walk-in bill with the card
    EXPECT_EQ(header("out_s_cust_no"), QStringLiteral("999999999"));
    EXPECT_EQ(header("ScoreCardNo"), QStringLiteral("K150"));
    EXPECT_EQ(w.CardType, QStringLiteral("积分"));
    EXPECT_TRUE(w.Edit1->isVisible());
    EXPECT_EQ(w.RzEdit2->text(), QStringLiteral("0"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该会员编码不存在或者被禁止，请管理员开通！")};
        customer(QStringLiteral("K250"));   // ended yesterday
    }
    customer(QStringLiteral("C-9001"));   // a member whose card number is a card of its own
    // Neither match hides the other: the bill goes to M001 and carries the card whose type selects
    // the points formula.
    EXPECT_EQ(header("out_s_cust_no"), QStringLiteral("M001"));
    EXPECT_EQ(header("ScoreCardNo"), QStringLiteral("C-9001"));
    EXPECT_EQ(w.CardType, QStringLiteral("金卡积分"));
}

TEST_P(OutStockFrontTest, MembersPayTheirClassPriceAndEarnPointsByFormula)
{
    const QDateTime now = DataModule1->GetServerTime();
    addScoreCard(QStringLiteral("C-9001"), QStringLiteral("C-9001"), QStringLiteral("积分"), now.addDays(30));
    // P5 has a class price of 11 against the list price of 15.00. F7 has none, so a member pays
    // its list price of 2.50.
    db().exec(QStringLiteral("insert into PriceSet(GoodsNo, CustomerClass, Price) values ('P5', '金卡', 11)"));
    db().exec(QStringLiteral("insert into Formula(GoodsNo, CardType, Formula) values ('P5', '积分', 'out_s_amount/10')"));
    db().exec(QStringLiteral("insert into Formula(GoodsNo, CardType, Formula) values ('F7', '积分', 'out_s_num/0')"));
    // Enough to cover the first bill of 70.00, so that it saves without a payment having to be
    // typed.
    db().exec(QStringLiteral("update customer_master set LeftAmount = 1000 where cust_no = 'M001'"));
    TOutStockFront_FM &w = open();
    line(QStringLiteral("P5"), QStringLiteral("1"));
    EXPECT_EQ(w.DBGrid1->cellText(0, TBillFrame::ColPrice), QStringLiteral("15.00"));   // walk-in: list price
    w.RzBitBtn7Click();   // still open: New does nothing
    customer(QStringLiteral("C-9001"));
    // The first line stays at 15.00 although the customer has changed; 5 at 11.00 add 55.00, which
    // makes 70.00.
    line(QStringLiteral("P5"), QStringLiteral("5"));   // only lines entered from now on take the class price
    EXPECT_EQ(money("out_s_amount"), QStringLiteral("70.00"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
        w.RzBitBtn12Click(w.RzBitBtn12);
    }
    ASSERT_EQ(w.Saved, 1);
    const QString no = header("out_s_no");
    // 15.00 / 10 = 1.5 and 55.00 / 10 = 5.5: whole points, half away from zero.
    Dataset lines(&db());
    lines.open(QStringLiteral("select Score from out_stock_item where out_s_no = ? order by out_s_item_no"), {no});
    ASSERT_EQ(lines.recordCount(), 2);
    EXPECT_EQ(lines.asInteger(QStringLiteral("Score")), 2);
    lines.next();
    EXPECT_EQ(lines.asInteger(QStringLiteral("Score")), 6);
    // The member gains 2 + 6 = 8 points on the 20 there were. Rounding is done line by line:
    // rounding the sum, 1.5 + 5.5, would have given 7.
    EXPECT_EQ(number(QStringLiteral("select GetScore from customer_master where cust_no = 'M001'")), 28);
    EXPECT_EQ(number(QStringLiteral("select LeftScore from customer_master where cust_no = 'M001'")), 28);
    EXPECT_EQ(stored("ScoreCardNo", no), QStringLiteral("C-9001"));

    // A formula that cannot be worked out for the lines refuses the bill
    // before its save, naming goods and formula, and leaves the clerk on the
    // line to mend.
    w.RzBitBtn7Click();
    customer(QStringLiteral("C-9001"));
    line(QStringLiteral("F7"), QStringLiteral("1"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle,
                                             "商品 F7 的积分公式“out_s_num/0”：公式除以零，请修改明细或积分公式后再保存！")};
        w.RzBitBtn12Click(w.RzBitBtn12);
    }
    EXPECT_EQ(bills(), 1);
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    // Record 0 is the F7 line, the one whose formula failed, and the quantity is the cell the
    // clerk can change.
    EXPECT_EQ(w.ADOQuery2->recNo(), 0);
    EXPECT_EQ(w.DBGrid1->SelectedIndex(), TBillFrame::ColNum);

    // Nor is a line's points beyond what the integer column holds wrapped
    // round. That line taken out, the bill is saved with the other's points.
    db().exec(QStringLiteral("update Formula set Formula = 'out_s_amount*1000' where GoodsNo = 'F7'"));
    // A signed 32-bit integer ends at 2147483647, below the 2500000000 this line would earn.
    line(QStringLiteral("F7"), QStringLiteral("1000000"));   // 2500000.00: 2.5 thousand million points
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle,
                                             "商品 F7 的积分公式“out_s_amount*1000”：积分超出可记录的范围：2500000000，"
                                             "请修改明细或积分公式后再保存！")};
        w.RzBitBtn12Click(w.RzBitBtn12);
    }
    EXPECT_EQ(bills(), 1);
    // Record 1 is the second line. The first has the same goods and formula, but its points fit,
    // so each line is tested for itself.
    EXPECT_EQ(w.ADOQuery2->recNo(), 1);
    w.RzBitBtn6Click();
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
        w.RzBitBtn12Click(w.RzBitBtn12);
    }
    EXPECT_EQ(bills(), 2);
    // The line left is 1 at 2.50, and 2.50 * 1000 = 2500. It was entered before the formula was
    // changed, so the save works with the formula as it stands then.
    EXPECT_EQ(number(QStringLiteral("select GetScore from customer_master where cust_no = 'M001'")), 28 + 2500);
}

TEST_P(OutStockFrontTest, TheReceiptShowsTheBalanceAfterTheBillOrTheWalkInName)
{
    receiptPrinter();
    TOutStockFront_FM &w = open();
    customer(QStringLiteral("M001"));   // balance 20.00, consumed 100.00
    line(QStringLiteral("P5"), QStringLiteral("2"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::Yes)};
        key(Qt::Key_F10);
    }
    ASSERT_EQ(printed.size(), 1u);
    // The bill of 30.00 uses up the balance of 20.00, which leaves 0.00, and raises the consumed
    // total from 100.00 to 130.00. The receipt shows the figures after the bill, not those read
    // when the member was entered.
    EXPECT_EQ(texts(printed[0].model, "KHYE"), QStringList{QStringLiteral("0.00")});
    EXPECT_EQ(texts(printed[0].model, "KHLJ"), QStringList{QStringLiteral("130.00")});
    EXPECT_EQ(texts(printed[0].model, "NormalContact"), QStringList{QStringLiteral("王芳")});
    EXPECT_EQ(texts(printed[0].model, "Memo20"), QStringList{QStringLiteral("5寸")});
    key(Qt::Key_F11);   // the saved bill again, without a question
    EXPECT_EQ(printed.size(), 2u);

    key(Qt::Key_F8);
    customer(QStringLiteral("999999999"));
    // A walk-in has no stored name, so the one typed here is what the receipt must show as its
    // contact.
    w.Edit1->setText(QStringLiteral("张先生"));
    line(QStringLiteral("F7"), QStringLiteral("2"));
    // Part of it waived: the receipt tells the waiver, so its figures add up.
    w.DBEdit8->setFocus();
    w.DBEdit8->selectAll();
    // 2 at 2.50 make 5.00; with 1 paid, checking the box waives the remaining 4.00 and nothing
    // stays owed.
    QTest::keyClicks(w.DBEdit8, QStringLiteral("1"));
    w.CheckBox1->setChecked(true);
    w.CheckBox1Click();
    const QString waived = money("out_s_freepaid");
    // Were the waiver zero, the receipt check below would prove nothing, as the first receipt
    // shows 优惠：0.00 as well.
    ASSERT_NE(waived, QStringLiteral("0.00"));
    key(Qt::Key_F11);   // saves without the question, then prints
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_EQ(w.billMode(), QStringLiteral("保存"));
    EXPECT_TRUE(printed[0].model.texts().contains(QStringLiteral("优惠：0.00")));
    EXPECT_TRUE(printed[2].model.texts().contains(QStringLiteral("优惠：") + waived));
    EXPECT_TRUE(printed[2].model.texts().contains(QStringLiteral("本单欠收：0.00")));
    EXPECT_EQ(texts(printed[2].model, "NormalContact"), QStringList{QStringLiteral("张先生")});
    // Each list has one blank entry: the fields are still on the page, but a walk-in has no
    // balance or total to print.
    EXPECT_EQ(texts(printed[2].model, "KHYE"), QStringList{QString()});
    EXPECT_EQ(texts(printed[2].model, "KHLJ"), QStringList{QString()});
}

// Printing starts only after the bill has been committed, so an error from the printer is reported
// without undoing the save or reopening the bill.
TEST_P(OutStockFrontTest, APrintFailureAfterTheCommitKeepsTheBill)
{
    receiptPrinter();
    printerFails = true;
    open();
    line(QStringLiteral("P5"), QStringLiteral("1"));
    {
        // The two boxes are expected in this order: the save's question first, then the printer's
        // error, which only the answer Yes brings about.
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::Yes),
                              ExpectedDialog(QMessageBox::Critical, "错误", "报表打印失败：打印机未就绪")};
        key(Qt::Key_F10);
    }
    EXPECT_EQ(bills(), 1);
    EXPECT_EQ(window->Saved, 1);
    EXPECT_EQ(window->billMode(), QStringLiteral("保存"));
    EXPECT_TRUE(printed.empty());
}


TEST_P(OutStockFrontTest, CollectWithTheCashBoxTakesTheWholeAmountAndSaves)
{
    DataModule1->UseCashBox = true;
    QStringList drawers;
    const auto previousDrawer = TCashForm::startDrawer;
    // startDrawer is a static of the form, shared with every other test in the process. Here it
    // records the program name instead of starting the program.
    TCashForm::startDrawer = [&drawers](const QString &program) { drawers << program; };
    auto cash = [](const char *tendered) {
        return ExpectedDialog::modal(QStringLiteral("收款"), [tendered](QDialog *d) {
            auto *form = static_cast<TCashForm *>(d);
            form->show();   // the scripted answer skips the showing that readies the dialog
            // The form must propose the whole amount: 2 at 15.00 and 3 at 2.50 make 37.50.
            EXPECT_EQ(form->Edit2->text(), QStringLiteral("37.50"));
            // A null pointer stands for closing the form unpaid. Rejected is 0, the same as the
            // value returned after payment, so the window must learn of the payment from the form
            // and not from this result.
            if (!tendered)
                return int(QDialog::Rejected);
            form->Edit1->setText(QString::fromUtf8(tendered));
            form->Button1->click();
            return 0;
        });
    };
    TOutStockFront_FM &w = open();
    line(QStringLiteral("P5"), QStringLiteral("2"));
    line(QStringLiteral("F7"), QStringLiteral("3"));
    {
        ScriptedDialogs boxes{cash(nullptr)};   // closed without paying: the bill stays open
        key(Qt::Key_F9);
    }
    EXPECT_EQ(bills(), 0);
    // Closing the form unpaid must not open the drawer either.
    EXPECT_TRUE(drawers.isEmpty());
    {
        // One F9 does both: once the cash is taken the save follows without F10, so its question
        // is scripted behind the cash form.
        ScriptedDialogs boxes{cash("50"),
                              ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
        key(Qt::Key_F9);
    }
    // Put back for the tests that follow. The checks since it was replaced are EXPECT ones,
    // because a failing ASSERT would return before reaching this line.
    TCashForm::startDrawer = previousDrawer;
    ASSERT_EQ(bills(), 1);
    EXPECT_EQ(drawers, QStringList{TCashForm::drawerProgram()});
    const QString no = header("out_s_no");
    // What is stored is the 37.50 due, not the 50 tendered; the difference is change, and nothing
    // goes on the account.
    EXPECT_EQ(QString::number(stored("out_s_thispaid", no).toDouble(), 'f', 2), QStringLiteral("37.50"));
    EXPECT_EQ(QString::number(stored("out_s_unpaid", no).toDouble(), 'f', 2), QStringLiteral("0.00"));
    EXPECT_EQ(w.billMode(), QStringLiteral("保存"));
}

// A TEST_P body runs only for the parameter values that an instantiation supplies, so without this
// line none of the tests above would be run.
QUOM_INSTANTIATE_ENGINES(OutStockFrontTest);
