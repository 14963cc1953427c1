#include <functional>
#include <memory>

#include "PhotoJobFixture.h"
#include "photojobs/Bad.h"
#include "photojobs/WorkShop.h"

namespace {

// A clerk at the keyboard, without the mouse: every key goes to the widget
// that has the focus, as the keyboard sends it.
class WorkshopKeysTest : public PhotoJobTest
{
protected:
    void SetUp() override
    {
        PhotoJobTest::SetUp();
        if (HasFatalFailure())
            return;
        receiptPrinter();
    }
    QWidget *focus() { return QApplication::focusWidget(); }
};

struct Window
{
    const char *caption, *kind, *counter;
    std::function<std::unique_ptr<TStockBillForm>()> make;
};
const Window windows[] = {
    {"废片登记", "废片", "BadNum", [] { return std::make_unique<TBadForm>(); }},
    {"车间出量", "车间", "WorkShopNum", [] { return std::make_unique<TWorkShopForm>(); }},
};

}

// F8 opens the first line, Enter walks goods code and quantity and opens the
// next line, Shift+Tab leaves the lines for the work time, Tab goes on to the
// memo, whose Enter saves, and Yes to the question prints the slip.
TEST_P(WorkshopKeysTest, ABillFromNewToItsSlipByKeysAlone)
{
    for (const Window &c : windows) {
        SCOPED_TRACE(c.caption);
        const double before = goodsCounter(c.counter, QStringLiteral("P5"));
        printed.clear();
        std::unique_ptr<TStockBillForm> w = c.make();
        show(*w);
        key(Qt::Key_F8);
        ASSERT_EQ(w->billMode(), QStringLiteral("新增帐单"));
        ASSERT_TRUE(inGrid(*w));
        ASSERT_EQ(w->DBGrid1->SelectedIndex(), TBillFrame::ColGoodsNo);

        for (const char *quantity : {"2", "1.5"}) {
            type(QStringLiteral("P5"));
            key(Qt::Key_Return);
            ASSERT_EQ(w->DBGrid1->SelectedIndex(), TBillFrame::ColNum);
            type(QString::fromLatin1(quantity));
            key(Qt::Key_Return);
        }
        ASSERT_EQ(w->ADOQuery2->recordCount(), 3);   // two lines, and the next one opened
        EXPECT_EQ(w->DBGrid1->SelectedIndex(), TBillFrame::ColGoodsNo);

        key(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(focus(), w->DBEdit10);
        key(Qt::Key_Home);
        type(QStringLiteral("202603051430"));
        EXPECT_EQ(w->DBEdit10->text(), QStringLiteral("2026-03-05 14:30:00"));
        key(Qt::Key_Tab);
        ASSERT_TRUE(focus() == w->DBEdit4 || w->DBEdit4->isAncestorOf(focus()));
        type(QStringLiteral("by keys"));
        {
            ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？",
                                                 QMessageBox::Yes)};
            key(Qt::Key_Return);
        }
        EXPECT_EQ(w->billMode(), QStringLiteral("保存"));
        const QString no = header(*w, "out_s_no");
        ASSERT_FALSE(no.isEmpty());
        Dataset bill(&db());
        bill.open(QStringLiteral("select out_s_type, out_s_cust_no, out_s_memo, out_s_amount, HandleTime "
                                 "from out_stock where out_s_no = ?"),
                  {no});
        ASSERT_EQ(bill.recordCount(), 1);
        EXPECT_EQ(bill.asString(QStringLiteral("out_s_type")), QString::fromUtf8(c.kind));
        EXPECT_EQ(bill.asString(QStringLiteral("out_s_cust_no")), QStringLiteral("XXXXXXXXX"));
        EXPECT_EQ(bill.asString(QStringLiteral("out_s_memo")), QStringLiteral("by keys"));
        EXPECT_EQ(bill.asMoney(QStringLiteral("out_s_amount")), Money());
        EXPECT_EQ(bill.asDateTime(QStringLiteral("HandleTime")), QDateTime(QDate(2026, 3, 5), QTime(14, 30)));
        EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item where out_s_no = ?"), {no}), 2);
        EXPECT_EQ(goodsCounter(c.counter, QStringLiteral("P5")), before + 3.5);
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_TRUE(printed[0].model.texts().join(QString()).contains(no));

        key(Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
    }
}

QUOM_INSTANTIATE_ENGINES(WorkshopKeysTest);
