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

// From New to the printed receipt by keys alone (billByKeys), through the
// preview where the shop previews its receipts.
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
        std::unique_ptr<TBillFrame> w = c.make();
        billByKeys(*w, c.preview ? QStringLiteral("消费单") : QString());
    }
}

// Enter walks the header boxes in the window's order into the lines, for a
// member and for the walk-in, whose name box comes first.
TEST_P(KeysAloneTest, EnterWalksTheHeaderIntoTheLines)
{
    {
        TOutStockFront_FM w;
        for (const char *code : {"M001", "999999999"}) {
            SCOPED_TRACE(code);
            QList<QWidget *> walk{w.DBEdit3, w.RzDBButtonEdit2, w.RzDBButtonEdit3, w.RzDBButtonEdit4,
                                  w.RzDBButtonEdit5, nullptr};
            if (QString::fromLatin1(code) == QStringLiteral("999999999"))
                walk.prepend(w.Edit1);
            enterWalks(w, QString::fromLatin1(code), walk);
            key(Qt::Key_Escape);
        }
    }
    {
        TPOSFrontForm w;
        enterWalks(w, QStringLiteral("M001"), {nullptr});
        key(Qt::Key_Escape);
        // The walk-in's name is typed first; Enter there goes on to the goods.
        enterWalks(w, QStringLiteral("999999999"), {w.Edit1, nullptr});
        EXPECT_EQ(w.DBGrid1->SelectedIndex(), TBillFrame::ColGoodsNo);
        EXPECT_EQ(w.ADOQuery2->recordCount(), 1);
        key(Qt::Key_Escape);
    }
}

// Right starts a line from the ready time and the first three staff boxes;
// in the last staff box it is the caret's.
TEST_P(KeysAloneTest, RightStartsALineFromTheReadyTimeAndTheFirstStaffBoxes)
{
    TOutStockFront_FM w;
    const QList<QPair<QWidget *, bool>> boxes{{w.DBEdit3, true},         {w.RzDBButtonEdit2, true},
                                              {w.RzDBButtonEdit3, true}, {w.RzDBButtonEdit4, true},
                                              {w.RzDBButtonEdit5, false}};
    for (const auto &[box, starts] : boxes) {
        SCOPED_TRACE(box->metaObject()->className());
        show(w);
        if (w.billMode() != QStringLiteral("新增帐单"))
            key(Qt::Key_F8);
        box->setFocus();
        key(Qt::Key_Right);
        EXPECT_EQ(inGrid(w), starts);
        key(Qt::Key_Escape);
    }
}

// The top-up and the bonus credit: F8, the customer by his card, Enter to
// the amount, Enter to the memo, and the bill saved from the keyboard, the
// one by Enter in the memo and Yes to the print question, the other by F11,
// which asks nothing, through the preview and Ctrl+P.
TEST_P(KeysAloneTest, TopUpAndBonusCreditFromNewToTheirReceipt)
{
    const struct
    {
        const char *name, *kind;
        std::function<std::unique_ptr<TMoneyInFront>()> make;
        bool byF11;
    } windows[] = {
        {"充值业务", "收款", [] { return std::make_unique<TOutStockFrontGet_FM>(); }, false},
        {"赠送金额", "优惠", [] { return std::make_unique<TOutStockFrontGetSendForm>(); }, true},
    };
    for (const auto &c : windows) {
        SCOPED_TRACE(c.name);
        printed.clear();
        DataModule1->Preview = c.byF11;
        const Money left = Money::parse(amount("LeftAmount", QStringLiteral("M001")));
        const Money paid = Money::parse(amount("PaidAmount", QStringLiteral("M001")));
        std::unique_ptr<TMoneyInFront> w = c.make();
        show(*w);
        EXPECT_EQ(w->billMode(), QStringLiteral("保存"));
        key(Qt::Key_F8);
        ASSERT_EQ(QApplication::focusWidget(), w->RzDBButtonEdit1);
        type(QStringLiteral("C-9001"));
        key(Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), w->DBEdit9);
        EXPECT_EQ(header(*w, "out_s_cust_no"), QStringLiteral("M001"));
        EXPECT_EQ(w->RzEdit2->text(), left.toString());
        type(QStringLiteral("150"));
        key(Qt::Key_Return);
        ASSERT_TRUE(QApplication::focusWidget() == w->DBEdit4 || w->DBEdit4->isAncestorOf(QApplication::focusWidget()));
        EXPECT_EQ(w->RzEdit3->text(), (left + Money::parse(QStringLiteral("150"))).toString());
        type(QStringLiteral("topped up by keys"));
        {
            ScriptedDialogs boxes;
            if (c.byF11) {
                boxes.expect(previewPrintedByKeys(QStringLiteral("收款单")));
                key(Qt::Key_F11);
            } else {
                boxes.expect(ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？",
                                            QMessageBox::Yes));
                key(Qt::Key_Return);
            }
        }
        EXPECT_EQ(w->billMode(), QStringLiteral("保存"));
        const QString no = header(*w, "out_s_no");
        ASSERT_FALSE(no.isEmpty());
        EXPECT_EQ(stored("out_s_type", no), QString::fromUtf8(c.kind));
        EXPECT_EQ(stored("out_s_cust_no", no), QStringLiteral("M001"));
        EXPECT_EQ(stored("out_s_memo", no), QStringLiteral("topped up by keys"));
        EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("select out_s_thispaid from out_stock where out_s_no = ?"), {no})),
                  Money::parse(QStringLiteral("150")));
        EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("select out_s_unpaid from out_stock where out_s_no = ?"), {no})),
                  Money::parse(QStringLiteral("-150")));
        EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), (left + Money::parse(QStringLiteral("150"))).toString());
        EXPECT_EQ(amount("PaidAmount", QStringLiteral("M001")), (paid + Money::parse(QStringLiteral("150"))).toString());
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_TRUE(printed[0].model.texts().join(QString()).contains(no));
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        key(Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
    }
}

// The gift window has no function keys: its buttons are reached with Tab,
// from the memo on, and pressed with Space. The customer's Enter opens the
// first line and waits on 新增明细, whose Enter leads into it; Tab leaves the
// lines for the memo, where Enter saves nothing.
TEST_P(KeysAloneTest, TheGiftFromNewToItsReceiptByTabAndSpace)
{
    DataModule1->Preview = true;
    TSendForm w;
    show(w);
    auto press = [&](QPushButton *button) {
        for (int i = 0; i < 40 && QApplication::focusWidget() != button; ++i)
            key(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), button) << button->text().toStdString();
        key(Qt::Key_Space);
    };
    press(w.RzBitBtn7);
    ASSERT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    ASSERT_EQ(QApplication::focusWidget(), w.RzDBButtonEdit1);
    type(QStringLiteral("M001"));
    key(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), w.RzBitBtn5);
    EXPECT_EQ(w.RzEdit1->text(), QStringLiteral("王芳"));
    key(Qt::Key_Return);
    ASSERT_TRUE(inGrid(w));
    type(QStringLiteral("P5"));
    key(Qt::Key_Return);
    ASSERT_EQ(w.DBGrid1->SelectedIndex(), lineColumn(w, "out_s_num"));
    type(QStringLiteral("2"));
    key(Qt::Key_Return);
    ASSERT_EQ(w.ADOQuery2->recordCount(), 2);   // the line, and the next one opened
    key(Qt::Key_Tab);
    ASSERT_TRUE(QApplication::focusWidget() == w.DBEdit4 || w.DBEdit4->isAncestorOf(QApplication::focusWidget()));
    type(QStringLiteral("gift by keys"));
    key(Qt::Key_Return);
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    EXPECT_EQ(bills(), 0);
    key(Qt::Key_Tab);   // from the memo on to 保存, which asks nothing
    ASSERT_EQ(QApplication::focusWidget(), w.RzBitBtn12);
    key(Qt::Key_Space);
    EXPECT_EQ(w.billMode(), QStringLiteral("保存"));
    const QString no = header(w, "out_s_no");
    ASSERT_FALSE(no.isEmpty());
    EXPECT_EQ(stored("out_s_type", no), QStringLiteral("赠送"));
    EXPECT_EQ(stored("out_s_memo", no), QStringLiteral("gift by keys"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item where out_s_no = ? and out_s_good_no = 'P5' "
                                   "and out_s_num = 2"),
                    {no}),
              1);
    EXPECT_TRUE(printed.empty());
    {
        ScriptedDialogs boxes{previewPrintedByKeys(QStringLiteral("赠送单"))};
        press(w.RzBitBtn1);   // 打印
    }
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(printed[0].model.texts().join(QString()).contains(no));
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    key(Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

// The counter bill windows cover the work area of the screen without a
// title bar, and at the shop's smallest screens show their header and every
// column of their lines whole.
TEST_P(KeysAloneTest, CounterBillWindowsOpenBorderlessOverTheWorkArea)
{
    for (const auto &[name, make] : counterWindows) {
        SCOPED_TRACE(name);
        std::unique_ptr<TBillFrame> w = make();
        seenWhole(*w, QString::fromUtf8(name));
        key(Qt::Key_Escape);
    }
}

QUOM_INSTANTIATE_ENGINES(KeysAloneTest);
