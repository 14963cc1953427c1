#include <functional>
#include <memory>

#include "PhotoJobFixture.h"
#include "photojobs/CPQJ.h"
#include "photojobs/CPYW.h"
#include "photojobs/GetHandle.h"
#include "photojobs/HandleCheck.h"
#include "photojobs/OutStockFrontCheck.h"

namespace {
class JobBillTest : public PhotoJobTest
{
};

QDateTime wholeSeconds(const QDateTime &t)
{
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}
}

TEST_P(JobBillTest, ShowStartsNothingAndNewStartsEachKindOfBill)
{
    DataModule1->NOOrder = 1;   // neither window draws its number at New
    const QString preset = QStringLiteral("DG") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const struct
    {
        const char *window;
        std::function<std::unique_ptr<TBillFrame>()> make;
        const char *kind, *customer;
        int readyDays;        // the ready time after the bill time
        bool handleTime;      // stamped with the bill time
        QString continued;    // the job box preset
    } cases[] = {
        {"冲片业务", [] { return std::make_unique<TCPYWForm>(); }, "冲片", "999999999", 1, false, QString()},
        {"冲片取件", [] { return std::make_unique<TCPQJForm>(); }, "冲片取件", "", 0, true, preset},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        std::unique_ptr<TBillFrame> w = c.make();
        show(*w);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.window));
        EXPECT_EQ(w->billMode(), QStringLiteral("保存"));
        EXPECT_EQ(w->ADOQuery1->recordCount(), 0);
        EXPECT_FALSE(w->RzBitBtn12->isEnabled());

        const QDateTime before = wholeSeconds(DataModule1->GetServerTime());
        key(Qt::Key_F8);
        const QDateTime after = DataModule1->GetServerTime();
        EXPECT_EQ(w->billMode(), QStringLiteral("新增帐单"));
        EXPECT_EQ(header(*w, "out_s_type"), QString::fromUtf8(c.kind));
        EXPECT_TRUE(header(*w, "out_s_no").isEmpty());
        EXPECT_EQ(header(*w, "out_s_cust_no"), QString::fromUtf8(c.customer));
        EXPECT_EQ(header(*w, "out_s_prepaid_no"), c.continued);
        EXPECT_EQ(header(*w, "Position"), site());
        const QDateTime time = w->ADOQuery1->asDateTime(QStringLiteral("out_s_time"));
        EXPECT_EQ(time.time().msec(), 0);
        EXPECT_TRUE(time >= before && time <= after) << time.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(w->ADOQuery1->asDateTime(QStringLiteral("out_s_readytime")), time.addDays(c.readyDays));
        EXPECT_EQ(w->ADOQuery1->isNull(QStringLiteral("HandleTime")), !c.handleTime);
        if (c.handleTime) {
            EXPECT_EQ(w->ADOQuery1->asDateTime(QStringLiteral("HandleTime")), time);
        }
        EXPECT_FALSE(w->RzBitBtn7->isEnabled());
        key(Qt::Key_Escape);
    }
}

// No window of the photo jobs starts a line by Right: in the masked time
// boxes it moves the caret, in the staff boxes it is the box's own.
TEST_P(JobBillTest, RightArrowIsTheBoxsOwnAndTheLineNumberIsShown)
{
    const struct
    {
        const char *window;
        std::function<std::unique_ptr<TBillFrame>()> make;
        std::function<QLineEdit *(TBillFrame &)> box;
        bool itemNoShown;   // 服务项目序号
    } cases[] = {
        {"冲片业务", [] { return std::make_unique<TCPYWForm>(); }, [](TBillFrame &w) { return w.DBEdit3; }, true},
        {"冲片取件", [] { return std::make_unique<TCPQJForm>(); }, [](TBillFrame &w) { return w.DBEdit3; }, true},
        {"预收取件", [] { return std::make_unique<TOutStockFrontCheck_FM>(); },
         [](TBillFrame &w) { return w.RzDBButtonEdit2; }, false},
        {"待取整理", [] { return std::make_unique<TGetHandleForm>(); },
         [](TBillFrame &w) { return w.RzDBButtonEdit2; }, true},
        {"整理取件", [] { return std::make_unique<THandleCheckForm>(); },
         [](TBillFrame &w) { return w.RzDBButtonEdit2; }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        std::unique_ptr<TBillFrame> w = c.make();
        show(*w);
        if (w->billMode() != QStringLiteral("新增帐单"))
            key(Qt::Key_F8);
        EXPECT_EQ(w->DBGrid1->isColumnHidden(1), !c.itemNoShown);
        // Sent to the box itself: the focus stays where New put it, so no
        // look-up of a continued bill runs on the way.
        QLineEdit *box = c.box(*w);
        box->setCursorPosition(0);
        const int lines = w->ADOQuery2->isOpen() ? w->ADOQuery2->recordCount() : 0;
        {
            ScriptedDialogs none;
            QTest::keyClick(box, Qt::Key_Right);
        }
        EXPECT_EQ(w->ADOQuery2->isOpen() ? w->ADOQuery2->recordCount() : 0, lines);
        if (!box->text().isEmpty()) {
            EXPECT_EQ(box->cursorPosition(), 1);
        }
        w->Closing = true;
        w->close();
    }
}

// Save before a bill was found writes nothing and leaves the window at rest
// with its number box closed until New. The pick-ups first look up the
// number in the box, as leaving it would: the preset alone names no bill.
TEST_P(JobBillTest, SaveWithoutAFoundBillRests)
{
    const struct
    {
        const char *window;
        std::function<std::unique_ptr<TBillFrame>()> make;
        const char *question;   // the look-up's; none: nothing is looked up
    } cases[] = {
        {"预收取件", [] { return std::make_unique<TOutStockFrontCheck_FM>(); }, "查无此预收款单,是否继续？"},
        {"待取整理", [] { return std::make_unique<TGetHandleForm>(); }, nullptr},
        {"整理取件", [] { return std::make_unique<THandleCheckForm>(); }, "查无此待取整理单,是否继续？"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        std::unique_ptr<TBillFrame> w = c.make();
        show(*w);
        ASSERT_EQ(w->billMode(), QStringLiteral("新增帐单"));
        QWidget *numberBox = QApplication::focusWidget();
        ASSERT_TRUE(numberBox && numberBox->isEnabled());
        {
            ScriptedDialogs boxes;
            if (c.question)
                boxes.expect(ExpectedDialog(QMessageBox::Critical, "错误", c.question, QMessageBox::Ok));
            key(Qt::Key_F10);
        }
        EXPECT_EQ(w->billMode(), QStringLiteral("保存"));
        EXPECT_FALSE(numberBox->isEnabled());
        EXPECT_EQ(w->Saved, 0);
        EXPECT_EQ(bills(), 0);
        key(Qt::Key_F8);
        EXPECT_TRUE(numberBox->isEnabled());
        w->Closing = true;
        w->close();
    }
}

QUOM_INSTANTIATE_ENGINES(JobBillTest);
