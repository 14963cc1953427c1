#include <QLayout>
#include <QScreen>
#include <functional>

#include "counter/OutStockFront.h"
#include "counter/OutStockFrontGet.h"
#include "counter/POSFront.h"
#include "counter/SendForm.h"
#include "tests/counter/BillFrameFixture.h"

namespace {

// A clerk at the keyboard, without the mouse: every key goes to the widget
// that has the focus, as the keyboard sends it.
class KeysAloneTest : public BillFrameTest
{
protected:
    void SetUp() override
    {
        BillFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        addCounterShop();
        receiptPrinter();
    }

    static void type(const QString &text)
    {
        for (const QChar c : text) {
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
            QTest::keyClicks(target, QString(c));
        }
    }
    static bool inGrid(TBillFrame &w) { return w.DBGrid1->owns(QApplication::focusWidget()); }

    struct Window
    {
        const char *name;
        std::function<std::unique_ptr<TBillFrame>()> make;
        bool preview;   // the receipt shows in the preview first
    };
};

const QList<QPair<const char *, std::function<std::unique_ptr<TBillFrame>()>>> counterWindows{
    {"直接取件", [] { return std::make_unique<TOutStockFront_FM>(); }},
    {"POS销售", [] { return std::make_unique<TPOSFrontForm>(); }},
    {"赠送业务", [] { return std::make_unique<TSendForm>(); }},
    {"充值业务", [] { return std::make_unique<TOutStockFrontGet_FM>(); }},
    {"赠送金额", [] { return std::make_unique<TOutStockFrontGetSendForm>(); }},
};

}

// From New to the printed receipt by keys alone: Enter walks the header into
// the lines, Shift+Tab leaves the lines without touching the price of the
// line before, Tab goes on to 实际收款, Enter to the memo, and Enter there
// saves; the print question takes Yes and the receipt prints, through the
// preview on Ctrl+P where the shop previews its receipts.
TEST_P(KeysAloneTest, EveryCounterBillFromNewToItsReceipt)
{
    const QList<Window> windows{
        {"直接取件", [] { return std::make_unique<TOutStockFront_FM>(); }, false},
        {"直接取件", [] { return std::make_unique<TOutStockFront_FM>(); }, true},
        {"POS销售", [] { return std::make_unique<TPOSFrontForm>(); }, false},
    };
    for (const Window &c : windows) {
        SCOPED_TRACE(std::string(c.name) + (c.preview ? " with the preview" : ""));
        DataModule1->Preview = c.preview;
        printed.clear();
        std::unique_ptr<TBillFrame> w = c.make();
        show(*w);
        key(Qt::Key_F8);
        ASSERT_EQ(w->billMode(), QStringLiteral("新增帐单"));
        ASSERT_EQ(QApplication::focusWidget(), w->RzDBButtonEdit1);
        type(QStringLiteral("M001"));
        key(Qt::Key_Return);
        for (int i = 0; i < 8 && !inGrid(*w); ++i)
            key(Qt::Key_Return);
        ASSERT_TRUE(inGrid(*w));

        type(QStringLiteral("P5"));
        key(Qt::Key_Return);
        ASSERT_EQ(w->DBGrid1->SelectedIndex(), TBillFrame::ColNum);
        type(QStringLiteral("2"));
        for (int i = 0; i < 3 && w->ADOQuery2->recordCount() < 2; ++i)
            key(Qt::Key_Return);
        ASSERT_EQ(w->ADOQuery2->recordCount(), 2);   // the line, and the next one opened
        EXPECT_EQ(money(*w, "out_s_amount"), QStringLiteral("30.00"));

        // Shift+Tab leaves the grid for the header field before the money.
        type(QStringLiteral("9"));   // typed into the new line's goods code, then left
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_FALSE(inGrid(*w));
        EXPECT_EQ(w->ADOQuery2->recordCount(), 2);   // a typed line stays; the save drops its unknown code
        w->ADOQuery2->first();
        EXPECT_EQ(w->ADOQuery2->asMoney(QStringLiteral("out_s_price")).toString(), QStringLiteral("15.00"));

        key(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), w->DBEdit8);
        type(QStringLiteral("30"));
        key(Qt::Key_Return);
        ASSERT_TRUE(w->DBEdit4->isAncestorOf(QApplication::focusWidget())
                    || QApplication::focusWidget() == w->DBEdit4);
        type(QStringLiteral("paid by keys"));
        {
            ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？",
                                                 QMessageBox::Yes)};
            if (c.preview)
                boxes.expect(ExpectedDialog::modal("消费单", [](QDialog *preview) {
                    preview->show();
                    preview->activateWindow();
                    EXPECT_TRUE(QTest::qWaitFor([preview] { return preview->isActiveWindow(); }));
                    key(Qt::Key_P, Qt::ControlModifier);
                    const int result = preview->isVisible() ? -1 : preview->result();
                    preview->hide();
                    return result;
                }));
            key(Qt::Key_Return);
        }
        EXPECT_EQ(w->billMode(), QStringLiteral("保存"));
        const QString billNo = header(*w, "out_s_no");
        ASSERT_FALSE(billNo.isEmpty());
        EXPECT_EQ(stored("out_s_memo", billNo), QStringLiteral("paid by keys"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item where out_s_no = '%1'").arg(billNo)), 1);
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_TRUE(printed[0].model.texts().join(QString()).contains(billNo));
        show(*w);   // the preview gone, the bill window has the keyboard again
        key(Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
    }
}

// The counter bill windows cover the work area of the screen without a
// title bar, and at the shop's smallest screens show their header and every
// column of their lines whole.
TEST_P(KeysAloneTest, CounterBillWindowsOpenBorderlessOverTheWorkArea)
{
    for (const auto &[name, make] : counterWindows) {
        SCOPED_TRACE(name);
        std::unique_ptr<TBillFrame> w = make();
        show(*w);
        EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
        EXPECT_EQ(w->geometry(), w->screen()->availableGeometry());
        for (const QSize screen : {QSize(1024, 768), QSize(1366, 768)}) {
            SCOPED_TRACE(screen.width());
            w->setGeometry(QRect(QPoint(0, 0), screen));
            w->layout()->activate();
            if (w->rules().lines)
                EXPECT_LE(w->DBGrid1->fullWidth(), w->DBGrid1->width());
            for (QWidget *field : w->Panel2->findChildren<QWidget *>()) {
                // A box's own parts (its find button) are the box's to lay out.
                if (!field->isVisibleTo(w.get()) || qobject_cast<QLineEdit *>(field->parentWidget()))
                    continue;
                const QRect shown(field->mapTo(w.get(), QPoint(0, 0)), field->size());
                EXPECT_TRUE(w->rect().contains(shown)) << field->metaObject()->className();
                EXPECT_GE(field->width(), field->minimumSizeHint().width()) << field->metaObject()->className();
            }
            if (const char *dir = getenv("QUOM_SCREENSHOTS"))
                w->grab().save(QStringLiteral("%1/%2-%3.png")
                                   .arg(QString::fromLocal8Bit(dir), QString::fromUtf8(name))
                                   .arg(screen.width()));
        }
        key(Qt::Key_Escape);
    }
}

QUOM_INSTANTIATE_ENGINES(KeysAloneTest);
