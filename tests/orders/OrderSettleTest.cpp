/*
 * Checks how finished orders are settled, from the lists of the two settlement windows to the
 * bills and member totals they leave. F5 lists the open orders, F9 proposes a payment for the
 * current one, the boxes change it, and F10 stores it on a new bill numbered as the order plus A.
 * That bill carries the money on its own day, and voiding it opens the order again. Where totals
 * matter, rows written by addOrder are first booked through BillBooking, and the stored totals are
 * then held against a rebuild.
 */
#include "core/OutStockSql.h"
#include "membership/ResetTotals.h"
#include "orders/OrderCheck.h"
#include "orders/OrderYSCheck.h"
#include "orders/OrdersSchema.h"
#include "orders/Sign.h"
#include "orders/Checksign.h"
#include "tests/orders/OrderFixture.h"

namespace {
// The settlement windows belong to the single tests; the inherited order window comes into use
// only where takeOrder enters an order on screen.
class OrderSettleTest : public OrderTest
{
protected:
    void SetUp() override
    {
        // Comes before the base SetUp, so the schema is known by the time the fixture's database
        // is made ready.
        registerOrdersSchema();   // the slips, for the credit windows beside these
        OrderTest::SetUp();
    }
    // Makes, shows and activates a settlement window of the given class and hands its ownership to
    // the test. The inherited open() cannot serve here, as it makes order windows.
    template <class S>
    std::unique_ptr<S> settlement()
    {
        auto s = std::make_unique<S>();
        s->show();
        s->activateWindow();
        // The focus checks need an active window, so the helper waits for it. EXPECT is used
        // because a fatal assertion cannot stand in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(s.get()));
        return s;
    }
    static QStringList numbers(const Dataset *list)
    {
        QStringList out;
        // Reads by row number and does not step through the list, so the order the window stands
        // on stays current.
        for (int r = 0; r < list->recordCount(); ++r)
            out << list->valueAt(r, list->fieldIndex(QStringLiteral("out_s_no"))).toString();
        return out;
    }
    // Replaces the whole content: 80 typed over a selected 100.00 leaves 80. The focus stays in
    // the box, so a test that needs the effect of leaving it has to move the focus itself.
    static void type(DBEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    // The settlement proposed (F5, F9), the payment typed and F10 refused
    // with the message: it stays on screen with the focus in its payment box.
    static void refusedAtF10(TOrderSettleForm *w, DBEdit *box, const QString &paid, const char *message)
    {
        QTest::keyClick(w, Qt::Key_F5);
        QTest::keyClick(w, Qt::Key_F9);
        type(box, paid);
        {
            ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, message)};
            QTest::keyClick(w, Qt::Key_F10);
            // Confirms that the message did come up; an F10 that did nothing would otherwise look
            // like a refusal.
            EXPECT_TRUE(boxes.done());
        }
        EXPECT_TRUE(w->settling());
        EXPECT_EQ(QApplication::focusWidget(), box);
    }
    // The stored totals are what the totals rebuild counts: a rebuild run
    // now changes none of them.
    void expectTotalsAsRebuilt()
    {
        const QString totals = QStringLiteral("select ConsumeAmount, PaidAmount, FreeAmount, LeftAmount from "
                                              "customer_master where cust_no = 'M001'");
        // Read before the rebuild, which writes to the same customer row, so the old figures are
        // at hand for the comparison below.
        Dataset before(&db());
        before.open(totals);
        ResetTotals::run(db());
        Dataset after(&db());
        after.open(totals);
        for (const char *column : {"ConsumeAmount", "PaidAmount", "FreeAmount", "LeftAmount"})
            EXPECT_EQ(before.asMoney(QLatin1String(column)).toString(), after.asMoney(QLatin1String(column)).toString())
                << column;
    }
    // The settlement windows, each with the box its payment is typed in.
    struct Settling
    {
        const char *caption, *orderNo;
        // Gives the window as its base class together with its payment box, because the box is a
        // member of the derived class and cannot be reached through the base pointer. The box
        // belongs to the window and must not be used after it is gone.
        std::function<std::pair<std::unique_ptr<TOrderSettleForm>, DBEdit *>()> open;
    };
    QList<Settling> settlingWindows()
    {
        return {{"订单结帐", "N1",
                 [this] {
                     auto w = settlement<TOrderCheckForm>();
                     // Taken while w still holds the window; after the move below w is null.
                     DBEdit *box = w->DBEdit8;
                     return std::pair{std::unique_ptr<TOrderSettleForm>(std::move(w)), box};
                 }},
                {"预收结帐", "P1", [this] {
                     auto w = settlement<TOrderYSCheckForm>();
                     DBEdit *box = w->DBEdit20;
                     return std::pair{std::unique_ptr<TOrderSettleForm>(std::move(w)), box};
                 }}};
    }
    // An open order of each kind for M001, enlarged, of 100.00 and nothing paid.
    void addOrdersToSettle()
    {
        addOrder(QStringLiteral("N1"), QStringLiteral("正常"), 3);
        addOrder(QStringLiteral("P1"), QStringLiteral("预收"), 3);
        // The rows come from plain SQL, so they are booked here: each adds its 100.00 to
        // ConsumeAmount, which the rebuild would otherwise find missing from the stored total.
        for (const char *no : {"N1", "P1"})
            BillBooking::book(db(), QLatin1String(no), BookingProfile::Sale);
    }
    // Counts the bills under the number a settlement would give its pick-up, N1A for N1: 0 until
    // one is stored.
    int pickUps(const char *orderNo)
    {
        return count(QStringLiteral("select count(*) from out_stock where out_s_no = ?"),
                     {QLatin1String(orderNo) + QLatin1Char('A')});
    }

    // For orders taken at the window, which start with no step done and would not be listed for
    // settlement. A fatal failure here ends this helper but not the test that called it.
    void markAll(const QString &no)
    {
        for (OrderSql::Step s : {OrderSql::Step::Retouch, OrderSql::Step::Colour, OrderSql::Step::Enlarge})
            ASSERT_TRUE(OrderSql::mark(db(), s, no, true, QStringLiteral("A001")));
    }
};
}

TEST_P(OrderSettleTest, EachListsTheEnlargedLiveOpenOrdersOfItsKind)
{
    // Each order left out fails a single condition: N2 and P2 lack the third step, PX has a live
    // pick-up, NV is voided and NS is already settled. N3 and P3 meet them all, each in the window
    // of its own kind.
    addOrder(QStringLiteral("N3"), QStringLiteral("正常"), 3);
    addOrder(QStringLiteral("N2"), QStringLiteral("正常"), 2);
    addOrder(QStringLiteral("P3"), QStringLiteral("预收"), 3);
    addOrder(QStringLiteral("P2"), QStringLiteral("预收"), 2);
    addOrder(QStringLiteral("PX"), QStringLiteral("预收"), 3);   // picked up at the prepaid pick-up window
    addBill({.no = QStringLiteral("PXA"), .kind = QStringLiteral("取件")});
    // The link in out_s_prepaid_no is what takes PX off the list; the row of PX itself still says
    // 订单.
    db().exec(QStringLiteral("update out_stock set out_s_prepaid_no = 'PX' where out_s_no = 'PXA'"));
    addOrder(QStringLiteral("NV"), QStringLiteral("正常"), 3);
    // Delete is an SQL keyword, hence the brackets around the column name.
    db().exec(QStringLiteral("update out_stock set [Delete] = 'Offline' where out_s_no = 'NV'"));
    addOrder(QStringLiteral("NS"), QStringLiteral("正常"), 3);
    db().exec(QStringLiteral("update out_stock set DJState = '结帐' where out_s_no = 'NS'"));

    auto normal = settlement<TOrderCheckForm>();
    QTest::keyClick(normal.get(), Qt::Key_F5);
    EXPECT_EQ(numbers(normal->ADOQuery1), QStringList{QStringLiteral("N3")});
    auto prepaid = settlement<TOrderYSCheckForm>();
    QTest::keyClick(prepaid.get(), Qt::Key_F5);
    EXPECT_EQ(numbers(prepaid->ADOQuery1), QStringList{QStringLiteral("P3")});

    // Their times read whole in the boxes beside the others.
    for (DBEdit *box : {normal->DBEdit3, normal->DBEdit5, normal->DBEdit14, prepaid->DBEdit3, prepaid->DBEdit5,
                        prepaid->DBEdit17}) {
        SCOPED_TRACE(box->objectName().toStdString() + " " + box->text().toStdString());
        // Measured in the box's own font, a full date and time has to fit with 8 pixels to spare,
        // so a change of font or layout that cuts it off is caught.
        EXPECT_GE(box->width() - 8, box->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-14 20:18:47")));
    }
    // The follow-up bill's boxes stand under the order's.
    for (auto [order, followUp] : {std::pair{prepaid->DBEdit1, prepaid->DBEdit15}, {prepaid->DBEdit2, prepaid->DBEdit16},
                                   {prepaid->DBEdit3, prepaid->DBEdit17}, {prepaid->DBEdit4, prepaid->DBEdit18}}) {
        SCOPED_TRACE(followUp->objectName().toStdString());
        // Both positions are taken relative to the window, so they compare even if the boxes have
        // different parents.
        EXPECT_EQ(order->mapTo(prepaid.get(), QPoint()).x(), followUp->mapTo(prepaid.get(), QPoint()).x());
        EXPECT_EQ(order->width(), followUp->width());
    }
    // So do a day's bill numbers, a follow-up's letter included.
    for (DBEdit *box : {normal->DBEdit1, prepaid->DBEdit1, prepaid->DBEdit15}) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_GE(box->width() - 8, box->fontMetrics().horizontalAdvance(QStringLiteral("DG20261214001A")));
    }
}

TEST_P(OrderSettleTest, NormalSettlementStoresPaymentWaiverAndDebt)
{
    addOrder(QStringLiteral("N1"), QStringLiteral("正常"), 3);
    // Books the order's 100.00 as consumed before the settlement; the totals checked at the end
    // start from there.
    BillBooking::book(db(), QStringLiteral("N1"), BookingProfile::Sale);
    auto w = settlement<TOrderCheckForm>();
    EXPECT_FALSE(w->RzBitBtn12->isEnabled());
    QTest::keyClick(w.get(), Qt::Key_F10);   // not settling: nothing
    QTest::keyClick(w.get(), Qt::Key_F5);
    QTest::keyClick(w.get(), Qt::Key_F9);
    ASSERT_TRUE(w->settling());
    EXPECT_FALSE(w->dxDBGrid1->isEnabled());   // the list stays on the order being settled
    // F9 proposes payment in full, so an untouched settlement leaves nothing owing.
    EXPECT_EQ(w->ADOQuery1->asMoney(QStringLiteral("out_s_thispaid")).toString(), QStringLiteral("100.00"));

    type(w->DBEdit8, QStringLiteral("80"));
    // Ticking the box writes off what the payment leaves: 100 - 80 = 20.00 waived, nothing unpaid.
    w->CheckBox1->click();
    EXPECT_EQ(w->ADOQuery1->asMoney(QStringLiteral("out_s_freepaid")).toString(), QStringLiteral("20.00"));
    EXPECT_EQ(w->ADOQuery1->asMoney(QStringLiteral("Unpaid")).toString(), QStringLiteral("0.00"));
    // The box is still ticked from before, so the waiver must follow the new payment: 100 - 90 =
    // 10.00.
    type(w->DBEdit8, QStringLiteral("90"));
    w->DBEdit10->setFocus();   // leaving 实际收款 applies the ticked waiver again
    EXPECT_EQ(w->ADOQuery1->asMoney(QStringLiteral("out_s_freepaid")).toString(), QStringLiteral("10.00"));
    EXPECT_EQ(w->ADOQuery1->asMoney(QStringLiteral("Unpaid")).toString(), QStringLiteral("0.00"));
    // A waiver stops at zero and does not turn negative, so the surplus shows in Unpaid: 100 - 120
    // = -20.00.
    type(w->DBEdit8, QStringLiteral("120"));   // beyond the order: nothing to write off
    w->DBEdit10->setFocus();
    EXPECT_EQ(w->ADOQuery1->asMoney(QStringLiteral("out_s_freepaid")).toString(), QStringLiteral("0.00"));
    EXPECT_EQ(w->ADOQuery1->asMoney(QStringLiteral("Unpaid")).toString(), QStringLiteral("-20.00"));
    type(w->DBEdit8, QStringLiteral("90"));
    w->DBEdit10->setFocus();
    w->CheckBox1->click();   // cleared: the rest stays owed
    EXPECT_EQ(w->ADOQuery1->asMoney(QStringLiteral("Unpaid")).toString(), QStringLiteral("10.00"));

    // Changed while the settlement is open, so the checks below show that the cashier stored is
    // the one logged in at the time of saving.
    DataModule1->LoginNo = QStringLiteral("C003");
    QTest::keyClick(w.get(), Qt::Key_F10);
    EXPECT_FALSE(w->settling());
    EXPECT_TRUE(w->ADOQuery1->isEmpty());
    EXPECT_EQ(stored("DJState", QStringLiteral("N1")), QStringLiteral("结帐"));
    EXPECT_EQ(stored("out_s_SY_No", QStringLiteral("N1")), QStringLiteral("C003"));
    // The order keeps what it booked on its day; the money is taken on a
    // pick-up dated now, which leaves owed what the window showed.
    for (const char *column : {"out_s_thispaid", "out_s_freepaid", "out_s_unpaid"})
        EXPECT_EQ(storedMoney(column, QStringLiteral("N1")), QStringLiteral("0.00")) << column;
    const QString pickUp = QStringLiteral("N1A");
    EXPECT_EQ(stored("out_s_type", pickUp), QStringLiteral("取件"));
    EXPECT_EQ(stored("out_s_prepaid_no", pickUp), QStringLiteral("N1"));
    EXPECT_EQ(stored("out_s_cust_no", pickUp), QStringLiteral("M001"));
    EXPECT_EQ(stored("out_s_SY_No", pickUp), QStringLiteral("C003"));
    EXPECT_EQ(stored("Position", pickUp), site());
    // addOrder dated the order 60 seconds back, so a pick-up that copied the order's time would
    // fail this limit of 30 seconds.
    EXPECT_GT(db().scalar(QStringLiteral("select out_s_time from out_stock where out_s_no = ?"), {pickUp}).toDateTime(),
              QDateTime::currentDateTime().addSecs(-30));
    // The goods were counted when the order was booked; an amount here would count them a second
    // time.
    EXPECT_EQ(storedMoney("out_s_amount", pickUp), QStringLiteral("0.00"));
    EXPECT_EQ(storedMoney("out_s_thispaid", pickUp), QStringLiteral("90.00"));
    EXPECT_EQ(storedMoney("out_s_freepaid", pickUp), QStringLiteral("0.00"));
    EXPECT_EQ(storedMoney("out_s_unpaid", pickUp), QStringLiteral("10.00"));
    // Consumed once at the order; the settlement books what it took and leaves owing.
    EXPECT_EQ(amount("ConsumeAmount", QStringLiteral("M001")), QStringLiteral("100.00"));
    EXPECT_EQ(amount("PaidAmount", QStringLiteral("M001")), QStringLiteral("90.00"));
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("-10.00"));
    // The same debt reached from the bills and not from the stored total: nothing on the order,
    // 10.00 on the pick-up.
    EXPECT_EQ(OutStockSql::balanceAsOf(db(), QStringLiteral("M001"), QDateTime::currentDateTime().addDays(1)).toString(),
              QStringLiteral("-10.00"));
    expectTotalsAsRebuilt();
    // A void of the order takes its settlement with it.
    OutStockSql::voidBill(db(), QStringLiteral("N1"), QStringLiteral("A001"), DataModule1->GetServerTime());
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where [Delete] = 'Online'")), 0);
    for (const char *total : {"ConsumeAmount", "PaidAmount", "LeftAmount"})
        EXPECT_EQ(amount(total, QStringLiteral("M001")), QStringLiteral("0.00")) << total;
    expectTotalsAsRebuilt();
}

TEST_P(OrderSettleTest, VoidingTheSettlementReopensTheNormalOrder)
{
    addOrder(QStringLiteral("N1"), QStringLiteral("正常"), 3);
    BillBooking::book(db(), QStringLiteral("N1"), BookingProfile::Sale);
    // Settled without a window, with 60 paid and the rest waived: 100 - 60 = 40.00 goes to
    // FreeAmount and no debt is left.
    ASSERT_TRUE(OrderSql::settle(db(), {.billNo = QStringLiteral("N1"), .paid = Money::parse(QStringLiteral("60")),
                                        .waive = true, .cashier = QStringLiteral("C003"),
                                        .time = DataModule1->GetServerTime()}));
    EXPECT_EQ(amount("FreeAmount", QStringLiteral("M001")), QStringLiteral("40.00"));
    // The pick-up is voided here and not the order. Voiding N1 would take both bills, as the test
    // above shows.
    EXPECT_FALSE(OutStockSql::voidBill(db(), QStringLiteral("N1A"), QStringLiteral("A001"), DataModule1->GetServerTime())
                     .isEmpty());
    EXPECT_EQ(stored("DJState", QStringLiteral("N1")), QStringLiteral("订单"));
    EXPECT_EQ(stored("out_s_type", QStringLiteral("N1")), QStringLiteral("正常"));
    // The cashier is the mark of a settlement, so it has to go when the order opens again.
    EXPECT_TRUE(stored("out_s_SY_No", QStringLiteral("N1")).isEmpty());
    EXPECT_NE(stored("Sended", QStringLiteral("N1")), QStringLiteral("1"));   // no prepaid bill to collect
    // ConsumeAmount is left out because the order still stands and keeps its 100.00; what the
    // settlement paid and waived must be gone.
    for (const char *total : {"PaidAmount", "FreeAmount", "LeftAmount"})
        EXPECT_EQ(amount(total, QStringLiteral("M001")), QStringLiteral("0.00")) << total;
    expectTotalsAsRebuilt();
    // Listed to be settled again, under the same pick-up number.
    auto w = settlement<TOrderCheckForm>();
    QTest::keyClick(w.get(), Qt::Key_F5);
    EXPECT_EQ(numbers(w->ADOQuery1), QStringList{QStringLiteral("N1")});
    // N1A is still on file as a voided bill, and that does not keep its number from being used
    // again. A live bill under the number does, as ATakenPickUpNumberLeavesTheOrderOpen shows.
    QTest::keyClick(w.get(), Qt::Key_F9);
    QTest::keyClick(w.get(), Qt::Key_F10);
    EXPECT_EQ(stored("DJState", QStringLiteral("N1")), QStringLiteral("结帐"));
    EXPECT_EQ(storedMoney("out_s_thispaid", QStringLiteral("N1A")), QStringLiteral("100.00"));
    expectTotalsAsRebuilt();
}

TEST_P(OrderSettleTest, AStaleSettlementWritesNothing)
{
    addOrder(QStringLiteral("N1"), QStringLiteral("正常"), 3);
    BillBooking::book(db(), QStringLiteral("N1"), BookingProfile::Sale);
    auto w = settlement<TOrderCheckForm>();
    QTest::keyClick(w.get(), Qt::Key_F5);
    QTest::keyClick(w.get(), Qt::Key_F9);
    // A second connection to the same database settles the order between F9 and F10, so the window
    // is left holding figures that are out of date.
    Connection other(folder->params());   // another counter settles it first
    ASSERT_TRUE(OrderSql::settle(other, {.billNo = QStringLiteral("N1"), .paid = Money::parse(QStringLiteral("100")),
                                         .cashier = QStringLiteral("B002")}));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该订单已经结帐或退单。")};
        QTest::keyClick(w.get(), Qt::Key_F10);
    }
    // Unlike a refusal over credit, this ends the settlement and empties the list: there is no
    // longer an open order to correct.
    EXPECT_FALSE(w->settling());
    EXPECT_TRUE(w->ADOQuery1->isEmpty());
    EXPECT_EQ(stored("out_s_SY_No", QStringLiteral("N1")), QStringLiteral("B002"));
    // One payment of 100.00 and not 200.00: the window's own was not added to the one already
    // booked.
    EXPECT_EQ(amount("PaidAmount", QStringLiteral("M001")), QStringLiteral("100.00"));
}

// A settlement that leaves money owing passes the credit test an order's
// save passes: beyond the member's limit it is refused and writes nothing,
// and the cashier takes more; the walk-in is never refused.
TEST_P(OrderSettleTest, ASettlementOwingBeyondTheLimitIsRefused)
{
    addOrder(QStringLiteral("N1"), QStringLiteral("正常"), 3);
    BillBooking::book(db(), QStringLiteral("N1"), BookingProfile::Sale);
    // With a limit of 30 and an order of 100.00, at least 70 has to be paid or waived for the
    // settlement to pass.
    db().exec(QStringLiteral("update customer_master set rate = 30 where cust_no = 'M001'"));
    auto w = settlement<TOrderCheckForm>();
    QTest::keyClick(w.get(), Qt::Key_F5);
    QTest::keyClick(w.get(), Qt::Key_F9);
    // Paying nothing would leave 100.00 owing, well beyond the limit of 30.
    type(w->DBEdit8, QStringLiteral("0"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该客户额度不足，不容许欠款！")};
        QTest::keyClick(w.get(), Qt::Key_F10);
        EXPECT_TRUE(boxes.done());
    }
    EXPECT_TRUE(w->settling());
    // The order's state, the missing pick-up and the untouched balance together show that the
    // refusal came before any write.
    EXPECT_EQ(stored("DJState", QStringLiteral("N1")), QStringLiteral("订单"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_no = 'N1A'")), 0);
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("0.00"));
    type(w->DBEdit8, QStringLiteral("70"));   // 30 left owing: at the limit
    QTest::keyClick(w.get(), Qt::Key_F10);
    EXPECT_FALSE(w->settling());
    EXPECT_EQ(storedMoney("out_s_unpaid", QStringLiteral("N1A")), QStringLiteral("30.00"));
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("-30.00"));

    // The save tests again on the stored balance: another counter's bill
    // since the window's test counts.
    addOrder(QStringLiteral("N2"), QStringLiteral("正常"), 3);
    // Booking the second order leaves the balance at -30.00, since a normal order adds no debt
    // until it is settled.
    BillBooking::book(db(), QStringLiteral("N2"), BookingProfile::Sale);
    // One cent short: 30.00 already owed and 0.01 more make 30.01, just beyond the limit of 30.
    const OrderSql::Settlement owing{.billNo = QStringLiteral("N2"), .paid = Money::parse(QStringLiteral("99.99")),
                                     .cashier = QStringLiteral("C003"), .time = DataModule1->GetServerTime()};
    // settlementRefusal gives the reason as text and stores nothing, while settle makes the same
    // test itself and throws. A caller that skips the first still cannot store the debt.
    EXPECT_EQ(OrderSql::settlementRefusal(db(), owing), QStringLiteral("该客户额度不足，不容许欠款！"));
    EXPECT_THROW(OrderSql::settle(db(), owing), BillBooking::Refused);
    EXPECT_EQ(stored("DJState", QStringLiteral("N2")), QStringLiteral("订单"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_no = 'N2A'")), 0);
    // Paid in full he is not tested, whatever he owes elsewhere.
    EXPECT_TRUE(OrderSql::settle(db(), {.billNo = QStringLiteral("N2"), .paid = Money::parse(QStringLiteral("100")),
                                        .cashier = QStringLiteral("C003"), .time = DataModule1->GetServerTime()}));
    expectTotalsAsRebuilt();

    addOrder(QStringLiteral("W1"), QStringLiteral("正常"), 3, QStringLiteral("999999999"));
    // No payment is given, so the full 100.00 stays owing, and the walk-in number 999999999 passes
    // where a member would be held to his limit.
    EXPECT_TRUE(OrderSql::settle(db(), {.billNo = QStringLiteral("W1"), .cashier = QStringLiteral("C003"),
                                        .time = DataModule1->GetServerTime()}));
}

// A prepaid order that a live bill already continues is not open: its
// settlement writes nothing, until that bill is voided.
TEST_P(OrderSettleTest, APrepaidOrderContinuedByALiveBillIsNotSettled)
{
    addOrder(QStringLiteral("P1"), QStringLiteral("预收"), 3);
    // Numbered Q1 and not P1A, so the refusal below comes from the link to P1 and not from a
    // pick-up number already in use.
    addBill({.no = QStringLiteral("Q1"), .kind = QStringLiteral("取件"), .amount = "0"});
    db().exec(QStringLiteral("update out_stock set out_s_prepaid_no = ? where out_s_no = ?"),
              {QStringLiteral("P1"), QStringLiteral("Q1")});
    // The same settlement is tried twice, refused and then accepted, so the voiding of Q1 in
    // between is the one thing that can have changed the answer.
    const OrderSql::Settlement settlement{.billNo = QStringLiteral("P1"), .cashier = QStringLiteral("B002"),
                                                 .time = QDateTime::currentDateTime()};
    // An order that is not open gives false, where a credit refusal throws; a caller has to deal
    // with both.
    EXPECT_FALSE(OrderSql::settlePrepaid(db(), settlement));
    EXPECT_EQ(stored("out_s_type", QStringLiteral("P1")), QStringLiteral("预收"));
    db().exec(QStringLiteral("update out_stock set [Delete] = 'Offline' where out_s_no = ?"), {QStringLiteral("Q1")});
    EXPECT_TRUE(OrderSql::settlePrepaid(db(), settlement));
    EXPECT_EQ(stored("out_s_type", QStringLiteral("P1")), QStringLiteral("预收已取"));
}

TEST_P(OrderSettleTest, PrepaidOrderIsPickedUpOnTheMemberWithTheRestOwed)
{
    // The order is taken under A001 and settled under C003, which lets the checks tell the order's
    // employee from the pick-up's.
    DataModule1->LoginNo = QStringLiteral("A001");
    // Three P5 make 300.00, with 100.00 paid ahead, so 200.00 is left to collect.
    const QString no = takeOrder(QStringLiteral("预收"), QStringLiteral("M001"),
                                 {{QStringLiteral("P5"), QStringLiteral("3")}}, QStringLiteral("100"));
    ASSERT_FALSE(no.isEmpty());
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("100.00"));
    // The order comes from the window with no step done, and the list takes in only enlarged
    // orders.
    markAll(no);
    auto w = settlement<TOrderYSCheckForm>();
    EXPECT_EQ(w->RzBitBtn3->text(), QStringLiteral("追收款F9"));
    QTest::keyClick(w.get(), Qt::Key_F5);
    ASSERT_EQ(numbers(w->ADOQuery1), QStringList{no});
    QTest::keyClick(w.get(), Qt::Key_F9);
    // The proposal is the order less its deposit: 300 - 100 = 200.00.
    EXPECT_EQ(w->ADOQuery3->asMoney(QStringLiteral("out_s_addpaid")).toString(), QStringLiteral("200.00"));
    type(w->DBEdit20, QStringLiteral("100"));
    w->CheckBox1->setFocus();
    EXPECT_EQ(w->ADOQuery3->asMoney(QStringLiteral("out_s_thispaid")).toString(), QStringLiteral("100.00"));
    // With 100 of the 200 typed, 300 - 100 - 100 = 100.00 is still owing.
    EXPECT_EQ(w->ADOQuery3->asMoney(QStringLiteral("Unpaid")).toString(), QStringLiteral("100.00"));
    // Ticked ahead of a payment that is too high, to show that the waiver does not go below zero.
    w->CheckBox1->click();
    type(w->DBEdit20, QStringLiteral("250"));   // beyond the rest: nothing to write off
    w->CheckBox1->setFocus();
    EXPECT_EQ(w->ADOQuery3->asMoney(QStringLiteral("out_s_freepaid")).toString(), QStringLiteral("0.00"));
    // The deposit is used as far as it is needed; the 50 beyond stays his credit.
    EXPECT_EQ(w->ADOQuery3->asMoney(QStringLiteral("Unpaid")).toString(), QStringLiteral("0.00"));
    // Cleared again, so the saved settlement rests on the payment alone.
    w->CheckBox1->click();
    type(w->DBEdit20, QStringLiteral("200"));
    w->CheckBox1->setFocus();
    EXPECT_EQ(w->ADOQuery3->asMoney(QStringLiteral("Unpaid")).toString(), QStringLiteral("0.00"));

    DataModule1->LoginNo = QStringLiteral("C003");
    QTest::keyClick(w.get(), Qt::Key_F10);
    EXPECT_FALSE(w->settling());
    EXPECT_TRUE(w->ADOQuery1->isEmpty());
    EXPECT_EQ(w->ADOQuery3->asString(QStringLiteral("out_s_no")), no + QStringLiteral("A"));   // still on view
    EXPECT_EQ(stored("out_s_type", no), QStringLiteral("预收已取"));
    EXPECT_EQ(stored("DJState", no), QStringLiteral("结帐"));
    const QString pickUp = no + QStringLiteral("A");
    // From here the order and its pick-up are read as a pair: the order is closed under a new
    // type, and the pick-up points back to it and carries the cashier, the site and the money.
    EXPECT_EQ(stored("out_s_type", pickUp), QStringLiteral("取件"));
    EXPECT_EQ(stored("out_s_cust_no", pickUp), QStringLiteral("M001"));
    EXPECT_EQ(stored("out_s_prepaid_no", pickUp), no);
    EXPECT_EQ(stored("out_s_SY_No", pickUp), QStringLiteral("C003"));
    EXPECT_EQ(stored("out_s_empl_no", pickUp), QStringLiteral("C003"));
    EXPECT_EQ(stored("Position", pickUp), site());
    EXPECT_FALSE(stored("out_s_time", pickUp).isEmpty());
    EXPECT_EQ(storedMoney("out_s_amount", pickUp), QStringLiteral("0.00"));
    EXPECT_EQ(storedMoney("out_s_thispaid", pickUp), QStringLiteral("200.00"));
    // Paid in full leaves nothing owed, as the window showed: the pick-up
    // uses up the deposit the order left on the account, and books it.
    EXPECT_EQ(storedMoney("out_s_paid", pickUp), QStringLiteral("100.00"));
    // This 100.00 is no debt. Set against the order's own -100.00 it brings the account to 0.00;
    // without it the deposit would stay as credit after being used.
    EXPECT_EQ(storedMoney("out_s_unpaid", pickUp), QStringLiteral("100.00"));
    EXPECT_EQ(storedMoney("out_s_unpaid", no), QStringLiteral("-100.00"));
    EXPECT_EQ(storedMoney("out_s_thispaid", no), QStringLiteral("100.00"));
    EXPECT_EQ(w->ADOQuery3->asMoney(QStringLiteral("Unpaid")).toString(), QStringLiteral("0.00"));
    // The deposit is spent once: 300 consumed, 300 paid, the balance back to none.
    EXPECT_EQ(amount("ConsumeAmount", QStringLiteral("M001")), QStringLiteral("300.00"));
    EXPECT_EQ(amount("PaidAmount", QStringLiteral("M001")), QStringLiteral("300.00"));
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("0.00"));
    EXPECT_EQ(OutStockSql::balanceAsOf(db(), QStringLiteral("M001"), QDateTime::currentDateTime().addDays(1)).toString(),
              QStringLiteral("0.00"));
    expectTotalsAsRebuilt();

    // Voiding the pick-up returns the order to where it stood: open, prepaid,
    // its deposit on the account, to be settled here and nowhere else.
    OutStockSql::voidBill(db(), pickUp, QStringLiteral("A001"), DataModule1->GetServerTime());
    EXPECT_EQ(stored("out_s_type", no), QStringLiteral("预收"));
    EXPECT_EQ(stored("DJState", no), QStringLiteral("订单"));
    EXPECT_EQ(storedMoney("out_s_unpaid", no), QStringLiteral("-100.00"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where [Delete] = 'Online' and Sended = 1")), 0);
    EXPECT_EQ(amount("PaidAmount", QStringLiteral("M001")), QStringLiteral("100.00"));
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("100.00"));
    expectTotalsAsRebuilt();
    // The same window lists the order afresh, and the proposal is again 200.00: the voided pick-up
    // must not count as money already received.
    QTest::keyClick(w.get(), Qt::Key_F5);
    EXPECT_EQ(numbers(w->ADOQuery1), QStringList{no});
    QTest::keyClick(w.get(), Qt::Key_F9);
    EXPECT_EQ(w->ADOQuery3->asMoney(QStringLiteral("out_s_addpaid")).toString(), QStringLiteral("200.00"));
    QTest::keyClick(w.get(), Qt::Key_F10);
    EXPECT_EQ(stored("out_s_type", no), QStringLiteral("预收已取"));
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("0.00"));
    expectTotalsAsRebuilt();
}

// The settlement is booked on its own bill and day: the order's day keeps
// its figures, and so does every balance as of a time before the settlement.
TEST_P(OrderSettleTest, APrepaidSettlementLeavesTheOrdersDayAlone)
{
    // Five days back, so that the balances read 1, 24 and 72 hours after the order all lie before
    // the settlement, which is dated now.
    const QDateTime orderTime = QDateTime::currentDateTime().addDays(-5);
    addOrder(QStringLiteral("P1"), QStringLiteral("预收"), 3, QStringLiteral("M001"), orderTime);
    // Turns the plain row into an order of 300.00 with a deposit of 100.00, in the figures the
    // order window would store. It has to come before the booking, which is to count these
    // amounts.
    db().exec(QStringLiteral("update out_stock set out_s_amount = 300, out_s_prepaid = 100, out_s_thispaid = 100, "
                             "out_s_unpaid = -100 where out_s_no = 'P1'"));
    BillBooking::book(db(), QStringLiteral("P1"), BookingProfile::Sale);
    const QString orderRow = QStringLiteral("select out_s_amount, out_s_paid, out_s_thispaid, out_s_freepaid, "
                                            "out_s_unpaid from out_stock where out_s_no = 'P1'");
    // Queries afresh at each call, so it can be compared before and after. The five amounts of the
    // order's row come first and the three balances follow, from index 5 on.
    const auto figures = [&] {
        Dataset row(&db());
        row.open(orderRow);
        QStringList out;
        for (int i = 0; i < row.fieldCount(); ++i)
            out << row.asMoney(row.fieldName(i)).toString();
        for (int hours : {1, 24, 72})
            out << OutStockSql::balanceAsOf(db(), QStringLiteral("M001"), orderTime.addSecs(hours * 3600)).toString();
        return out;
    };
    const QStringList before = figures();
    // The deposit is the whole balance at each of the three times. Checked here because comparing
    // with an equally wrong list later would prove nothing.
    EXPECT_EQ(before.mid(5), (QStringList{"100.00", "100.00", "100.00"}));
    ASSERT_TRUE(OrderSql::settlePrepaid(db(), {.billNo = QStringLiteral("P1"), .paid = Money::parse(QStringLiteral("200")),
                                               .cashier = QStringLiteral("C003"),
                                               .time = DataModule1->GetServerTime()}));
    // A settlement written back onto the order, or dated to its day, would change at least one of
    // these eight figures.
    EXPECT_EQ(figures(), before);
    // The pick-up owes nothing on any list; the member, nothing at all.
    EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("select %1 from out_stock where out_s_no = 'P1A'")
                                                 .arg(OutStockSql::owedExpression()))).toString(),
              QStringLiteral("0.00"));
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("0.00"));
    expectTotalsAsRebuilt();
    // Voided, the pick-up takes back what it booked; the order, untouched, stays.
    OutStockSql::voidBill(db(), QStringLiteral("P1A"), QStringLiteral("A001"), DataModule1->GetServerTime());
    EXPECT_EQ(figures(), before);
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("100.00"));
    expectTotalsAsRebuilt();
}

TEST_P(OrderSettleTest, ATakenPickUpNumberLeavesTheOrderOpen)
{
    addOrder(QStringLiteral("P1"), QStringLiteral("预收"), 3);
    auto w = settlement<TOrderYSCheckForm>();
    QTest::keyClick(w.get(), Qt::Key_F5);
    QTest::keyClick(w.get(), Qt::Key_F9);
    // Added after F9, when the settlement is already on screen. The bill has no link to P1, so the
    // order still counts as open and the save fails on the number alone.
    addBill({.no = QStringLiteral("P1A"), .kind = QStringLiteral("正常")});   // not continuing it
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "数据库发生错误，请重新输入")};
        QTest::keyClick(w.get(), Qt::Key_F10);
    }
    // The settlement stays on screen after this failure, and the order keeps both its state and
    // its type: closing the order and storing the pick-up succeed or fail together.
    EXPECT_TRUE(w->settling());
    EXPECT_EQ(stored("DJState", QStringLiteral("P1")), QStringLiteral("订单"));
    EXPECT_EQ(stored("out_s_type", QStringLiteral("P1")), QStringLiteral("预收"));

    w->close();   // closing drops the pick-up begun
    w->show();
    EXPECT_FALSE(w->settling());
    EXPECT_TRUE(w->ADOQuery3->isEmpty());
}

TEST_P(OrderSettleTest, ReceiptShowsTheMemberTotalsAndNothingForTheWalkIn)
{
    receiptPrinter();
    addOrder(QStringLiteral("N1"), QStringLiteral("正常"), 3);
    addOrder(QStringLiteral("N2"), QStringLiteral("正常"), 3, QStringLiteral("999999999"));
    addLine(QStringLiteral("N1"), QStringLiteral("1"), QStringLiteral("P5"), 1);
    // Set by hand to figures no bill here would give, so the receipt can have them only from the
    // customer row.
    db().exec(QStringLiteral("update customer_master set LeftAmount = 25, ConsumeAmount = 300 where cust_no = 'M001'"));
    auto w = settlement<TOrderCheckForm>();
    QTest::keyClick(w.get(), Qt::Key_F11);   // not settling: nothing
    EXPECT_TRUE(printed.empty());
    QTest::keyClick(w.get(), Qt::Key_F5);
    for (const char *no : {"N1", "N2"}) {
        SCOPED_TRACE(no);
        // The first order is still being settled, which holds the list on it. Closing drops that
        // settlement, and the window is shown again for the next order.
        if (w->settling())
            w->close(), w->show();
        // numbers() keeps the list's order, so the position of a bill number in it is also its
        // row.
        w->ADOQuery1->setRecNo(numbers(w->ADOQuery1).indexOf(QString::fromLatin1(no)));
        QTest::keyClick(w.get(), Qt::Key_F9);
        QTest::keyClick(w.get(), Qt::Key_F11);
    }
    ASSERT_EQ(printed.size(), 2u);
    // The proposed payment covers the whole order, so the settlement leaves the balance as stored:
    // 25.00.
    EXPECT_EQ(texts(printed[0].model, "KHYE"), QStringList{QStringLiteral("25.00")});
    EXPECT_EQ(texts(printed[0].model, "KHLJ"), QStringList{QStringLiteral("300.00")});
    EXPECT_EQ(texts(printed[0].model, "NormalContact"), QStringList{QStringLiteral("王芳")});
    // A single empty text and not an empty list: the field is on the walk-in's receipt, but
    // nothing is printed in it.
    EXPECT_EQ(texts(printed[1].model, "KHYE"), QStringList{QString()});
    EXPECT_EQ(texts(printed[1].model, "KHLJ"), QStringList{QString()});
}

TEST_P(OrderSettleTest, TheReceiptShowsWhatIsPaidWaivedAndLeftOwed)
{
    receiptPrinter();
    addOrder(QStringLiteral("N1"), QStringLiteral("正常"), 3);
    addLine(QStringLiteral("N1"), QStringLiteral("1"), QStringLiteral("P5"), 1);
    BillBooking::book(db(), QStringLiteral("N1"), BookingProfile::Sale);
    // Overwrites the balance after the booking, so a credit of 25 is the known starting point for
    // the last column below.
    db().exec(QStringLiteral("update customer_master set LeftAmount = 25 where cust_no = 'M001'"));
    auto w = settlement<TOrderCheckForm>();
    QTest::keyClick(w.get(), Qt::Key_F5);
    QTest::keyClick(w.get(), Qt::Key_F9);
    // Owed is 100 less paid and waived, and the balance is 25 less owed: 70 without a waiver
    // leaves 30.00 and 25 - 30 = -5.00; with it the 30.00 is waived and the balance stays 25.00.
    const struct { const char *payment; bool waive; const char *paid, *waived, *owed, *balance; } cases[] = {
        {"70", false, "70.00", "0.00", "30.00", "-5.00"},
        {"70", true, "70.00", "30.00", "0.00", "25.00"},
        {"100", false, "100.00", "0.00", "0.00", "25.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.payment + std::string(c.waive ? " waived" : ""));
        // Printing does not end the settlement, so all cases run on the same one and each has to
        // start with no receipts.
        printed.clear();
        type(w->DBEdit8, QString::fromLatin1(c.payment));
        // A click toggles the box, so it is made only when the state differs from what the case
        // wants.
        if (w->CheckBox1->isChecked() != c.waive)
            w->CheckBox1->click();
        QTest::keyClick(w.get(), Qt::Key_F11);
        ASSERT_EQ(printed.size(), 1u);
        const QStringList shown = printed[0].model.texts();
        EXPECT_TRUE(shown.contains(QStringLiteral("本次实收：") + QLatin1String(c.paid)))
            << shown.join(u'|').toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("优惠：") + QLatin1String(c.waived)));
        EXPECT_TRUE(shown.contains(QStringLiteral("本单欠收：") + QLatin1String(c.owed)));
        // The balance as the settlement leaves it; the window shows the same.
        EXPECT_EQ(texts(printed[0].model, "KHYE"), QStringList{QLatin1String(c.balance)});
        EXPECT_EQ(w->DBEdit9->text(), QLatin1String(c.owed));
    }
    // Saved as printed.
    QTest::keyClick(w.get(), Qt::Key_F10);
    // The last case left 100 typed and no waiver, and that is what F10 stores.
    EXPECT_EQ(storedMoney("out_s_thispaid", QStringLiteral("N1A")), QStringLiteral("100.00"));
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("25.00"));
}

// A payment is taken to the cent, as the bill windows take it: saved from
// its box typed finer, it is refused with what was typed; leaving the box
// shows it rounded, and F10 then stores what is shown.
TEST_P(OrderSettleTest, APaymentTypedFinerThanCentsIsRefusedUntilShownRounded)
{
    addOrdersToSettle();
    for (const Settling &c : settlingWindows()) {
        SCOPED_TRACE(c.caption);
        // The window is owned by this round of the loop and is gone before the next one opens.
        auto [w, box] = c.open();
        // The message repeats the amount to four decimals, so the part finer than a cent can be
        // seen: 100.005 appears as 100.0050.
        refusedAtF10(w.get(), box, QStringLiteral("100.005"), "收款金额最多两位小数：100.0050");
        EXPECT_EQ(pickUps(c.orderNo), 0);
        // Leaving the box is what rounds the amount, here upwards from 100.005 to 100.01. F10
        // alone leaves the focus in the box, and so the typed amount as it was.
        box->clearFocus();
        EXPECT_EQ(box->text(), QStringLiteral("100.01"));
        QTest::keyClick(w.get(), Qt::Key_F10);
        EXPECT_FALSE(w->settling());
        // The rounded amount is stored even though it is a cent above the 100.00 due: the check
        // concerns the decimals and not the size of the payment.
        EXPECT_EQ(storedMoney("out_s_thispaid", QLatin1String(c.orderNo) + QLatin1Char('A')), QStringLiteral("100.01"));
    }
}

// Another counter holds the member's row past the wait: every settling
// window says so in the wait's own sentence and keeps the settlement on
// screen; the next F10, once the row is free, stores it. It is no database
// error to be typed again.
TEST_P(OrderSettleTest, ASettlementWaitingPastTheBoundForTheMembersRowSaysSo)
{
    addOrdersToSettle();
    // Gives the member slips for P5, so the credit settlement among the cases has something to
    // settle.
    db().exec(QStringLiteral("insert into CustomerSign(CustomerNo, GoodsNo, SignNum, UnCheckSignNum) "
                             "values ('M001', 'P5', 5, 5)"));
    // Both helpers return functions that are called later, inside the loop, so each window is
    // opened and filled just before its own turn at the lock.
    const auto settling = [this](int which) {
        return [this, which] {
            auto [w, box] = settlingWindows()[which].open();
            QTest::keyClick(w.get(), Qt::Key_F5);
            QTest::keyClick(w.get(), Qt::Key_F9);
            // Leaves 40.00 of the 100.00 owing on each order, well within the member's limit of
            // 1000, so credit plays no part in the outcome.
            type(box, QStringLiteral("60"));
            return std::unique_ptr<QWidget>(std::move(w));
        };
    };
    // Makes a function that opens the given credit window, starts a bill for M001 and enters two
    // P5, stopping just short of the save.
    const auto slips = [](auto make) {
        return [make] {
            auto w = make();
            show(*w);
            key(Qt::Key_F8);
            customer(*w, QStringLiteral("M001"));
            w->DBGrid1->setFocus();
            if (static_cast<const TBillFrame &>(*w).rules().lines.firstByTyping) {   // opened by typing
                QTest::keyClick(w->DBGrid1, 'P');
                // The first character opened the cell's editor, which now has the focus, so the
                // rest is typed there and not into the grid.
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
            } else {
                QTest::keyClick(w->DBGrid1, Qt::Key_Insert);
                cell(*w, TBillFrame::ColGoodsNo, QStringLiteral("P5"));
            }
            key(Qt::Key_Return);
            cell(*w, TBillFrame::ColNum, QStringLiteral("2"));
            key(Qt::Key_Return);
            // Some windows stop at the amount after the quantity; one more Enter then finishes the
            // line.
            if (w->DBGrid1->SelectedIndex() == TBillFrame::ColAmount)
                key(Qt::Key_Return);
            return std::unique_ptr<QWidget>(std::move(w));
        };
    };
    const struct {
        const char *caption;
        std::function<std::unique_ptr<QWidget>()> begin;
        // The settlement windows report the wait with the critical icon and the bill windows with
        // none, so the icon is given for each case.
        QMessageBox::Icon kind;
        const char *stored;   // counts what the save stores
        bool asksToPrint;
    } cases[] = {
        {"订单结帐", settling(0), QMessageBox::Critical, "out_s_no = 'N1A'", false},
        {"预收结帐", settling(1), QMessageBox::Critical, "out_s_no = 'P1A'", false},
        {"签单结帐", slips([] { return std::make_unique<TCheckSignForm>(); }), QMessageBox::NoIcon,
         "out_s_type = '签单结帐'", true},
        {"签单", slips([] { return std::make_unique<TSIGNForm>(); }), QMessageBox::NoIcon, "out_s_type = '签单'", true},
    };
    // Both settings are in milliseconds and hold for this connection, so the wait ends after about
    // a third of a second and the test stays short.
    if (engine() == Engine::Postgres)
        db().exec(QStringLiteral("set lock_timeout = 300"));
    else
        db().exec(QStringLiteral("pragma busy_timeout = 300"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        const QString stored = QStringLiteral("select count(*) from out_stock where ") + QString::fromUtf8(c.stored);
        // Opened and filled before the lock is taken, so the save is the step that meets it.
        std::unique_ptr<QWidget> w = c.begin();
        {
            Connection other(folder->params());
            other.begin();   // the embedded file's write lock; on the server the row's
            // Writes the name back over itself: that takes the lock without changing any data.
            other.exec(QStringLiteral("update customer_master set cust_name = cust_name where cust_no = 'M001'"));
            ScriptedDialogs boxes{ExpectedDialog(c.kind, AppTitle,
                                                 "数据库正被其他程序占用，本次操作没有完成，也没有保存任何内容。请稍候重试。")};
            key(Qt::Key_F10);
            EXPECT_TRUE(boxes.done());
            // Counted while the lock is still held, so nothing can have been stored by a save that
            // merely came through late.
            EXPECT_EQ(count(stored), 0);
            // Frees the row before the second F10, which repeats the save from the same window
            // with nothing typed again.
            other.rollback();
        }
        {
            // The bill windows ask about printing after a save, while the settlement windows ask
            // nothing and get an empty script.
            ScriptedDialogs boxes = c.asksToPrint ? ScriptedDialogs{ExpectedDialog(QMessageBox::Question, "确认",
                                                                                   "该单据保存成功！是否打印帐单？",
                                                                                   QMessageBox::No)}
                                                  : ScriptedDialogs{};
            key(Qt::Key_F10);
            EXPECT_TRUE(boxes.done());
        }
        EXPECT_EQ(count(stored), 1);
    }
    // Run after all four windows have saved, so a total booked twice, once by the failed attempt
    // and once by the repeat, would show here.
    expectTotalsAsRebuilt();
}

// Refused over the limit, a settlement stays on screen with the focus in
// its payment box; the window destroyed then goes quietly, storing nothing.
TEST_P(OrderSettleTest, AWindowDestroyedWithARefusedSettlementOnScreenGoesQuietly)
{
    addOrdersToSettle();
    // With a limit of 30, the payment of 0 typed below leaves 100.00 owing and is refused in both
    // windows.
    db().exec(QStringLiteral("update customer_master set rate = 30 where cust_no = 'M001'"));
    for (const Settling &c : settlingWindows()) {
        SCOPED_TRACE(c.caption);
        auto [w, box] = c.open();
        refusedAtF10(w.get(), box, QStringLiteral("0"), "该客户额度不足，不容许欠款！");
        // The payment box still has the focus here, so whatever follows from losing it happens
        // while the window is being destroyed. No dialog is scripted for it.
        w.reset();
        EXPECT_EQ(pickUps(c.orderNo), 0);
    }
    // Looks at both orders once the windows are gone: neither may have been closed on the way out.
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where DJState = '结帐'")), 0);
}

QUOM_INSTANTIATE_ENGINES(OrderSettleTest);
