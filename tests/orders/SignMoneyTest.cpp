/*
 * Drives the on-account sales window through keystrokes and then checks what reached the database,
 * the member's running totals, the stock counters and the printed receipt. The fixture seeds goods
 * and one member; its helpers type a grid row or a whole bill, and the tests read the results back
 * through SQL or the window's datasets. A window has to be open before keys are sent, and expected
 * message boxes are scripted before the key that raises them. The tests are parameterised, so each
 * runs once per value supplied by the instantiation at the end.
 */
#include <QLabel>

#include "core/OutStockSql.h"
#include "orders/Signmoney.h"
#include "tests/orders/OrderFixture.h"

namespace {

class SignMoneyTest : public BillWindowTest<TSignMoneyForm>
{
protected:
    // A fatal assertion in the base SetUp leaves only that function, so the failure is tested here
    // before anything is seeded.
    void SetUp() override
    {
        BillWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        addGoods(QStringLiteral("P5"));
        addGoods(QStringLiteral("F7"));
        // These two values resurface later: 100 is the price a row gets when none is typed, and
        // the special text is expected on the receipt.
        db().exec(QStringLiteral("update good_master set good_costprice = 100, good_special = ? where good_no = 'P5'"),
                  {QStringLiteral("5寸")});
        addMember(QStringLiteral("M001"), "100", "50");
        db().exec(QStringLiteral("update customer_master set cust_name = '王芳', rate = 0 where cust_no = 'M001'"));
    }

    // One line through this window's grid: code, quantity, a typed price if any.
    static void line(TBillFrame &w, const QString &code, const QString &quantity, const QString &price = QString())
    {
        // Insert is pressed only when the detail dataset is not already inserting, so the helper
        // also works on a row that is already open.
        if (w.ADOQuery2->state() != Dataset::State::Insert)
            QTest::keyClick(w.DBGrid1, Qt::Key_Insert);
        BillFrameTest::cell(w, 2, code);
        key(Qt::Key_Return);
        // Enter jumps from the code in column 2 to the quantity in 10, then to the price in 12.
        // That holds only with sizes off; with UsePF = 1 the cursor stops at column 8 first and
        // this assertion fails. A failure returns from this helper alone, and the calling test
        // carries on.
        ASSERT_EQ(w.DBGrid1->SelectedIndex(), 10);
        BillFrameTest::cell(w, 10, quantity);
        key(Qt::Key_Return);
        ASSERT_EQ(w.DBGrid1->SelectedIndex(), 12);
        // With no price given, the cell keeps what the window filled in.
        if (!price.isEmpty())
            BillFrameTest::cell(w, 12, price);
        key(Qt::Key_Return);
    }
    void line(const QString &code, const QString &quantity, const QString &price = QString())
    {
        line(*window, code, quantity, price);
    }

    // A bill of P5 at a typed price for the customer, saved with F10 and no print.
    QString signFor(const QString &custNo, const QString &price)
    {
        open();
        customer(custNo);
        line(QStringLiteral("P5"), QStringLiteral("1"), price);
        // The box must be scripted before F10, which raises it. Answering No ends the save without
        // a print.
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
        key(Qt::Key_F10);
        // Callers assert that this is not empty, because a failed step above does not stop this
        // function.
        return header("out_s_no");
    }
    // The order matters to callers: index 0 is the consumed amount and index 3 the balance.
    QStringList memberTotals()
    {
        QStringList out;
        for (const char *column : {"ConsumeAmount", "PaidAmount", "FreeAmount", "LeftAmount"})
            out << amount(column, QStringLiteral("M001"));
        return out;
    }
};

}

TEST_P(SignMoneyTest, TheWholeAmountStaysOwedOnTheMembersBalanceAndTheGoodsGoOut)
{
    const QStringList before = memberTotals();
    const double sold = goodsCounter("PosNum", QStringLiteral("P5"));
    const QString billNo = signFor(QStringLiteral("M001"), QStringLiteral("120"));
    ASSERT_FALSE(billNo.isEmpty());
    EXPECT_EQ(stored("out_s_type", billNo), QStringLiteral("正常"));
    // Going through Money gives both sides the same two-decimal text, however the engine returns
    // the number.
    for (const auto &[column, value] : {std::pair{"out_s_amount", "120.00"}, {"out_s_thispaid", "0.00"},
                                        {"out_s_unpaid", "120.00"}, {"out_s_paid", "0.00"}, {"out_s_freepaid", "0.00"}})
        EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("select %1 from out_stock where out_s_no = ?")
                                                     .arg(QLatin1String(column)),
                                                 {billNo}))
                      .toString(),
                  QLatin1String(value))
            << column;
    EXPECT_TRUE(stored("DJState", billNo).isEmpty());
    // The two times are compared inside SQL, so no date conversion in the client can affect the
    // result.
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_no = ? and HandleTime = out_s_time"),
                    {billNo}),
              1);
    EXPECT_EQ(db().scalar(QStringLiteral("select out_s_item_no from out_stock_item where out_s_no = ?"), {billNo}),
              QStringLiteral("1"));
    EXPECT_EQ(money("Unpaid"), QStringLiteral("120.00"));   // 本单欠收 shows the debt
    // Counted as every sale is: the goods go out, the debt is on his balance,
    // where every credit test reads it.
    QStringList after = before;
    // Only indexes 0 and 3 move, by +120 and -120; the paid and free totals must stay as they
    // were.
    after[0] = (Money::parse(before[0]) + Money::parse(QStringLiteral("120"))).toString();
    after[3] = (Money::parse(before[3]) - Money::parse(QStringLiteral("120"))).toString();
    EXPECT_EQ(memberTotals(), after);
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("P5")), sold + 1);

    // Its void takes that back.
    OutStockSql::voidBill(db(), billNo, QStringLiteral("A001"), QDateTime::currentDateTime());
    EXPECT_EQ(memberTotals(), before);
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("P5")), sold);
}

TEST_P(SignMoneyTest, AFailedSaveAndARefusedCodeStoreNothing)
{
    {
        // The inner scope destroys this window before the next one is opened.
        FailingSave<TSignMoneyForm> w;
        show(w);
        BillFrameTest::customer(w, QStringLiteral("M001"));
        line(w, QStringLiteral("P5"), QStringLiteral("1"));
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "发生错误在：磁盘已满，请退出重新输入")};
        key(Qt::Key_F10);
        EXPECT_EQ(w.billMode(), QStringLiteral("保存"));
        EXPECT_EQ(w.Saved, 0);
    }
    EXPECT_EQ(bills(), 0);

    TSignMoneyForm &w = open();
    {
        // The same refusal is scripted twice, to cover both entering the code and the F10 that
        // follows.
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该会员编码不存在或者被禁止，请管理员开通！"),
                              ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该会员编码不存在或者被禁止，请管理员开通！")};
        customer(QStringLiteral("NOPE"));
        key(Qt::Key_F10);
    }
    EXPECT_EQ(bills(), 0);
    EXPECT_EQ(QApplication::focusWidget(), w.RzDBButtonEdit1);
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
}

TEST_P(SignMoneyTest, WithSizesTheQuantityIsTheAreaAtEveryEnter)
{
    // Set before open(), so the window starts with sizes in use.
    DataModule1->UsePF = 1;
    TSignMoneyForm &w = open();
    // Its own grid: the line number shown, no unit; three staff fields, no colour one.
    EXPECT_FALSE(w.DBGrid1->isColumnHidden(1));
    EXPECT_EQ(w.DBGrid1->columnCount(), 14);
    EXPECT_EQ(w.DBGrid1->column(10).field, QStringLiteral("out_s_num"));
    for (QWidget *staff : {static_cast<QWidget *>(w.RzDBButtonEdit2), static_cast<QWidget *>(w.RzDBButtonEdit3),
                           static_cast<QWidget *>(w.RzDBButtonEdit4)})
        EXPECT_TRUE(staff->isVisible());
    EXPECT_EQ(w.RzDBButtonEdit4->link().field(), QStringLiteral("out_s_KP_No"));
    // The window declares its own RzDBButtonEdit4, which hides the inherited one; the qualified
    // name reaches the base member.
    EXPECT_FALSE(w.TBillFrame::RzDBButtonEdit4->isVisible());
    EXPECT_FALSE(w.RzBitBtn1->isVisible());

    auto quantity = [&] { return w.ADOQuery2->asFloat(QStringLiteral("out_s_num")); };
    QTest::keyClick(w.DBGrid1, Qt::Key_Insert);
    cell(2, QStringLiteral("P5"));
    key(Qt::Key_Return);
    ASSERT_EQ(w.DBGrid1->SelectedIndex(), 8);
    EXPECT_EQ(quantity(), 0);   // no sizes yet: 0
    cell(8, QStringLiteral("2"));
    key(Qt::Key_Return);
    cell(9, QStringLiteral("3.5"));
    key(Qt::Key_Return);
    ASSERT_EQ(w.DBGrid1->SelectedIndex(), 10);
    // 2 x 3.5 = 7.
    EXPECT_EQ(quantity(), 7);
    cell(10, QStringLiteral("9"));   // typed by hand, replaced at the next Enter
    key(Qt::Key_Return);
    ASSERT_EQ(w.DBGrid1->SelectedIndex(), 12);
    EXPECT_EQ(quantity(), 7);
    key(Qt::Key_Return);
    // No price was typed, so the seeded 100 applies: 7 x 100 = 700.00.
    EXPECT_EQ(money("out_s_amount"), QStringLiteral("700.00"));
    EXPECT_EQ(money("out_s_thispaid"), QStringLiteral("0.00"));
}

TEST_P(SignMoneyTest, TheReceiptShowsTheMembersBalanceAsStoredAfterTheBill)
{
    receiptPrinter();
    TSignMoneyForm &w = open();
    // The bill's own time is the reference point, so the seeded bills fall an hour and a minute
    // before it and one and two seconds after it.
    const QDateTime t = w.ADOQuery1->asDateTime(QStringLiteral("out_s_time"));
    addBill({.no = QStringLiteral("E1"), .amount = "50", .unpaid = "30", .time = t.addSecs(-3600)});
    addBill({.no = QStringLiteral("E2"), .amount = "40", .unpaid = "40", .time = t.addSecs(-60), .live = QStringLiteral("Offline")});
    addBill({.no = QStringLiteral("E3"), .amount = "5", .unpaid = "5", .time = t.addSecs(1)});
    addBill({.no = QStringLiteral("E4"), .amount = "7", .unpaid = "7", .time = t.addSecs(2)});
    customer(QStringLiteral("M001"));
    line(QStringLiteral("P5"), QStringLiteral("1"), QStringLiteral("120"));
    key(Qt::Key_F11);   // saved without a question and printed
    // Fatal, because the next line indexes the first printout.
    ASSERT_EQ(printed.size(), 1u);
    const PageModel &page = printed[0].model;
    // The one balance every window shows, whatever bills stand around this one.
    EXPECT_EQ(texts(page, "KHYE"), QStringList{amount("LeftAmount", QStringLiteral("M001"))});
    EXPECT_EQ(texts(page, "KHLJ"), QStringList{amount("ConsumeAmount", QStringLiteral("M001"))});
    EXPECT_EQ(texts(page, "NormalContact"), QStringList{QStringLiteral("王芳")});
    EXPECT_EQ(texts(page, "Memo20"), QStringList{QStringLiteral("5寸")});

    key(Qt::Key_F8);
    // Under this code the receipt takes its contact from the name typed in Edit1 and leaves both
    // member figures blank.
    customer(QStringLiteral("999999999"));
    w.Edit1->setText(QStringLiteral("张先生"));
    line(QStringLiteral("P5"), QStringLiteral("1"));
    key(Qt::Key_F11);
    ASSERT_EQ(printed.size(), 2u);
    // A list holding one empty string means the field is on the page but blank; a missing field
    // would give an empty list.
    EXPECT_EQ(texts(printed[1].model, "KHYE"), QStringList{QString()});
    EXPECT_EQ(texts(printed[1].model, "KHLJ"), QStringList{QString()});
    EXPECT_EQ(texts(printed[1].model, "NormalContact"), QStringList{QStringLiteral("张先生")});
}

// A bill on account has no work time: neither the box nor its caption shows,
// before New or after it.
TEST_P(SignMoneyTest, ShowsNoWorkTime)
{
    TSignMoneyForm &w = open();
    // The caption is found by its text. isVisibleTo asks whether a widget would show along with
    // the window, so the answer does not depend on the window itself being on screen.
    auto workTimeShown = [&w] {
        for (QLabel *l : w.Panel2->findChildren<QLabel *>())
            if (l->text() == QStringLiteral("作业时间") && l->isVisibleTo(&w))
                return true;
        return w.DBEdit10->isVisibleTo(&w);
    };
    EXPECT_FALSE(workTimeShown());
    key(Qt::Key_F8);
    EXPECT_FALSE(workTimeShown());
    EXPECT_TRUE(w.RzDBButtonEdit2->isVisibleTo(&w));   // its staff stay
}

// A TEST_P body does not run until its suite is instantiated with parameters.
QUOM_INSTANTIATE_ENGINES(SignMoneyTest);
