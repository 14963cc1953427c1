#include <functional>
#include <memory>

#include "PhotoJobFixture.h"
#include "photojobs/Bad.h"
#include "photojobs/PhotoNum.h"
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

// The print question as a desktop without a window manager shows it: the
// box takes the activation from the bill window and, closed, gives it to
// nobody. Answered No.
class PrintQuestionBox
{
public:
    PrintQuestionBox()
    {
        m_previous = Dialogs::setHandler([this](const Dialogs::Request &r) {
            EXPECT_EQ(r.text, QStringLiteral("该单据保存成功！是否打印帐单？"));
            ++asked;
            QDialog box;
            box.show();
            box.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
            box.hide();
            QCoreApplication::processEvents();
            return Dialogs::Answer{QMessageBox::No};
        });
    }
    ~PrintQuestionBox() { Dialogs::setHandler(m_previous); }
    int asked = 0;

private:
    Dialogs::Handler m_previous;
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

// After a saved bill and its print question F8 begins the next bill as it
// began the first: the goods code's Enter goes on to the quantity, the
// quantity stays on the line, the work time stays the bill's time, and the
// print counts find the bill on its day. Keys go where the window sends
// them, to its focused field, whether or not the desktop made it active.
TEST_P(WorkshopKeysTest, EveryBillOfTheWindowIsKeyedAsItsFirst)
{
    db().exec(QStringLiteral("update good_master set good_type = '' where good_no = 'P5'"));
    for (const Window &c : windows) {
        SCOPED_TRACE(c.caption);
        std::unique_ptr<TStockBillForm> w = c.make();
        show(*w);
        const auto press = [&w](int k) {
            QWidget *target = w->focusWidget() ? w->focusWidget() : w.get();
            QTest::keyClick(target, Qt::Key(k));
        };
        const auto typeIn = [&w](const QString &text) {
            for (const QChar ch : text)
                QTest::keyClicks(w->focusWidget() ? w->focusWidget() : w.get(), QString(ch));
        };
        QStringList numbers;
        for (const char *quantity : {"2", "5"}) {
            SCOPED_TRACE(quantity);
            press(Qt::Key_F8);
            ASSERT_EQ(w->billMode(), QStringLiteral("新增帐单"));
            ASSERT_TRUE(w->DBGrid1->owns(w->focusWidget()));
            typeIn(QStringLiteral("P5"));
            press(Qt::Key_Return);
            ASSERT_TRUE(w->DBGrid1->owns(w->focusWidget()))
                << (w->focusWidget() ? w->focusWidget()->objectName().toStdString() : std::string("no field"));
            ASSERT_EQ(w->DBGrid1->SelectedIndex(), TBillFrame::ColNum);
            typeIn(QString::fromLatin1(quantity));
            press(Qt::Key_Return);
            ASSERT_EQ(w->ADOQuery2->recordCount(), 2);   // the line, and the next one opened
            PrintQuestionBox box;
            press(Qt::Key_F10);
            ASSERT_EQ(box.asked, 1);
            ASSERT_EQ(w->billMode(), QStringLiteral("保存"));
            numbers << header(*w, "out_s_no");
            EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        }
        for (int i = 0; i < numbers.size(); ++i) {
            SCOPED_TRACE(numbers[i].toStdString());
            Dataset bill(&db());
            bill.open(QStringLiteral("select m.out_s_time, m.HandleTime, i.out_s_num from out_stock m "
                                     "join out_stock_item i on i.out_s_no = m.out_s_no where m.out_s_no = ?"),
                      {numbers[i]});
            ASSERT_EQ(bill.recordCount(), 1);
            EXPECT_EQ(bill.asFloat(QStringLiteral("out_s_num")), i == 0 ? 2.0 : 5.0);
            EXPECT_EQ(bill.asDateTime(QStringLiteral("HandleTime")), bill.asDateTime(QStringLiteral("out_s_time")));
        }
        const QDate today = DataModule1->GetServerTime().date();
        Dataset counts(&db());
        const SqlQuery q = PrintCounts::query(db().dialect(), today, today, {});
        counts.open(q.sql, q.params);
        ASSERT_EQ(counts.recordCount(), 1);
        EXPECT_EQ(counts.asFloat(QString::fromUtf8(QByteArray(c.kind) == "废片" ? "废片数量" : "车间数量")), 7.0);
        w->close();
    }
}

QUOM_INSTANTIATE_ENGINES(WorkshopKeysTest);
