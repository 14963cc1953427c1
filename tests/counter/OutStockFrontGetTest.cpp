/*
 * Drives the two money-in windows by keyboard and checks what each saved bill leaves in the bill
 * row and in the member's stored totals. A test puts the concrete window into the fixture's
 * pointer, shows it with open(), starts a bill with F8, enters the customer and then the amount.
 * The save comes from Enter in the memo, F10, F11 or F9. Expected dialogs are scripted before the
 * key that raises them.
 */
#include "counter/CashForm.h"
#include "counter/OutStockFrontGet.h"
#include "tests/counter/BillFrameFixture.h"

namespace {

// The top-up and bonus-credit windows on a shop with a member whose stored
// balance (999) is not what his bills say.
class MoneyInTest : public BillWindowTest<TMoneyInFront>
{
protected:
    void SetUp() override
    {
        BillWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        addCounterShop();
        db().exec(QStringLiteral("update customer_master set LeftAmount = 999 where cust_no = 'M001'"));
    }

    TMoneyInFront &openTopUp()
    {
        // The concrete window is in place before open(), which returns it as the shared base
        // TMoneyInFront, so the tests work the same way on either window.
        window = std::make_unique<TOutStockFrontGet_FM>();
        return open();
    }

    // Types the amount and leaves the field with Enter, as the operator does.
    void typeAmount(const QString &amount)
    {
        window->DBEdit9->setFocus();
        // Selecting everything lets the typed digits replace an amount already in the field, as
        // when a refused one is typed again.
        window->DBEdit9->selectAll();
        QTest::keyClicks(window->DBEdit9, amount);
        key(Qt::Key_Return);
    }
    ExpectedDialog printQuestion(int answer = QMessageBox::No)
    {
        return ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", answer);
    }
};

}

TEST_P(MoneyInTest, ThePreviousBalanceIsTheMembersStoredBalance)
{
    addMember(QStringLiteral("M002"));
    addMember(QStringLiteral("M003"));
    addBill({.no = QStringLiteral("B1"), .customer = QStringLiteral("M002"), .amount = "30", .unpaid = "30"});
    // Neither this offline 100 nor the 7 dated two days ahead is part of the -30 set below; with
    // both, the balance would be -137.
    addBill({.no = QStringLiteral("B2"), .customer = QStringLiteral("M002"), .unpaid = "100",
             .live = QStringLiteral("Offline")});
    addBill({.no = QStringLiteral("B3"), .customer = QStringLiteral("M002"), .unpaid = "7",
             .time = QDateTime::currentDateTime().addDays(2)});
    // Unpaid and balance have opposite signs: -20 here stands for a balance of 20, as B1's 30
    // stands for -30.
    addBill({.no = QStringLiteral("B4"), .kind = QStringLiteral("收款"), .customer = QStringLiteral("M003"),
             .thisPaid = "20", .unpaid = "-20"});
    // As the live bills booked it.
    db().exec(QStringLiteral("update customer_master set LeftAmount = -30 where cust_no = 'M002'"));
    db().exec(QStringLiteral("update customer_master set LeftAmount = 20 where cust_no = 'M003'"));
    TMoneyInFront &w = openTopUp();
    EXPECT_EQ(w.billMode(), QStringLiteral("保存"));   // waits for New
    key(Qt::Key_F8);
    // The first row types a card number and expects the number of the member holding it in the
    // header.
    const struct { const char *typed, *custNo, *balance; } cases[] = {
        {"C-9001", "M001", "999.00"},
        {"M002", "M002", "-30.00"},    // owes
        {"M003", "M003", "20.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        customer(QString::fromLatin1(c.typed));
        EXPECT_EQ(header("out_s_cust_no"), QString::fromLatin1(c.custNo));
        EXPECT_EQ(w.RzEdit2->text(), QString::fromLatin1(c.balance));
        EXPECT_EQ(QApplication::focusWidget(), w.DBEdit9);
    }
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该会员编码不存在或者被禁止，请管理员开通！")};
        customer(QStringLiteral("NOSUCH"));
    }
    // A refused code keeps the focus in the customer field, where an accepted one moves it to the
    // amount.
    EXPECT_EQ(QApplication::focusWidget(), w.RzDBButtonEdit1);
}

TEST_P(MoneyInTest, BothWindowsBookTheAmountOnPaymentsAndBalance)
{
    // B1 shows in neither stored total: the first pass expects 80 + 150 = 230.00 paid and 999 +
    // 150 = 1149.00 left, without its 20.
    addBill({.no = QStringLiteral("B1"), .kind = QStringLiteral("收款"), .thisPaid = "20", .unpaid = "-20"});
    // Each bill is in the next one's previous balance.
    const struct { bool bonus; const char *amount, *previous, *current, *paid, *left; } cases[] = {
        {false, "150", "999.00", "1149.00", "230.00", "1149.00"},
        {true, "150", "1149.00", "1299.00", "380.00", "1299.00"},
        {false, "-15", "1299.00", "1284.00", "365.00", "1284.00"},   // a refund is taken as typed
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount);
        if (c.bonus)
            window = std::make_unique<TOutStockFrontGetSendForm>();
        else
            window = std::make_unique<TOutStockFrontGet_FM>();
        TMoneyInFront &w = open();
        EXPECT_EQ(w.windowTitle(), c.bonus ? QStringLiteral("赠送金额") : QStringLiteral("充值业务"));
        EXPECT_EQ(w.DBEdit3->isVisible(), !c.bonus);
        key(Qt::Key_F8);
        customer(QStringLiteral("M001"));
        EXPECT_EQ(w.RzEdit2->text(), QString::fromLatin1(c.previous));
        typeAmount(QString::fromLatin1(c.amount));
        EXPECT_EQ(w.RzEdit3->text(), QString::fromLatin1(c.current));
        // Enter in the amount has led to the memo, where the next Enter saves.
        EXPECT_EQ(QApplication::focusWidget(), w.DBEdit4);
        {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_Return);   // in the memo: saves
        }
        const QString no = header("out_s_no");
        ASSERT_FALSE(no.isEmpty());
        // The type tells a bonus from a top-up; the next field is the same for both.
        EXPECT_EQ(stored("out_s_type", no), c.bonus ? QStringLiteral("优惠") : QStringLiteral("收款"));
        EXPECT_EQ(stored("out_s_prepaid_no", no), QStringLiteral("收款单据"));
        // The amount is stored with its sign turned: 150 gives an unpaid of -150, the refund of
        // -15 gives 15.
        EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("select out_s_unpaid from out_stock where out_s_no = ?"),
                                                 {no})),
                  -Money::parse(QString::fromLatin1(c.amount)));
        EXPECT_EQ(stored("out_s_amount", no).toDouble(), 0);
        EXPECT_EQ(amount("PaidAmount", QStringLiteral("M001")), QString::fromLatin1(c.paid));
        EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QString::fromLatin1(c.left));
        EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item")), 0);
        // Destroys this window before the next pass builds its own; assigning over it would have
        // both alive for a moment.
        window.reset();
    }
}

TEST_P(MoneyInTest, TheWalkInIsStoredAndBooksNothing)
{
    // Read before the bill, so the check after the save needs no fixed figure.
    const QString paid = amount("PaidAmount", QStringLiteral("999999999"));
    TMoneyInFront &w = openTopUp();
    key(Qt::Key_F8);
    customer(QStringLiteral("999999999"));
    typeAmount(QStringLiteral("50"));
    // The walk-in's current balance stays at 0 despite the 50 typed.
    EXPECT_EQ(w.RzEdit3->text(), QStringLiteral("0"));
    {
        ScriptedDialogs boxes{printQuestion()};
        key(Qt::Key_F10);
    }
    EXPECT_EQ(bills(), 1);
    EXPECT_EQ(amount("PaidAmount", QStringLiteral("999999999")), paid);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_booking where Counter <> ''")), 0);
}

TEST_P(MoneyInTest, APrintFailureAfterTheCommitIsThePrintersAndTopsUpOnce)
{
    receiptPrinter();
    TMoneyInFront &w = openTopUp();
    key(Qt::Key_F8);
    customer(QStringLiteral("M001"));
    typeAmount(QStringLiteral("100"));
    key(Qt::Key_F11);   // saves without the question and prints
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(texts(printed[0].model, "Caption"), QStringList{QStringLiteral("收款单")});

    key(Qt::Key_F8);
    customer(QStringLiteral("M001"));
    typeAmount(QStringLiteral("100"));
    // The printer fails from here on, so the first bill has printed and only the second meets the
    // error.
    printerFails = true;
    {
        ScriptedDialogs boxes{printQuestion(QMessageBox::Yes),
                              ExpectedDialog(QMessageBox::Critical, "错误", "报表打印失败：打印机未就绪")};
        key(Qt::Key_F10);
    }
    EXPECT_EQ(bills(), 2);
    // Both top-ups count although the second did not print: 80 + 100 + 100 = 280.00.
    EXPECT_EQ(amount("PaidAmount", QStringLiteral("M001")), QStringLiteral("280.00"));
    // The failed print still leaves the window in its saved state, which is why the next F10 adds
    // no third bill.
    EXPECT_EQ(w.billMode(), QStringLiteral("保存"));
    key(Qt::Key_F10);   // saved: no second top-up
    EXPECT_EQ(bills(), 2);
}

TEST_P(MoneyInTest, CollectHandsTheAmountToTheCashDialogAndSavesWhenPaid)
{
    TMoneyInFront &w = openTopUp();
    key(Qt::Key_F8);
    customer(QStringLiteral("M001"));
    typeAmount(QStringLiteral("60"));
    key(Qt::Key_F9);   // no cash box: to the amount
    EXPECT_EQ(QApplication::focusWidget(), w.DBEdit9);
    EXPECT_EQ(bills(), 0);

    DataModule1->UseCashBox = true;
    const auto previousDrawer = TCashForm::startDrawer;
    TCashForm::startDrawer = [](const QString &) {};
    auto cash = [](bool pay) {
        return ExpectedDialog::modal(QStringLiteral("收款"), [pay](QDialog *d) {
            auto *form = static_cast<TCashForm *>(d);
            form->show();
            EXPECT_EQ(form->Edit2->text(), QStringLiteral("60.00"));
            if (!pay)
                return int(QDialog::Rejected);
            form->Edit1->setText(QStringLiteral("100"));
            form->Button1->click();
            // QDialog::Rejected is 0 as well, so the return value is the same either way and the
            // click on Button1 is what marks the bill as paid.
            return 0;
        });
    };
    {
        ScriptedDialogs boxes{cash(false)};
        key(Qt::Key_F9);
    }
    EXPECT_EQ(bills(), 0);
    // Cancelling the cash dialog leaves the bill in entry, so the second F9 carries on with the
    // same customer and amount.
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    {
        ScriptedDialogs boxes{cash(true), printQuestion()};
        key(Qt::Key_F9);
    }
    TCashForm::startDrawer = previousDrawer;
    ASSERT_EQ(bills(), 1);
    // The bill holds the 60 due, not the 100 handed over, and the balance becomes 999 + 60 =
    // 1059.00.
    EXPECT_EQ(stored("out_s_thispaid", header("out_s_no")).toDouble(), 60);
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("1059.00"));
}

TEST_P(MoneyInTest, AnAmountNoBillHoldsIsRefusedAtTheSaveAndTheNextOneStoredOnce)
{
    TMoneyInFront &w = openTopUp();
    key(Qt::Key_F8);
    customer(QStringLiteral("M001"));
    typeAmount(QStringLiteral("99999999999999999"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "金额超出可记录的范围：99999999999999999")};
        key(Qt::Key_F10);
    }
    // The refusal comes at the save, not while typing, and returns the focus to the amount with
    // the bill still open for another figure.
    EXPECT_EQ(QApplication::focusWidget(), w.DBEdit9);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock")), 0);
    typeAmount(QStringLiteral("150"));
    {
        ScriptedDialogs boxes{printQuestion()};
        key(Qt::Key_F10);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock")), 1);
    // 999 + 150 = 1149.00, so the refused attempt left nothing in the balance.
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("1149.00"));
}

QUOM_INSTANTIATE_ENGINES(MoneyInTest);
