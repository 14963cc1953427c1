/*
 * Plays a clerk at the pick-up counter: orders with deposits are written to a database, then the
 * pick-up window is driven by key strokes until it turns an order into a bill. The tests compare
 * the open header and line data sets, the edits on screen, the stored rows and the printed
 * receipt. A typical test sets the member's balance, writes an order, opens the window, finds the
 * order by its last digits, fills the print line and saves. That order matters, because the window
 * computes its figures from the balance and order it reads. Dialogs are scripted before the key
 * that raises them.
 */
#include <QCheckBox>

#include "core/BillBooking.h"
#include "core/OutStockSql.h"
#include "counter/CashForm.h"
#include "photojobs/OutStockFrontCheck.h"
#include "photojobs/OutStockFrontPrepaid.h"
#include "membership/ResetTotals.h"
#include "platform/db/Connection.h"
#include "tests/photojobs/PrepaidFixture.h"

namespace {

class OutStockFrontCheckTest : public PrepaidTest
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in the base SetUp() returns from that function alone, so the fatal
        // failure has to be asked for here before goods are added to a fixture that was not
        // completed.
        PrepaidTest::SetUp();
        if (HasFatalFailure())
            return;
        addPickupGoods();
    }
    void TearDown() override
    {
        // The window goes first, so it is not alive while the base class takes down what it set
        // up.
        window.reset();
        PrepaidTest::TearDown();
    }

    // The window is made on the first call and reused afterwards, even after close(), so counters
    // and ticks may carry over between calls in one test. A test that needs a new object resets
    // the pointer first.
    TOutStockFrontCheck_FM &open()
    {
        if (!window)
            window = std::make_unique<TOutStockFrontCheck_FM>();
        show(*window);
        return *window;
    }

    // Completes the preset number and leaves the box with Enter.
    void find(const QString &end)
    {
        // Needs open() before it, since the pointer is used unchecked. The ASSERTs below end this
        // helper only: the calling test runs on after a failure here.
        TOutStockFrontCheck_FM &w = *window;
        ASSERT_EQ(QApplication::focusWidget(), w.OrderNoBox);
        ASSERT_EQ(w.OrderNoBox->text(), series());
        QApplication::processEvents();
        // Typing replaces selected text, so a selection left on the preset prefix would lose it
        // and the digits alone would be looked up. Pending events run first because they may still
        // change the selection.
        ASSERT_FALSE(w.OrderNoBox->hasSelectedText());
        QTest::keyClicks(w.OrderNoBox, end);
        key(Qt::Key_Return);
    }

    // Writes straight into the model on the data set's current record, whatever column the grid
    // has selected. No key is sent, so what the window computes on leaving a cell waits for the
    // Enter the caller sends.
    void cell(int column, const QString &text)
    {
        QAbstractItemModel *m = window->DBGrid1->model();
        ASSERT_TRUE(m->setData(m->index(window->ADOQuery2->recNo(), column), text));
    }
    // The open print line: quantity and Enter through to the end of the line.
    void prints(const QString &quantity, const QString &price)
    {
        TOutStockFrontCheck_FM &w = *window;
        // Starts from the goods column so that the Enter presses pass through the line in the
        // clerk's order. Each value is set before the Enter that leaves its cell; with 10 and 1.5
        // the line comes to 15.00.
        w.DBGrid1->setSelectedIndex(TBillFrame::ColGoodsNo);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        cell(TBillFrame::ColNum, quantity);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        cell(TBillFrame::ColPrice, price);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    }

    // Reads the field of the open bill as text, while money() below goes through Money and so
    // gives two decimals: "30" and "30.00" compare alike there. Neither reads the stored row.
    QString header(const char *field) { return window->ADOQuery1->asString(QLatin1String(field)); }
    QString money(const char *field) { return window->ADOQuery1->asMoney(QLatin1String(field)).toString(); }
    QString line(int row, int column) { return window->DBGrid1->cellText(row, column); }

    // Overwrites the balance of M001 without a bill behind it, so his bills and his balance need
    // not agree in these tests. Call it before find(), as the added payment is worked out when the
    // order is found.
    void setBalance(const char *left)
    {
        db().exec(QStringLiteral("update customer_master set LeftAmount = ? where cust_no = 'M001'"),
                  {QString::fromLatin1(left)});
    }

    // Null until the first open().
    std::unique_ptr<TOutStockFrontCheck_FM> window;
};

}

TEST_P(OutStockFrontCheckTest, TheOrderFoundBuildsTheBillFromItsRolls)
{
    const QString order = addOrder(QStringLiteral("001"), QStringLiteral("M001"), "60");
    TOutStockFrontCheck_FM &w = open();
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    EXPECT_TRUE(w.ADOQuery1->isEmpty());   // nothing until the order is found
    {
        // Save and Print before: the preset names no order, nothing is written.
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Critical, "错误", "查无此预收款单,是否继续？", QMessageBox::Ok)};
        key(Qt::Key_F10);
        key(Qt::Key_F11);
    }
    EXPECT_EQ(w.billMode(), QStringLiteral("保存"));   // the window rests until New
    // F8 starts a new bill and brings the focus and the preset prefix back to the number box,
    // which find() insists on.
    key(Qt::Key_F8);
    find(QStringLiteral("001"));
    EXPECT_FALSE(w.OrderNoBox->isEnabled());
    EXPECT_EQ(w.Label15->text(), QStringLiteral("金卡客户"));
    EXPECT_EQ(w.RzEdit1->text(), QStringLiteral("王芳"));
    EXPECT_EQ(w.RzEdit2->text(), QStringLiteral("50.00"));
    EXPECT_EQ(header("out_s_type"), QStringLiteral("取件"));
    EXPECT_EQ(header("out_s_cust_no"), QStringLiteral("M001"));
    EXPECT_EQ(header("out_s_prepaid_no"), order);
    EXPECT_EQ(money("out_s_paid"), QStringLiteral("60.00"));
    EXPECT_EQ(header("HandleTime"), header("out_s_time"));
    EXPECT_TRUE(header("out_s_memo").isEmpty());

    // Two lines come from the order's rolls and the third is the P line opened for the prints.
    ASSERT_EQ(w.ADOQuery2->recordCount(), 3);
    const struct { const char *goods, *num, *price, *amount; } lines[] = {
        {"A", "2", "12.00", "24.00"}, {"B", "1", "8.00", "8.00"}, {"P", "1", "0.00", ""}};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(line(row, TBillFrame::ColGoodsNo), QLatin1String(lines[row].goods));
        EXPECT_EQ(line(row, TBillFrame::ColNum), QLatin1String(lines[row].num));
        EXPECT_EQ(line(row, TBillFrame::ColPrice), QLatin1String(lines[row].price));
        // The empty amount in the table means no check: the print line has no quantity confirmed
        // or price entered yet.
        if (*lines[row].amount) {
            EXPECT_EQ(line(row, TBillFrame::ColAmount), QLatin1String(lines[row].amount));
        }
    }
    // The figures stand from the moment the order is found: the rolls'
    // amount, the deposit's surplus handed back as far as the balance still
    // holds it (10.00 of the 60.00 spent since), nothing owed.
    EXPECT_EQ(money("out_s_amount"), QStringLiteral("32.00"));
    EXPECT_EQ(w.DBEdit9->text(), QStringLiteral("32.00"));
    // The bill needs 32.00 of the 60.00 deposit, a surplus of 28.00. The balance of 50.00 shows
    // 10.00 of it already spent, so 18.00 goes back, and 50.00 - 18.00 - 32.00 leaves the 0.00
    // checked next.
    EXPECT_EQ(money("out_s_addpaid"), QStringLiteral("-18.00"));
    EXPECT_EQ(w.DBEdit6->text(), QStringLiteral("0.00"));
    EXPECT_EQ(w.ADOQuery2->state(), Dataset::State::Insert);   // the prints, open for their number
    EXPECT_TRUE(w.DBGrid1->owns(QApplication::focusWidget()));
    EXPECT_EQ(w.DBGrid1->SelectedIndex(), TBillFrame::ColGoodsNo);
}

TEST_P(OutStockFrontCheckTest, AnOrderIsFoundOnlyWhileNoLiveBillContinuesIt)
{
    addMember(QStringLiteral("M002"));
    const QString order = addOrder(QStringLiteral("001"), QStringLiteral("M002"), "20");
    TOutStockFrontCheck_FM &w = open();
    auto notFound = [](QMessageBox::StandardButton answer) {
        return ExpectedDialog(QMessageBox::Critical, "错误", "查无此预收款单,是否继续？", answer);
    };
    for (const char *kind : {"取件", "待取"}) {
        SCOPED_TRACE(kind);
        // A pick-up takes the order's number with A and a sorted bill the same number with H. The
        // link that counts is out_s_prepaid_no, which is set in a separate update after the bill
        // is added.
        const QString next = order + (QString::fromUtf8(kind) == QStringLiteral("取件") ? QStringLiteral("A") : QStringLiteral("H"));
        addBill({.no = next, .kind = QString::fromUtf8(kind), .customer = QStringLiteral("M002")});
        db().exec(QStringLiteral("update out_stock set out_s_prepaid_no = ? where out_s_no = ?"), {order, next});
        {
            ScriptedDialogs boxes{notFound(QMessageBox::Ok)};
            find(QStringLiteral("001"));
        }
        EXPECT_EQ(QApplication::focusWidget(), w.OrderNoBox);   // back in the box
        EXPECT_TRUE(w.ADOQuery1->isEmpty());
        // Voiding the continuation frees the order again, so the second kind starts from an order
        // that nothing live continues.
        ASSERT_FALSE(voidWritten(next, QStringLiteral("E01"), DataModule1->GetServerTime()).isEmpty());
        // The number that was not found is still in the box; find() expects the bare prefix.
        w.OrderNoBox->setText(series());
    }
    find(QStringLiteral("001"));   // both continuations voided: open again
    EXPECT_EQ(header("out_s_prepaid_no"), order);

    // A voided order is not found, whatever continued it; Cancel closes the window.
    const QString voided = addOrder(QStringLiteral("002"), QStringLiteral("M002"), "20");
    voidWritten(voided, QStringLiteral("E01"), DataModule1->GetServerTime().addSecs(7));
    // An Offline bill now stands under the order's own number, so a lookup that ignored the
    // [Delete] mark would find it.
    addBill({.no = voided, .kind = QStringLiteral("预收"), .customer = QStringLiteral("M002"), .live = QStringLiteral("Offline")});
    // The last successful find left an unsaved bill open. It is dropped and the window put into
    // its resting mode by hand, so that F8 can begin the next one.
    w.ADOQuery1->cancel();
    w.SetBillMode(QStringLiteral("保存"));
    key(Qt::Key_F8);
    {
        ScriptedDialogs boxes{notFound(QMessageBox::Cancel)};
        find(QStringLiteral("002"));
    }
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_type = '取件' and [Delete] = 'Online'")), 0);
}

TEST_P(OutStockFrontCheckTest, TheDefaultAddedPaymentSetsTheRestAgainstTheBalance)
{
    // The rest is price less deposit. A member's own money is his balance less the deposits of his
    // open orders; it lowers the rest, though not below zero, and raises it when negative. With
    // 80, 50 and 100 the rest is 50, his own money 30, and 20.00 is due. With 10, 50 and 100 his
    // own money is -40, so 90.00 is due. In the last row 50 less both deposits is 0, so the rest
    // of 10.00 stands. The walk-in customer has just 30 - 50.
    const struct { const char *customer, *balance, *deposit, *otherOrder, *price, *addPaid; } cases[] = {
        {"999999999", "0", "50", nullptr, "30", "-20.00"},   // the deposit's surplus handed back
        // The member's balance holds his deposits already: only what it holds
        // beyond them pays, once.
        {"M001", "120", "50", nullptr, "100", "0.00"},
        {"M001", "80", "50", nullptr, "100", "20.00"},
        // He spent 40.00 of the deposit since, and has no credit: those too.
        {"M001", "10", "50", nullptr, "100", "90.00"},
        {"M001", "50", "30", "20", "40", "10.00"},        // another order's deposit is not spent here
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.balance << " " << (c.otherOrder ? c.otherOrder : "-"));
        // Takes the orders of earlier rows out of play, since their deposits would otherwise count
        // as held in the balance of the next row.
        db().exec(QStringLiteral("update out_stock set [Delete] = 'Offline'"));
        setBalance(c.balance);
        // The counter keeps order numbers apart: the fifth row looks up 005, while its second
        // order becomes 905.
        const QString end = QStringLiteral("%1").arg(++n, 3, 10, QLatin1Char('0'));
        if (c.otherOrder)
            addOrder(QStringLiteral("9%1").arg(n, 2, 10, QLatin1Char('0')), QString::fromLatin1(c.customer),
                     c.otherOrder, {});
        // The empty list gives the order no rolls, so the print line alone makes the amount.
        addOrder(end, QString::fromLatin1(c.customer), c.deposit, {});
        TOutStockFrontCheck_FM &w = open();
        find(end);
        prints(QStringLiteral("1"), QString::fromLatin1(c.price));
        EXPECT_EQ(money("out_s_amount"), Money::parse(QString::fromLatin1(c.price)).toString());
        EXPECT_EQ(money("out_s_addpaid"), QLatin1String(c.addPaid));
        EXPECT_EQ(money("out_s_thispaid"), QLatin1String(c.addPaid));
        // The bill is left unsaved. The next open() shows the same window again, and find() checks
        // that it starts from the bare prefix.
        w.close();
    }
}

TEST_P(OutStockFrontCheckTest, TheWaiverWritesOffWhatDepositAndPaymentLeave)
{
    setBalance("1000");
    addOrder(QStringLiteral("001"), QStringLiteral("M001"), "30", {});
    TOutStockFrontCheck_FM &w = open();
    find(QStringLiteral("001"));
    prints(QStringLiteral("1"), QStringLiteral("100"));
    // Paid beyond the rest, nothing is left to write off: the deposit is used
    // only as far as the bill needs it, and what is left of it stays on the
    // account. 本单欠收 counts the deposit paid before.
    const struct { bool ticked; const char *paid, *freePaid, *unpaid; } cases[] = {
        {false, "0", "0.00", "70.00"}, {false, "130", "0.00", "-30.00"}, {true, "50", "20.00", "0.00"},
        {true, "80", "0.00", "0.00"},   {false, "50", "0.00", "20.00"}};
    // The need is 100 less the payment, and the deposit covers it up to 30. Paying 0 leaves 70.
    // Paying 130 leaves a need of -30, so no deposit is used and -30.00 stands, not -60.00. Paying
    // 50 needs 50: the deposit covers 30, and the last 20 is waived when ticked or owed when not.
    // Paying 80 needs 20, which the deposit covers, so even the tick waives nothing.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.ticked << " " << c.paid);
        w.CheckBox1->setChecked(c.ticked);
        w.DBEdit16->setFocus();
        // Selecting the old figure lets the typed one replace it; otherwise the digits would be
        // added to the previous payment.
        w.DBEdit16->selectAll();
        QTest::keyClicks(w.DBEdit16, QString::fromLatin1(c.paid));
        key(Qt::Key_Return);   // on to 业务员: 追加收款 is this payment
        EXPECT_EQ(QApplication::focusWidget(), w.RzDBButtonEdit2);
        EXPECT_EQ(money("out_s_thispaid"), Money::parse(QString::fromLatin1(c.paid)).toString());
        EXPECT_EQ(money("out_s_freepaid"), QLatin1String(c.freePaid));
        EXPECT_EQ(money("Unpaid"), QLatin1String(c.unpaid));
    }
    // The receipt tells what was waived, so its figures add up.
    receiptPrinter();
    // setChecked() emits no clicked signal, so the click handler is called directly to work the
    // figures out again. The last payment typed was 50, hence the 20.00 waived on the receipt.
    w.CheckBox1->setChecked(true);
    w.CheckBox1Click();
    key(Qt::Key_F11);
    ASSERT_EQ(printed.size(), 1u);
    const QStringList receipt = printed[0].model.texts();
    EXPECT_TRUE(receipt.contains(QStringLiteral("优惠：20.00"))) << receipt.join(u'|').toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("本单欠收：0.00")));
    // The tick stays for the next bill.
    key(Qt::Key_F8);
    EXPECT_TRUE(w.CheckBox1->isChecked());
}

TEST_P(OutStockFrontCheckTest, TheDepositInTheBalanceIsCountedOnce)
{
    // The member left 20.00 with the order: it is his whole balance.
    setBalance("20");
    addOrder(QStringLiteral("001"), QStringLiteral("M001"), "20", {});
    TOutStockFrontCheck_FM &w = open();
    find(QStringLiteral("001"));
    prints(QStringLiteral("1"), QStringLiteral("60"));
    // The deposit is the whole balance, so he has no money beyond it: 60 - 20 leaves 40.00.
    // Counting the 20.00 both as deposit and as balance would ask for just 20.00.
    EXPECT_EQ(money("out_s_addpaid"), QStringLiteral("40.00"));
    EXPECT_EQ(w.DBEdit6->text(), QStringLiteral("0.00"));
    receiptPrinter();
    {
        ScriptedDialogs boxes{printQuestion(QMessageBox::Yes)};
        key(Qt::Key_F10);
    }
    ASSERT_EQ(w.Saved, 1);
    const QString no = header("out_s_no");
    // The stored out_s_unpaid leaves the deposit out: 60.00 less the 40.00 paid now is 20.00. That
    // 20.00 is taken from the balance, which falls from 20.00 to 0.00, whereas the receipt counts
    // the deposit and prints 0.00 owed.
    EXPECT_EQ(storedMoney("out_s_thispaid", no), QStringLiteral("40.00"));
    // The account takes the deposit back; the bill leaves nothing owed.
    EXPECT_EQ(storedMoney("out_s_unpaid", no), QStringLiteral("20.00"));
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("0.00"));
    EXPECT_EQ(w.DBEdit6->text(), QStringLiteral("0.00"));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(printed[0].model.texts().contains(QStringLiteral("本单欠收：0.00")));
}

TEST_P(OutStockFrontCheckTest, TheCreditLimitBoundsWhatIsLeftUnpaid)
{
    // Rate is the debt the member may run up. In the first row he pays 40 of 100, and the 60 left
    // against a balance of 10 puts him 50 in debt. A debt equal to the limit is still accepted.
    const struct { const char *rate; bool saved; } cases[] = {{"50", true}, {"49.99", false}};
    setBalance("10");
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rate);
        db().exec(QStringLiteral("update customer_master set rate = ? where cust_no = 'M001'"), {QString::fromLatin1(c.rate)});
        const QString end = QStringLiteral("%1").arg(++n, 3, 10, QLatin1Char('0'));
        addOrder(end, QStringLiteral("M001"), "0", {});
        TOutStockFrontCheck_FM &w = open();
        find(end);
        prints(QStringLiteral("1"), QStringLiteral("100"));
        w.DBEdit16->setFocus();
        w.DBEdit16->selectAll();
        QTest::keyClicks(w.DBEdit16, QStringLiteral("40"));   // Unpaid 60 against the balance 10
        key(Qt::Key_Tab);   // 实际收款 takes it
        EXPECT_EQ(w.DBEdit8->text(), QStringLiteral("40.00"));
        if (c.saved) {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_F10);
            EXPECT_EQ(w.Saved, 1);
        } else {
            ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该客户额度不足，不容许欠款！")};
            key(Qt::Key_F10);
            // A refusal for credit keeps the bill open in its new-bill mode, so the payment can be
            // raised and the save tried again.
            EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
            EXPECT_EQ(QApplication::focusWidget(), w.DBEdit16);   // 追加收款, where the clerk mends it
        }
        w.close();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_type = '取件'")), 1);
}

TEST_P(OutStockFrontCheckTest, SaveStoresTheLinesByPositionClosesTheOrderAndBooksPoints)
{
    const QDateTime now = DataModule1->GetServerTime();
    db().exec(QStringLiteral("insert into ScoreCard(CardStartNo, CardEndNo, CardType, StartTime, EndTime) "
                             "values ('K100', 'K199', '积分', ?, ?)"),
              {now.addDays(-30), now.addDays(30)});
    // Only goods A has a formula: its two rolls at 12.00 make 24.00, and a quarter of that is the
    // 6 points expected below. P and B earn nothing.
    db().exec(QStringLiteral("insert into Formula(GoodsNo, CardType, Formula) values ('A', '积分', 'out_s_amount/4')"));
    setBalance("100");
    const QString order = addOrder(QStringLiteral("001"), QStringLiteral("M001"), "30",
                                   {{QStringLiteral("A"), 2}}, QStringLiteral("K150"));
    TOutStockFrontCheck_FM &w = open();
    find(QStringLiteral("001"));
    prints(QStringLiteral("10"), QStringLiteral("1.5"));   // P: 15.00
    // The lines now become A, P, NOPE, an empty one and B. The refused line sits in the middle so
    // that its removal, together with that of the empty one, shows the stored numbers closing up
    // to 1, 2, 3.
    cell(TBillFrame::ColGoodsNo, QStringLiteral("NOPE"));   // a line the save refuses
    w.RzBitBtn5Click();
    cell(TBillFrame::ColGoodsNo, QString());              // and an empty one, which goes
    w.RzBitBtn5Click();
    cell(TBillFrame::ColGoodsNo, QStringLiteral("B"));
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);   // its list price
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);   // its amount
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "没有此编码的商品，请重新输入编码！")};
        key(Qt::Key_F10);
    }
    // The refusal comes before anything is written, so the order is still the one bill there.
    EXPECT_EQ(bills(), 1);   // the order
    // The refused save must leave the data set on the offending line, because the delete button
    // below removes the current record. Standing anywhere else, it would take off a good line.
    ASSERT_EQ(w.ADOQuery2->asString(QStringLiteral("out_s_good_no")), QStringLiteral("NOPE"));
    w.RzBitBtn6Click();   // the clerk takes it off
    {
        ScriptedDialogs boxes{printQuestion()};
        key(Qt::Key_F10);
    }
    ASSERT_EQ(w.Saved, 1);
    const QString no = order + QStringLiteral("A");
    EXPECT_EQ(header("out_s_no"), no);
    EXPECT_EQ(stored("out_s_prepaid_no", no), order);
    EXPECT_EQ(stored("Sended", order), QStringLiteral("2"));
    // A 2 x 12 + P 15 + B at its list price 8, less the deposit: the balance pays the rest.
    EXPECT_EQ(storedMoney("out_s_amount", no), QStringLiteral("47.00"));
    // The balance of 100 holds 70 beyond the deposit of 30, and the rest of the bill is 47 - 30 =
    // 17, so nothing is asked for now.
    EXPECT_EQ(storedMoney("out_s_thispaid", no), QStringLiteral("0.00"));
    EXPECT_EQ(storedMoney("out_s_unpaid", no), QStringLiteral("47.00"));
    Dataset lines(&db());
    lines.open(QStringLiteral("select out_s_item_no, out_s_good_no, Score from out_stock_item where out_s_no = ? "
                              "order by out_s_item_no"),
               {no});
    const struct { const char *item, *goods; int score; } expected[] = {{"1", "A", 6}, {"2", "P", 0}, {"3", "B", 0}};
    ASSERT_EQ(lines.recordCount(), 3);
    for (const auto &e : expected) {
        SCOPED_TRACE(e.item);
        EXPECT_EQ(lines.asString(QStringLiteral("out_s_item_no")), QLatin1String(e.item));
        EXPECT_EQ(lines.asString(QStringLiteral("out_s_good_no")), QLatin1String(e.goods));
        // A line that earned nothing may hold null or 0; both pass.
        EXPECT_EQ(lines.isNull(QStringLiteral("Score")) ? 0 : lines.asInteger(QStringLiteral("Score")), e.score);
        lines.next();
    }
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("A")), 12);
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("P")), 20);
    // The six totals: consumed, paid, waived, balance and the points twice.
    EXPECT_EQ(amount("ConsumeAmount", QStringLiteral("M001")), QStringLiteral("147.00"));
    EXPECT_EQ(amount("PaidAmount", QStringLiteral("M001")), QStringLiteral("80.00"));
    EXPECT_EQ(amount("FreeAmount", QStringLiteral("M001")), QStringLiteral("3.00"));
    // The balance loses the bill's unpaid figure: 100.00 - 47.00. The deposit is not taken off
    // separately, since it is part of that balance.
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("53.00"));
    EXPECT_EQ(number(QStringLiteral("select GetScore from customer_master where cust_no = 'M001'")), 26);
    EXPECT_EQ(number(QStringLiteral("select LeftScore from customer_master where cust_no = 'M001'")), 26);
    // The bill carries the order's card: the rebuild gives its holder the bill's points.
    EXPECT_EQ(stored("ScoreCardNo", no), QStringLiteral("K150"));
    // Publishing the range that holds K150 to M001 ties the bill's card to him. The 20 points he
    // started with stand on no bill, so the rebuild drops them and 26 becomes 6.
    db().exec(QStringLiteral("insert into CardPublish(CustomerNo, CardStartNo, CardEndNo) values ('M001', 'K100', 'K199')"));
    ResetTotals::run(db());
    EXPECT_EQ(number(QStringLiteral("select GetScore from customer_master where cust_no = 'M001'")), 6);

    // The order is no longer found.
    key(Qt::Key_F8);
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Critical, "错误", "查无此预收款单,是否继续？", QMessageBox::Ok)};
        find(QStringLiteral("001"));
    }
}

TEST_P(OutStockFrontCheckTest, AnExpiredCardEarnsNothingAndAWalkInKeepsTheDepositAgainstTheBill)
{
    const QDateTime now = DataModule1->GetServerTime();
    // The range ran out two days ago, so K150 lies inside it by number but not by date.
    db().exec(QStringLiteral("insert into ScoreCard(CardStartNo, CardEndNo, CardType, StartTime, EndTime) "
                             "values ('K100', 'K199', '积分', ?, ?)"),
              {now.addDays(-30), now.addDays(-2)});
    db().exec(QStringLiteral("insert into Formula(GoodsNo, CardType, Formula) values ('A', '积分', 'out_s_amount/4')"));
    // The walk-in's points are read beforehand, so the last check needs no assumption about where
    // they start.
    const double walkInScore = number(QStringLiteral("select GetScore from customer_master where cust_no = '999999999'"));
    addOrder(QStringLiteral("001"), QStringLiteral("999999999"), "50", {{QStringLiteral("A"), 2}}, QStringLiteral("K150"));
    TOutStockFrontCheck_FM &w = open();
    find(QStringLiteral("001"));
    prints(QStringLiteral("1"), QStringLiteral("0"));   // 2 x 15 = 30 at list price
    ScriptedDialogs boxes{printQuestion()};
    key(Qt::Key_F10);
    ASSERT_EQ(w.Saved, 1);
    const QString no = header("out_s_no");
    // The rolls take 30 of the 50 deposit and 20 goes back. The stored unpaid figure is 30 - (-20)
    // = 50.00, the full deposit used against this bill.
    EXPECT_EQ(storedMoney("out_s_thispaid", no), QStringLiteral("-20.00"));   // handed back
    EXPECT_EQ(storedMoney("out_s_unpaid", no), QStringLiteral("50.00"));
    // In SQL null <> 0 is not true, so lines without a score are left out of the count just like
    // those with 0.
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item where out_s_no = ? and Score <> 0"), {no}), 0);
    EXPECT_EQ(number(QStringLiteral("select GetScore from customer_master where cust_no = '999999999'")), walkInScore);
}

TEST_P(OutStockFrontCheckTest, PayTakesTheRestThroughTheCashDialog)
{
    receiptPrinter();
    DataModule1->UseCashBox = true;
    // The drawer hook is static and outlives the test. It is put back right after F9, ahead of the
    // first ASSERT in this body, since a failed ASSERT returns at once and would leave the stub to
    // later tests.
    const auto previousDrawer = TCashForm::startDrawer;
    TCashForm::startDrawer = [](const QString &) {};
    setBalance("50");   // the deposit and 30 of credit
    addOrder(QStringLiteral("001"), QStringLiteral("M001"), "20", {});
    TOutStockFrontCheck_FM &w = open();
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "请先新增帐单（F9）！")};
        key(Qt::Key_F9);   // no order yet
    }
    find(QStringLiteral("001"));
    prints(QStringLiteral("1"), QStringLiteral("62"));
    // The rest after the deposit is 62 - 20 = 42. The balance of 50 holds 30 beyond the deposit,
    // so the default asks for 12.00, while F9 takes the whole 42.00.
    EXPECT_EQ(money("out_s_addpaid"), QStringLiteral("12.00"));
    // 追收款 asks for the whole rest after the deposit, whatever the balance holds.
    ScriptedDialogs boxes{cashDialog("42.00", "50"), printQuestion(QMessageBox::Yes)};
    key(Qt::Key_F9);
    TCashForm::startDrawer = previousDrawer;
    ASSERT_EQ(w.Saved, 1);
    // Paying 42.00 of 62.00 leaves the stored 20.00, which is the deposit still to be drawn from
    // the balance.
    EXPECT_EQ(storedMoney("out_s_thispaid", header("out_s_no")), QStringLiteral("42.00"));
    EXPECT_EQ(storedMoney("out_s_unpaid", header("out_s_no")), QStringLiteral("20.00"));
    // The deposit and this payment settle the bill: the receipt says so.
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(printed[0].model.texts().contains(QStringLiteral("本单欠收：0.00")));
}

TEST_P(OutStockFrontCheckTest, SizesMakeTheQuantityByTheUnitChosen)
{
    DataModule1->UsePF = 1;
    addOrder(QStringLiteral("001"), QStringLiteral("M001"), "0", {});
    TOutStockFrontCheck_FM &w = open();
    find(QStringLiteral("001"));
    // A new line comes without a unit: its quantity stays as typed until one is chosen.
    EXPECT_TRUE(w.ADOQuery2->asString(QStringLiteral("Unit")).isEmpty());
    // With UsePF on, Enter on the goods number leads to the length column, so the prints() helper,
    // which goes on with the quantity, does not fit here.
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    ASSERT_EQ(w.DBGrid1->SelectedIndex(), TBillFrame::ColLength);
    const struct { const char *unit; double quantity; } cases[] = {
        {"", 1}, {"米", 600}, {"英寸", 0.3871}};   // 600 / 1550 = 0.38709677…, to four decimals
    // The rows share one line, and a unit once chosen is not cleared, so the row without a unit
    // has to come first. From then on 20 x 30 = 600 is taken as it is for 米 and divided by 1550
    // for 英寸.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.unit);
        w.DBGrid1->setSelectedIndex(TBillFrame::ColLength);
        cell(TBillFrame::ColLength, QStringLiteral("20"));
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        cell(TBillFrame::ColWidth, QStringLiteral("30"));
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        if (*c.unit)
            cell(TBillFrame::ColUnit, QString::fromUtf8(c.unit));
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(w.ADOQuery2->asFloat(QStringLiteral("out_s_num")), c.quantity);
    }
}

// Another counter picks the order up or sorts it while this one enters the
// pick-up: F10, and 追收款F9 with the drawer, say so before anything of the
// money (the limit's refusal, the drawer, the number the other bill holds),
// and nothing is stored.
TEST_P(OutStockFrontCheckTest, AnOrderTakenAtAnotherCounterIsSaidSoBeforeItsMoney)
{
    // The stub counts calls, so a drawer that opens before the refusal shows up as a number above
    // zero.
    const auto previousDrawer = TCashForm::startDrawer;
    int opened = 0;
    TCashForm::startDrawer = [&opened](const QString &) { ++opened; };
    int n = 0;
    // Eight runs: picked up or sorted, a limit of 0 or 1000, F10 or F9. The same single dialog is
    // expected in each, so neither the limit nor the key may change the outcome.
    for (const char *taken : {"picked up", "sorted"})
        for (const char *limit : {"0", "1000"})
            for (const bool drawer : {false, true}) {
                SCOPED_TRACE(testing::Message() << taken << " elsewhere, limit " << limit << (drawer ? ", F9" : ", F10"));
                setBalance("0");
                db().exec(QStringLiteral("update customer_master set rate = ? where cust_no = 'M001'"),
                          {QString::fromLatin1(limit)});
                const QString order =
                    addOrder(QStringLiteral("%1").arg(++n, 3, 10, QLatin1Char('0')), QStringLiteral("M001"), "20");
                // A new window for each run keeps the refused bill and the Saved counter of the
                // run before from reaching this one.
                window.reset();
                TOutStockFrontCheck_FM &w = open();
                find(order.right(3));
                prints(QStringLiteral("1"), QStringLiteral("5"));
                const QString other = order + QLatin1String(QByteArray(taken) == "sorted" ? "H" : "A");
                // The other bill is written after find() and prints(), so this window is working
                // from an order that was still open when it was read. In the picked-up runs it
                // also holds the very number this bill would take, the order's with A.
                addBill({.no = other, .kind = QLatin1String(QByteArray(taken) == "sorted" ? "待取" : "取件"),
                         .customer = QStringLiteral("M001")});
                db().exec(QStringLiteral("update out_stock set out_s_prepaid_no = ? where out_s_no = ?"), {order, other});
                DataModule1->UseCashBox = drawer;
                opened = 0;
                {
                    ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该预收款单已经整理或取件！")};
                    key(drawer ? Qt::Key_F9 : Qt::Key_F10);
                }
                EXPECT_EQ(opened, 0);
                EXPECT_EQ(w.Saved, 0);
                // Unlike a refusal for credit, this one ends the bill: the window goes to rest, as
                // no change to the payment could bring the order back.
                EXPECT_EQ(w.billMode(), QStringLiteral("保存"));
                // The one row is the other counter's bill.
                EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_prepaid_no = ?"), {order}), 1);
                EXPECT_EQ(stored("Sended", order), QStringLiteral("1"));
                EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("0.00"));
            }
    TCashForm::startDrawer = previousDrawer;
    DataModule1->UseCashBox = false;
}

TEST_P(OutStockFrontCheckTest, APickUpRefusedWhenTheOrderWasVoidedMeanwhile)
{
    const QString order = addOrder(QStringLiteral("001"), QStringLiteral("M001"), "20");
    TOutStockFrontCheck_FM &w = open();
    find(QStringLiteral("001"));
    prints(QStringLiteral("1"), QStringLiteral("5"));
    // Books the deposit into the member's totals first, so that the void has something to hand
    // back.
    BillBooking::book(db(), order, BookingProfile::MoneyIn);   // as the order window saved it
    // A connection of its own means that this window can learn of the void only from the database,
    // as it would from another counter.
    Connection other(folder->params());   // another counter voids the order, its deposit handed back
    ASSERT_FALSE(OutStockSql::voidBill(other, order, QStringLiteral("B002"), DataModule1->GetServerTime()).isEmpty());
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该预收款单已经整理或取件！")};
        key(Qt::Key_F10);
    }
    EXPECT_EQ(w.Saved, 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_type = '取件'")), 0);
}

TEST_P(OutStockFrontCheckTest, TheReceiptShowsPricesByClassAndTheMembersBalance)
{
    receiptPrinter();
    // Switches printed prices off for the class of M001. The walk-in customer is outside that
    // class, so his receipt keeps them.
    db().exec(QStringLiteral("insert into Club_master(club_name, PrintPrice) values ('金卡', ?)"), {false});
    setBalance("1000");
    addOrder(QStringLiteral("001"), QStringLiteral("M001"), "20");
    addOrder(QStringLiteral("002"), QStringLiteral("999999999"), "20", {});
    open();
    find(QStringLiteral("001"));
    prints(QStringLiteral("1"), QStringLiteral("5"));
    key(Qt::Key_F11);   // saved without a question, printed once
    ASSERT_EQ(printed.size(), 1u);
    // An empty list means the receipt has no Memo30 at all. For the walk-in below, a list with one
    // blank string means that KHYE and KHLJ are there but show nothing.
    EXPECT_TRUE(texts(printed[0].model, "Memo30").isEmpty());
    EXPECT_EQ(texts(printed[0].model, "KHYE"), QStringList{DataModule1->GetUnpaidAmount(QStringLiteral("M001")).toString()});
    // His consumed total started at 100.00, and this bill adds 24 + 8 + 5 = 37.
    EXPECT_EQ(texts(printed[0].model, "KHLJ"), QStringList{QStringLiteral("137.00")});
    key(Qt::Key_F8);
    find(QStringLiteral("002"));
    prints(QStringLiteral("1"), QStringLiteral("5"));
    key(Qt::Key_F11);
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_FALSE(texts(printed[1].model, "Memo30").isEmpty());
    EXPECT_EQ(texts(printed[1].model, "KHYE"), QStringList{QString()});
    EXPECT_EQ(texts(printed[1].model, "KHLJ"), QStringList{QString()});
}

TEST_P(OutStockFrontCheckTest, AMembersStoredBalanceFollowsHisBillsThroughOrderAndPickUp)
{
    addMember(QStringLiteral("M009"), "0", "0");
    // His totals start at zero because he has no bills yet. The balance worked out from his bills
    // can match the stored one only from such a start.
    db().exec(QStringLiteral("update customer_master set PaidAmount = 0, FreeAmount = 0, rate = 1000 where cust_no = 'M009'"));
    {
        TOutStockFrontPrepaid_FM order;
        show(order);
        order.RzDBButtonEdit1->setFocus();
        QTest::keyClicks(order.RzDBButtonEdit1, QStringLiteral("M009"));
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle,
                                             "已按客户编码找到客户 M009 M009，余额 0.00，本单已按该客户重新计算，请核对后再保存！"),
                              printQuestion()};
        // The first F10 answers with the notice that the customer was found and the bill worked
        // out again, and does not save. It takes the second to store the order.
        key(Qt::Key_F10);   // the customer shown
        key(Qt::Key_F10);   // one roll, 20.00
        ASSERT_EQ(order.Saved, 1);
        // The order got its number from the program, so it is renamed to end in the digits typed
        // later. The rolls in PrepaidItem follow, or the order would be found without them; no
        // condition is needed, as this test writes one order.
        db().exec(QStringLiteral("update out_stock set out_s_no = ? where out_s_no = ?"),
                  {series() + QStringLiteral("777"), order.ADOQuery1->asString(QStringLiteral("out_s_no"))});
        db().exec(QStringLiteral("update PrepaidItem set Out_s_no = ?"), {series() + QStringLiteral("777")});
    }
    TOutStockFrontCheck_FM &w = open();
    find(QStringLiteral("777"));
    prints(QStringLiteral("4"), QStringLiteral("12.5"));   // 12 + prints 50, less the deposit 20 in the balance: 42 now
    {
        ScriptedDialogs boxes{printQuestion()};
        key(Qt::Key_F10);
    }
    ASSERT_EQ(w.Saved, 1);
    const Money stored = Money::fromVariant(db().scalar(QStringLiteral("select LeftAmount from customer_master where cust_no = 'M009'")));
    // The date lies a day ahead so that the bills just written fall within it. The order brought
    // 20 in, and the pick-up brings 42 in and takes 62 out, so both ways of reaching the balance
    // give 0.00.
    EXPECT_EQ(stored, OutStockSql::balanceAsOf(db(), QStringLiteral("M009"), QDateTime::currentDateTime().addDays(1)));
    EXPECT_EQ(stored.toString(), QStringLiteral("0.00"));
}

// TEST_P bodies run only through an instantiation: without this line none of the tests above would
// be executed.
QUOM_INSTANTIATE_ENGINES(OutStockFrontCheckTest);
