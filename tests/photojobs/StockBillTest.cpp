/*
 * Drives TBadForm and TWorkShopForm by keystrokes and checks what a save leaves behind in the
 * window, in the database and on the printed slip. Both are handled as TStockBillForm, so one body
 * can run over a table of windows or cases. The usual path is F8 for a new bill, typed lines, then
 * F10 or F11, after which separate datasets read the stored rows back. Message boxes are scripted,
 * and a script has to be in place before the key that raises its box.
 */
#include <functional>
#include <memory>

#include "PhotoJobFixture.h"
#include "counter/BillReceipt.h"
#include "photojobs/Bad.h"
#include "photojobs/PhotoNum.h"
#include "photojobs/WorkShop.h"

namespace {
class StockBillTest : public PhotoJobTest
{
protected:
    // Answers the question after a save with No.
    static void save()
    {
        // The script lives until this function returns, so it covers just the one F10 below.
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
        key(Qt::Key_F10);
    }
    double counter(const QString &column, const QString &goods)
    {
        // The Latin-1 buffer is a temporary that lasts until the call ends, so its pointer must
        // not be kept.
        return goodsCounter(column.toLatin1().constData(), goods);
    }
    // Takes the server's date, not the local clock's, in the form bill numbers carry: 5 March 2026
    // gives 20260305.
    QString today() { return DataModule1->GetServerTime().date().toString(QStringLiteral("yyyyMMdd")); }
};

// What sets one window apart from the other: caption is both window title and first tab, kind is
// stored in out_s_type, counter is the column a save raises and other the one it must leave alone.
// Caption and kind hold Chinese text and are read as UTF-8, the column names as Latin-1.
struct Window
{
    const char *caption, *kind, *counter, *other;
    std::function<std::unique_ptr<TStockBillForm>()> make;
};
const Window windows[] = {
    {"废片登记", "废片", "BadNum", "WorkShopNum", [] { return std::make_unique<TBadForm>(); }},
    {"车间出量", "车间", "WorkShopNum", "BadNum", [] { return std::make_unique<TWorkShopForm>(); }},
};
}

TEST_P(StockBillTest, TheSaveRaisesTheWindowsCounterByEveryLineOfKnownGoods)
{
    for (const Window &c : windows) {
        SCOPED_TRACE(c.caption);
        const QString counterColumn = QString::fromLatin1(c.counter), other = QString::fromLatin1(c.other);
        // Goods without a counter row at the site, deleted before the save.
        db().exec(QStringLiteral("insert into good_master(good_no, good_name) values ('G9', 'G9')"));
        // Read afresh in each pass, because the first window's save has already raised BadNum,
        // which is the untouched column of the second.
        const double p5 = counter(counterColumn, QStringLiteral("P5")), f7 = counter(counterColumn, QStringLiteral("F7"));
        const QStringList untouched{other, QStringLiteral("PosNum"), QStringLiteral("InNum")};
        QList<double> untouchedBefore;
        for (const QString &column : untouched)
            untouchedBefore << counter(column, QStringLiteral("P5"));
        std::unique_ptr<TStockBillForm> w = c.make();
        show(*w);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w->PageControl1->tabText(0), QString::fromUtf8(c.caption));
        EXPECT_EQ(w->billMode(), QStringLiteral("保存"));
        EXPECT_FALSE(w->DBEdit10->isEnabled());   // the work time follows the mode

        key(Qt::Key_F8);
        EXPECT_TRUE(w->DBEdit10->isEnabled());
        // The focus may be on the grid itself or on a child editor; isAncestorOf does not count a
        // widget as its own ancestor, hence the second test.
        EXPECT_TRUE(w->DBGrid1->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == w->DBGrid1);
        EXPECT_EQ(w->DBGrid1->SelectedIndex(), TBillFrame::ColGoodsNo);
        EXPECT_EQ(header(*w, "out_s_cust_no"), QStringLiteral("XXXXXXXXX"));
        // Kept from before the save, which stamps a later or equal time on the bill.
        const QDateTime time = w->ADOQuery1->asDateTime(QStringLiteral("out_s_time"));
        EXPECT_EQ(w->ADOQuery1->asDateTime(QStringLiteral("HandleTime")), time);
        EXPECT_EQ(w->ADOQuery1->asDateTime(QStringLiteral("out_s_readytime")), time);
        key(Qt::Key_F9);   // no payment here: nothing happens, no box
        line(*w, QStringLiteral("P5"), QStringLiteral("2"));
        line(*w, QStringLiteral("F7"), QStringLiteral("1.5"));
        line(*w, QStringLiteral("P5"), QStringLiteral("0.5"));
        // A negative quantity is an ordinary line: it is stored as typed and lowers the counter.
        line(*w, QStringLiteral("F7"), QStringLiteral("-1"));
        line(*w, QStringLiteral("G9"), QStringLiteral("3"));
        line(*w, QStringLiteral("G9"), QStringLiteral("4"));
        // The two lines stay in the bill while their goods vanish, so the code was valid when
        // typed and is not at the save. Deleting the row also lets the next pass insert G9 again.
        db().exec(QStringLiteral("delete from good_master where good_no = 'G9'"));
        {
            // Goods taken off since they were typed are refused at their
            // first line, never dropped unseen; the clerk takes them off.
            ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "没有此编码的商品，请重新输入编码！")};
            key(Qt::Key_F10);
        }
        EXPECT_EQ(w->Saved, 0);
        // Records count from 0: the four P5 and F7 lines are 0 to 3, so 4 is the first G9 line.
        EXPECT_EQ(w->ADOQuery2->recNo(), 4);
        EXPECT_EQ(w->DBGrid1->SelectedIndex(), TBillFrame::ColGoodsNo);
        // Runs backwards because removing a line shifts those after it. Taking off 5 leaves 4 in
        // place, while a forward walk would step over the second G9 line.
        for (int row = w->ADOQuery2->recordCount() - 1; row >= 0; --row) {
            w->ADOQuery2->setRecNo(row);
            if (w->ADOQuery2->asString(QStringLiteral("out_s_good_no")) == QStringLiteral("G9"))
                w->RzBitBtn6Click();
        }
        save();
        ASSERT_EQ(w->Saved, 1);
        EXPECT_EQ(w->billMode(), QStringLiteral("保存"));

        // Read after the save, as a bill may get its number only then, depending on NOOrder.
        const QString no = header(*w, "out_s_no");
        Dataset bill(&db());
        bill.open(QStringLiteral("select * from out_stock where out_s_no = ?"), {no});
        ASSERT_EQ(bill.recordCount(), 1);
        EXPECT_EQ(bill.asString(QStringLiteral("out_s_type")), QString::fromUtf8(c.kind));
        EXPECT_EQ(bill.asString(QStringLiteral("out_s_cust_no")), QStringLiteral("XXXXXXXXX"));
        EXPECT_EQ(bill.asString(QStringLiteral("out_s_empl_no")), DataModule1->LoginNo);
        EXPECT_EQ(bill.asString(QStringLiteral("Position")), site());
        EXPECT_EQ(bill.asString(QStringLiteral("Delete")), QStringLiteral("Online"));
        // The save stamps the bill's time again, and the work time New set with it.
        EXPECT_GE(bill.asDateTime(QStringLiteral("out_s_time")), time);
        EXPECT_EQ(bill.asDateTime(QStringLiteral("HandleTime")), bill.asDateTime(QStringLiteral("out_s_time")));
        for (const char *money : {"out_s_amount", "out_s_prepaid", "out_s_thispaid", "out_s_addpaid", "out_s_paid",
                                  "out_s_unpaid"})
            EXPECT_EQ(bill.asMoney(QLatin1String(money)), Money()) << money;
        Dataset lines(&db());
        lines.open(QStringLiteral("select out_s_item_no, out_s_good_no, out_s_num, out_s_discount, out_s_price, "
                                  "out_s_amount from out_stock_item where out_s_no = ? order by out_s_item_no"),
                   {no});
        QStringList stored;
        for (lines.first(); !lines.eof(); lines.next()) {
            // Joins item number, goods and quantity into one text such as "00003 P5 0.5";
            // QString::number writes 2.0 as "2".
            stored << lines.asString(QStringLiteral("out_s_item_no")) + QLatin1Char(' ')
                    + lines.asString(QStringLiteral("out_s_good_no")) + QLatin1Char(' ')
                    + QString::number(lines.asFloat(QStringLiteral("out_s_num")));
            EXPECT_EQ(lines.asFloat(QStringLiteral("out_s_discount")), 1.0);
            EXPECT_EQ(lines.asMoney(QStringLiteral("out_s_price")), Money());
            EXPECT_EQ(lines.asMoney(QStringLiteral("out_s_amount")), Money());
        }
        EXPECT_EQ(stored, (QStringList{QStringLiteral("00001 P5 2"), QStringLiteral("00002 F7 1.5"),
                                       QStringLiteral("00003 P5 0.5"), QStringLiteral("00004 F7 -1")}));
        // P5 gains 2 + 0.5 and F7 1.5 - 1. Halves are exact in binary, so plain equality holds.
        EXPECT_EQ(counter(counterColumn, QStringLiteral("P5")), p5 + 2.5);
        EXPECT_EQ(counter(counterColumn, QStringLiteral("F7")), f7 + 0.5);
        for (int i = 0; i < untouched.size(); ++i)
            EXPECT_EQ(counter(untouched[i], QStringLiteral("P5")), untouchedBefore[i]) << untouched[i].toStdString();

        key(Qt::Key_Escape);
    }
}

TEST_P(StockBillTest, BothKindsDrawFromOneSequenceAtNewOrAtTheSaveBySetting)
{
    const QString prefix = QStringLiteral("DGC") + today();
    // Both windows outlive the loop, and the first and last case share this one, so a changed
    // NOOrder must reach a window that is already built.
    TBadForm bad;
    TWorkShopForm workshop;
    const struct
    {
        TStockBillForm *window;
        int noOrder;
        // The last three digits expected after F8 and after the save. On 5 March 2026 "001" stands
        // for DGC20260305001.
        const char *atNew, *saved;
    } cases[] = {
        {&bad, 1, "001", "001"},
        {&workshop, 1, "002", "002"},
        {&bad, 0, "", "003"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window->windowTitle().toStdString() + " NOOrder " + std::to_string(c.noOrder));
        DataModule1->NOOrder = c.noOrder;
        show(*c.window);
        key(Qt::Key_F8);
        const QString atNew = header(*c.window, "out_s_no");
        EXPECT_EQ(atNew, *c.atNew ? prefix + QString::fromLatin1(c.atNew) : QString());
        line(*c.window, QStringLiteral("P5"), QStringLiteral("1"));
        save();
        EXPECT_EQ(header(*c.window, "out_s_no"), prefix + QString::fromLatin1(c.saved));
        // The bound box must show the number too, not just the dataset behind it.
        EXPECT_EQ(c.window->DBEdit1->text(), prefix + QString::fromLatin1(c.saved));
        key(Qt::Key_Escape);
    }
    // The film jobs' own sequence is not touched.
    EXPECT_EQ(DataModule1->NewBillNo(QStringLiteral("Out_Stock")), QStringLiteral("DG") + today() + QStringLiteral("001"));
}

TEST_P(StockBillTest, ATypedWorkTimeIsCountedOnItsDayAndTheSlipShowsTheBillsOwnFigures)
{
    receiptPrinter();
    // A consumption receipt printed before left a customer's name on the template.
    BillReceipt::setText(1, QStringLiteral("NormalContact"), QStringLiteral("王芳"));
    TWorkShopForm w;
    show(w);
    key(Qt::Key_F8);
    line(w, QStringLiteral("P5"), QStringLiteral("3"));
    w.DBEdit10->setFocus();
    // Selects the time F8 filled in, so that the typed digits replace it.
    w.DBEdit10->selectAll();
    QTest::keyClicks(w.DBEdit10, QStringLiteral("202603051430"));
    // Twelve digits cover year to minute; the seconds come out as 00.
    EXPECT_EQ(w.DBEdit10->text(), QStringLiteral("2026-03-05 14:30:00"));
    key(Qt::Key_F11);   // saves without the question, then prints once
    ASSERT_EQ(w.Saved, 1);
    const QString no = header(w, "out_s_no");
    EXPECT_EQ(Dataset::toDateTime(db().scalar(QStringLiteral("select HandleTime from out_stock where out_s_no = ?"), {no})),
              QDateTime(QDate(2026, 3, 5), QTime(14, 30)));
    EXPECT_FALSE(w.DBEdit10->isEnabled());

    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(texts(printed[0].model, "KHYE"), QStringList{QStringLiteral("0.00")});
    EXPECT_EQ(texts(printed[0].model, "KHLJ"), QStringList{QStringLiteral("0.00")});
    // Checks only that the old name is gone, not what stands in its place.
    EXPECT_FALSE(texts(printed[0].model, "NormalContact").contains(QStringLiteral("王芳")));

    db().exec(QStringLiteral("update good_master set good_type = '' where good_no = 'P5'"));
    Dataset counts(&db());
    // The range is the typed day alone, so a count by the day of the save would miss this bill.
    const SqlQuery q = PrintCounts::query(db().dialect(), QDate(2026, 3, 5), QDate(2026, 3, 5), {});
    counts.open(q.sql, q.params);
    ASSERT_EQ(counts.recordCount(), 1);
    EXPECT_EQ(counts.asString(QStringLiteral("good_no")), QStringLiteral("P5"));
    EXPECT_EQ(counts.asFloat(QStringLiteral("车间数量")), 3.0);
}

TEST_P(StockBillTest, AFailedSaveStoresNothingAndKeepsTheBillOpen)
{
    // A TBadForm whose save is made to fail, so the error box is expected instead of the print
    // question.
    FailingSave<TBadForm> w;
    show(w);
    key(Qt::Key_F8);
    line(w, QStringLiteral("P5"), QStringLiteral("2"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "数据库发生错误，请重新输入")};
        key(Qt::Key_F10);
    }
    EXPECT_EQ(bills(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item")), 0);
    // Still the starting 10; the typed line would have made it 12.
    EXPECT_EQ(goodsCounter("BadNum", QStringLiteral("P5")), 10);
    // The mode is still that of a new bill, where a successful save would have changed it to 保存.
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    EXPECT_EQ(w.Saved, 0);
}

// TEST_P only defines patterns; without this line none of them would run on an engine.
QUOM_INSTANTIATE_ENGINES(StockBillTest);
