/*
 * Drives the point-of-sale window as a clerk would, with keys and typed cells, then checks the
 * fields on screen, the rows stored and the pages printed. A test opens the window, starts a bill
 * with F8, picks the customer, adds lines and saves with F10, F11 or F12. Dialogs are announced
 * beforehand through ScriptedDialogs, in a block around just the step that raises them. Balances
 * on the customer row are set by hand where a test needs them to agree with the bills it adds.
 */
#include <QScreen>
#include <string>

#include "counter/BillReceipt.h"
#include "counter/OutStockFront.h"
#include "counter/POSFront.h"
#include "platform/db/DbError.h"
#include "tests/counter/BillFrameFixture.h"

namespace {

// A point of sale on a shop with two goods and a member whose stored balance
// (999) differs from what his bills say.
class POSFrontTest : public BillWindowTest<TPOSFrontForm>
{
protected:
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // here before the shop's rows are written.
    void SetUp() override
    {
        BillWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        addCounterShop();
        db().exec(QStringLiteral("update customer_master set LeftAmount = 999, rate = 100 where cust_no = 'M001'"));
    }

    double goodStock(const char *goods)
    {
        return number(QStringLiteral("select good_stock from good_master where good_no = ?"), {QLatin1String(goods)});
    }
    // The answer defaults to No, so a test that only cares about saving prints nothing.
    ExpectedDialog printQuestion(int answer = QMessageBox::No)
    {
        return ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", answer);
    }
};

}

TEST_P(POSFrontTest, ItWaitsForNewAndTheWalkInGivesHisName)
{
    TPOSFrontForm &w = open();
    EXPECT_EQ(w.billMode(), QStringLiteral("保存"));
    EXPECT_TRUE(w.RzBitBtn7->isEnabled());
    EXPECT_TRUE(w.RzBitBtn13->isEnabled());
    EXPECT_TRUE(w.RzBitBtn2->isEnabled());
    for (QPushButton *off : {w.RzBitBtn1, w.RzBitBtn12, w.RzBitBtn5, w.RzBitBtn6})
        EXPECT_FALSE(off->isEnabled()) << off->text().toStdString();
    // Before F8 there is no bill, so the save, print and on-account keys must all leave the table
    // empty.
    key(Qt::Key_F9);
    key(Qt::Key_F11);   // nothing saved yet: nothing printed
    key(Qt::Key_F12);   // no bill being entered: nothing put on account
    EXPECT_EQ(bills(), 0);
    EXPECT_FALSE(w.DBEdit10->isVisible());   // no production time, ready time or staff here
    EXPECT_FALSE(w.DBEdit3->isVisible());

    key(Qt::Key_F8);
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    EXPECT_TRUE(header("HandleTime").isEmpty());
    EXPECT_FALSE(header("out_s_readytime").isEmpty());
    // The walk-in customer has no name on record to show, so Edit1 appears with a default name and
    // takes the focus for the clerk to overwrite it.
    customer(QStringLiteral("999999999"));
    EXPECT_TRUE(w.Edit1->isVisible());
    EXPECT_EQ(w.Edit1->text(), QStringLiteral("普客"));
    EXPECT_EQ(QApplication::focusWidget(), w.Edit1);
    EXPECT_EQ(w.RzEdit2->text(), QStringLiteral("0"));
    // Enter in the customer field started the first line.
    EXPECT_EQ(w.ADOQuery2->state(), Dataset::State::Insert);
    EXPECT_EQ(w.ADOQuery2->asString(QStringLiteral("out_s_item_no")), QStringLiteral("00001"));
}

TEST_P(POSFrontTest, ItOpensOverTheWorkAreaWideEnoughForTheLastColumnOfItsLines)
{
    TPOSFrontForm &w = open();
    // Above the lines, beside the line buttons, the button that does nothing.
    EXPECT_TRUE(w.RzBitBtn3->isVisible());
    EXPECT_EQ(w.RzBitBtn3->text(), QStringLiteral("检索剪贴板"));
    EXPECT_EQ(w.RzBitBtn3->parentWidget(), w.RzBitBtn6->parentWidget());
    const int available = w.screen()->availableGeometry().width();
    // The right edge of the amount column in viewport coordinates. It has to fit unless the window
    // already fills the screen's width, since a small screen leaves no more room to give.
    const int right = w.DBGrid1->columnViewportPosition(TBillFrame::ColAmount)
        + w.DBGrid1->columnWidth(TBillFrame::ColAmount);
    EXPECT_TRUE(right <= w.DBGrid1->viewport()->width() || w.width() >= available)
        << "window " << w.width() << ", 小计 ends at " << right << " of " << w.DBGrid1->viewport()->width();

    // Every showing covers the work area again, whatever size it was left at.
    w.resize(w.width() - 40, w.height());
    w.hide();
    show(w);
    EXPECT_EQ(w.geometry(), w.screen()->availableGeometry());
}

TEST_P(POSFrontTest, AMemberByCardShowsHisBalanceAndPaysHisClassPrice)
{
    // The bills give -(30 - 50) = 20 with the voided A3 left out; counting it would give -80.
    addBill({.no = QStringLiteral("A1"), .amount = "30", .unpaid = "30"});
    addBill({.no = QStringLiteral("A2"), .kind = QStringLiteral("收款"), .thisPaid = "50", .unpaid = "-50"});
    addBill({.no = QStringLiteral("A3"), .amount = "100", .unpaid = "100", .live = QStringLiteral("Offline")});
    // As his bills booked it: -(30 - 50), the voided bill taken back.
    db().exec(QStringLiteral("update customer_master set LeftAmount = 20 where cust_no = 'M001'"));
    // Only P5 gets a price for the member's class, so one bill shows both the class price and the
    // fallback to the list price: 2 * 11 + 1 * 2.50 = 24.50.
    db().exec(QStringLiteral("insert into PriceSet(GoodsNo, CustomerClass, Price) values ('P5', '金卡', 11)"));
    TPOSFrontForm &w = open();
    key(Qt::Key_F8);
    customer(QStringLiteral("C-9001"));
    EXPECT_EQ(header("out_s_cust_no"), QStringLiteral("M001"));
    EXPECT_EQ(w.Label6->text(), QStringLiteral("金卡客户"));
    EXPECT_EQ(w.RzEdit1->text(), QStringLiteral("王芳"));
    EXPECT_EQ(w.RzEdit2->text(), QStringLiteral("20.00"));   // the one balance every window shows
    EXPECT_FALSE(w.Edit1->isVisible());

    line(QStringLiteral("P5"), QStringLiteral("2"));   // the class price
    line(QStringLiteral("F7"), QStringLiteral("1"));   // no class price: the list price
    EXPECT_EQ(w.DBGrid1->cellText(0, TBillFrame::ColPrice), QStringLiteral("11.00"));
    EXPECT_EQ(w.DBGrid1->cellText(1, TBillFrame::ColPrice), QStringLiteral("2.50"));
    EXPECT_EQ(money("out_s_amount"), QStringLiteral("24.50"));
    EXPECT_EQ(money("out_s_thispaid"), QStringLiteral("24.50"));   // the whole amount, whatever the balance
}

// A card not in use, its state empty or disabled, is refused by the point of
// sale as by the direct pick-up, by customer code and by card number alike.
TEST_P(POSFrontTest, ACardNotInUseIsRefusedAsTheDirectPickUpRefusesIt)
{
    const ExpectedDialog refused(QMessageBox::NoIcon, AppTitle, "该会员编码不存在或者被禁止，请管理员开通！");
    TOutStockFront_FM pickUp;
    for (const char *state : {"", "禁用", "null"}) {
        // The word null stands for a real SQL NULL, bound as an invalid QVariant, so that an empty
        // state and a missing one are both tried. Comparing through std::string compares the
        // characters, not the pointers.
        db().exec(QStringLiteral("update customer_master set card_state = ? where cust_no = 'M001'"),
                  {state == std::string("null") ? QVariant() : QVariant(QString::fromUtf8(state))});
        for (const char *code : {"M001", "C-9001"}) {
            // Both windows go through the same steps as TBillFrame, which makes a difference
            // between their refusals show up. The trace names the state, code and window of a
            // failing round.
            for (TBillFrame *w : {static_cast<TBillFrame *>(&open()), static_cast<TBillFrame *>(&pickUp)}) {
                SCOPED_TRACE(testing::Message() << "[" << state << "] " << code << " " << w->windowTitle().toStdString());
                show(*w);
                // A refused customer does not end the bill, so a window shown again may still be
                // entering one; F8 is pressed only when it is not.
                if (w->billMode() != QStringLiteral("新增帐单"))
                    key(Qt::Key_F8);
                {
                    ScriptedDialogs boxes{refused};
                    BillFrameTest::customer(*w, QLatin1String(code));
                }
                // After the refusal the focus is back in the customer field and no name is filled
                // in, ready for another code.
                EXPECT_EQ(QApplication::focusWidget(), w->RzDBButtonEdit1);
                EXPECT_TRUE(w->RzEdit1->text().isEmpty());
                w->close();
            }
        }
    }
}

TEST_P(POSFrontTest, TheCreditLimitCountsTheEarlierUnpaidBills)
{
    // Earlier unpaid 80, limit 100, a bill of 50: paying 30 leaves exactly the limit owed.
    addBill({.no = QStringLiteral("A1"), .amount = "80", .unpaid = "80"});
    // Keeps the stored balance in step with the unpaid bill A1 instead of the 999 from SetUp.
    db().exec(QStringLiteral("update customer_master set LeftAmount = -80 where cust_no = 'M001'"));
    TPOSFrontForm &w = open();
    key(Qt::Key_F8);
    customer(QStringLiteral("M001"));
    line(QStringLiteral("F7"), QStringLiteral("20"));
    ASSERT_EQ(money("out_s_amount"), QStringLiteral("50.00"));
    // Paying 29 leaves 80 + 21 = 101 owed, over the limit of 100, and is refused. Paying 30 leaves
    // 80 + 20 = 100, which is still allowed. Both rounds work on the same bill, so the refusal
    // must come first and must leave it open.
    const struct { const char *paid; bool saves; } cases[] = {{"29", false}, {"30", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.paid);
        w.DBEdit8->setFocus();
        // Selecting everything makes the typed figure replace the amount already in the field
        // rather than add digits to it.
        w.DBEdit8->selectAll();
        QTest::keyClicks(w.DBEdit8, QString::fromLatin1(c.paid));
        ScriptedDialogs boxes{c.saves ? printQuestion()
                                      : ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该客户额度不足，不容许欠款！")};
        key(Qt::Key_F10);
        // The earlier bill A1 counts too, so 1 means that nothing was saved.
        EXPECT_EQ(bills(), c.saves ? 2 : 1);
        EXPECT_EQ(w.billMode(), c.saves ? QStringLiteral("保存") : QStringLiteral("新增帐单"));
        if (!c.saves)
            EXPECT_EQ(QApplication::focusWidget(), w.DBEdit8);   // 实际收款, where the clerk mends it
    }
    const QString no = header("out_s_no");
    EXPECT_EQ(stored("out_s_unpaid", no).toDouble(), 20);
    EXPECT_EQ(amount("cust_accounts", QStringLiteral("M001")), QStringLiteral("27.00"));
    // The point-of-sale account, and the running totals as every sale books them.
    EXPECT_EQ(amount("ConsumeAmount", QStringLiteral("M001")), QStringLiteral("150.00"));
    // The unpaid 20 comes off the stored balance: -80 - 20 = -100.
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("-100.00"));
}

TEST_P(POSFrontTest, OnAccountTheWalkInOwesTheWholeAmountAndTheGoodsGoOut)
{
    // Read before the sale, because the check further down is on the change and not on a fixed
    // total.
    const QString before = amount("cust_accounts", QStringLiteral("999999999"));
    TPOSFrontForm &w = open();
    key(Qt::Key_F8);
    customer(QStringLiteral("999999999"));
    line(QStringLiteral("F7"), QStringLiteral("4"));
    line(QStringLiteral("P5"), QStringLiteral("1.5"));
    {
        ScriptedDialogs boxes{printQuestion()};
        // F12 saves with nothing paid: 4 * 2.50 + 1.5 * 15.00 = 32.50 is owed in full. The
        // fractional quantity also shows that stock is not rounded to whole pieces.
        key(Qt::Key_F12);
    }
    ASSERT_EQ(w.Saved, 1);
    const QString no = header("out_s_no");
    EXPECT_EQ(stored("out_s_thispaid", no).toDouble(), 0);
    EXPECT_EQ(stored("out_s_unpaid", no).toDouble(), 32.5);
    EXPECT_EQ(amount("cust_accounts", QStringLiteral("999999999")),
              (Money::parse(before) + Money::parse(QStringLiteral("32.5"))).toString());
    EXPECT_EQ(goodStock("F7"), 96);
    EXPECT_EQ(goodStock("P5"), 98.5);
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("F7")), 14);   // counted out at the site as every sale
    Dataset lines(&db());
    lines.open(QStringLiteral("select out_s_item_no, out_s_good_no, out_s_discount from out_stock_item "
                              "where out_s_no = ? order by out_s_item_no"),
               {no});
    ASSERT_EQ(lines.recordCount(), 2);
    EXPECT_EQ(lines.asString(QStringLiteral("out_s_item_no")), QStringLiteral("00001"));
    EXPECT_EQ(lines.asFloat(QStringLiteral("out_s_discount")), 1);
    lines.next();
    EXPECT_EQ(lines.asString(QStringLiteral("out_s_item_no")), QStringLiteral("00002"));

    key(Qt::Key_F12);   // saved: nothing more on account
    EXPECT_EQ(bills(), 1);
}

TEST_P(POSFrontTest, TheReceiptShowsTheMembersStoredBalanceAndThePrices)
{
    addBill({.no = QStringLiteral("A1"), .amount = "100", .unpaid = "30"});
    db().exec(QStringLiteral("update customer_master set LeftAmount = -30, ConsumeAmount = 100 where cust_no = 'M001'"));
    receiptPrinter();
    // What a direct pick-up print for a class without prices leaves behind.
    BillReceipt::setText(1, QStringLiteral("Memo20"), QStringLiteral("[ADOQuery1.length]*[ADOQuery1.width]"));
    BillReceipt::setVisible(1, QStringLiteral("Memo30"), false);
    TPOSFrontForm &w = open();
    key(Qt::Key_F8);
    customer(QStringLiteral("M001"));
    line(QStringLiteral("P5"), QStringLiteral("2"));
    w.DBEdit8->setFocus();
    w.DBEdit8->selectAll();
    QTest::keyClicks(w.DBEdit8, QStringLiteral("20"));
    {
        // Answering Yes is what sends the receipt to the printer after F10.
        ScriptedDialogs boxes{printQuestion(QMessageBox::Yes)};
        key(Qt::Key_F10);
    }
    // Fatal, because the page is taken by index right after.
    ASSERT_EQ(printed.size(), 1u);
    const PageModel &page = printed[0].model;
    // As stored once this bill is booked: what every window shows.
    EXPECT_EQ(texts(page, "KHYE"), QStringList{amount("LeftAmount", QStringLiteral("M001"))});
    EXPECT_EQ(texts(page, "KHLJ"), QStringList{amount("ConsumeAmount", QStringLiteral("M001"))});
    EXPECT_EQ(texts(page, "NormalContact"), QStringList{QStringLiteral("王芳")});
    EXPECT_EQ(texts(page, "Memo20"), QStringList{QStringLiteral("5寸")});
    EXPECT_EQ(texts(page, "Memo30"), QStringList{QStringLiteral("单价 15.00")});

    key(Qt::Key_F8);
    customer(QStringLiteral("999999999"));
    w.Edit1->setText(QStringLiteral("张先生"));
    line(QStringLiteral("F7"), QStringLiteral("2"));
    key(Qt::Key_F11);   // saved without a question, printed once
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(texts(printed[1].model, "NormalContact"), QStringList{QStringLiteral("张先生")});
    // A list holding one empty string: the field is still on the page but blank, since a walk-in's
    // balance and spending are not shown.
    EXPECT_EQ(texts(printed[1].model, "KHYE"), QStringList{QString()});
    EXPECT_EQ(texts(printed[1].model, "KHLJ"), QStringList{QString()});
}

// Fails its first save inside the transaction, after the header and lines were written.
class FailingPOS : public TPOSFrontForm
{
public:
    bool fail = true;

protected:
    void writeBody(Connection &db, const QString &billNo) override
    {
        // The base writes first, so there is real work in the transaction for the failure to undo.
        TPOSFrontForm::writeBody(db, billNo);
        // std::exchange clears the flag as it reads it, so the first save throws and the next one
        // goes through.
        if (std::exchange(fail, false))
            throw DbError(QStringLiteral("磁盘已满"));
    }
};

TEST_P(POSFrontTest, AFailedSaveKeepsTheBillAndTheNextSaveStoresItOnce)
{
    auto failing = std::make_unique<FailingPOS>();
    // The window takes over ownership on the next line; the object itself does not move, so this
    // reference stays good for reading the flag at the end.
    FailingPOS &f = *failing;
    window = std::move(failing);
    TPOSFrontForm &w = open();
    w.RzBitBtn7Click();
    line(QStringLiteral("F7"), QStringLiteral("1"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "数据库发生错误，请重新输入")};
        w.RzBitBtn12Click(w.RzBitBtn12);
    }
    // No bill, untouched stock and an unchanged Saved show that the rows written before the error
    // were rolled back, while the window keeps the bill open for another try.
    EXPECT_EQ(bills(), 0);
    EXPECT_EQ(goodStock("F7"), 100);
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    EXPECT_EQ(w.Saved, 0);
    {
        ScriptedDialogs boxes{printQuestion()};
        w.RzBitBtn12Click(w.RzBitBtn12);
    }
    EXPECT_EQ(bills(), 1);
    // One line and one piece out of stock: the retry did not book the first attempt a second time.
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item")), 1);
    EXPECT_EQ(goodStock("F7"), 99);
    EXPECT_EQ(w.Saved, 1);
    EXPECT_FALSE(f.fail);
}

TEST_P(POSFrontTest, AnAmountBeyondWhatABillHoldsIsRefusedAtItsLineAndTakenBack)
{
    TPOSFrontForm &w = open();
    key(Qt::Key_F8);
    customer(QStringLiteral("999999999"));
    line(QStringLiteral("F7"), QStringLiteral("2"));
    {
        // Only the beginning of the message is matched; the rest of its text is left open.
        ScriptedDialogs boxes{ExpectedDialog::startingWith(QMessageBox::Critical, AppTitle, "金额超出可记录的范围：")};
        // Quantity times price is close to 10 to the 16th here, far more than a bill can hold.
        line(QStringLiteral("P5"), QStringLiteral("99999999"), QStringLiteral("99999999"));
    }
    // The line is as it was at the Enter before: the list price with the quantity.
    EXPECT_EQ(w.DBGrid1->SelectedIndex(), TBillFrame::ColPrice);
    EXPECT_EQ(w.DBGrid1->cellText(1, TBillFrame::ColPrice), QStringLiteral("15.00"));
    EXPECT_EQ(w.ADOQuery2->asFloat(QStringLiteral("out_s_num")), 99999999);
    // With the price at 10 the line comes to 99999999 * 10 = 999999990, and the first line's 2 *
    // 2.50 brings the bill to 999999995.
    cell(TBillFrame::ColPrice, QStringLiteral("10"));
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    {
        ScriptedDialogs boxes{printQuestion()};
        key(Qt::Key_F10);
    }
    ASSERT_EQ(bills(), 1);
    const QString no = header("out_s_no");
    // Going through Money compares exact two-decimal text, so a cent lost at this size would show.
    EXPECT_EQ(Money::fromVariant(stored("out_s_amount", no)).toString(), QStringLiteral("999999995.00"));
    EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("select out_s_amount from out_stock_item "
                                                            "where out_s_no = ? and out_s_good_no = 'P5'"),
                                             {no}))
                  .toString(),
              QStringLiteral("999999990.00"));
}

QUOM_INSTANTIATE_ENGINES(POSFrontTest);
