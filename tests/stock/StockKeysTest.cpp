#include <functional>
#include <memory>

#include "StockFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "stock/DistributeStock.h"
#include "stock/InStock.h"

namespace {

struct Window
{
    const char *caption;
    std::function<std::unique_ptr<TStockBillFrame>()> make;
    std::function<void()> header;   // from New to the lines
    QString receivedAt;             // the site InNum rises at
    const char *thisPaid;           // typed in 本单付款; none: the window has no such field
};

// A clerk at the keyboard, without the mouse: every key goes to the widget
// that has the focus, as the keyboard sends it.
class StockKeysTest : public StockTest
{
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        if (HasFatalFailure())
            return;
        db().exec(QStringLiteral("insert into Register(ComputerNo, Head, [Position]) values ('PC-2', 'B', '门市2')"));
    }

    static QWidget *focus() { return QApplication::focusWidget(); }
    static void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(focus() ? focus() : QApplication::activeWindow(), Qt::Key(k), mods);
    }
    static void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClicks(focus() ? focus() : QApplication::activeWindow(), QString(c));
    }
    static bool inGrid(TStockBillFrame &w) { return w.DBGrid1->owns(focus()); }
    static bool inMemo(TStockBillFrame &w) { return focus() == w.DBEdit4 || w.DBEdit4->isAncestorOf(focus()); }

    // The receipt and the transfer, each with the keys from New to its lines.
    static QList<Window> windows()
    {
        return {
            {"入库管理", [] { return std::make_unique<TInStock_FM>(); },
             [] {
                 type(QStringLiteral("S01"));   // over the placeholder, which New selects
                 key(Qt::Key_Return);
             },
             QStringLiteral("门市1"), "5"},
            {"调拨管理", [] { return std::make_unique<TDistributeStockForm>(); },
             [] {
                 key(Qt::Key_Down);   // 门市2, the one other workstation's site
                 key(Qt::Key_Return);   // on to 调出位置, this workstation's site
                 key(Qt::Key_Return);
             },
             QStringLiteral("门市2"), nullptr},
        };
    }
};

}

// Opened, the window's 新增帐单 has the focus and Enter presses it; the
// header is typed and Enter goes on into the lines, whose Enter walks
// goods code, quantity, discount, price and amount into the next line;
// Shift+Tab leaves the lines for the header field before them and Tab goes
// on to what is paid and the memo, whose Enter saves and leaves the focus
// on 新增帐单 for the next. Esc closes.
TEST_P(StockKeysTest, ADocumentFromNewToItsSaveByKeysAlone)
{
    for (const Window &c : windows()) {
        SCOPED_TRACE(c.caption);
        const double received = counter("InNum", QStringLiteral("G1"), c.receivedAt);
        const double sent = counter("PosNum", QStringLiteral("G1"), QStringLiteral("门市1"));
        std::unique_ptr<TStockBillFrame> w = c.make();
        show(*w);
        ASSERT_EQ(focus(), w->RzBitBtn7);
        key(Qt::Key_Return);
        ASSERT_EQ(w->billMode(), QStringLiteral("新增帐单"));
        c.header();
        ASSERT_TRUE(inGrid(*w));
        ASSERT_EQ(w->DBGrid1->SelectedIndex(), TStockBillFrame::ColGoodsNo);

        type(QStringLiteral("G1"));
        key(Qt::Key_Return);
        ASSERT_EQ(w->DBGrid1->SelectedIndex(), TStockBillFrame::ColNum);
        type(QStringLiteral("4"));
        for (int i = 0; i < 4; ++i)
            key(Qt::Key_Return);
        ASSERT_EQ(w->ADOQuery2->recordCount(), 2);   // the line, and the next one opened
        EXPECT_EQ(w->ADOQuery1->asMoney(QStringLiteral("in_s_amount")).toString(), QStringLiteral("10.00"));

        // Back to the header and on again: the line opened and not typed in goes.
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_FALSE(inGrid(*w));
        EXPECT_EQ(w->ADOQuery2->recordCount(), 1);
        key(Qt::Key_Tab);
        if (c.thisPaid) {
            ASSERT_EQ(focus(), w->DBEdit6);
            type(QString::fromLatin1(c.thisPaid));   // over the total, which Tab selects
            key(Qt::Key_Return);
        }
        ASSERT_TRUE(inMemo(*w));
        type(QStringLiteral("by keys"));
        key(Qt::Key_Return);

        EXPECT_EQ(w->billMode(), QStringLiteral("保存"));
        const QString no = w->ADOQuery1->asString(QStringLiteral("in_s_no"));
        ASSERT_FALSE(no.isEmpty());
        EXPECT_EQ(inStock("in_s_memo", no), QStringLiteral("by keys"));
        EXPECT_EQ(inStock("Position", no), c.receivedAt);
        EXPECT_EQ(money("in_stock", "in_s_amount", "in_s_no", no), QStringLiteral("10.00"));
        EXPECT_EQ(money("in_stock", "in_s_thispaid", "in_s_no", no),
                  c.thisPaid ? QStringLiteral("5.00") : QStringLiteral("10.00"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from in_stock_item where in_s_no = ?"), {no}), 1);
        EXPECT_EQ(counter("InNum", QStringLiteral("G1"), c.receivedAt), received + 4);
        if (!c.thisPaid) {
            // The sending half at this workstation's site.
            const QString billNo = inStock("in_s_prepaid_no", no);
            EXPECT_EQ(money("out_stock", "out_s_amount", "out_s_no", billNo), QStringLiteral("10.00"));
            EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item where out_s_no = ?"), {billNo}), 1);
            EXPECT_EQ(counter("PosNum", QStringLiteral("G1"), QStringLiteral("门市1")), sent + 4);
        }

        // The next one starts with Enter; Esc drops it and closes.
        ASSERT_EQ(focus(), w->RzBitBtn7);
        key(Qt::Key_Return);
        EXPECT_EQ(w->billMode(), QStringLiteral("新增帐单"));
        key(Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->billMode(), QStringLiteral("保存"));
    }
}

// A code put right after its refusal is priced by its Enter, and a discount
// that is no number is refused at its own Enter, the cursor left on it.
TEST_P(StockKeysTest, ALineByKeysIsPricedOnceItsCodeIsRightAndRefusesADiscountThatIsNoNumber)
{
    TInStock_FM w;
    show(w);
    key(Qt::Key_Return);
    type(QStringLiteral("S01"));
    key(Qt::Key_Return);
    ASSERT_TRUE(inGrid(w));
    type(QStringLiteral("G9"));
    {
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "没有此编码的商品，请重新输入编码！"}};
        key(Qt::Key_Return);
        EXPECT_TRUE(boxes.done());
    }
    ASSERT_EQ(w.DBGrid1->SelectedIndex(), TStockBillFrame::ColGoodsNo);
    type(QStringLiteral("G2"));
    key(Qt::Key_Return);
    ASSERT_EQ(w.DBGrid1->SelectedIndex(), TStockBillFrame::ColNum);
    EXPECT_EQ(w.ADOQuery2->asMoney(QStringLiteral("in_s_price")).toString(), QStringLiteral("10.00"));
    type(QStringLiteral("2"));
    key(Qt::Key_Return);
    ASSERT_EQ(w.DBGrid1->SelectedIndex(), TStockBillFrame::ColDiscount);
    type(QStringLiteral("0.x"));
    {
        ScriptedDialogs boxes{{QMessageBox::Critical, AppTitle, "'0.x' 不是有效的数值"}};
        key(Qt::Key_Return);
        EXPECT_TRUE(boxes.done());
    }
    EXPECT_EQ(w.DBGrid1->SelectedIndex(), TStockBillFrame::ColDiscount);
    type(QStringLiteral("0.5"));
    key(Qt::Key_Return);
    EXPECT_EQ(w.DBGrid1->SelectedIndex(), TStockBillFrame::ColPrice);
    EXPECT_EQ(w.ADOQuery2->asMoney(QStringLiteral("in_s_price")).toString(), QStringLiteral("5.00"));
    EXPECT_EQ(w.ADOQuery2->asMoney(QStringLiteral("in_s_amount")).toString(), QStringLiteral("10.00"));
}

// An emptied discount is no discount, as "0.x" is none: refused at its
// Enter and at the save alike, the cursor left on it, and never taken as 0
// to price the goods at nothing. Text the cell refuses at the save stops
// the save too.
TEST_P(StockKeysTest, AnEmptiedDiscountIsRefusedAsTextTheCellDoesNotTake)
{
    const auto retype = [](const QString &text) {
        key(Qt::Key_F2);   // the cell's editor, over what the cell holds
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_Delete);
        type(text);
    };
    for (const Window &c : windows()) {
        SCOPED_TRACE(c.caption);
        std::unique_ptr<TStockBillFrame> w = c.make();
        show(*w);
        key(Qt::Key_Return);
        c.header();
        type(QStringLiteral("G2"));   // 10.00 on the list
        key(Qt::Key_Return);
        type(QStringLiteral("2"));
        key(Qt::Key_Return);
        ASSERT_EQ(w->DBGrid1->SelectedIndex(), TStockBillFrame::ColDiscount);
        const auto line = [&w](const char *field) { return w->ADOQuery2->asMoney(QLatin1String(field)).toString(); };

        retype(QString());
        {
            ScriptedDialogs boxes{{QMessageBox::Critical, AppTitle, "'' 不是有效的数值"}};
            key(Qt::Key_Return);
            EXPECT_TRUE(boxes.done());
        }
        EXPECT_EQ(w->DBGrid1->SelectedIndex(), TStockBillFrame::ColDiscount);
        EXPECT_EQ(line("in_s_price"), QStringLiteral("10.00"));
        EXPECT_EQ(line("in_s_amount"), QStringLiteral("20.00"));
        // Saved regardless, and with "0.x" typed over it and no Enter.
        for (const char *typed : {"", "0.x"}) {
            SCOPED_TRACE(typed);
            if (*typed)
                retype(QLatin1String(typed));
            ScriptedDialogs boxes{{QMessageBox::Critical, AppTitle, QStringLiteral("'%1' 不是有效的数值").arg(QLatin1String(typed))}};
            w->RzBitBtn12->click();
            EXPECT_TRUE(boxes.done());
            EXPECT_EQ(w->billMode(), QStringLiteral("新增帐单"));
            EXPECT_EQ(w->DBGrid1->SelectedIndex(), TStockBillFrame::ColDiscount);
            EXPECT_EQ(count(QStringLiteral("select count(*) from in_stock")), 0);
        }

        retype(QStringLiteral("0.5"));
        key(Qt::Key_Return);
        EXPECT_EQ(line("in_s_price"), QStringLiteral("5.00"));
        w->RzBitBtn12->click();
        ASSERT_EQ(w->billMode(), QStringLiteral("保存"));
        const QString no = w->ADOQuery1->asString(QStringLiteral("in_s_no"));
        EXPECT_EQ(money("in_stock_item", "in_s_price", "in_s_no", no), QStringLiteral("5.00"));
        EXPECT_EQ(money("in_stock_item", "in_s_discount", "in_s_no", no), QStringLiteral("0.50"));
        EXPECT_EQ(money("in_stock", "in_s_amount", "in_s_no", no), QStringLiteral("10.00"));
        db().exec(QStringLiteral("delete from in_stock_item"));
        db().exec(QStringLiteral("delete from in_stock"));
    }
}

QUOM_INSTANTIATE_ENGINES(StockKeysTest);
