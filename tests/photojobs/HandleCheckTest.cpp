#include <QCheckBox>
#include <QScopeGuard>

#include "core/BillBooking.h"
#include "core/OutStockSql.h"
#include "counter/CashForm.h"
#include "photojobs/GetHandle.h"
#include "photojobs/HandleCheck.h"
#include "photojobs/OutStockFrontCheck.h"
#include "tests/photojobs/PrepaidFixture.h"

namespace {

class HandleCheckTest : public PrepaidWindowTest<THandleCheckForm>
{
protected:
    void SetUp() override
    {
        PrepaidWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        addPickupGoods();
        db().exec(QStringLiteral("insert into employee_master(empl_no, empl_name) values ('E07', '李师傅')"));
    }

    // An order sorted as the sorting window stores it: the bill "H" without
    // prices, the deposit as paid, the order stamped, booked with nothing.
    QString addSorted(const QString &end, const QString &customer, const char *deposit,
                      const QList<std::pair<QString, double>> &lines, const QString &card = QString())
    {
        const QString order = addOrder(end, customer, deposit, {}, card);
        const QString no = order + QStringLiteral("H");
        const QDateTime sorted = QDateTime::currentDateTime().addSecs(-1800);
        addBill({.no = no, .kind = QStringLiteral("待取"), .customer = customer, .time = sorted});
        db().exec(QStringLiteral("update out_stock set out_s_prepaid_no = ?, out_s_paid = ?, out_s_prepaid = 0, "
                                 "HandleTime = ?, out_s_XP_No = 'E07' where out_s_no = ?"),
                  {order, BillStoreTest::money(deposit), sorted, no});
        db().exec(QStringLiteral("update out_stock set HandleTime = ? where out_s_no = ?"), {sorted, order});
        int item = 0;
        for (const auto &[goods, num] : lines)
            addLine(no, QStringLiteral("%1").arg(++item, 5, 10, QLatin1Char('0')), goods, num);
        BillBooking::book(db(), no, BookingProfile::Nothing);
        return no;
    }
    void setBalance(const char *left)
    {
        db().exec(QStringLiteral("update customer_master set LeftAmount = ? where cust_no = 'M001'"),
                  {QString::fromLatin1(left)});
    }
    // A line through the grid: goods, quantity, price as the look-up gave it.
    void addLineOf(const QString &goods, const QString &quantity)
    {
        BillFrameTest::line(*window, goods, quantity);
    }
    void addPaid(const QString &amount)
    {
        window->DBEdit16->setFocus();
        window->DBEdit16->selectAll();
        QTest::keyClicks(window->DBEdit16, amount);
        key(Qt::Key_Return);
    }    // Another counter's pick-up of the bill commits first: F10 says so, and
    // the window stores and books nothing.
    void pickedUpElsewhereRefusesTheSave(const QString &no)
    {
        db().exec(QStringLiteral("update out_stock set out_s_type = '取件' where out_s_no = ?"), {no});
        {
            ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该待取整理单已经取件！")};
            key(Qt::Key_F10);
        }
        EXPECT_EQ(window->Saved, 0);
        EXPECT_EQ(window->billMode(), QStringLiteral("保存"));
        EXPECT_EQ(BillBooking::bookedProfile(db(), no), QStringLiteral("Nothing"));
    }
};

}

TEST_P(HandleCheckTest, OnlyALiveSortingBillIsFoundUnderTheNumberWithH)
{
    const QString live = addSorted(QStringLiteral("001"), QStringLiteral("M001"), "20", {{QStringLiteral("A"), 1}});
    const QString voided = addSorted(QStringLiteral("002"), QStringLiteral("M001"), "20", {{QStringLiteral("A"), 1}});
    OutStockSql::voidBill(db(), voided, QStringLiteral("E01"), DataModule1->GetServerTime());
    const QString collected = addSorted(QStringLiteral("003"), QStringLiteral("M001"), "20", {{QStringLiteral("A"), 1}});
    db().exec(QStringLiteral("update out_stock set out_s_type = '取件' where out_s_no = ?"), {collected});
    THandleCheckForm &w = open();
    const char *const refused[] = {"001H", "002", "003", "004"};   // "001H" is sought as "001HH"
    for (const char *end : refused) {
        SCOPED_TRACE(end);
        {
            ScriptedDialogs boxes{notFound("查无此待取整理单,是否继续？")};
            find(QLatin1String(end));
        }
        EXPECT_EQ(QApplication::focusWidget(), w.OrderNoBox);
        EXPECT_TRUE(w.ADOQuery1->isEmpty());
        w.OrderNoBox->setText(series());
    }
    find(QStringLiteral("001"));
    EXPECT_EQ(header("out_s_no"), live);
    // Cancel on the question closes the window.
    key(Qt::Key_Escape);
    open();
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Critical, "错误", "查无此待取整理单,是否继续？", QMessageBox::Cancel)};
        find(QStringLiteral("009"));
    }
    EXPECT_FALSE(w.isVisible());
}

TEST_P(HandleCheckTest, TheBillFoundIsRepricedForTheClassAndTheWholeRestProposed)
{
    setBalance("1000");
    const QString no = addSorted(QStringLiteral("001"), QStringLiteral("M001"), "30",
                                 {{QStringLiteral("A"), 2}, {QStringLiteral("B"), 1}, {QStringLiteral("P"), 10},
                                  {QStringLiteral("GONE"), 1}});
    THandleCheckForm &w = open();
    find(QStringLiteral("001"));
    EXPECT_FALSE(w.OrderNoBox->isEnabled());
    EXPECT_EQ(w.ADOQuery1->state(), Dataset::State::Edit);
    EXPECT_EQ(header("out_s_no"), no);
    EXPECT_EQ(header("out_s_type"), QStringLiteral("取件"));
    EXPECT_EQ(header("out_s_empl_no"), DataModule1->LoginNo);
    EXPECT_EQ(w.Label15->text(), QStringLiteral("金卡客户"));
    EXPECT_EQ(w.RzEdit1->text(), QStringLiteral("王芳"));
    EXPECT_EQ(w.RzEdit4->text(), QStringLiteral("李师傅"));   // the sorting's 修片员
    EXPECT_EQ(w.RzEdit2->text(), QStringLiteral("1000.00"));
    // A debt must read in full.
    EXPECT_GE(w.RzEdit2->width() - 8, w.RzEdit2->fontMetrics().horizontalAdvance(QStringLiteral("-100000.00")));
    const struct { const char *price, *amount; } lines[] = {{"12.00", "24.00"}, {"8.00", "8.00"}, {"1.50", "15.00"}, {"0.00", "0.00"}};
    ASSERT_EQ(w.ADOQuery2->recordCount(), 4);
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(line(row, TBillFrame::ColPrice), QLatin1String(lines[row].price));
        EXPECT_EQ(line(row, TBillFrame::ColAmount), QLatin1String(lines[row].amount));
    }
    EXPECT_EQ(money("out_s_amount"), QStringLiteral("47.00"));
    // The whole rest after the deposit, though the balance would hold it.
    EXPECT_EQ(money("out_s_addpaid"), QStringLiteral("17.00"));
    EXPECT_EQ(QApplication::focusWidget(), w.DBEdit16);
    EXPECT_EQ(w.DBEdit6->text(), QStringLiteral("0.00"));

    // A line completed: the balance rule, and the next line number.
    addLineOf(QStringLiteral("B"), QStringLiteral("1"));
    EXPECT_EQ(w.ADOQuery2->asString(QStringLiteral("out_s_item_no")), QStringLiteral("00006"));
    EXPECT_EQ(money("out_s_amount"), QStringLiteral("55.00"));
    EXPECT_EQ(money("out_s_addpaid"), QStringLiteral("0.00"));
}

TEST_P(HandleCheckTest, TheExtraPaymentFollowsTheBalanceAndTheWaiverWritesOffTheRest)
{
    // The balance holds the deposits of his orders not yet picked up; only
    // what it holds beyond them pays the rest of this one.
    const struct { const char *balance, *deposit, *otherOrder, *addPaid; } cases[] = {
        {"50", "50", nullptr, "-34.00"},  // the bill smaller than the deposit: handed back
        {"0", "50", nullptr, "16.00"},    // ... but not once spent elsewhere: the bill is paid
        {"100", "10", nullptr, "0.00"},   // the balance holds the rest
        {"3", "10", nullptr, "13.00"},    // the deposit spent elsewhere since: what no limit covers too
        {"30", "10", "20", "6.00"},       // the other order's deposit is not spent here
        {"34", "10", "20", "2.00"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.balance << " " << (c.otherOrder ? c.otherOrder : "-"));
        db().exec(QStringLiteral("update out_stock set [Delete] = 'Offline'"));
        setBalance(c.balance);
        const QString end = QStringLiteral("%1").arg(++n, 3, 10, QLatin1Char('0'));
        if (c.otherOrder)
            addOrder(QStringLiteral("9%1").arg(n, 2, 10, QLatin1Char('0')), QStringLiteral("M001"), c.otherOrder, {});
        addSorted(end, QStringLiteral("M001"), c.deposit, {});
        THandleCheckForm &w = open();
        find(end);
        addLineOf(QStringLiteral("B"), QStringLiteral("2"));   // 16.00
        EXPECT_EQ(money("out_s_addpaid"), QLatin1String(c.addPaid));
        EXPECT_EQ(money("out_s_thispaid"), QLatin1String(c.addPaid));
        w.close();
    }
    THandleCheckForm &w = open();
    addSorted(QStringLiteral("009"), QStringLiteral("M001"), "10", {{QStringLiteral("B"), 5}});   // 40.00
    find(QStringLiteral("009"));
    const struct { bool ticked; const char *freePaid, *unpaid; } waiver[] = {{true, "20.00", "0.00"}, {false, "0.00", "20.00"}};
    for (const auto &c : waiver) {
        SCOPED_TRACE(c.ticked);
        w.CheckBox1->setChecked(c.ticked);
        addPaid(QStringLiteral("10"));
        EXPECT_EQ(QApplication::focusWidget(), w.RzDBButtonEdit2);
        EXPECT_EQ(money("out_s_thispaid"), QStringLiteral("10.00"));
        EXPECT_EQ(money("out_s_freepaid"), QLatin1String(c.freePaid));
        EXPECT_EQ(w.DBEdit6->text(), QLatin1String(c.unpaid));
    }
}

TEST_P(HandleCheckTest, TheCreditLimitBoundsWhatIsLeftOnTheAccount)
{
    // Unpaid: 40 less 10 paid now; against the balance 5 that leaves 25.
    const struct { const char *rate; bool saved; } cases[] = {{"25", true}, {"24.99", false}};
    setBalance("5");
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rate);
        db().exec(QStringLiteral("update customer_master set rate = ? where cust_no = 'M001'"), {QString::fromLatin1(c.rate)});
        const QString end = QStringLiteral("%1").arg(++n, 3, 10, QLatin1Char('0'));
        const QString no = addSorted(end, QStringLiteral("M001"), "0", {{QStringLiteral("B"), 5}});
        THandleCheckForm &w = open();
        find(end);
        addPaid(QStringLiteral("10"));
        if (c.saved) {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_F10);
            EXPECT_EQ(w.Saved, 1);
        } else {
            ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该客户额度不足，不容许欠款！")};
            key(Qt::Key_F10);
            EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
            EXPECT_EQ(QApplication::focusWidget(), w.DBEdit16);   // 追加收款, where the clerk mends it
            EXPECT_EQ(stored("out_s_type", no), QStringLiteral("待取"));
        }
        w.close();
    }
}

TEST_P(HandleCheckTest, SortedAndCollectedTheBillBooksAsADirectPickUpAndItsVoidTakesItBack)
{
    receiptPrinter();
    const QDateTime now = DataModule1->GetServerTime();
    db().exec(QStringLiteral("insert into ScoreCard(CardStartNo, CardEndNo, CardType, StartTime, EndTime) "
                             "values ('K100', 'K199', '积分', ?, ?)"),
              {now.addDays(-30), now.addDays(30)});
    db().exec(QStringLiteral("insert into Formula(GoodsNo, CardType, Formula) values ('A', '积分', 'out_s_amount/4')"));
    addMember(QStringLiteral("M009"), "0", "0");
    db().exec(QStringLiteral("update customer_master set cust_club_name = '金卡', PaidAmount = 0, FreeAmount = 0, "
                             "GetScore = 0, LeftScore = 0, rate = 1000 where cust_no = 'M009'"));
    // The order as its window books it: the deposit into the balance.
    const QString order = addOrder(QStringLiteral("001"), QStringLiteral("M009"), "20", {{QStringLiteral("A"), 2}},
                                   QStringLiteral("K150"));
    BillBooking::book(db(), order, BookingProfile::MoneyIn);
    {
        TGetHandleForm sorting;
        show(sorting);
        QTest::keyClicks(sorting.OrderNoBox, QStringLiteral("001"));
        key(Qt::Key_Return);
        BillFrameTest::cell(sorting, TBillFrame::ColNum, QStringLiteral("10"));   // 10 prints
        QTest::keyClick(sorting.DBGrid1, Qt::Key_Return);
        ScriptedDialogs boxes{printQuestion()};
        key(Qt::Key_F10);
        ASSERT_EQ(sorting.Saved, 1);
    }
    THandleCheckForm &w = open();
    find(QStringLiteral("001"));
    EXPECT_TRUE(w.RzEdit4->text().isEmpty());   // the sorting named no 修片员 here
    addPaid(QStringLiteral("9"));   // 24 + 15 = 39, less the deposit 20: 9 now, 10 from the balance
    w.DBEdit4->setFocus();
    {
        ScriptedDialogs boxes{printQuestion(QMessageBox::Yes)};
        key(Qt::Key_Return);
    }
    ASSERT_EQ(w.Saved, 1);
    const QString no = order + QStringLiteral("H");
    EXPECT_EQ(header("out_s_no"), no);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_prepaid_no = ?"), {order}), 1);
    EXPECT_EQ(stored("out_s_type", no), QStringLiteral("取件"));
    EXPECT_EQ(stored("Sended", order), QStringLiteral("2"));
    EXPECT_EQ(storedMoney("out_s_amount", no), QStringLiteral("39.00"));
    EXPECT_EQ(storedMoney("out_s_thispaid", no), QStringLiteral("9.00"));
    EXPECT_EQ(storedMoney("out_s_unpaid", no), QStringLiteral("30.00"));
    EXPECT_EQ(BillBooking::bookedProfile(db(), no), QStringLiteral("Sale"));
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("A")), 12);
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("P")), 20);
    EXPECT_EQ(amount("ConsumeAmount", QStringLiteral("M009")), QStringLiteral("39.00"));
    EXPECT_EQ(number(QStringLiteral("select GetScore from customer_master where cust_no = 'M009'")), 6);
    const Money left = Money::fromVariant(db().scalar(QStringLiteral("select LeftAmount from customer_master where cust_no = 'M009'")));
    EXPECT_EQ(left, OutStockSql::balanceAsOf(db(), QStringLiteral("M009"), now.addDays(1)));
    EXPECT_EQ(left.toString(), QStringLiteral("-10.00"));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(texts(printed[0].model, "KHYE"), QStringList{QStringLiteral("-10.00")});
    EXPECT_EQ(texts(printed[0].model, "KHLJ"), QStringList{QStringLiteral("39.00")});
    // The bill carries the order's card, which the totals rebuild counts its points by.
    EXPECT_EQ(stored("ScoreCardNo", no), QStringLiteral("K150"));

    // The void takes all of it back and opens the order again.
    ASSERT_FALSE(OutStockSql::voidBill(db(), no, QStringLiteral("E01"), DataModule1->GetServerTime()).isEmpty());
    EXPECT_EQ(stored("Sended", order), QStringLiteral("1"));
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("A")), 10);
    EXPECT_EQ(amount("ConsumeAmount", QStringLiteral("M009")), QStringLiteral("0.00"));
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M009")), QStringLiteral("20.00"));
    Dataset found(&db());
    found.open(OutStockSql::openPrepaidOrder(), {order});
    EXPECT_FALSE(found.isEmpty());
}

TEST_P(HandleCheckTest, ASecondCounterCannotHandTheSameWorkOutAgain)
{
    const QString no = addSorted(QStringLiteral("001"), QStringLiteral("999999999"), "50", {{QStringLiteral("B"), 1}});
    THandleCheckForm &w = open();
    find(QStringLiteral("001"));
    EXPECT_EQ(w.RzEdit2->text(), QStringLiteral("0.00"));
    pickedUpElsewhereRefusesTheSave(no);
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("B")), 10);
    {
        ScriptedDialogs none;
        key(Qt::Key_F11);   // nothing saved, nothing printed
    }
}

TEST_P(HandleCheckTest, PayTakesTheRestThroughTheCashDialog)
{
    receiptPrinter();
    DataModule1->UseCashBox = true;
    const auto previousDrawer = TCashForm::startDrawer;
    TCashForm::startDrawer = [](const QString &) {};
    setBalance("30");   // the deposit and 20 of credit
    addSorted(QStringLiteral("001"), QStringLiteral("M001"), "10", {{QStringLiteral("B"), 5}});
    THandleCheckForm &w = open();
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "请先新增帐单（F9）！")};
        key(Qt::Key_F9);
    }
    find(QStringLiteral("001"));
    addLineOf(QStringLiteral("B"), QStringLiteral("1"));
    EXPECT_EQ(money("out_s_addpaid"), QStringLiteral("18.00"));
    // 追收款 asks for the whole rest after the deposit, whatever the balance holds.
    ScriptedDialogs boxes{cashDialog("38.00", "50"), printQuestion(QMessageBox::Yes)};
    key(Qt::Key_F9);
    TCashForm::startDrawer = previousDrawer;
    ASSERT_EQ(w.Saved, 1);
    EXPECT_EQ(storedMoney("out_s_thispaid", header("out_s_no")), QStringLiteral("38.00"));
    EXPECT_EQ(money("out_s_addpaid"), QStringLiteral("38.00"));
    // Paid in full: the receipt owes nothing, as the window shows, though the
    // account takes the deposit back.
    EXPECT_EQ(w.DBEdit6->text(), QStringLiteral("0.00"));
    EXPECT_EQ(storedMoney("out_s_unpaid", header("out_s_no")), QStringLiteral("10.00"));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(printed[0].model.texts().contains(QStringLiteral("本单欠收：0.00")));
}

// Both prepaid pick-ups, where the member's balance may no longer hold the
// deposit of the order (a film pick-up paid from it since): the payment
// proposed, and the one 追收款 asks with the drawer, is one the save takes,
// and the bill is stored as shown. A deposit beyond the bill is handed back
// only out of what the balance still holds: no refund leaves him owing.
TEST_P(HandleCheckTest, APickUpOfADepositSpentElsewhereProposesWhatItsSaveTakes)
{
    const auto previousDrawer = TCashForm::startDrawer;
    int opened = 0;
    TCashForm::startDrawer = [&opened](const QString &) { ++opened; };
    const auto restore = qScopeGuard([&] { TCashForm::startDrawer = previousDrawer; });
    const struct
    {
        const char *balance, *limit, *deposit, *amount;
        QList<std::pair<QString, double>> sortedLines;
        const char *proposed, *left;
    } cases[] = {
        // 20.00 left with the order, 15.00 of it spent since: paid again.
        {"5", "0", "20", "62", {{QStringLiteral("A"), 2}, {QStringLiteral("B"), 4}, {QStringLiteral("P"), 4}}, "57.00", "0.00"},
        // The limit covers what was spent: the rest after the deposit.
        {"5", "100", "20", "62", {{QStringLiteral("A"), 2}, {QStringLiteral("B"), 4}, {QStringLiteral("P"), 4}}, "42.00", "-15.00"},
        // 100.00 left, 96.00 of it spent since: nothing of the surplus is
        // handed back, and the limit needs 47.00 paid.
        {"4", "0", "100", "51", {{QStringLiteral("B"), 6}, {QStringLiteral("P"), 2}}, "47.00", "0.00"},
        {"2.45", "10", "20", "12", {{QStringLiteral("B"), 1.5}}, "0.00", "-9.55"},
        // The deposit all there: its surplus is handed back.
        {"100", "0", "100", "51", {{QStringLiteral("B"), 6}, {QStringLiteral("P"), 2}}, "-49.00", "0.00"},
    };
    int n = 0;
    for (const auto &c : cases)
        for (const bool sorted : {false, true})
            for (const bool drawer : {false, true}) {
                SCOPED_TRACE(testing::Message() << (sorted ? "整理取件" : "预收取件") << (drawer ? " F9 with the drawer" : " F10")
                                                << ": balance " << c.balance << " within " << c.limit << ", deposit "
                                                << c.deposit << " for " << c.amount);
                DataModule1->UseCashBox = drawer;
                setBalance(c.balance);
                db().exec(QStringLiteral("update customer_master set rate = ? where cust_no = 'M001'"),
                          {QString::fromLatin1(c.limit)});
                const QString end = QStringLiteral("%1").arg(++n, 3, 10, QLatin1Char('0'));
                std::unique_ptr<TOutStockFrontCheck_FM> prepaid;
                TBillFrame *w = nullptr;
                if (sorted) {
                    addSorted(end, QStringLiteral("M001"), c.deposit, c.sortedLines);
                    w = &open();
                    find(end);
                } else {
                    addOrder(end, QStringLiteral("M001"), c.deposit, {});
                    prepaid = std::make_unique<TOutStockFrontCheck_FM>();
                    w = prepaid.get();
                    show(*w);
                    QTest::keyClicks(prepaid->OrderNoBox, end);
                    key(Qt::Key_Return);
                    // The print line: 1 at the amount.
                    w->DBGrid1->setSelectedIndex(TBillFrame::ColGoodsNo);
                    QTest::keyClick(w->DBGrid1, Qt::Key_Return);
                    BillFrameTest::cell(*w, TBillFrame::ColNum, QStringLiteral("1"));
                    QTest::keyClick(w->DBGrid1, Qt::Key_Return);
                    BillFrameTest::cell(*w, TBillFrame::ColPrice, QLatin1String(c.amount));
                    QTest::keyClick(w->DBGrid1, Qt::Key_Return);
                }
                ASSERT_EQ(BillFrameTest::money(*w, "out_s_amount"), Money::parse(QLatin1String(c.amount)).toString());
                EXPECT_EQ(BillFrameTest::money(*w, "out_s_addpaid"), QLatin1String(c.proposed));
                opened = 0;
                // Nothing to take or hand over: the drawer stays shut.
                const bool cash = drawer && QLatin1String(c.proposed) != QLatin1String("0.00");
                {
                    ScriptedDialogs boxes;
                    if (cash)
                        boxes.expect(cashDialog(c.proposed, c.proposed));
                    boxes.expect(printQuestion());
                    key(drawer ? Qt::Key_F9 : Qt::Key_F10);
                }
                ASSERT_EQ(w->Saved, 1);
                EXPECT_EQ(opened, cash ? 1 : 0);
                const QString no = BillFrameTest::header(*w, "out_s_no");
                EXPECT_EQ(storedMoney("out_s_thispaid", no), QLatin1String(c.proposed));
                EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QLatin1String(c.left));
                if (sorted)
                    w->close();
            }
}

// A sorted bill picked up at another counter is said so first, though its
// payment would also be refused for the limit.
TEST_P(HandleCheckTest, ABillPickedUpElsewhereIsSaidSoBeforeItsMoney)
{
    setBalance("0");
    const QString no = addSorted(QStringLiteral("001"), QStringLiteral("M001"), "0", {{QStringLiteral("B"), 5}});
    open();
    find(QStringLiteral("001"));
    addPaid(QStringLiteral("10"));   // 30.00 left on an account without credit
    pickedUpElsewhereRefusesTheSave(no);
}

// A balance stored finer than a cent (old data) shows to the cent; the
// payment proposed from it is saved, not refused for the part of a cent.
TEST_P(HandleCheckTest, ABalanceFinerThanACentRefusesNoPaymentProposed)
{
    setBalance("10.005");
    for (const bool sorted : {false, true}) {
        SCOPED_TRACE(sorted ? "整理取件" : "预收取件");
        const QString end = sorted ? QStringLiteral("002") : QStringLiteral("001");
        std::unique_ptr<TOutStockFrontCheck_FM> prepaid;
        TBillFrame *w = nullptr;
        if (sorted) {
            addSorted(end, QStringLiteral("M001"), "0", {{QStringLiteral("B"), 5}});
            w = &open();
            find(end);
            addLineOf(QStringLiteral("B"), QStringLiteral("1"));   // 48.00
        } else {
            addOrder(end, QStringLiteral("M001"), "0", {{QStringLiteral("B"), 6}});
            prepaid = std::make_unique<TOutStockFrontCheck_FM>();
            w = prepaid.get();
            show(*w);
            QTest::keyClicks(prepaid->OrderNoBox, end);
            key(Qt::Key_Return);
            BillFrameTest::line(*w, QStringLiteral("P"), QStringLiteral("0"));   // the print line ends: 48.00
        }
        ASSERT_EQ(BillFrameTest::money(*w, "out_s_amount"), QStringLiteral("48.00"));
        EXPECT_EQ(w->RzEdit2->text(), QStringLiteral("10.01"));
        EXPECT_EQ(BillFrameTest::money(*w, "out_s_addpaid"), QStringLiteral("37.99"));
        {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_F10);
        }
        ASSERT_EQ(w->Saved, 1);
        const QString no = BillFrameTest::header(*w, "out_s_no");
        EXPECT_EQ(storedMoney("out_s_thispaid", no), QStringLiteral("37.99"));
        EXPECT_EQ(storedMoney("out_s_unpaid", no), QStringLiteral("10.01"));
        if (sorted)
            w->close();
        setBalance("10.005");
    }
}

TEST_P(HandleCheckTest, AClassPriceTimesAQuantityBeyondWhatABillHoldsIsRefusedNotWrappedRound)
{
    // The sorting stores its lines without prices, so nothing stopped the quantity there.
    const QString no = addSorted(QStringLiteral("001"), QStringLiteral("M001"), "10",
                                 {{QStringLiteral("B"), 1}, {QStringLiteral("A"), 1e14}});
    THandleCheckForm &w = open();
    {
        ScriptedDialogs boxes{ExpectedDialog::startingWith(QMessageBox::Critical, AppTitle, "金额超出可记录的范围：")};
        find(QStringLiteral("001"));
    }
    {
        ScriptedDialogs boxes{ExpectedDialog::startingWith(QMessageBox::Critical, AppTitle, "金额超出可记录的范围：")};
        key(Qt::Key_F10);
    }
    EXPECT_EQ(w.Saved, 0);
    EXPECT_EQ(stored("out_s_type", no), QStringLiteral("待取"));
    EXPECT_EQ(BillBooking::bookedProfile(db(), no), QStringLiteral("Nothing"));
    // The number stays open for the next order.
    const QString next = addSorted(QStringLiteral("002"), QStringLiteral("M001"), "10", {{QStringLiteral("B"), 1}});
    ASSERT_TRUE(w.OrderNoBox->isEnabled());
    w.OrderNoBox->setFocus();
    w.OrderNoBox->setText(series());
    find(QStringLiteral("002"));
    EXPECT_EQ(header("out_s_no"), next);
    EXPECT_FALSE(w.OrderNoBox->isEnabled());
    EXPECT_EQ(money("out_s_amount"), QStringLiteral("8.00"));
}

TEST_P(HandleCheckTest, ACustomersNameIsSeenWholeOnA1024Screen)
{
    addSorted(QStringLiteral("001"), QStringLiteral("M001"), "30", {{QStringLiteral("A"), 2}});
    // A firm's name, as long as the customer lists show it.
    db().exec(QStringLiteral("update customer_master set cust_name = '欧阳晓明华摄影工作室' where cust_no = 'M001'"));
    THandleCheckForm &w = open();
    w.setWindowState(Qt::WindowNoState);
    w.resize(1024, 768);
    find(QStringLiteral("001"));
    QApplication::processEvents();
    EXPECT_EQ(w.RzEdit1->text(), QStringLiteral("欧阳晓明华摄影工作室"));
    EXPECT_GE(w.RzEdit1->width() - 8, w.RzEdit1->fontMetrics().horizontalAdvance(w.RzEdit1->text()));
    EXPECT_GE(w.RzEdit2->width() - 8, w.RzEdit2->fontMetrics().horizontalAdvance(QStringLiteral("-100000.00")));
}

QUOM_INSTANTIATE_ENGINES(HandleCheckTest);
