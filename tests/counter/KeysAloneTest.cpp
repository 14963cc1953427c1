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
