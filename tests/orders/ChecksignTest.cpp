/*
 * Drives the settlement window for signed slips by keyboard, from choosing the customer to saving,
 * and checks what reaches the database. SetUp leaves the member M001 with five P5 and four F7
 * open; settleLine() and pay() type into the window, and settle() chains them into one saved bill.
 * The tests then compare the bill, the slip quantities in CustomerSign and the member's totals,
 * which must move together on a save and stay put on a refusal. A customer has to be chosen before
 * a line is typed, since the price depends on his class.
 */
#include <QApplication>
#include <QTreeView>

#include "core/OutStockSql.h"
#include "orders/Checksign.h"
#include "tests/orders/CreditFixture.h"

namespace {

class ChecksignTest : public CreditWindowTest<TCheckSignForm>
{
protected:
    void SetUp() override
    {
        CreditWindowTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the insert would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        // What the member's slips left open.
        db().exec(QStringLiteral("insert into CustomerSign(CustomerNo, GoodsNo, SignNum, UnCheckSignNum) "
                                 "values ('M001', 'P5', 5, 5), ('M001', 'F7', 4, 4)"));
    }

    // A line: its code typed into the grid (the first opens the line), the
    // quantity, Enter past the price to the amount, Enter to complete it.
    void settleLine(const QString &code, const QString &quantity)
    {
        TCheckSignForm &w = *window;
        w.DBGrid1->setFocus();
        // With no line yet there is no cell to edit: the first character goes to the grid and
        // opens one, and the rest go to the editor that has taken the focus. Later lines find the
        // empty line left by the last Enter and take the other branch.
        if (w.ADOQuery2->isEmpty()) {
            QTest::keyClick(w.DBGrid1, code.at(0).toLatin1());
            QTest::keyClicks(QApplication::focusWidget(), code.mid(1));
        } else {
            cell(2, code);
        }
        key(Qt::Key_Return);
        // Column 8 is the quantity, 10 the price and 11 the amount. A failed ASSERT here leaves
        // only this helper, so the calling test goes on.
        ASSERT_EQ(w.DBGrid1->SelectedIndex(), 8);
        cell(8, quantity);
        key(Qt::Key_Return);
        ASSERT_EQ(w.DBGrid1->SelectedIndex(), 11);
        key(Qt::Key_Return);
    }
    // Types the amount paid now into 实际收款 and leaves it.
    void pay(const QString &paid)
    {
        TCheckSignForm &w = *window;
        w.DBEdit8->setFocus();
        // Entering the field fills in the whole amount again, so the text has to be selected after
        // the focus is set, or the typed digits would mix with it.
        w.DBEdit8->selectAll();
        QTest::keyClicks(w.DBEdit8, paid);
        key(Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), w.DBEdit4);
    }
    // A settlement of two P5 (80.00 at the gold price) for the customer,
    // paid as given (empty: the whole amount), saved by F10 without printing.
    QString settle(const QString &custNo, const QString &paid = QString())
    {
        open();
        key(Qt::Key_F8);
        customer(custNo);
        settleLine(QStringLiteral("P5"), QStringLiteral("2"));
        if (!paid.isEmpty())
            pay(paid);
        // The expected question must be in place before F10, because the save asks it within that
        // key press.
        ScriptedDialogs boxes{printQuestion()};
        key(Qt::Key_F10);
        // Callers check that this number is not empty before they look up the stored bill with it.
        return header("out_s_no");
    }
    QString storedMoney(const char *column, const QString &billNo)
    {
        // A column name cannot be bound as a parameter, so it is put into the text; the bill
        // number is bound. Money gives the two decimals the tests compare, as in "30.00".
        return Money::fromVariant(
                   db().scalar(QStringLiteral("select %1 from out_stock where out_s_no = ?").arg(QLatin1String(column)),
                               {billNo}))
            .toString();
    }
    QStringList memberTotals()
    {
        QStringList out;
        for (const char *column : {"ConsumeAmount", "PaidAmount", "LeftAmount"})
            out << amount(column, QStringLiteral("M001"));
        return out;
    }
};

}

TEST_P(ChecksignTest, TheMembersSlipsShowAndTheSettlementIsPricedAndPaidInFull)
{
    TCheckSignForm &w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("签单结帐"));
    EXPECT_EQ(w.PageControl1->tabText(0), QStringLiteral("结帐"));
    EXPECT_EQ(w.PageControl2->tabText(0), QStringLiteral("签单明细"));
    EXPECT_EQ(w.billMode(), QStringLiteral("保存"));
    EXPECT_FALSE(w.RzBitBtn5->isVisible());   // no line buttons
    key(Qt::Key_F8);
    customer(QStringLiteral("M001"));
    EXPECT_TRUE(w.DBGrid2->view()->hasFocus());
    ASSERT_EQ(w.ADOQuery3->recordCount(), 2);
    EXPECT_EQ(w.DBGrid2->cellText(1, 0), QStringLiteral("P5"));
    EXPECT_EQ(w.DBGrid2->cellText(1, 3), QStringLiteral("5"));
    EXPECT_EQ(w.DBGrid2->cellText(1, 2), QString());   // 结单数量 never filled

    settleLine(QStringLiteral("P5"), QStringLiteral("2"));
    EXPECT_EQ(money("out_s_amount"), QStringLiteral("80.00"));   // the gold class's price
    EXPECT_EQ(money("out_s_thispaid"), QStringLiteral("80.00"));
    // A price typed over the member's counts from the next Enter.
    cell(2, QStringLiteral("F7"));
    key(Qt::Key_Return);
    cell(8, QStringLiteral("4"));
    // Enter on the quantity moves straight to the amount, so the price column has to be selected
    // by hand to type over it.
    w.DBGrid1->setSelectedIndex(10);
    cell(10, QStringLiteral("3"));
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    // 2 x 40 for P5 plus 4 x 3 for F7, where the typed 3 replaces the list price of 2.50.
    EXPECT_EQ(money("out_s_amount"), QStringLiteral("92.00"));
    {
        ScriptedDialogs boxes{printQuestion()};
        key(Qt::Key_F10);
    }
    const QString billNo = header("out_s_no");
    ASSERT_FALSE(billNo.isEmpty());
    // The slips shown as stored now, what is settled no longer open.
    EXPECT_EQ((QStringList{w.DBGrid2->cellText(0, 2), w.DBGrid2->cellText(0, 3), w.DBGrid2->cellText(1, 2),
                           w.DBGrid2->cellText(1, 3)}),
              (QStringList{"4", "0", "2", "3"}));
    EXPECT_EQ(stored("out_s_type", billNo), QStringLiteral("签单结帐"));
    EXPECT_EQ(storedMoney("out_s_unpaid", billNo), QStringLiteral("0.00"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_no = ? and HandleTime is null "
                                   "and out_s_readytime is not null"),
                    {billNo}),
              1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item where out_s_no = ? and "
                                   "((out_s_item_no = '00001' and out_s_price = 40) or (out_s_item_no = '00002' and out_s_price = 3))"),
                    {billNo}),
              2);
    EXPECT_EQ(memberTotals(), (QStringList{"92.00", "92.00", "0.00"}));
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("P5")), 10);   // the slip counted the goods out
    // What it settles is no longer open; its void opens it again.
    EXPECT_EQ(slipRow(QStringLiteral("M001"), "P5"), QStringLiteral("5/2/3"));
    ASSERT_FALSE(OutStockSql::voidBill(db(), billNo, QStringLiteral("A001"), QDateTime::currentDateTime()).isEmpty());
    // After the void the settled quantity is 0, not the null it had before the first settlement.
    EXPECT_EQ(slipRow(QStringLiteral("M001"), "P5"), QStringLiteral("5/0/5"));
}

TEST_P(ChecksignTest, WhatIsNotPaidNowMovesTheBalance)
{
    // Three settlements of two P5 each need six open; the five from SetUp would not cover the last
    // one.
    db().exec(QStringLiteral("update CustomerSign set SignNum = 6, UnCheckSignNum = 6 where GoodsNo = 'P5'"));
    // Each bill comes to 80. Paying 50 leaves 30 unpaid and the balance at -30; paying 100 gives
    // -20 unpaid and brings the balance back to -10. A negative LeftAmount is a debt.
    const struct { const char *paid; const char *unpaid; const char *left; } cases[] = {
        {"80", "0.00", "0.00"}, {"50", "30.00", "-30.00"}, {"100", "-20.00", "-10.00"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.paid);
        const QString billNo = settle(QStringLiteral("M001"), QString::fromLatin1(c.paid));
        ASSERT_FALSE(billNo.isEmpty());
        EXPECT_EQ(storedMoney("out_s_unpaid", billNo), QLatin1String(c.unpaid));
        EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QLatin1String(c.left));
    }
    // 80 + 50 + 100.
    EXPECT_EQ(amount("PaidAmount", QStringLiteral("M001")), QStringLiteral("230.00"));
}

TEST_P(ChecksignTest, TheCreditLimitRefusesOnlyADebtOverIt)
{
    // The member owes what the case says, by his live bills and stored alike; the limit is 300.
    const struct { const char *debt; const char *paid; bool saved; } cases[] = {
        {"500", "", true},       // paid in full: no debt added
        {"500", "79", false},    // 1.00 more on a debt already over the limit
        {"220", "0", true},      // 220 + 80 is the limit: it passes
        {"221", "0", false},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.debt) + "/" + c.paid);
        // Clears the bills of the case before, so that the debt is only what this case adds and
        // bills() starts from one.
        for (const char *table : {"out_stock", "out_stock_item", "out_stock_booking"})
            db().exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        addBill({.no = QStringLiteral("E%1").arg(++n), .amount = c.debt, .unpaid = c.debt,
                 .time = QDateTime::currentDateTime().addSecs(-3600)});
        // The stored balance carries a debt as a negative number, hence the minus sign in front of
        // the case's figure.
        db().exec(QStringLiteral("update customer_master set LeftAmount = ? where cust_no = 'M001'"),
                  {BillStoreTest::money((QByteArray("-") + c.debt).constData())});
        TCheckSignForm &w = open();
        key(Qt::Key_F8);
        customer(QStringLiteral("M001"));
        settleLine(QStringLiteral("P5"), QStringLiteral("2"));
        // An empty text leaves the paid field alone, which keeps the whole amount as paid.
        if (*c.paid)
            pay(QString::fromLatin1(c.paid));
        if (c.saved) {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_F10);
        } else {
            ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该客户额度不足，不容许欠款！")};
            key(Qt::Key_F10);
            // The refused bill is still being entered, so it is closed here before the next round
            // opens the window again.
            EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
            w.close();
        }
        // The debt bill counts as one, and a saved settlement makes it two.
        EXPECT_EQ(bills(), c.saved ? 2 : 1);
    }
    // The walk-in has no limit to keep.
    db().exec(QStringLiteral("insert into CustomerSign(CustomerNo, GoodsNo, SignNum, UnCheckSignNum) "
                             "values ('999999999', 'P5', 2, 2)"));
    const QString walkIn = settle(QStringLiteral("999999999"), QStringLiteral("0"));
    ASSERT_FALSE(walkIn.isEmpty());
    // 2 x 100: the gold price does not apply to the walk-in, and nothing was paid.
    EXPECT_EQ(storedMoney("out_s_unpaid", walkIn), QStringLiteral("200.00"));   // at the list price
}

TEST_P(ChecksignTest, ASettlementBeyondWhatIsOpenIsRefusedAndTheBillStays)
{
    TCheckSignForm &w = open();
    key(Qt::Key_F8);
    customer(QStringLiteral("M001"));
    settleLine(QStringLiteral("P5"), QStringLiteral("7"));
    // Taken before F10, to show that the refusal leaves the bill in the state it was in.
    const QString mode = w.billMode();
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "商品 P5 的结帐数量 7 超过未结数量 5，不能结帐！")};
        key(Qt::Key_F10);
    }
    EXPECT_EQ(w.billMode(), mode);
    EXPECT_EQ(w.ADOQuery2->recordCount(), 1);
    EXPECT_EQ(bills(), 0);
    // The null shows that the refused settlement never wrote to the slip row, not even a zero.
    EXPECT_EQ(slipRow(QStringLiteral("M001"), "P5"), QStringLiteral("5/null/5"));
    EXPECT_EQ(memberTotals(), (QStringList{"0.00", "0.00", "0.00"}));
}

TEST_P(ChecksignTest, EnteringThePaidFieldTakesTheWholeAmountAgain)
{
    TCheckSignForm &w = open();
    key(Qt::Key_F8);
    customer(QStringLiteral("M001"));
    settleLine(QStringLiteral("P5"), QStringLiteral("2"));
    // A line whose code is cleared goes when the paid field is entered.
    cell(2, QStringLiteral("F7"));
    key(Qt::Key_Return);
    cell(2, QString());
    pay(QStringLiteral("10"));
    EXPECT_EQ(w.ADOQuery2->recordCount(), 1);
    EXPECT_EQ(money("out_s_thispaid"), QStringLiteral("10.00"));
    EXPECT_EQ(money("Unpaid"), QStringLiteral("70.00"));
    // F9 brings the focus back to the paid field, and entering it replaces the typed 10 with the
    // full 80.
    key(Qt::Key_F9);
    EXPECT_EQ(QApplication::focusWidget(), w.DBEdit8);
    EXPECT_EQ(money("out_s_thispaid"), QStringLiteral("80.00"));
    EXPECT_EQ(money("Unpaid"), QStringLiteral("0.00"));
}

TEST_P(ChecksignTest, LinesAreNeitherInsertedNorDeletedByKeys)
{
    TCheckSignForm &w = open();
    key(Qt::Key_F8);
    customer(QStringLiteral("M001"));
    settleLine(QStringLiteral("P5"), QStringLiteral("2"));
    // Dropped first so that exactly one line remains, and a key that inserted or deleted would
    // change the count.
    w.ADOQuery2->cancel();   // the new empty line
    w.ADOQuery2->first();
    w.DBGrid1->setFocus();
    for (const auto mods : {Qt::NoModifier, Qt::ControlModifier}) {
        QTest::keyClick(w.DBGrid1, Qt::Key_Delete, mods);
        QTest::keyClick(w.DBGrid1, Qt::Key_Insert, mods);
    }
    EXPECT_EQ(w.ADOQuery2->recordCount(), 1);
    EXPECT_EQ(money("out_s_amount"), QStringLiteral("80.00"));
}

TEST_P(ChecksignTest, TheReceiptPrintsOnceWithTheBalanceAfterTheBill)
{
    receiptPrinter();
    // Set above one on purpose: the receipt is still expected in a single copy.
    DataModule1->PrintCopies = 3;
    addBill({.no = QStringLiteral("E1"), .amount = "50", .unpaid = "30", .time = QDateTime::currentDateTime().addSecs(-3600)});
    TCheckSignForm &w = open();
    key(Qt::Key_F8);
    customer(QStringLiteral("M001"));
    settleLine(QStringLiteral("P5"), QStringLiteral("2"));
    pay(QStringLiteral("60"));
    key(Qt::Key_F11);   // saved without a question
    ASSERT_EQ(bills(), 2);
    // Stops the test here if nothing was printed, since printed[0] is read next.
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].copies, 1);
    // As stored once the settlement is booked: the balance the windows show.
    EXPECT_EQ(texts(printed[0].model, "KHYE"), QStringList{amount("LeftAmount", QStringLiteral("M001"))});
    EXPECT_EQ(texts(printed[0].model, "KHLJ"), QStringList{amount("ConsumeAmount", QStringLiteral("M001"))});
    EXPECT_EQ(w.billMode(), QStringLiteral("保存"));
}

QUOM_INSTANTIATE_ENGINES(ChecksignTest);
