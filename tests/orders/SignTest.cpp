/*
 * Drives the slip window by keyboard, as a clerk would, and then reads the database to see what
 * the save left there. A test opens the window, presses F8 for a new slip, enters the customer and
 * then the lines, and saves with F10 or F11. The helpers rely on that order, because they work on
 * the open window held by the fixture and on its current line. The checks cover the stored header
 * and lines, the customer's open quantities, the goods counters, the money that must not move, and
 * the printed receipt.
 */
#include "orders/Sign.h"
#include "tests/orders/CreditFixture.h"

namespace {

class SignTest : public CreditWindowTest<TSIGNForm>
{
protected:
    // One line: the code, Enter, the quantity, Enter, which completes it.
    void slipLine(const QString &code, const QString &quantity)
    {
        TSIGNForm &w = *window;
        // Insert is pressed only when no line is being typed yet. Enter in the salesperson box
        // already starts the first line, as the first test shows, and that line is to be used
        // rather than a second one begun.
        if (w.ADOQuery2->state() != Dataset::State::Insert)
            QTest::keyClick(w.DBGrid1, Qt::Key_Insert);
        cell(2, code);
        key(Qt::Key_Return);
        // Enter on the code must jump from column 2 straight to the quantity in column 8. A failed
        // ASSERT leaves only this helper, so the calling test still goes on.
        ASSERT_EQ(w.DBGrid1->SelectedIndex(), 8);
        cell(8, quantity);
        key(Qt::Key_Return);
    }
    // A new slip for the customer with the lines, saved by F10 without printing.
    QString slip(const QString &custNo, const QList<std::pair<const char *, const char *>> &lines)
    {
        open();
        key(Qt::Key_F8);
        customer(custNo);
        for (const auto &[code, quantity] : lines)
            slipLine(QString::fromLatin1(code), QString::fromLatin1(quantity));
        // The answer is set up before F10 because the question appears during the key press
        // itself, and the test could not reply to it afterwards.
        ScriptedDialogs boxes{printQuestion()};
        key(Qt::Key_F10);
        return header("out_s_no");
    }
    QStringList storedLines(const QString &billNo)
    {
        // The physical order the rows went in.
        const QString order = engine() == Engine::Sqlite ? QStringLiteral("rowid") : QStringLiteral("ctid");
        // The sort column is joined into the SQL text because a bound parameter would be taken as
        // a constant value, not as a column name. Only the bill number is bound.
        Dataset rows(&db());
        rows.open(QStringLiteral("select out_s_item_no, out_s_good_no, out_s_num, out_s_price, out_s_amount, "
                                 "out_s_discount, Length from out_stock_item where out_s_no = ? order by ")
                      + order,
                  {billNo});
        QStringList out;
        for (rows.first(); !rows.eof(); rows.next())
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(rows.asString(QStringLiteral("out_s_item_no")), rows.asString(QStringLiteral("out_s_good_no")))
                       .arg(rows.asFloat(QStringLiteral("out_s_num")))
                       .arg(rows.asMoney(QStringLiteral("out_s_price")).toString(),
                            rows.asMoney(QStringLiteral("out_s_amount")).toString())
                       .arg(rows.asFloat(QStringLiteral("out_s_discount")))
                       .arg(rows.isNull(QStringLiteral("Length")) ? QStringLiteral("-") : QStringLiteral("size"));
        return out;
    }
};

// Saves like the window, but its first save fails after the slip was written.
class FailingOnceSign : public TSIGNForm
{
public:
    bool fail = true;

protected:
    void writeBody(Connection &db, const QString &billNo) override
    {
        // The real body is written first, so the exception finds rows that must be undone.
        // Throwing before this call would not show whether a half-written slip is taken back.
        TSIGNForm::writeBody(db, billNo);
        // The exchange returns the old flag and clears it in one step, so the first save throws
        // and the next one on the same window goes through.
        if (std::exchange(fail, false))
            throw DbError(QStringLiteral("磁盘已满"));
    }
};

}

TEST_P(SignTest, ShowWaitsForF8AndTheSlipCountsItsGoodsOut)
{
    TSIGNForm &w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("签单业务"));
    EXPECT_EQ(w.PageControl1->tabText(0), QStringLiteral("签单数量"));
    EXPECT_EQ(w.billMode(), QStringLiteral("保存"));
    // Showing the window alone starts no slip. The header stays empty until F8.
    EXPECT_TRUE(w.ADOQuery1->isEmpty());
    EXPECT_FALSE(w.DBEdit9->isVisible());   // no money on a slip
    EXPECT_FALSE(w.RzDBButtonEdit3->isVisible());

    key(Qt::Key_F8);
    ASSERT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    EXPECT_TRUE(header("out_s_no").isEmpty());   // drawn at the save
    // The walk-in code stands ready to be typed over, by card number here.
    ASSERT_EQ(QApplication::focusWidget(), w.RzDBButtonEdit1);
    QTest::keyClicks(w.RzDBButtonEdit1, QStringLiteral("C-9001"));
    key(Qt::Key_Return);
    EXPECT_EQ(header("out_s_cust_no"), QStringLiteral("M001"));
    EXPECT_EQ(w.Label6->text(), QStringLiteral("金卡客户"));
    EXPECT_EQ(w.RzEdit1->text(), QStringLiteral("王芳"));
    EXPECT_EQ(w.RzEdit2->text(), QStringLiteral("0.00"));
    ASSERT_EQ(QApplication::focusWidget(), w.DBEdit3);   // Enter: the ready time, then the salesperson
    key(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), w.RzDBButtonEdit2);
    // The salesperson is added only now, with the slip already open, so the name expected below
    // can only come from a lookup made after this point.
    db().exec(QStringLiteral("insert into employee_master(empl_no, empl_name) values ('E01', '李四')"));
    QTest::keyClicks(w.RzDBButtonEdit2, QStringLiteral("E01"));
    key(Qt::Key_Return);   // the salesperson starts the first line
    EXPECT_EQ(w.RzEdit3->text(), QStringLiteral("李四"));
    ASSERT_EQ(w.ADOQuery2->recordCount(), 1);
    // This line is typed by hand because Enter in the salesperson box has just started it, which
    // is what the record count of 1 proves.
    cell(2, QStringLiteral("P5"));
    key(Qt::Key_Return);
    cell(8, QStringLiteral("2"));
    key(Qt::Key_Return);
    slipLine(QStringLiteral("F7"), QStringLiteral("1"));
    slipLine(QStringLiteral("P5"), QStringLiteral("3"));
    {
        ScriptedDialogs boxes{printQuestion()};
        key(Qt::Key_F10);
    }
    const QString billNo = header("out_s_no");
    ASSERT_FALSE(billNo.isEmpty());
    EXPECT_EQ(w.billMode(), QStringLiteral("保存"));
    EXPECT_EQ(stored("out_s_type", billNo), QStringLiteral("签单"));
    EXPECT_EQ(stored("out_s_handle_No", billNo), QStringLiteral("E01"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_no = ? and HandleTime = out_s_time "
                                   "and out_s_readytime is not null and out_s_amount = 0 and out_s_unpaid = 0"),
                    {billNo}),
              1);
    // The rows went in with the highest number first. Typed were P5 x 2, F7 x 1 and P5 x 3, so the
    // last one typed is 00003 and heads the list, while the first is 00001.
    EXPECT_EQ(storedLines(billNo), (QStringList{"00003 P5 3 0.00 0.00 1 -", "00002 F7 1 0.00 0.00 1 -",
                                                "00001 P5 2 0.00 0.00 1 -"}));
    // The three parts are the signed, settled and open quantities. The two P5 lines share one row,
    // 2 + 3 = 5, and the settled part stays null as long as nothing has been settled.
    EXPECT_EQ(slipRow(QStringLiteral("M001"), "P5"), QStringLiteral("5/null/5"));
    EXPECT_EQ(slipRow(QStringLiteral("M001"), "F7"), QStringLiteral("1/null/1"));
    // The counter goes up by what leaves on the slip: from 10 by 2 + 3 to 15.
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("P5")), 15);
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("0.00"));   // no money booked
}

TEST_P(SignTest, QuantitiesAreBookedAsTypedForTheWalkInToo)
{
    // Zero and negative quantities are taken as they stand. P5 still gets a row with 0 open, and
    // F7 gets -2.
    const QString billNo = slip(QStringLiteral("999999999"), {{"P5", "0"}, {"F7", "-2"}});
    ASSERT_FALSE(billNo.isEmpty());
    EXPECT_EQ(slipRow(QStringLiteral("999999999"), "P5"), QStringLiteral("0/null/0"));
    EXPECT_EQ(slipRow(QStringLiteral("999999999"), "F7"), QStringLiteral("-2/null/-2"));
    // A negative line moves the counter the other way, 10 - 2 = 8.
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("F7")), 8);

    // A slip without lines is its header alone.
    const QString empty = slip(QStringLiteral("M001"), {});
    ASSERT_FALSE(empty.isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item where out_s_no = ?"), {empty}), 0);
}

TEST_P(SignTest, ACodeTheCustomerCheckRefusesSavesNothing)
{
    TSIGNForm &w = open();
    key(Qt::Key_F8);
    w.RzDBButtonEdit1->setFocus();
    w.RzDBButtonEdit1->selectAll();
    // F10 follows the typing with no Enter in between, so the code has to be checked by the save
    // itself.
    QTest::keyClicks(w.RzDBButtonEdit1, QStringLiteral("X404"));
    {
        ScriptedDialogs boxes{
            ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该会员编码不存在或者被禁止，请管理员开通！")};
        key(Qt::Key_F10);
    }
    EXPECT_EQ(bills(), 0);
    // After the refusal the window is still on the new slip and the focus is back in the customer
    // box, so the code can be corrected at once.
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    EXPECT_EQ(QApplication::focusWidget(), w.RzDBButtonEdit1);
}

TEST_P(SignTest, AFailedSaveKeepsTheSlipForTheNextF10)
{
    auto failing = std::make_unique<FailingOnceSign>();
    FailingOnceSign &w = *failing;
    // The failing window has to replace the fixture's own before open() shows it. The reference w
    // stays valid, since moving the pointer changes the owner and not the object.
    window = std::move(failing);
    open();
    key(Qt::Key_F8);
    customer(QStringLiteral("M001"));
    slipLine(QStringLiteral("P5"), QStringLiteral("2"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "数据库发生错误，请重新输入")};
        key(Qt::Key_F10);
    }
    EXPECT_EQ(w.Saved, 0);
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    // Neither the bill nor the quantities may outlast the failed save. The "-" below stands for no
    // row at all, unlike "0/null/0", which is a row with nothing open.
    EXPECT_EQ(bills(), 0);
    EXPECT_EQ(slipRow(QStringLiteral("M001"), "P5"), QStringLiteral("-"));
    {
        ScriptedDialogs boxes{printQuestion()};
        key(Qt::Key_F10);
    }
    EXPECT_EQ(bills(), 1);
    EXPECT_EQ(slipRow(QStringLiteral("M001"), "P5"), QStringLiteral("2/null/2"));
    // The counter shows 10 + 2 = 12. Had the failed attempt left its booking behind, it would be
    // 14.
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("P5")), 12);
}

TEST_P(SignTest, TheReceiptShowsTheMembersAccountAsStored)
{
    receiptPrinter();
    DataModule1->PrintCopies = 2;
    TSIGNForm &w = open();
    key(Qt::Key_F8);
    // The three bills are placed around the slip's own time: E1 an hour earlier, E2 a minute
    // earlier but Offline, and E3 one second later. They give sums that would differ from the
    // stored account if the receipt added up bills.
    const QDateTime t = w.ADOQuery1->asDateTime(QStringLiteral("out_s_time"));
    addBill({.no = QStringLiteral("E1"), .amount = "50", .unpaid = "30", .time = t.addSecs(-3600)});
    addBill({.no = QStringLiteral("E2"), .amount = "40", .unpaid = "40", .time = t.addSecs(-60), .live = QStringLiteral("Offline")});
    addBill({.no = QStringLiteral("E3"), .amount = "5", .unpaid = "5", .time = t.addSecs(1)});
    customer(QStringLiteral("M001"));
    slipLine(QStringLiteral("P5"), QStringLiteral("2"));
    key(Qt::Key_F11);   // saved without a question, printed once
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].copies, 2);
    // The expected texts are read from the customer's stored fields and not worked out from E1 to
    // E3.
    EXPECT_EQ(texts(printed[0].model, "KHYE"), QStringList{amount("LeftAmount", QStringLiteral("M001"))});
    EXPECT_EQ(texts(printed[0].model, "KHLJ"), QStringList{amount("ConsumeAmount", QStringLiteral("M001"))});
    EXPECT_EQ(texts(printed[0].model, "Quantity"), QStringList{QStringLiteral("2")});

    // The walk-in's slip prints no account.
    key(Qt::Key_F8);
    customer(QStringLiteral("999999999"));
    slipLine(QStringLiteral("F7"), QStringLiteral("1"));
    {
        ScriptedDialogs boxes{printQuestion(QMessageBox::Yes)};
        key(Qt::Key_F10);
    }
    ASSERT_EQ(printed.size(), 2u);
    // The field is still on the receipt, but its text is empty: the list holds one empty string
    // and is not itself empty.
    EXPECT_EQ(texts(printed[1].model, "KHYE"), QStringList{QString()});
    EXPECT_EQ(texts(printed[1].model, "KHLJ"), QStringList{QString()});
}

// GoogleTest runs a TEST_P body only for the parameters it is instantiated with, so without this
// the tests above would not run.
QUOM_INSTANTIATE_ENGINES(SignTest);
