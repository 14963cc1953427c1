/*
 * Tests the window where a customer collects a film job and buys goods along with it. The bill
 * starts from the job's number, takes the customer from the job, and is stored under that number
 * with a B added, which is why a job can be picked up only once. The helpers keep the order the
 * window needs: open() shows it and presses F8, pickUp() enters the job and goes on to the first
 * line, and line() fills lines in. The tests look at prices and numbering, the credit limit, and
 * goods that vanish while a bill is being typed.
 */
#include "PhotoJobFixture.h"
#include "photojobs/CPQJ.h"

namespace {
class CPQJTest : public PhotoJobTest
{
protected:
    void SetUp() override
    {
        PhotoJobTest::SetUp();
        if (HasFatalFailure())
            return;
        // A limit of 1000 keeps the credit check from getting in the way. The credit limit test
        // sets its own limits.
        db().exec(QStringLiteral("update customer_master set rate = 1000 where cust_no = 'M001'"));
        addJob(QStringLiteral("001"), QStringLiteral("M001"));
        addJob(QStringLiteral("002"), QStringLiteral("999999999"));
    }
    void TearDown() override
    {
        window.reset();
        PhotoJobTest::TearDown();
    }

    static QString job(const QString &end)
    {
        // A job number is DG, today's date in eight digits and the given ending, so "001B" gives
        // the number of the pick-up for job "001".
        return QStringLiteral("DG") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + end;
    }
    void addJob(const QString &end, const QString &custNo)
    {
        // The job is dated yesterday and its 30 is paid in full, so it leaves no debt that could
        // disturb the credit checks.
        addBill({.no = job(end), .kind = QStringLiteral("冲片"), .customer = custNo, .amount = "30", .thisPaid = "30",
                 .time = QDateTime::currentDateTime().addDays(-1)});
    }

    TCPQJForm &open()
    {
        // The window is built on the first call and then reused, so later calls also show what it
        // keeps from one bill to the next.
        if (!window)
            window = std::make_unique<TCPQJForm>();
        show(*window);
        key(Qt::Key_F8);
        return *window;
    }
    // Completes the job box and goes on with Enter through the customer box
    // to the first line.
    void pickUp(const QString &end)
    {
        TCPQJForm &w = *window;
        ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(w.DBEdit3));
        // Only the end of the number is typed. The box has to complete it, since the number stored
        // later is compared with the full job number.
        QTest::keyClicks(w.DBEdit3, end);
        key(Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(w.RzDBButtonEdit1));
        key(Qt::Key_Return);
        // The second Enter must have begun a line, because the callers go straight on to type
        // goods.
        ASSERT_EQ(w.ADOQuery2->state(), Dataset::State::Insert);
    }

    std::unique_ptr<TCPQJForm> window;
};
}

TEST_P(CPQJTest, APickUpAtTheClassPriceIsNumberedAfterTheJobAndOnlyOnce)
{
    receiptPrinter();
    DataModule1->PrintCopies = 3;
    TCPQJForm &w = open();
    pickUp(QStringLiteral("001"));
    EXPECT_EQ(header(w, "out_s_cust_no"), QStringLiteral("M001"));
    EXPECT_EQ(w.ClubName, QStringLiteral("金卡"));
    line(w, QStringLiteral("P5"), QStringLiteral("2"));   // the class price 12.00
    line(w, QStringLiteral("F7"), QStringLiteral("1"));   // no class price: the list price
    // 2 x 12.00 at the class price and 1 x 2.50 at the list price make 26.50.
    EXPECT_EQ(money(w, "out_s_amount"), QStringLiteral("26.50"));
    const QStringList before = totals(QStringLiteral("M001"));
    key(Qt::Key_F11);   // saves without the question and prints once
    const QString no = job(QStringLiteral("001B"));
    ASSERT_EQ(header(w, "out_s_no"), no);
    EXPECT_EQ(stored("out_s_prepaid_no", no), job(QStringLiteral("001")));
    EXPECT_EQ(stored("out_s_type", no), QStringLiteral("冲片取件"));
    EXPECT_FALSE(db().scalar(QStringLiteral("select HandleTime from out_stock where out_s_no = ?"), {no}).isNull());
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("P5")), 12);
    // Only the first two totals may move with a paid pick-up. The other four are compared with
    // their values before the save.
    EXPECT_EQ(totals(QStringLiteral("M001")),
              (QStringList{QStringLiteral("126.50"), QStringLiteral("106.50"), before[2], before[3], before[4], before[5]}));
    ASSERT_EQ(printed.size(), 1u);
    // The pick-up prints one copy, although the general setting above asks for 3.
    EXPECT_EQ(printed[0].copies, 1);
    EXPECT_EQ(texts(printed[0].model, "NormalContact"), QStringList{QStringLiteral("王芳")});
    EXPECT_EQ(texts(printed[0].model, "LineAmount"), (QStringList{QStringLiteral("24.00"), QStringLiteral("2.50")}));

    // Shown again, the window names no customer's class beside the emptied
    // name; New prices for nobody; the walk-in's job gives the walk-in's class.
    EXPECT_EQ(w.Label6->text(), QStringLiteral("金卡客户"));
    key(Qt::Key_Escape);
    // The window is shown without F8 here, so the reset of the class label is seen before a new
    // bill could cause it.
    show(w);
    EXPECT_EQ(w.Label6->text(), QStringLiteral("客户名称"));
    EXPECT_TRUE(w.RzEdit1->text().isEmpty());
    key(Qt::Key_F8);
    EXPECT_TRUE(w.ClubName.isEmpty());
    EXPECT_TRUE(header(w, "out_s_cust_no").isEmpty());
    pickUp(QStringLiteral("002"));
    line(w, QStringLiteral("P5"), QStringLiteral("1"));
    // One P5 costs the walk-in 15.00 and not the member's 12.00, so the class of the earlier
    // customer is no longer in use.
    EXPECT_EQ(money(w, "out_s_amount"), QStringLiteral("15.00"));

    // The same job again: found, but its pick-up number is taken.
    key(Qt::Key_Escape);
    open();
    pickUp(QStringLiteral("001"));
    line(w, QStringLiteral("F7"), QStringLiteral("1"));
    // Totals and bookings are noted just before the save that must fail, so even a partial booking
    // would show afterwards.
    const QStringList collected = totals(QStringLiteral("M001"));
    const int bookings = count(QStringLiteral("select count(*) from out_stock_booking"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "数据库发生错误，请重新输入")};
        key(Qt::Key_F10);
    }
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    // The first pick-up under this number had two lines and 26.50. The refused bill has a single
    // F7, so a replaced or mixed bill would show here and in the amount below.
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item where out_s_no = ?"), {no}), 2);
    EXPECT_EQ(stored("out_s_amount", no).toDouble(), 26.5);
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("P5")), 12);
    EXPECT_EQ(totals(QStringLiteral("M001")), collected);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_booking")), bookings);

    // The refused bill, turned to a job still waiting, is saved as that job's pick-up.
    w.DBEdit3->setFocus();
    w.DBEdit3->selectAll();
    // The full number is typed over the old one this time. The line already entered stays on the
    // bill.
    QTest::keyClicks(w.DBEdit3, job(QStringLiteral("002")));
    key(Qt::Key_Return);
    {
        // Its customer, not looked up yet, is shown first.
        ScriptedDialogs boxes{
            ExpectedDialog(QMessageBox::NoIcon, AppTitle, "已按客户编码找到普客，本单已按普客重新计算，请核对后再保存！"),
            ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
        key(Qt::Key_F10);
        // The first F10 only looks up the new customer and reworks the bill. There are still three
        // bills, the two jobs and the first pick-up, and it takes the second F10 to save.
        EXPECT_EQ(bills(), 3);
        key(Qt::Key_F10);
    }
    EXPECT_EQ(header(w, "out_s_no"), job(QStringLiteral("002B")));
    EXPECT_EQ(stored("out_s_cust_no", job(QStringLiteral("002B"))), QStringLiteral("999999999"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item where out_s_no = ?"), {job(QStringLiteral("002B"))}),
              1);
}

TEST_P(CPQJTest, TheCreditLimitBoundsWhatTheCustomerOwesUpToThisBill)
{
    // Each pick-up is F7 x 4 = 10.00, nothing paid now, against the member's
    // stored balance (as his live bills booked it).
    const struct
    {
        // The limit is held against earlier debt plus this bill: 20 + 10 = 30 just fits, and 20.01
        // + 10 = 30.01 does not. Without a limit nothing may be owed at all, so -10 + 10 = 0
        // passes but 0 + 10 is refused. The walk-in would owe 30 against a limit of 0 and is still
        // let through.
        const char *name, *customer, *rate, *earlier;   // rate nullptr: no limit set
        bool refused;
    } cases[] = {
        {"owed exactly the limit", "M001", "30", "20", false},
        {"0.01 over the limit", "M001", "30", "20.01", true},
        {"no limit, earlier credit covers it", "M001", nullptr, "-10", false},
        {"no limit and owing", "M001", nullptr, "0", true},
        {"the walk-in is not tested", "999999999", "0", "20", false},
    };
    int i = 10;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString custNo = QString::fromLatin1(c.customer);
        const QString end = QString::number(++i);
        // Clears the previous case's extra bills and pick-up, so that each case starts only with
        // the debt it sets itself.
        db().exec(QStringLiteral("delete from out_stock where out_s_no like 'X%' or out_s_type = '冲片取件'"));
        // An empty QVariant is bound as null, which is a limit not set and differs from a limit of
        // 0.
        db().exec(QStringLiteral("update customer_master set rate = ? where cust_no = ?"),
                  {c.rate ? QVariant(QString::fromLatin1(c.rate)) : QVariant(), custNo});
        addBill({.no = QStringLiteral("X1") + end, .customer = custNo, .unpaid = c.earlier});
        // The stored balance has the opposite sign to the debt, so owing 20 is stored as -20.
        db().exec(QStringLiteral("update customer_master set LeftAmount = ? where cust_no = ?"),
                  {QVariant::fromValue(-Money::parse(QString::fromLatin1(c.earlier))), custNo});
        // This bill lies two days ahead and the next one is Offline. Neither is in the stored
        // balance, and either one's 500 would break the limit of 30 if open bills were added up.
        addBill({.no = QStringLiteral("X2") + end, .customer = custNo, .unpaid = "500",
                 .time = QDateTime::currentDateTime().addDays(2)});
        addBill({.no = QStringLiteral("X3") + end, .customer = custNo, .unpaid = "500", .live = QStringLiteral("Offline")});
        addJob(end, custNo);
        TCPQJForm &w = open();
        pickUp(end);
        line(w, QStringLiteral("F7"), QStringLiteral("4"));
        // The payment is overwritten with 0, so that the whole 10.00 is left owing.
        w.DBEdit8->setFocus();
        w.DBEdit8->selectAll();
        QTest::keyClicks(w.DBEdit8, QStringLiteral("0"));
        key(Qt::Key_Return);
        {
            ScriptedDialogs boxes{
                c.refused ? ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该客户额度不足，不容许欠款！")
                          : ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
            key(Qt::Key_Return);   // Enter in the memo saves
        }
        EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_no = ?"), {job(end + "B")}),
                  c.refused ? 0 : 1);
        EXPECT_EQ(w.billMode(), c.refused ? QStringLiteral("新增帐单") : QStringLiteral("保存"));
        // The bill is still open after the refusal and is saved without retyping, so the limit
        // must be read again at each save.
        if (c.refused) {
            // A raised limit lets the same bill through.
            db().exec(QStringLiteral("update customer_master set rate = 1000 where cust_no = ?"), {custNo});
            ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
            key(Qt::Key_F10);
            EXPECT_EQ(stored("out_s_amount", job(end + "B")).toDouble(), 10);
        }
        // The next case uses the same window, so this bill is left first.
        key(Qt::Key_Escape);
    }
}

// Goods taken off the goods master while their lines were typed are
// refused at the first such line, as Enter refuses them, never dropped unseen.
TEST_P(CPQJTest, LinesOfGoodsNoLongerKnownAreRefusedAtTheirCell)
{
    TCPQJForm &w = open();
    pickUp(QStringLiteral("001"));
    line(w, QStringLiteral("F7"), QStringLiteral("1"));
    line(w, QStringLiteral("P5"), QStringLiteral("1"));
    line(w, QStringLiteral("F7"), QStringLiteral("2"));
    line(w, QStringLiteral("F7"), QStringLiteral("3"));
    // The goods go only after all four lines were accepted, so the save has to check the codes
    // again.
    db().exec(QStringLiteral("delete from good_master where good_no = 'F7'"));
    const ExpectedDialog unknown(QMessageBox::NoIcon, AppTitle, "没有此编码的商品，请重新输入编码！");
    {
        ScriptedDialogs boxes{unknown};
        key(Qt::Key_F10);
    }
    EXPECT_EQ(bills(), 2);
    // Row 0 holds F7 whichever end new lines are added at, since both the first and the last line
    // typed are F7. The cursor must stand there, in the goods column.
    EXPECT_EQ(w.ADOQuery2->recNo(), 0);
    EXPECT_EQ(w.DBGrid1->SelectedIndex(), TBillFrame::ColGoodsNo);
    // The refusal removes nothing: all four lines are still there for the clerk to decide on.
    EXPECT_EQ(w.ADOQuery2->recordCount(), 4);
    // The clerk takes them off.
    for (int row = w.ADOQuery2->recordCount() - 1; row >= 0; --row) {
        w.ADOQuery2->setRecNo(row);
        if (w.ADOQuery2->asString(QStringLiteral("out_s_good_no")) == QStringLiteral("F7"))
            w.RzBitBtn6Click();
    }
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
        key(Qt::Key_F10);
    }
    const QString no = job(QStringLiteral("001B"));
    // Only the P5 line is left, 1 x 12.00 at the class price.
    EXPECT_EQ(stored("out_s_amount", no).toDouble(), 12);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item where out_s_no = ?"), {no}), 1);
}

QUOM_INSTANTIATE_ENGINES(CPQJTest);
