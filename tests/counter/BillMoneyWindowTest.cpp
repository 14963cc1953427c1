#include <QCheckBox>

#include "BillFrameFixture.h"
#include "core/CustomerCodes.h"
#include "counter/CashForm.h"
#include "counter/OutStockFront.h"
#include "counter/POSFront.h"

namespace {

// The money of a bill as the direct pick-up and point-of-sale windows work it
// out at each change, and as the save stores and tests it.
class BillMoneyWindowTest : public BillFrameTest
{
protected:
    void SetUp() override
    {
        BillFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        addCounterShop();
        m_drawer = TCashForm::startDrawer;
        TCashForm::startDrawer = [this](const QString &program) { drawers << program; };
    }
    void TearDown() override
    {
        TCashForm::startDrawer = m_drawer;
        DataModule1->UseCashBox = false;
        pickUp.reset();
        pos.reset();
        BillFrameTest::TearDown();
    }

    TOutStockFront_FM &openPickUp()
    {
        pickUp = std::make_unique<TOutStockFront_FM>();
        show(*pickUp);
        return *pickUp;
    }
    void setBalance(const char *left, const char *limit = "0")
    {
        db().exec(QStringLiteral("update customer_master set LeftAmount = ?, rate = ? where cust_no = 'M001'"),
                  {QString::fromLatin1(left), QString::fromLatin1(limit)});
    }
    void typePaid(TBillFrame &w, const QString &text)
    {
        w.DBEdit8->setFocus();
        w.DBEdit8->selectAll();
        QTest::keyClicks(w.DBEdit8, text);
    }
    static ExpectedDialog saved() { return {QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No}; }
    static ExpectedDialog cash(const char *due, const char *tendered)
    {
        return ExpectedDialog::modal(QStringLiteral("收款"), [due, tendered](QDialog *d) {
            auto *form = static_cast<TCashForm *>(d);
            form->show();
            EXPECT_EQ(form->Edit2->text(), QLatin1String(due));
            form->Edit1->setText(QLatin1String(tendered));
            form->Button1->click();
            return 0;
        });
    }
    QString left() { return amount("LeftAmount", QStringLiteral("M001")); }

    std::unique_ptr<TOutStockFront_FM> pickUp;
    std::unique_ptr<TPOSFrontForm> pos;
    QStringList drawers;

private:
    std::function<void(const QString &)> m_drawer;
};

}

TEST_P(BillMoneyWindowTest, TheWaiverFollowsALineAddedAfterIt)
{
    setBalance("0");
    TOutStockFront_FM &w = openPickUp();
    customer(w, QStringLiteral("M001"));
    line(w, QStringLiteral("P5"), QStringLiteral("2"));   // 30.00
    typePaid(w, QStringLiteral("25"));
    w.CheckBox1->setChecked(true);
    w.CheckBox1Click();
    EXPECT_EQ(money(w, "out_s_freepaid"), QStringLiteral("5.00"));
    // A line of 10.00 more: the payment typed stays his, and the waiver is
    // what it leaves of the new amount.
    line(w, QStringLiteral("F7"), QStringLiteral("4"));
    EXPECT_EQ(money(w, "out_s_thispaid"), QStringLiteral("25.00"));
    EXPECT_EQ(money(w, "out_s_freepaid"), QStringLiteral("15.00"));
    EXPECT_EQ(w.DBEdit7->text(), QStringLiteral("15.00"));
    EXPECT_EQ(w.DBEdit6->text(), QStringLiteral("0.00"));
    {
        ScriptedDialogs boxes{saved()};
        key(Qt::Key_F10);
    }
    ASSERT_EQ(w.Saved, 1);
    const QString no = header(w, "out_s_no");
    EXPECT_EQ(Money::fromVariant(stored("out_s_thispaid", no)).toString(), QStringLiteral("25.00"));
    EXPECT_EQ(Money::fromVariant(stored("out_s_freepaid", no)).toString(), QStringLiteral("15.00"));
    EXPECT_EQ(Money::fromVariant(stored("out_s_unpaid", no)).toString(), QStringLiteral("0.00"));
    EXPECT_EQ(left(), QStringLiteral("0.00"));
}

TEST_P(BillMoneyWindowTest, ThePaymentIsProposedAgainForTheCustomerNamedUnlessTypedAfterwards)
{
    setBalance("100");
    TOutStockFront_FM &w = openPickUp();
    customer(w, QStringLiteral("M001"));
    line(w, QStringLiteral("P5"), QStringLiteral("2"));   // 30.00, the balance pays
    EXPECT_EQ(w.DBEdit8->text(), QStringLiteral("0.00"));
    // The walk-in holds no balance: he pays the whole bill, and back to the
    // member the balance pays again, a payment typed before the change or not.
    const struct { QString code; const char *paid, *owed; } steps[] = {
        {CustomerCodes::walkIn(), "30.00", "0.00"},
        {QStringLiteral("M001"), "0.00", "30.00"},
        {CustomerCodes::walkIn(), "30.00", "0.00"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.code.toStdString());
        typePaid(w, QStringLiteral("12"));
        customer(w, step.code);
        EXPECT_EQ(w.DBEdit8->text(), QLatin1String(step.paid));
        EXPECT_EQ(w.DBEdit6->text(), QLatin1String(step.owed));
    }
    // Typed after the last change, the payment is the operator's.
    customer(w, QStringLiteral("M001"));
    typePaid(w, QStringLiteral("12"));
    {
        ScriptedDialogs boxes{saved()};
        key(Qt::Key_F10);
    }
    ASSERT_EQ(w.Saved, 1);
    const QString no = header(w, "out_s_no");
    EXPECT_EQ(Money::fromVariant(stored("out_s_thispaid", no)).toString(), QStringLiteral("12.00"));
    EXPECT_EQ(Money::fromVariant(stored("out_s_unpaid", no)).toString(), QStringLiteral("18.00"));
    EXPECT_EQ(left(), QStringLiteral("82.00"));
}

TEST_P(BillMoneyWindowTest, TheCashDialogAsksWhatTheWindowShowsAndTheWaiverFollowsIt)
{
    DataModule1->UseCashBox = true;
    setBalance("20");
    TOutStockFront_FM &w = openPickUp();
    customer(w, QStringLiteral("M001"));
    line(w, QStringLiteral("P5"), QStringLiteral("2"));   // 30.00, the balance pays 20.00
    EXPECT_EQ(w.DBEdit8->text(), QStringLiteral("10.00"));
    {
        ScriptedDialogs boxes{cash("10.00", "10"), saved()};
        key(Qt::Key_F9);
    }
    ASSERT_EQ(w.Saved, 1);
    QString no = header(w, "out_s_no");
    EXPECT_EQ(Money::fromVariant(stored("out_s_thispaid", no)).toString(), QStringLiteral("10.00"));
    EXPECT_EQ(Money::fromVariant(stored("out_s_unpaid", no)).toString(), QStringLiteral("20.00"));
    EXPECT_EQ(left(), QStringLiteral("0.00"));
    EXPECT_EQ(drawers.size(), 1);

    // 40.00, 35.00 typed and the rest waived: 收款F9 asks the bill's figure,
    // as it does without the drawer, and takes it; nothing is left to waive.
    key(Qt::Key_F8);
    customer(w, QStringLiteral("M001"));
    line(w, QStringLiteral("P5"), QStringLiteral("2"));
    line(w, QStringLiteral("F7"), QStringLiteral("4"));
    typePaid(w, QStringLiteral("35"));
    w.CheckBox1->setChecked(true);
    w.CheckBox1Click();
    EXPECT_EQ(money(w, "out_s_freepaid"), QStringLiteral("5.00"));
    {
        ScriptedDialogs boxes{cash("40.00", "50"), saved()};
        key(Qt::Key_F9);
    }
    ASSERT_EQ(bills(), 2);
    no = header(w, "out_s_no");
    EXPECT_EQ(Money::fromVariant(stored("out_s_thispaid", no)).toString(), QStringLiteral("40.00"));
    EXPECT_EQ(Money::fromVariant(stored("out_s_freepaid", no)).toString(), QStringLiteral("0.00"));
    EXPECT_EQ(Money::fromVariant(stored("out_s_unpaid", no)).toString(), QStringLiteral("0.00"));
    EXPECT_EQ(left(), QStringLiteral("0.00"));
}

TEST_P(BillMoneyWindowTest, TheCreditTestComesBeforeTheCashIsTaken)
{
    DataModule1->UseCashBox = true;
    setBalance("220");
    TOutStockFront_FM &w = openPickUp();
    customer(w, QStringLiteral("M001"));
    line(w, QStringLiteral("P5"), QStringLiteral("1"));
    line(w, QStringLiteral("F7"), QStringLiteral("3.6"));   // 24.00 in all
    EXPECT_EQ(w.DBEdit8->text(), QStringLiteral("0.00"));
    // Another counter spends the balance meanwhile: F9 refuses before the
    // dialog, and no drawer opens.
    Connection other(folder->params());
    other.exec(QStringLiteral("update customer_master set LeftAmount = 10 where cust_no = 'M001'"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该客户额度不足，不容许欠款！")};
        key(Qt::Key_F9);
    }
    EXPECT_EQ(bills(), 0);
    EXPECT_TRUE(drawers.isEmpty());
    EXPECT_EQ(w.RzEdit2->text(), QStringLiteral("10.00"));
    // The payment is proposed again for the balance read: the cash takes what
    // the balance no longer pays.
    {
        ScriptedDialogs boxes{cash("14.00", "14"), saved()};
        key(Qt::Key_F9);
    }
    ASSERT_EQ(bills(), 1);
    EXPECT_EQ(drawers.size(), 1);
    EXPECT_EQ(Money::fromVariant(stored("out_s_thispaid", header(w, "out_s_no"))).toString(), QStringLiteral("14.00"));
    EXPECT_EQ(left(), QStringLiteral("0.00"));
}

// A walk-in's return is paid out: the refund is proposed, the drawer asks
// for it, and the bill is stored as the window shows it. F12 leaves it on
// account, as it leaves any walk-in's bill.
TEST_P(BillMoneyWindowTest, AWalkInsReturnIsPaidOutAsShown)
{
    const struct
    {
        const char *name;
        bool pointOfSale;
        int key;
        bool drawer;
        const char *paid, *owed;
    } cases[] = {
        {"直接取件 F10", false, Qt::Key_F10, false, "-15.00", "0.00"},
        {"直接取件 F9 with the drawer", false, Qt::Key_F9, true, "-15.00", "0.00"},
        {"POS销售 F10", true, Qt::Key_F10, false, "-15.00", "0.00"},
        {"POS销售 F9 with the drawer", true, Qt::Key_F9, true, "-15.00", "0.00"},
        {"POS销售 F12", true, Qt::Key_F12, false, "0.00", "-15.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DataModule1->UseCashBox = c.drawer;
        drawers.clear();
        TBillFrame *w = nullptr;
        if (c.pointOfSale) {
            pos = std::make_unique<TPOSFrontForm>();
            show(*pos);
            key(Qt::Key_F8);
            w = pos.get();
        } else {
            w = &openPickUp();
        }
        line(*w, QStringLiteral("P5"), QStringLiteral("-1"));   // one print brought back
        EXPECT_EQ(w->DBEdit9->text(), QStringLiteral("-15.00"));
        EXPECT_EQ(w->DBEdit8->text(), QStringLiteral("-15.00"));   // the refund proposed
        {
            ScriptedDialogs boxes;
            if (c.drawer)
                boxes.expect(cash("-15.00", "-15"));
            boxes.expect(saved());
            key(c.key);
        }
        ASSERT_EQ(w->Saved, 1);
        EXPECT_EQ(drawers.size(), c.drawer ? 1 : 0);
        const QString no = header(*w, "out_s_no");
        EXPECT_EQ(w->DBEdit8->text(), QLatin1String(c.paid));
        EXPECT_EQ(w->DBEdit6->text(), QLatin1String(c.owed));
        EXPECT_EQ(Money::fromVariant(stored("out_s_amount", no)).toString(), QStringLiteral("-15.00"));
        EXPECT_EQ(Money::fromVariant(stored("out_s_thispaid", no)).toString(), QLatin1String(c.paid));
        EXPECT_EQ(Money::fromVariant(stored("out_s_unpaid", no)).toString(), QLatin1String(c.owed));
        db().exec(QStringLiteral("delete from out_stock_item"));
        db().exec(QStringLiteral("delete from out_stock_booking"));
        db().exec(QStringLiteral("delete from out_stock"));
    }
}

// On a bill to pay, a walk-in's payment above it is refused, and what was
// refused is selected: the clerk types over it. The window gets its focus
// back only once the message is gone, as on a desktop: the payment is
// selected though no focus change selects it.
TEST_P(BillMoneyWindowTest, AWalkInsPaymentAboveTheBillIsRefusedAndSelected)
{
    TOutStockFront_FM &w = openPickUp();
    line(w, QStringLiteral("P5"), QStringLiteral("1"));
    typePaid(w, QStringLiteral("20"));
    QWidget message;
    show(message);
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "普客收款不能超过本单应收金额 15.00！")};
        QTest::keyClick(w.DBEdit8, Qt::Key_F10);
    }
    EXPECT_EQ(bills(), 0);
    ASSERT_EQ(w.focusWidget(), w.DBEdit8);
    EXPECT_EQ(w.DBEdit8->selectedText(), w.DBEdit8->text());
    message.hide();
    show(w);
    ASSERT_EQ(QApplication::focusWidget(), w.DBEdit8);
    EXPECT_EQ(w.DBEdit8->selectedText(), w.DBEdit8->text());
    QTest::keyClicks(w.DBEdit8, QStringLiteral("15"));
    EXPECT_EQ(w.DBEdit8->text(), QStringLiteral("15"));
    {
        ScriptedDialogs boxes{saved()};
        key(Qt::Key_F10);
    }
    ASSERT_EQ(bills(), 1);
    EXPECT_EQ(Money::fromVariant(stored("out_s_thispaid", header(w, "out_s_no"))).toString(), QStringLiteral("15.00"));
}

// A balance stored finer than a cent (old data) shows to the cent; the
// payment proposed from it is saved, where every F10 once refused it.
TEST_P(BillMoneyWindowTest, ABalanceFinerThanACentRefusesNoPaymentProposed)
{
    setBalance("10.005");
    TOutStockFront_FM &w = openPickUp();
    customer(w, QStringLiteral("M001"));
    EXPECT_EQ(w.RzEdit2->text(), QStringLiteral("10.01"));
    line(w, QStringLiteral("P5"), QStringLiteral("2"));   // 30.00
    EXPECT_EQ(w.DBEdit8->text(), QStringLiteral("19.99"));
    {
        ScriptedDialogs boxes{saved()};
        key(Qt::Key_F10);
    }
    ASSERT_EQ(w.Saved, 1);
    const QString no = header(w, "out_s_no");
    EXPECT_EQ(Money::fromVariant(stored("out_s_thispaid", no)).toString(), QStringLiteral("19.99"));
    EXPECT_EQ(Money::fromVariant(stored("out_s_unpaid", no)).toString(), QStringLiteral("10.01"));
}

TEST_P(BillMoneyWindowTest, ACardFollowsItsCustomer)
{
    db().exec(QStringLiteral("insert into ScoreCard(CardStartNo, CardEndNo, CardType, StartTime, EndTime) "
                             "values ('C-9001', 'C-9001', '积分', ?, ?)"),
              {QDateTime(QDate(2020, 1, 1), QTime()), DataModule1->GetServerTime().addDays(30)});
    db().exec(QStringLiteral("insert into Formula(GoodsNo, CardType, Formula) values ('P5', '积分', 'out_s_amount/10')"));
    addMember(QStringLiteral("M002"), "0", "100");
    TOutStockFront_FM &w = openPickUp();
    customer(w, QStringLiteral("C-9001"));
    EXPECT_EQ(header(w, "ScoreCardNo"), QStringLiteral("C-9001"));
    customer(w, QStringLiteral("M002"));
    EXPECT_EQ(header(w, "ScoreCardNo"), QString());
    line(w, QStringLiteral("P5"), QStringLiteral("2"));
    {
        ScriptedDialogs boxes{saved()};
        key(Qt::Key_F10);
    }
    ASSERT_EQ(w.Saved, 1);
    const QString no = header(w, "out_s_no");
    EXPECT_EQ(stored("out_s_cust_no", no), QStringLiteral("M002"));
    EXPECT_EQ(stored("ScoreCardNo", no), QString());
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item where out_s_no = ? and Score <> 0"), {no}), 0);
    EXPECT_EQ(number(QStringLiteral("select GetScore from customer_master where cust_no = 'M001'")), 20);
}

// The price a line stores is the one its amount is worked from, and the grid
// shows its third decimal.
TEST_P(BillMoneyWindowTest, APriceTypedFinerIsKeptAsTheAmountCountsIt)
{
    TOutStockFront_FM &w = openPickUp();
    const struct { const char *quantity, *typed, *shown, *price, *amount; } cases[] = {
        {"1000", "0.0005", "0.001", "0.0010", "1.00"},
        {"100", "1.2345", "1.235", "1.2350", "123.50"},
        {"3", "2.5", "2.50", "2.5000", "7.50"},
        {"2", "0.0004", "0.00", "0.0000", "0.00"},
    };
    const int amount = w.ADOQuery2->fieldIndex(QStringLiteral("out_s_amount"));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].typed);
        line(w, QStringLiteral("P5"), QLatin1String(cases[i].quantity), QLatin1String(cases[i].typed));
        EXPECT_EQ(w.DBGrid1->cellText(i, TBillFrame::ColPrice), QLatin1String(cases[i].shown));
        EXPECT_EQ(Money::fromVariant(w.ADOQuery2->valueAt(i, amount)).toString(), QLatin1String(cases[i].amount));
    }
    {
        ScriptedDialogs boxes{saved()};
        key(Qt::Key_F10);
    }
    ASSERT_EQ(bills(), 1);
    const QString no = header(w, "out_s_no");
    EXPECT_EQ(money(w, "out_s_amount"), QStringLiteral("132.00"));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].typed);
        const QVariantList key{no, QString::number(i + 1)};
        const QString where = QStringLiteral(" from out_stock_item where out_s_no = ? and out_s_item_no = ?");
        EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("select out_s_price") + where, key)).toString(4),
                  QLatin1String(cases[i].price));
        EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("select out_s_amount") + where, key)).toString(),
                  QLatin1String(cases[i].amount));
    }
}

// Up to the most a bill holds every cent is kept, on the way in and stored;
// a line that would take the bill beyond it goes back to the empty line it was.
TEST_P(BillMoneyWindowTest, AmountsUpToWhatABillHoldsAreKeptToTheCent)
{
    TOutStockFront_FM &w = openPickUp();
    line(w, QStringLiteral("P5"), QStringLiteral("1"), QStringLiteral("60000000000"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Critical, AppTitle, "金额超出可记录的范围：120000000000.00")};
        line(w, QStringLiteral("P5"), QStringLiteral("1"), QStringLiteral("60000000000"));
    }
    EXPECT_EQ(w.ADOQuery2->recNo(), 1);
    EXPECT_EQ(w.ADOQuery2->asString(QStringLiteral("out_s_good_no")), QString());
    EXPECT_EQ(w.DBGrid1->SelectedIndex(), TBillFrame::ColGoodsNo);
    EXPECT_EQ(money(w, "out_s_amount"), QStringLiteral("60000000000.00"));
    line(w, QStringLiteral("P5"), QStringLiteral("1"), QStringLiteral("39999999999.99"));
    EXPECT_EQ(money(w, "out_s_amount"), QStringLiteral("99999999999.99"));
    EXPECT_EQ(w.DBEdit8->text(), QStringLiteral("99999999999.99"));   // the payment proposed
    {
        ScriptedDialogs boxes{saved()};
        key(Qt::Key_F10);
    }
    ASSERT_EQ(bills(), 1);
    const QString no = header(w, "out_s_no");
    EXPECT_EQ(Money::fromVariant(stored("out_s_amount", no)).toString(), QStringLiteral("99999999999.99"));
    EXPECT_EQ(Money::fromVariant(stored("out_s_thispaid", no)).toString(), QStringLiteral("99999999999.99"));
    EXPECT_EQ(Money::fromVariant(stored("out_s_unpaid", no)).toString(), QStringLiteral("0.00"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item where out_s_no = ?"), {no}), 2);
}

// A price no bill holds is refused as it is typed; one whose product with
// the quantity no bill holds is refused at Enter, and the line is as it was
// at the Enter before: its quantity never stays without its price.
TEST_P(BillMoneyWindowTest, ALineBeyondWhatABillHoldsIsTakenBackToWhatItWas)
{
    TOutStockFront_FM &w = openPickUp();
    if (w.ADOQuery2->state() != Dataset::State::Insert)
        QTest::keyClick(w.DBGrid1, Qt::Key_Insert);
    cell(w, TBillFrame::ColGoodsNo, QStringLiteral("P5"));
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    cell(w, TBillFrame::ColNum, QStringLiteral("100000"));
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    ASSERT_EQ(w.DBGrid1->SelectedIndex(), TBillFrame::ColPrice);
    QAbstractItemModel *grid = w.DBGrid1->model();
    for (const char *typed : {"98765432109876.55", "90000000000000"}) {
        SCOPED_TRACE(typed);
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Critical, AppTitle,
                                             QStringLiteral("金额超出可记录的范围：") + QLatin1String(typed))};
        EXPECT_FALSE(grid->setData(grid->index(0, TBillFrame::ColPrice), QLatin1String(typed)));
    }
    EXPECT_EQ(w.DBGrid1->cellText(0, TBillFrame::ColPrice), QStringLiteral("15.00"));
    cell(w, TBillFrame::ColPrice, QStringLiteral("9000000"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Critical, AppTitle, "金额超出可记录的范围：900000000000.00")};
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    }
    EXPECT_EQ(w.DBGrid1->SelectedIndex(), TBillFrame::ColPrice);
    EXPECT_EQ(w.DBGrid1->cellText(0, TBillFrame::ColPrice), QStringLiteral("15.00"));
    EXPECT_EQ(w.ADOQuery2->asFloat(QStringLiteral("out_s_num")), 100000);
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    if (w.DBGrid1->SelectedIndex() == TBillFrame::ColAmount)
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    EXPECT_EQ(money(w, "out_s_amount"), QStringLiteral("1500000.00"));
    {
        ScriptedDialogs boxes{saved()};
        key(Qt::Key_F10);
    }
    ASSERT_EQ(bills(), 1);
    const QString no = header(w, "out_s_no");
    EXPECT_EQ(number(QStringLiteral("select out_s_num from out_stock_item where out_s_no = ?"), {no}), 100000);
    EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("select out_s_price from out_stock_item where out_s_no = ?"),
                                             {no}))
                  .toString(),
              QStringLiteral("15.00"));
}

// A member's totals stay within what an amount holds: the save that would
// take one beyond is refused whole, and the bill stays to be put right.
TEST_P(BillMoneyWindowTest, AMemberTotalBeyondWhatAnAmountHoldsRefusesTheSave)
{
    const struct { const char *column, *stored, *paid, *message; } cases[] = {
        {"ConsumeAmount", "99999999990", "0", "金额超出可记录的范围：客户 M001 的累计消费"},
        {"PaidAmount", "99999999990", "15", "金额超出可记录的范围：客户 M001 的累计收款"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        setBalance("20");
        db().exec(QStringLiteral("update customer_master set ConsumeAmount = 100, PaidAmount = 80 where cust_no = 'M001'"));
        db().exec(QStringLiteral("update customer_master set %1 = ? where cust_no = 'M001'").arg(QLatin1String(c.column)),
                  {QLatin1String(c.stored)});
        TOutStockFront_FM &w = openPickUp();
        customer(w, QStringLiteral("M001"));
        line(w, QStringLiteral("P5"), QStringLiteral("1"));   // 15.00
        typePaid(w, QLatin1String(c.paid));
        {
            ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, c.message)};
            key(Qt::Key_F10);
        }
        EXPECT_EQ(bills(), 0);
        EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
        EXPECT_EQ(amount(c.column, QStringLiteral("M001")), Money::parse(QLatin1String(c.stored)).toString());
    }
}

TEST_P(BillMoneyWindowTest, APaymentTypedFinerThanCentsIsShownRoundedOrRefused)
{
    TOutStockFront_FM &w = openPickUp();
    line(w, QStringLiteral("P5"), QStringLiteral("1"));
    typePaid(w, QStringLiteral("1.23456"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "收款金额最多两位小数：1.2346")};
        key(Qt::Key_F10);   // saved from the field: nothing rounded unseen
    }
    EXPECT_EQ(bills(), 0);
    EXPECT_EQ(QApplication::focusWidget(), w.DBEdit8);
    w.DBEdit4->setFocus();   // leaving the field shows it rounded
    EXPECT_EQ(w.DBEdit8->text(), QStringLiteral("1.23"));
    {
        ScriptedDialogs boxes{saved()};
        key(Qt::Key_F10);
    }
    ASSERT_EQ(bills(), 1);
    const QString no = header(w, "out_s_no");
    EXPECT_EQ(Money::fromVariant(stored("out_s_thispaid", no)).toString(4), QStringLiteral("1.2300"));
    EXPECT_EQ(Money::fromVariant(stored("out_s_unpaid", no)).toString(4), QStringLiteral("13.7700"));
}

TEST_P(BillMoneyWindowTest, ThePointOfSaleTestsTheStoredBalanceReadAtTheSave)
{
    setBalance("0", "50");
    pos = std::make_unique<TPOSFrontForm>();
    TPOSFrontForm &w = *pos;
    show(w);
    key(Qt::Key_F8);
    customer(w, QStringLiteral("M001"));
    EXPECT_EQ(w.RzEdit2->text(), QStringLiteral("0.00"));
    line(w, QStringLiteral("P5"), QStringLiteral("2"));   // 30.00 on account: within 50
    // Another counter's bill put 30.00 on his account since.
    Connection other(folder->params());
    other.exec(QStringLiteral("update customer_master set LeftAmount = -30 where cust_no = 'M001'"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该客户额度不足，不容许欠款！")};
        key(Qt::Key_F12);
    }
    EXPECT_EQ(bills(), 0);
    EXPECT_EQ(w.RzEdit2->text(), QStringLiteral("-30.00"));
    EXPECT_EQ(QApplication::focusWidget(), w.DBEdit8);   // 实际收款, not the memo
}

QUOM_INSTANTIATE_ENGINES(BillMoneyWindowTest);
