/*
 * Drives the order window through its keys and checks both what it shows and what its save writes.
 * A kind of bill is set first and shows in the bill begun when the window is opened again, hence
 * the repeated setBillType, close and open. Lines are then typed, F10 or F9 saves, and the stored
 * rows, goods counters and member totals are read back through SQL. Message boxes are scripted
 * before the key that raises them, and a refused save must leave the tables as they were.
 */
#include <QCheckBox>

#include "core/OutStockSql.h"
#include "core/ReceiptQuery.h"
#include "counter/CashForm.h"
#include "tests/orders/OrderFixture.h"

namespace {
// An empty subclass gives these tests a suite of their own, so the instantiation at the end covers
// them and not the other suites built on OrderTest.
class OrderFormTest : public OrderTest
{
};
}

TEST_P(OrderFormTest, MenuKeySetsTheKindAndTheDepositFields)
{
    TOrderForm &w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("订单管理"));
    EXPECT_EQ(w.PageControl1->tabText(0), QStringLiteral("订单"));
    // The third case repeats the first to show that the deposit boxes hide again after a prepaid
    // order.
    const struct { const char *kind; bool shown; } cases[] = {{"正常", false}, {"预收", true}, {"正常", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        w.setBillType(QString::fromUtf8(c.kind));
        w.close();
        open();
        EXPECT_EQ(header("out_s_type"), QString::fromUtf8(c.kind));
        EXPECT_EQ(header("DJState"), QStringLiteral("订单"));
        EXPECT_EQ(w.DBEdit8->isVisible(), c.shown);
        EXPECT_EQ(w.DBEdit6->isVisible(), c.shown);
    }
    // The last case was 正常, so this box is hidden when it is given the focus; the change to 预收 has
    // to work from there too.
    w.DBEdit8->setFocus();
    w.setBillType(QStringLiteral("预收"));
    w.close();
    open();
    w.ADOQuery1->setValue(QStringLiteral("out_s_prepaid"), QStringLiteral("50"));
    // A deposit stands as a negative Unpaid, the customer's credit: 50 paid ahead gives -50.00.
    // The goods' amount does not enter into it.
    EXPECT_EQ(w.ADOQuery1->asMoney(QStringLiteral("Unpaid")).toString(), QStringLiteral("-50.00"));
}

TEST_P(OrderFormTest, TheWorkTimeIsUnseenAndRightInTheReadyTimeStartsALine)
{
    TOrderForm &w = open();
    // isVisibleTo asks whether the box would show along with its window, so the answer does not
    // depend on the window's own state on screen.
    EXPECT_FALSE(w.DBEdit10->isVisibleTo(&w));
    w.DBEdit3->setFocus();
    QTest::keyClick(w.DBEdit3, Qt::Key_Right);
    EXPECT_EQ(w.ADOQuery2->recordCount(), 1);
    EXPECT_EQ(w.DBGrid1->SelectedIndex(), TBillFrame::ColGoodsNo);
}

TEST_P(OrderFormTest, NewTakesTheReadyTimeFromTheSecondPreset)
{
    struct Case
    {
        const char *type;
        int days;
        const char *time;
        int rows;
    };
    const Case cases[] = {{"定时", 1, "18:00:00", 2}, {"加时", 0, "02:30:00", 2}, {"加时", 0, "02:30:00", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type + std::to_string(c.rows));
        // Destroyed before the presets change, so each case gets a window made after its own rows
        // are stored.
        window.reset();
        db().exec(QStringLiteral("delete from selecttime"));
        // The first preset is there to be passed over: taken by mistake, it would put the ready
        // time 600 seconds ahead and not the 9000 of the second.
        db().exec(QStringLiteral("insert into selecttime(selectdate, selecttime, describe, type, SOrder) "
                                 "values (0, '00:10:00', '十分钟', '加时', 1)"));
        if (c.rows > 1)
            db().exec(QStringLiteral("insert into selecttime(selectdate, selecttime, describe, type, SOrder) "
                                     "values (?, ?, '预设', ?, 2)"),
                      {c.days, QString::fromUtf8(c.time), QString::fromUtf8(c.type)});
        TOrderForm &w = open();
        const QDateTime taken = w.ADOQuery1->asDateTime(QStringLiteral("out_s_time"));
        const QDateTime ready = w.ADOQuery1->asDateTime(QStringLiteral("out_s_readytime"));
        if (c.rows < 2) {
            EXPECT_FALSE(ready.isValid());   // fewer rows: no ready time, New still completes
            EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
        } else if (QString::fromUtf8(c.type) == QStringLiteral("定时")) {
            // 定时 is a clock time on a day counted from the order's date: an order taken at any
            // hour of the 3rd is ready on the 4th at 18:00.
            EXPECT_EQ(ready, QDateTime(taken.date().addDays(1), QTime(18, 0)));
        } else {
            // Taken anew from the server clock, to the second.
            EXPECT_EQ(ready.time().msec(), 0);
            // 加时 is added to the present time: 02:30:00 is 2 × 3600 + 30 × 60 = 9000 seconds. The
            // two seconds above that allow for the clock moving on between the two readings.
            EXPECT_GE(taken.secsTo(ready), 9000);
            EXPECT_LE(taken.secsTo(ready), 9002);
        }
    }
}

TEST_P(OrderFormTest, SizeGivesTheQuantityByUnit)
{
    DataModule1->UsePF = 1;
    // An area to the four decimals its amount takes it with, and its cell shows.
    const struct { const char *unit; double quantity; const char *shown; } cases[] = {
        {"英寸", 0.0516, "0.0516"}, {"米", 80, "80"}, {"厘米", 1, "1"}};
    TOrderForm &w = open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.unit);
        QTest::keyClick(w.DBGrid1, Qt::Key_Insert);
        cell(TBillFrame::ColGoodsNo, QStringLiteral("P5"));
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        ASSERT_EQ(w.DBGrid1->SelectedIndex(), TBillFrame::ColLength);
        cell(TBillFrame::ColLength, QStringLiteral("8"));
        cell(TBillFrame::ColWidth, QStringLiteral("10"));
        cell(TBillFrame::ColUnit, QString::fromUtf8(c.unit));
        // The quantity is worked out as Enter leaves the unit column, so the cell is selected
        // there before the key.
        w.DBGrid1->setSelectedIndex(TBillFrame::ColUnit);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        EXPECT_EQ(w.DBGrid1->SelectedIndex(), TBillFrame::ColNum);
        EXPECT_EQ(w.ADOQuery2->asFloat(QStringLiteral("out_s_num")), c.quantity);   // 80 / 1550 = 0.0516129…
        EXPECT_EQ(w.DBGrid1->cellText(w.ADOQuery2->recNo(), TBillFrame::ColNum), QLatin1String(c.shown));
        // Drops the unfinished line, so the next case starts on one of its own.
        w.ADOQuery2->cancel();
    }
}

TEST_P(OrderFormTest, SaveStoresTheDepositAndBooksTheMember)
{
    const QString prepaid = takeOrder(QStringLiteral("预收"), QStringLiteral("M001"),
                                      {{QStringLiteral("P5"), QStringLiteral("1")}, {QStringLiteral("F7"), QStringLiteral("2")}},
                                      QStringLiteral("50"));
    ASSERT_FALSE(prepaid.isEmpty());
    // One P5 at 100 and two F7 at 50 make 200.00. The deposit does not lower this amount; it is
    // kept in the paid and unpaid columns.
    EXPECT_EQ(storedMoney("out_s_amount", prepaid), QStringLiteral("200.00"));
    EXPECT_EQ(storedMoney("out_s_thispaid", prepaid), QStringLiteral("50.00"));
    EXPECT_EQ(storedMoney("out_s_unpaid", prepaid), QStringLiteral("-50.00"));
    EXPECT_EQ(stored("out_s_type", prepaid), QStringLiteral("预收"));
    EXPECT_EQ(stored("DJState", prepaid), QStringLiteral("订单"));
    // A new order has none of its three steps done, whatever its kind.
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_no = ? and XPState = ? and TSState = ? "
                                   "and KPState = ?"),
                    {prepaid, false, false, false}),
              1);
    // The whole 200.00 counts as consumed at once, while the balance moves by the deposit alone:
    // 50.00 in credit and not 150.00 in debt. The rest becomes due at the settlement.
    EXPECT_EQ(amount("ConsumeAmount", QStringLiteral("M001")), QStringLiteral("200.00"));
    EXPECT_EQ(amount("PaidAmount", QStringLiteral("M001")), QStringLiteral("50.00"));
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("50.00"));
    // The counter stands at 10 before a sale, and the two F7 sold bring it to 12.
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("F7")), 12);

    // A normal order keeps nothing paid whatever the paid-now default put there.
    const QString normal = takeOrder(QStringLiteral("正常"), QStringLiteral("M001"), {{QStringLiteral("P5"), QStringLiteral("1")}});
    EXPECT_EQ(storedMoney("out_s_thispaid", normal), QStringLiteral("0.00"));
    EXPECT_EQ(storedMoney("out_s_unpaid", normal), QStringLiteral("0.00"));
    // The second order adds its 100.00 to what is consumed, 200 + 100 = 300.00, and leaves paid
    // and balance where the deposit put them.
    EXPECT_EQ(amount("ConsumeAmount", QStringLiteral("M001")), QStringLiteral("300.00"));
    EXPECT_EQ(amount("PaidAmount", QStringLiteral("M001")), QStringLiteral("50.00"));
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("50.00"));
    // The balance worked out from the bills must agree with the stored LeftAmount. Tomorrow as the
    // time limit takes in the bills saved a moment ago.
    EXPECT_EQ(OutStockSql::balanceAsOf(db(), QStringLiteral("M001"), QDateTime::currentDateTime().addDays(1)).toString(),
              QStringLiteral("50.00"));
}

TEST_P(OrderFormTest, AReceiptShowsTheDepositAsCreditAndTheStoredBalance)
{
    // Set up before anything prints, so that F11 leaves its receipt in printed.
    receiptPrinter();
    const QString no = takeOrder(QStringLiteral("预收"), QStringLiteral("M001"),
                                 {{QStringLiteral("P5"), QStringLiteral("1")}, {QStringLiteral("F7"), QStringLiteral("1")}},
                                 QStringLiteral("30"));
    ASSERT_FALSE(no.isEmpty());
    // 150.00 with 30.00 left: the account holds the deposit as credit, and
    // the order owes nothing until its settlement takes the rest.
    EXPECT_EQ(storedMoney("out_s_unpaid", no), QStringLiteral("-30.00"));
    EXPECT_EQ(window->DBEdit6->text(), QStringLiteral("-30.00"));
    key(Qt::Key_F11);
    ASSERT_EQ(printed.size(), 1u);
    const QStringList receipt = printed[0].model.texts();
    EXPECT_TRUE(receipt.contains(QStringLiteral("本单欠收：-30.00"))) << receipt.join(u'|').toStdString();
    // The account shows the deposit with the opposite sign to the order: -30.00 unpaid on the bill
    // is 30.00 of credit for the member.
    EXPECT_EQ(texts(printed[0].model, "KHYE"), QStringList{QStringLiteral("30.00")});
}

TEST_P(OrderFormTest, CreditLimitRefusesAnOrderOverItStrictly)
{
    db().exec(QStringLiteral("update customer_master set LeftAmount = -500 where cust_no = 'M001'"));
    // The member already owes 500. A limit of 300 is passed and the order refused; a limit of 500
    // is reached but not passed, so it saves. The order's own 100.00 is left out of the test, or
    // 600 would fail against 500 as well: a normal order owes nothing before its settlement.
    const struct { const char *limit; bool saved; } cases[] = {{"300", false}, {"500", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.limit);
        db().exec(QStringLiteral("update customer_master set rate = ? where cust_no = 'M001'"), {BillStoreTest::money(c.limit)});
        TOrderForm &w = open();
        w.setBillType(QStringLiteral("正常"));
        w.close();
        open();
        customer(QStringLiteral("M001"));
        line(QStringLiteral("P5"), QStringLiteral("1"));
        if (c.saved) {
            ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
            key(Qt::Key_F10);
        } else {
            ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该客户额度不足，不容许欠款！")};
            key(Qt::Key_F10);
            // After a refusal the bill is still being entered, so the clerk can change it and save
            // again.
            EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
        }
        EXPECT_EQ(bills(), c.saved ? 1 : 0);
    }
}

TEST_P(OrderFormTest, CollectWithTheCashBoxTakesTheDepositOfAPrepaidOrderOnly)
{
    DataModule1->UseCashBox = true;
    // startDrawer is static and shared by all cash windows, so its value is kept here to be put
    // back at the end; the empty function stands in for a real drawer.
    const auto previousDrawer = TCashForm::startDrawer;
    TCashForm::startDrawer = [](const QString &) {};
    const struct { const char *kind; const char *stored; } cases[] = {{"预收", "150.00"}, {"正常", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        TOrderForm &w = open();
        w.setBillType(QString::fromUtf8(c.kind));
        w.close();
        open();
        line(QStringLiteral("P5"), QStringLiteral("1"));
        line(QStringLiteral("F7"), QStringLiteral("1"));
        const int before = bills();
        if (c.stored) {
            // Two boxes in this order: the cash window first, then the question that follows a
            // completed save. The first is answered by the function, which runs while the cash
            // window is up.
            ScriptedDialogs boxes{
                ExpectedDialog::modal(QStringLiteral("收款"),
                                      [](QDialog *d) {
                                          auto *form = static_cast<TCashForm *>(d);
                                          form->show();
                                          // The sum asked for is the whole order, 100 + 50 =
                                          // 150.00, as no smaller deposit was typed.
                                          EXPECT_EQ(form->Edit2->text(), QStringLiteral("150.00"));
                                          form->Edit1->setText(QStringLiteral("150"));
                                          form->Button1->click();
                                          return 0;
                                      }),
                ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
            key(Qt::Key_F9);
            ASSERT_EQ(bills(), before + 1);
            // What the cash window took is stored twice, as the order's deposit and as the money
            // paid now.
            EXPECT_EQ(storedMoney("out_s_prepaid", header("out_s_no")), QString::fromUtf8(c.stored));
            EXPECT_EQ(storedMoney("out_s_thispaid", header("out_s_no")), QString::fromUtf8(c.stored));
        } else {
            ScriptedDialogs none;   // paid at its settlement: no cash dialog
            key(Qt::Key_F9);
            EXPECT_EQ(bills(), before);
            EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
        }
    }
    TCashForm::startDrawer = previousDrawer;
}

TEST_P(OrderFormTest, AFailedSaveStoresNothing)
{
    // The card range from M001 to M001, valid now, gives the member the type 金, under which the
    // formula for F7 is filed. Without it the formula would not concern his bill.
    db().exec(QStringLiteral("insert into ScoreCard(CardStartNo, CardEndNo, CardType, StartTime, EndTime) "
                             "values ('M001', 'M001', '金', ?, ?)"),
              {QDateTime(QDate(2020, 1, 1), QTime()), QDateTime::currentDateTime().addYears(1)});
    db().exec(QStringLiteral("insert into Formula(GoodsNo, CardType, Formula) values ('F7', '金', 'out_s_num *')"));
    // Placed before open(), which keeps a window it finds and would otherwise make a plain
    // TOrderForm.
    window = std::make_unique<FailingSave<TOrderForm>>();
    TOrderForm &w = open();
    w.setBillType(QStringLiteral("预收"));
    w.close();
    open();
    customer(QStringLiteral("M001"));
    line(QStringLiteral("P5"), QStringLiteral("1"));
    line(QStringLiteral("F7"), QStringLiteral("1"));
    // A formula the save could not work out refuses the bill before it.
    {
        // The formula ends in an operator with nothing after it, so no points can be worked out.
        // The check comes ahead of the save, which is why the bill stays in 新增帐单.
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle,
                                             "商品 F7 的积分公式“out_s_num *”：公式不完整，请修改明细或积分公式后再保存！")};
        key(Qt::Key_F10);
    }
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    EXPECT_EQ(bills(), 0);
    // Mended, the save fails inside its transaction.
    db().exec(QStringLiteral("update Formula set Formula = 'out_s_num' where GoodsNo = 'F7'"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "发生错误在：磁盘已满，请退出重新输入")};
        key(Qt::Key_F10);
    }
    EXPECT_EQ(w.Saved, 0);
    // The mode tells the two failures apart: the formula stopped the bill before saving, while
    // this one had already gone over to 保存.
    EXPECT_EQ(w.billMode(), QStringLiteral("保存"));
    // Header, lines, booking, goods counter and member total are each looked at, since a rollback
    // that missed one would leave the books disagreeing.
    EXPECT_EQ(bills(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_booking")), 0);
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("P5")), 10);
    EXPECT_EQ(amount("ConsumeAmount", QStringLiteral("M001")), QStringLiteral("0.00"));
}

TEST_P(OrderFormTest, ElevenLinesComeBackInEntryOrder)
{
    addBill({.no = QStringLiteral("D1")});
    // Written backwards from 11 to 1, so the order of insertion cannot pass for the order of
    // entry. Eleven lines also catch sorting the numbers as text, which would put 10 and 11 ahead
    // of 2.
    for (int i = 11; i >= 1; --i)
        addLine(QStringLiteral("D1"), QString::number(i), QStringLiteral("G%1").arg(i), 1);
    const SqlQuery lines = OrderSql::lines(QStringLiteral("D1"));
    // The receipt and the order's own line list use different queries, and both must give the same
    // order.
    for (const auto &[sql, params] : {std::pair{ReceiptQuery::named(true).sql(), QVariantList{QStringLiteral("D1")}},
                                      std::pair{lines.sql, lines.params}}) {
        Dataset rows(&db());
        rows.open(sql, params);
        QStringList goods;
        for (rows.first(); !rows.eof(); rows.next())
            goods << rows.asString(QStringLiteral("out_s_good_no"));
        EXPECT_EQ(goods, (QStringList{"G1", "G2", "G3", "G4", "G5", "G6", "G7", "G8", "G9", "G10", "G11"}));
    }
}

QUOM_INSTANTIATE_ENGINES(OrderFormTest);
