/*
 * Drives the gift window through clicks and keystrokes and checks what follows in the window, the
 * stored bill lines and the goods' PosNum counters. The fixture builds the shop first; tests that
 * need a finished gift get one from saveGift, which leaves its window open for further clicks, and
 * read the result back through storedLines. Expected dialogs are scripted in a local scope around
 * the clicks that raise them. Counter checks start from 10 for both goods, so 12 means that two
 * were given away.
 */
#include "core/OutStockSql.h"
#include "counter/CounterSchema.h"
#include "counter/SendForm.h"
#include "tests/counter/BillFrameFixture.h"

namespace {

// The gift window on a shop with two goods (PosNum 10 each at the site) and a member.
class SendFormTest : public BillWindowTest<TSendForm>
{
protected:
    void SetUp() override
    {
        // The schema is registered before the base SetUp runs, and the shop's rows are added only
        // after it.
        registerCounterSchema();
        BillWindowTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the shop would be added to a fixture that was not set up.
        if (HasFatalFailure())
            return;
        addCounterShop();
    }

    // A new gift for the member with the lines given, saved.
    QString saveGift(std::initializer_list<std::pair<const char *, const char *>> lines)
    {
        // The window stays open on the saved bill, which is why callers can go on with *window.
        // The mode check does not stop a failed save: the caller then goes on with whatever number
        // the header holds.
        TSendForm &w = open();
        QTest::mouseClick(w.RzBitBtn7, Qt::LeftButton);
        customer(QStringLiteral("M001"));
        for (const auto &[goods, quantity] : lines)
            line(QLatin1String(goods), QLatin1String(quantity));
        QTest::mouseClick(w.RzBitBtn12, Qt::LeftButton);
        EXPECT_EQ(w.billMode(), QStringLiteral("保存"));
        return header("out_s_no");
    }
    QStringList storedLines(const QString &no)
    {
        // Reads the table itself, not the window's dataset, so a change still pending in the
        // window does not show here. QString::number drops trailing zeros: a stored 2 gives "00001
        // P5 2" and 1.5 gives "00002 F7 1.5".
        Dataset lines(&db());
        lines.open(QStringLiteral("select out_s_item_no, out_s_good_no, out_s_num from out_stock_item "
                                  "where out_s_no = ? order by out_s_item_no"),
                   {no});
        QStringList out;
        for (lines.first(); !lines.eof(); lines.next())
            out << lines.asString(QStringLiteral("out_s_item_no")) + QLatin1Char(' ')
                    + lines.asString(QStringLiteral("out_s_good_no")) + QLatin1Char(' ')
                    + QString::number(lines.asFloat(QStringLiteral("out_s_num")));
        return out;
    }
    ExpectedDialog deleteQuestion(int answer) { return {QMessageBox::Question, "删除", "是否删除该明细？", answer}; }
};

}

TEST_P(SendFormTest, AGiftIsEnteredWithButtonsSavedWithoutQuestionAndCountedOut)
{
    receiptPrinter();
    TSendForm &w = open();
    EXPECT_EQ(w.billMode(), QStringLiteral("取消"));
    EXPECT_EQ(w.RzBitBtn7->text(), QStringLiteral("新增帐单"));
    key(Qt::Key_F8);   // no function keys here
    EXPECT_EQ(w.billMode(), QStringLiteral("取消"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, " 空单不能新增明细"),
                              ExpectedDialog(QMessageBox::NoIcon, AppTitle, "当前无可以删除的明细。")};
        QTest::mouseClick(w.RzBitBtn5, Qt::LeftButton);
        QTest::mouseClick(w.RzBitBtn6, Qt::LeftButton);
    }

    QTest::mouseClick(w.RzBitBtn7, Qt::LeftButton);
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该会员编码并不存在，请管理员开通！")};
        customer(QStringLiteral("C-9001"));   // by customer number only
    }
    customer(QStringLiteral("M001"));
    // Taking the member has already opened the first line, so goods can be entered without a click
    // on the add button.
    EXPECT_EQ(w.ADOQuery2->asString(QStringLiteral("out_s_item_no")), QStringLiteral("00001"));
    line(QStringLiteral("P5"), QStringLiteral("2"));
    cell(TBillFrame::ColGoodsNo, QStringLiteral("F7"));
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    // Both quantities are tried on the same F7 line: the refused 0.4 leaves the line in place for
    // 1.5 to overwrite. Where the limit lies between the two is not pinned down.
    const struct { const char *quantity; bool taken; } quantities[] = {{"0.4", false}, {"1.5", true}};
    for (const auto &q : quantities) {
        SCOPED_TRACE(q.quantity);
        cell(TBillFrame::ColNum, QLatin1String(q.quantity));
        // A fresh script for each quantity; for 1.5 it stays empty, as no dialog is expected.
        ScriptedDialogs boxes;
        if (!q.taken)
            boxes.expect(ExpectedDialog(QMessageBox::NoIcon, AppTitle, "请输入商品数量！"));
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    }
    QTest::mouseClick(w.RzBitBtn5, Qt::LeftButton);   // a line left without goods
    QTest::mouseClick(w.RzBitBtn12, Qt::LeftButton);
    ASSERT_EQ(bills(), 1);
    const QString no = header("out_s_no");
    EXPECT_EQ(w.billMode(), QStringLiteral("保存"));
    EXPECT_EQ(stored("out_s_type", no), QStringLiteral("赠送"));
    EXPECT_EQ(storedLines(no), (QStringList{QStringLiteral("00001 P5 2"), QStringLiteral("00002 F7 1.5")}));
    EXPECT_EQ(w.ADOQuery2->recordCount(), 2);   // the saved lines, as stored
    // Giving goods away raises PosNum: 10 + 2 = 12 for P5 and 10 + 1.5 = 11.5 for F7.
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("P5")), 12);
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("F7")), 11.5);
    EXPECT_EQ(amount("ConsumeAmount", QStringLiteral("M001")), QStringLiteral("100.00"));

    QTest::mouseClick(w.RzBitBtn1, Qt::LeftButton);   // 打印, always on
    // Must be fatal, because the next lines index printed[0].
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(texts(printed[0].model, "Caption"), QStringList{QStringLiteral("赠 送 单")});
    EXPECT_EQ(texts(printed[0].model, "Quantity"), (QStringList{QStringLiteral("2"), QStringLiteral("1.5")}));
}

TEST_P(SendFormTest, TheNarrowWindowShowsTheWholeNumberAndCustomerCode)
{
    const QString no = saveGift({{"F7", "1"}});
    TSendForm &w = open();
    ASSERT_EQ(w.DBEdit1->text(), no);
    // A full-length code beside the look-up button as well as the day's number.
    w.RzDBButtonEdit1->setText(QStringLiteral("M000000001"));
    for (QLineEdit *box : {static_cast<QLineEdit *>(w.DBEdit1), static_cast<QLineEdit *>(w.RzDBButtonEdit1)}) {
        SCOPED_TRACE(box->text().toStdString());
        // Besides its text a box needs 8 pixels of margin, and 20 more where the look-up button
        // sits: a text 70 wide asks for 98 with the button and 78 without.
        const int button = box == w.RzDBButtonEdit1 ? 20 : 0;
        EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()) + button + 8, box->width());
    }
}

// Enter in the customer box opens the first line and waits on 新增明细;
// Enter there opens it again, never a second empty line, and the goods typed
// then are taken.
TEST_P(SendFormTest, EnterInTheCustomerWaitsOnTheAddLineButton)
{
    TSendForm &w = open();
    QTest::mouseClick(w.RzBitBtn7, Qt::LeftButton);
    customer(QStringLiteral("M001"));
    EXPECT_EQ(QApplication::focusWidget(), w.RzBitBtn5);
    EXPECT_EQ(w.ADOQuery2->recordCount(), 1);
    key(Qt::Key_Return);
    // Fatal because the typing below goes to whatever has the focus.
    ASSERT_TRUE(inGrid(w));
    EXPECT_EQ(w.ADOQuery2->recordCount(), 1);
    type(QStringLiteral("F7"));
    key(Qt::Key_Return);
    type(QStringLiteral("2"));
    key(Qt::Key_Return);
    EXPECT_EQ(w.ADOQuery2->recordCount(), 2);
    // Read by row index, since Return on the quantity has opened a second line.
    EXPECT_EQ(w.ADOQuery2->valueAt(0, w.ADOQuery2->fieldIndex(QStringLiteral("out_s_good_no"))).toString(),
              QStringLiteral("F7"));
}

TEST_P(SendFormTest, LinesAreNumberedPastNine)
{
    TSendForm &w = open();
    QTest::mouseClick(w.RzBitBtn7, Qt::LeftButton);
    customer(QStringLiteral("M001"));
    for (int i = 0; i < 10; ++i)
        line(QStringLiteral("F7"), QStringLiteral("1"));
    // Record numbers count from 0, so 9 is the tenth line. The Return that ended its quantity
    // opened an eleventh, hence 00011 at the end.
    w.ADOQuery2->setRecNo(9);
    EXPECT_EQ(w.ADOQuery2->asString(QStringLiteral("out_s_item_no")), QStringLiteral("00010"));
    w.ADOQuery2->last();
    EXPECT_EQ(w.ADOQuery2->asString(QStringLiteral("out_s_item_no")), QStringLiteral("00011"));
}

TEST_P(SendFormTest, ALockRowRefusesChangesToTheSavedBill)
{
    const QString no = saveGift({{"P5", "2"}});
    // The row goes in after the save, so that only the later changes meet it; its capture_empl_no
    // is the name the refusal shows.
    db().exec(QStringLiteral("insert into temp_out_stock_item(out_s_no, capture_empl_no) values (?, 'E07')"), {no});
    TSendForm &w = *window;
    const char *locked = "此时用户<<E07>>正在修改该条记录信息，请等待该用户提交修改信息。";
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, locked),
                              ExpectedDialog(QMessageBox::NoIcon, AppTitle, locked)};
        QTest::mouseClick(w.RzBitBtn5, Qt::LeftButton);
        QTest::mouseClick(w.RzBitBtn6, Qt::LeftButton);
    }
    EXPECT_EQ(w.billMode(), QStringLiteral("保存"));
    EXPECT_EQ(storedLines(no), QStringList{QStringLiteral("00001 P5 2")});
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("P5")), 12);
}

TEST_P(SendFormTest, DeletingASavedLineTakesBackItsCountAndAVoidTheRest)
{
    const QString no = saveGift({{"P5", "2"}, {"F7", "3"}});
    TSendForm &w = *window;
    w.ADOQuery2->setRecNo(0);
    {
        ScriptedDialogs boxes{deleteQuestion(QMessageBox::Cancel)};
        QTest::mouseClick(w.RzBitBtn6, Qt::LeftButton);
    }
    EXPECT_EQ(storedLines(no).size(), 2);
    {
        ScriptedDialogs boxes{deleteQuestion(QMessageBox::Ok)};
        QTest::mouseClick(w.RzBitBtn6, Qt::LeftButton);
    }
    // On a bill in mode 保存 a confirmed deletion reaches the table at once, with no further save,
    // and the remaining line keeps its number 00002.
    EXPECT_EQ(storedLines(no), QStringList{QStringLiteral("00002 F7 3")});
    EXPECT_EQ(w.ADOQuery2->recordCount(), 1);
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("P5")), 10);
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("F7")), 13);
    EXPECT_EQ(stored("out_s_amount", no).toDouble(), 0);

    // The void takes back what the bill holds now, not what its save once booked.
    ASSERT_FALSE(OutStockSql::voidBill(db(), no, QStringLiteral("KWEZ"), DataModule1->GetServerTime()).isEmpty());
    // P5 already fell from 12 to 10 with its line; taking off the saved 2 again would give 8. F7
    // goes from 13 back to 10.
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("P5")), 10);
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("F7")), 10);
}

TEST_P(SendFormTest, ChangesToASavedBillAreStoredAndBookedAtTheSave)
{
    const QString no = saveGift({{"P5", "1"}, {"F7", "2"}});
    TSendForm &w = *window;
    QTest::mouseClick(w.RzBitBtn5, Qt::LeftButton);
    EXPECT_EQ(w.billMode(), QStringLiteral("修改"));
    EXPECT_FALSE(w.RzDBButtonEdit1->isEnabled());
    // The click opened a new empty line; cancelling it leaves the two stored lines to choose from.
    w.ADOQuery2->cancel();
    w.ADOQuery2->setRecNo(1);   // the stored F7 line: off the window only, until the save
    QTest::mouseClick(w.RzBitBtn6, Qt::LeftButton);
    EXPECT_EQ(storedLines(no).size(), 2);
    QTest::mouseClick(w.RzBitBtn5, Qt::LeftButton);   // after the last stored number, not F7's again
    // The window now shows only 00001, but 00002 is still in the table until the save, so
    // numbering has to go on from the stored lines.
    EXPECT_EQ(w.ADOQuery2->asString(QStringLiteral("out_s_item_no")), QStringLiteral("00003"));
    line(QStringLiteral("P5"), QStringLiteral("4"));
    QTest::mouseClick(w.RzBitBtn12, Qt::LeftButton);
    EXPECT_EQ(w.billMode(), QStringLiteral("保存"));
    EXPECT_EQ(storedLines(no), (QStringList{QStringLiteral("00001 P5 1"), QStringLiteral("00003 P5 4")}));
    // P5 stood at 11 after the first save and gains 4; F7 stood at 12 and loses the 2 of its
    // removed line.
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("P5")), 15);
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("F7")), 10);
    EXPECT_EQ(bills(), 1);

    ASSERT_FALSE(OutStockSql::voidBill(db(), no, QStringLiteral("KWEZ"), DataModule1->GetServerTime()).isEmpty());
    // The void takes off both P5 lines, 15 - 1 - 4 = 10.
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("P5")), 10);
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("F7")), 10);
}

TEST_P(SendFormTest, AStoredLineChangedToGoodsThatSortEarlierIsSavedUnderItsNumber)
{
    const QString no = saveGift({{"P5", "1"}, {"F7", "2"}});
    TSendForm &w = *window;
    QTest::mouseClick(w.RzBitBtn5, Qt::LeftButton);
    ASSERT_EQ(w.billMode(), QStringLiteral("修改"));
    w.ADOQuery2->cancel();
    w.ADOQuery2->setRecNo(0);   // the stored P5 line becomes F7
    w.ADOQuery2->edit();
    // Both lines now hold F7, so goods alone can no longer tell them apart; the item number has
    // to.
    w.ADOQuery2->setValue(QStringLiteral("out_s_good_no"), QStringLiteral("F7"));
    w.ADOQuery2->post();
    QTest::mouseClick(w.RzBitBtn12, Qt::LeftButton);
    EXPECT_EQ(w.billMode(), QStringLiteral("保存"));
    EXPECT_EQ(storedLines(no), (QStringList{QStringLiteral("00001 F7 1"), QStringLiteral("00002 F7 2")}));
    // The changed line moves its one piece between counters: P5 from 11 to 10, F7 from 12 to 13.
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("P5")), 10);
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("F7")), 13);
}

// Tests written with TEST_P run only through an instantiation, which supplies their engine
// parameter.
QUOM_INSTANTIATE_ENGINES(SendFormTest);
