/*
 * Tests the window that sorts a prepaid order: it finds the order by its number, takes over its
 * lines without prices, adds a line for the prints and saves a new bill under the order's number
 * with "H" appended. The fixture adds the goods and an employee; the tests then find an order,
 * edit the lines by keys and save with F10, or with Enter in the memo. Afterwards they check both
 * the "H" bill and the order itself, because a save also stamps the order's HandleTime. The
 * remaining tests cover refused saves, voiding and the layout.
 */
#include <QHeaderView>

#include "core/BillBooking.h"
#include "core/OutStockSql.h"
#include "photojobs/GetHandle.h"
#include "tests/photojobs/PrepaidFixture.h"

namespace {

class GetHandleTest : public PrepaidWindowTest<TGetHandleForm>
{
protected:
    void SetUp() override
    {
        PrepaidWindowTest::SetUp();
        // A fatal failure in the base SetUp() only returns to this point, so it has to be asked
        // for here; otherwise the inserts would go on against a setup that never finished.
        if (HasFatalFailure())
            return;
        addPickupGoods();
        db().exec(QStringLiteral("insert into employee_master(empl_no, empl_name) values ('E07', '李师傅')"));
    }
    // The open print line: its number of prints, and Enter through to the end of the line.
    void prints(const QString &quantity)
    {
        // The line already names its goods, so Enter on the code goes straight to the quantity.
        // The quantity typed there and a second Enter finish the line.
        window->DBGrid1->setSelectedIndex(TBillFrame::ColGoodsNo);
        QTest::keyClick(window->DBGrid1, Qt::Key_Return);
        ASSERT_EQ(window->DBGrid1->SelectedIndex(), TBillFrame::ColNum);
        cell(TBillFrame::ColNum, quantity);
        QTest::keyClick(window->DBGrid1, Qt::Key_Return);
    }
    // Null until the order has been sorted, which is how the refusal tests show that a save left
    // the order alone.
    QVariant orderTime(const QString &order) { return db().scalar(QStringLiteral("select HandleTime from out_stock where out_s_no = ?"), {order}); }
};

}

TEST_P(GetHandleTest, SortingListsTheOrderUnpricedAndStampsTheOrder)
{
    receiptPrinter();
    // Goods A is ordered twice on purpose: the two lines must stay separate with 2 and 1, not be
    // merged into one of 3.
    const QString order = addOrder(QStringLiteral("001"), QStringLiteral("M001"), "60",
                                   {{QStringLiteral("A"), 2}, {QStringLiteral("B"), 1}, {QStringLiteral("A"), 1}});
    db().exec(QStringLiteral("update out_stock set out_s_memo = '加急', out_s_readytime = ? where out_s_no = ?"),
              {QDateTime(QDate(2026, 12, 20), QTime(17, 0)), order});
    // A bill after the sorting is not on its slip.
    addBill({.no = QStringLiteral("LATER"), .customer = QStringLiteral("M001"), .amount = "5", .unpaid = "5",
             .time = QDateTime::currentDateTime().addDays(2)});
    TGetHandleForm &w = open();
    EXPECT_FALSE(w.RzBitBtn1->isVisible());
    find(QStringLiteral("001"));
    EXPECT_FALSE(w.OrderNoBox->isEnabled());
    EXPECT_EQ(w.Label15->text(), QStringLiteral("金卡客户"));
    EXPECT_EQ(w.RzEdit2->text(), QStringLiteral("50.00"));
    EXPECT_EQ(w.ADOQuery3->asString(QStringLiteral("out_s_no")), order);
    // Three lines come from the order and the fourth is the one for the prints, still being
    // inserted.
    ASSERT_EQ(w.ADOQuery2->recordCount(), 4);
    EXPECT_EQ(w.ADOQuery2->state(), Dataset::State::Insert);   // the prints, open for their number
    EXPECT_TRUE(w.DBGrid1->owns(QApplication::focusWidget()));
    // The sorter reads each line's number beside its goods.
    EXPECT_FALSE(w.DBGrid1->isColumnHidden(1));
    // The caption's text width plus 8 pixels is the least the column may have for its heading to
    // be read whole.
    EXPECT_GE(w.DBGrid1->columnWidth(1),
              w.DBGrid1->horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("服务项目序号")) + 8);
    EXPECT_EQ(w.DBGrid1->model()->index(0, 1).data().toString(), QStringLiteral("00001"));
    prints(QStringLiteral("36"));
    {
        ScriptedDialogs none;
        key(Qt::Key_F9);   // no payment here
    }
    w.RzDBButtonEdit2->setFocus();
    QTest::keyClicks(w.RzDBButtonEdit2, QStringLiteral("E07"));
    key(Qt::Key_Return);   // 修片员
    EXPECT_EQ(w.RzEdit3->text(), QStringLiteral("李师傅"));
    key(Qt::Key_Return);   // 扩片员
    key(Qt::Key_Return);   // the memo
    // The focus may sit on a child widget inside the memo rather than on the memo itself, so
    // either is accepted.
    ASSERT_TRUE(w.DBEdit4->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == w.DBEdit4);
    {
        ScriptedDialogs boxes{printQuestion(QMessageBox::Yes)};
        key(Qt::Key_Return);   // Enter in the memo saves
    }
    ASSERT_EQ(w.Saved, 1);
    EXPECT_EQ(w.billMode(), QStringLiteral("保存"));

    // The sorting's number is derived from the order's, and out_s_prepaid_no on the new bill links
    // it back.
    const QString no = order + QStringLiteral("H");
    EXPECT_EQ(stored("out_s_type", no), QStringLiteral("待取"));
    EXPECT_EQ(stored("out_s_prepaid_no", no), order);
    EXPECT_EQ(stored("out_s_handle_No", no), QStringLiteral("E07"));
    EXPECT_EQ(stored("out_s_cust_no", no), QStringLiteral("M001"));
    // The order's memo 加急 is not carried over, while its ready time is.
    EXPECT_TRUE(stored("out_s_memo", no).isEmpty());
    // The deposit of 60 is kept as paid, but the amount stays 0.00 because the lines carry no
    // prices at this stage.
    EXPECT_EQ(storedMoney("out_s_paid", no), QStringLiteral("60.00"));
    EXPECT_EQ(storedMoney("out_s_amount", no), QStringLiteral("0.00"));
    EXPECT_EQ(db().scalar(QStringLiteral("select out_s_readytime from out_stock where out_s_no = ?"), {no}).toDateTime(),
              QDateTime(QDate(2026, 12, 20), QTime(17, 0)));
    // One moment serves three fields: HandleTime and out_s_time of the new bill and HandleTime of
    // the order. Reading the clock separately for each could make them differ.
    const QDateTime sorted = db().scalar(QStringLiteral("select HandleTime from out_stock where out_s_no = ?"), {no}).toDateTime();
    EXPECT_TRUE(sorted.isValid());
    EXPECT_EQ(db().scalar(QStringLiteral("select out_s_time from out_stock where out_s_no = ?"), {no}).toDateTime(), sorted);
    EXPECT_EQ(orderTime(order).toDateTime(), sorted);
    EXPECT_EQ(stored("Sended", order), QStringLiteral("1"));
    EXPECT_EQ(BillBooking::bookedProfile(db(), no), QStringLiteral("Nothing"));
    // Sorting takes no goods out of stock, which agrees with the booking profile Nothing: the
    // counter for A is still at 10.
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("A")), 10);

    Dataset lines(&db());
    lines.open(QStringLiteral("select * from out_stock_item where out_s_no = ? order by out_s_item_no"), {no});
    const struct { const char *item, *goods; double num; } expected[] = {
        {"00001", "A", 2}, {"00002", "B", 1}, {"00003", "A", 1}, {"00004", "P", 36}};
    ASSERT_EQ(lines.recordCount(), 4);
    for (const auto &e : expected) {
        SCOPED_TRACE(e.item);
        EXPECT_EQ(lines.asString(QStringLiteral("out_s_item_no")), QLatin1String(e.item));
        EXPECT_EQ(lines.asString(QStringLiteral("out_s_good_no")), QLatin1String(e.goods));
        EXPECT_EQ(lines.asFloat(QStringLiteral("out_s_num")), e.num);
        EXPECT_EQ(lines.asFloat(QStringLiteral("out_s_discount")), 1.0);
        EXPECT_TRUE(lines.asMoney(QStringLiteral("out_s_price")).isZero());
        EXPECT_TRUE(lines.asMoney(QStringLiteral("out_s_amount")).isZero());
        lines.next();
    }

    // The slip: the member's balance and spending as stored, as every window shows them.
    ASSERT_EQ(printed.size(), 1u);
    // The slip's two figures are compared with the member's row as it stands after the save, so
    // they must not include the bill dated two days ahead.
    const QString custNo = stored("out_s_cust_no", no);
    EXPECT_EQ(texts(printed[0].model, "KHYE"), QStringList{amount("LeftAmount", custNo)});
    EXPECT_EQ(texts(printed[0].model, "KHLJ"), QStringList{amount("ConsumeAmount", custNo)});
}

TEST_P(GetHandleTest, ASortedOrderIsOpenAgainOnlyOnceItsSortingIsVoided)
{
    const QString order = addOrder(QStringLiteral("001"), QStringLiteral("M001"), "20", {});
    TGetHandleForm &w = open();
    find(QStringLiteral("001"));
    {
        // The order has no lines of its own, so this sorting is saved with just the line for the
        // prints.
        ScriptedDialogs boxes{printQuestion()};
        key(Qt::Key_F10);
    }
    ASSERT_EQ(w.Saved, 1);
    const QString no = order + QStringLiteral("H");
    Dataset found(&db());
    // The query for open orders returns nothing once a sorting exists, and the window's own search
    // below must agree with it.
    found.open(OutStockSql::openPrepaidOrder(), {order});
    EXPECT_TRUE(found.isEmpty());   // nor does the prepaid pick-up find it
    key(Qt::Key_F8);
    {
        ScriptedDialogs boxes{notFound("查无此预收款单,是否继续？")};
        find(QStringLiteral("001"));
    }
    EXPECT_EQ(QApplication::focusWidget(), w.OrderNoBox);
    const QDateTime stamped = orderTime(order).toDateTime();
    ASSERT_FALSE(OutStockSql::voidBill(db(), no, QStringLiteral("E01"), DataModule1->GetServerTime()).isEmpty());
    // Since the stamp survives the void and the order can still be found afterwards, HandleTime
    // alone cannot decide whether an order is open; what counts is a sorting bill that has not
    // been voided.
    EXPECT_EQ(orderTime(order).toDateTime(), stamped);   // the void leaves the stamp
    // The refused number is still in the box, so the box is set back to series() before the same
    // ending is entered again.
    w.OrderNoBox->setText(series());
    find(QStringLiteral("001"));
    EXPECT_EQ(header("out_s_prepaid_no"), order);
}

TEST_P(GetHandleTest, NothingIsWrittenWithoutAnOrderOrOnceAnotherCounterContinuedIt)
{
    const QString order = addOrder(QStringLiteral("001"), QStringLiteral("M001"), "20");
    TGetHandleForm &w = open();
    // The order is itself a bill, so the count is compared with its value before the keys, not
    // with zero.
    const int before = bills();
    {
        ScriptedDialogs none;
        key(Qt::Key_F10);   // no order found yet
        key(Qt::Key_F11);
    }
    EXPECT_EQ(bills(), before);
    EXPECT_EQ(w.billMode(), QStringLiteral("保存"));   // the window rests until New
    key(Qt::Key_F8);
    find(QStringLiteral("001"));
    // Another counter hands the order out directly meanwhile.
    addBill({.no = order + QStringLiteral("A"), .kind = QStringLiteral("取件")});
    // The link to the order is written only after the window has found it, so the save must look
    // at the database again and not rely on the earlier search.
    db().exec(QStringLiteral("update out_stock set out_s_prepaid_no = ? where out_s_no = ?"), {order, order + QStringLiteral("A")});
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该预收款单已经整理或取件！")};
        key(Qt::Key_F10);
    }
    EXPECT_EQ(w.Saved, 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_type = '待取'")), 0);
    EXPECT_TRUE(orderTime(order).isNull());
}

TEST_P(GetHandleTest, UnknownGoodsAreRefusedAtTheirCellAndTheNumbersKeepTheirGaps)
{
    const QString order = addOrder(QStringLiteral("001"), QStringLiteral("999999999"), "0", {{QStringLiteral("A"), 1}});
    TGetHandleForm &w = open();
    find(QStringLiteral("001"));
    EXPECT_EQ(w.RzEdit2->text(), QStringLiteral("0.00"));
    prints(QStringLiteral("4"));                          // 00002
    cell(TBillFrame::ColGoodsNo, QStringLiteral("NOPE"));   // 00003
    // Starts another line, so that the unknown code is no longer on the current line when the bill
    // is saved.
    w.RzBitBtn5Click();
    cell(TBillFrame::ColGoodsNo, QStringLiteral("B"));      // 00004
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "没有此编码的商品，请重新输入编码！")};
        key(Qt::Key_F10);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_type = '待取'")), 0);
    ASSERT_EQ(w.ADOQuery2->asString(QStringLiteral("out_s_good_no")), QStringLiteral("NOPE"));
    EXPECT_EQ(w.DBGrid1->SelectedIndex(), TBillFrame::ColGoodsNo);
    w.RzBitBtn6Click();   // the clerk takes it off
    {
        ScriptedDialogs boxes{printQuestion()};
        key(Qt::Key_F10);
    }
    ASSERT_EQ(w.Saved, 1);
    Dataset lines(&db());
    lines.open(QStringLiteral("select out_s_item_no from out_stock_item where out_s_no = ? order by out_s_item_no"),
               {order + QStringLiteral("H")});
    QStringList items;
    for (lines.first(); !lines.eof(); lines.next())
        items << lines.asString(QStringLiteral("out_s_item_no"));
    EXPECT_EQ(items, (QStringList{QStringLiteral("00001"), QStringLiteral("00002"), QStringLiteral("00004")}));
}

// Enter in the memo saves at once: a sorting left without lines is refused
// and stays open to be given its lines, the order still unsorted.
TEST_P(GetHandleTest, ASortingWithoutLinesIsRefused)
{
    const QString order = addOrder(QStringLiteral("001"), QStringLiteral("M001"), "20");
    TGetHandleForm &w = open();
    find(QStringLiteral("001"));
    // The line for the prints has to go as well, so lines are taken off until the dataset is empty
    // rather than a fixed number of times.
    while (!w.ADOQuery2->isEmpty())
        w.RzBitBtn6Click();
    w.DBEdit4->setFocus();
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "整理单没有商品明细，请先输入整理的商品！")};
        key(Qt::Key_Return);
    }
    EXPECT_EQ(w.Saved, 0);
    // The refused bill is still a new one being entered, so lines can be added and the save tried
    // again.
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_type = '待取'")), 0);
    EXPECT_TRUE(orderTime(order).isNull());
}

TEST_P(GetHandleTest, TheLineGridsCaptionsAreSeenWholeOnA1024Screen)
{
    TGetHandleForm &w = open();
    // The window goes back to its normal state first, so that the size set next is the one it is
    // laid out in.
    w.setWindowState(Qt::WindowNoState);
    w.resize(1024, 768);
    // Layout changes are delivered as events; without this the columns could be measured at their
    // old widths.
    QApplication::processEvents();
    QHeaderView *header = w.DBGrid1->horizontalHeader();
    for (int c = 0; c < w.DBGrid1->columnCount(); ++c) {
        // Qt gives a hidden section the size 0, so it would fail the width check although nobody
        // sees its caption.
        if (w.DBGrid1->isColumnHidden(c))
            continue;
        SCOPED_TRACE(w.DBGrid1->column(c).caption.toStdString());
        EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(w.DBGrid1->column(c).caption) + 8);
    }
}

// Gives this suite's TEST_P cases their parameters, without which they would not run.
QUOM_INSTANTIATE_ENGINES(GetHandleTest);
