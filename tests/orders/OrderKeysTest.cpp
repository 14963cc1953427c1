#include <QTreeView>
#include <functional>

#include "orders/Checksign.h"
#include "orders/OrderForm.h"
#include "orders/OrdersSchema.h"
#include "orders/Sign.h"
#include "orders/Signmoney.h"
#include "tests/counter/BillFrameFixture.h"

namespace {

class OrderKeysTest : public BillFrameTest
{
protected:
    void SetUp() override
    {
        registerOrdersSchema();
        BillFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        addCounterShop();
        receiptPrinter();
        // Room on account for the slips, and slips open for the settlement.
        db().exec(QStringLiteral("update customer_master set rate = 1000 where cust_no = 'M001'"));
        db().exec(QStringLiteral("insert into CustomerSign(CustomerNo, GoodsNo, SignNum, UnCheckSignNum) "
                                 "values ('M001', 'P5', 5, 5)"));
    }
};

}

TEST_P(OrderKeysTest, EveryOrderBillFromNewToItsReceipt)
{
    struct Window
    {
        const char *name;
        std::function<std::unique_ptr<TBillFrame>()> make;
        ByKeys how;
    };
    const QList<Window> windows{
        {"订单管理", [] { return std::make_unique<TOrderForm>(); }, {.paidBox = false}},   // 本单预收 only for 预收
        {"金额签单", [] { return std::make_unique<TSignMoneyForm>(); }, {.paidBox = false}},
        {"数量签单", [] { return std::make_unique<TSIGNForm>(); }, {.amount = QStringLiteral("0.00"), .paidBox = false}},
        {"签单结帐", [] { return std::make_unique<TCheckSignForm>(); },
         // Enter shows the customer's open slips, the next Enter goes on to the lines.
         {.toLines = [](TBillFrame &w) {
             ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(static_cast<TCheckSignForm &>(w).DBGrid2->view()));
             key(Qt::Key_Return);
             ASSERT_TRUE(inGrid(w));
         }}},
    };
    for (const Window &c : windows) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TBillFrame> w = c.make();
        billByKeys(*w, c.how);
    }
}

// Enter walks each window's header boxes in its order into the lines; Right
// in the ready time starts a line in the order window only, the credit
// windows leave it to the caret.
TEST_P(OrderKeysTest, EnterWalksTheHeaderIntoTheLines)
{
    {
        SCOPED_TRACE("订单管理");
        TOrderForm w;
        enterWalks(w, QStringLiteral("M001"), {w.DBEdit3, nullptr});
        key(Qt::Key_Escape);
        enterWalks(w, QStringLiteral("999999999"), {w.Edit1, w.DBEdit3});
        key(Qt::Key_Right);
        EXPECT_TRUE(inGrid(w));
        key(Qt::Key_Escape);
    }
    {
        SCOPED_TRACE("金额签单");
        TSignMoneyForm w;
        enterWalks(w, QStringLiteral("M001"), {w.DBEdit3, w.RzDBButtonEdit2, w.RzDBButtonEdit3, w.RzDBButtonEdit4, nullptr});
        key(Qt::Key_Escape);
        enterWalks(w, QStringLiteral("999999999"), {w.Edit1, w.DBEdit3});
        key(Qt::Key_Right);
        EXPECT_EQ(QApplication::focusWidget(), w.DBEdit3);
        key(Qt::Key_Escape);
    }
    {
        SCOPED_TRACE("数量签单");
        TSIGNForm w;
        enterWalks(w, QStringLiteral("M001"), {w.DBEdit3, w.RzDBButtonEdit2, nullptr});
        key(Qt::Key_Escape);
        enterWalks(w, QStringLiteral("M001"), {w.DBEdit3});
        key(Qt::Key_Right);
        EXPECT_EQ(QApplication::focusWidget(), w.DBEdit3);
        key(Qt::Key_Escape);
    }
    {
        SCOPED_TRACE("签单结帐");
        TCheckSignForm w;
        enterWalks(w, QStringLiteral("M001"), {w.DBGrid2->view(), nullptr});
        key(Qt::Key_Escape);
    }
}

// The credit windows take no payment: F9 leaves the focus and the bill as they are.
TEST_P(OrderKeysTest, TheCreditWindowsHaveNoF9)
{
    const QList<QPair<const char *, std::function<std::unique_ptr<TBillFrame>()>>> windows{
        {"金额签单", [] { return std::make_unique<TSignMoneyForm>(); }},
        {"数量签单", [] { return std::make_unique<TSIGNForm>(); }},
    };
    for (const auto &[name, make] : windows) {
        SCOPED_TRACE(name);
        std::unique_ptr<TBillFrame> w = make();
        ScriptedDialogs none;
        enterWalks(*w, QStringLiteral("M001"), {w->DBEdit3});
        key(Qt::Key_F9);
        EXPECT_EQ(QApplication::focusWidget(), w->DBEdit3);
        EXPECT_EQ(w->billMode(), QStringLiteral("新增帐单"));
        key(Qt::Key_Escape);
    }
}

// The order and credit windows cover the work area whole at the shop's
// smallest screens.
TEST_P(OrderKeysTest, OrderBillWindowsOpenBorderlessOverTheWorkArea)
{
    const QList<QPair<const char *, std::function<std::unique_ptr<TBillFrame>()>>> windows{
        {"订单管理", [] { return std::make_unique<TOrderForm>(); }},
        {"订单管理-预收", [] {
             auto w = std::make_unique<TOrderForm>();
             w->setBillType(QStringLiteral("预收"));
             return w;
         }},
        {"金额签单", [] { return std::make_unique<TSignMoneyForm>(); }},
        {"数量签单", [] { return std::make_unique<TSIGNForm>(); }},
        {"签单结帐", [] { return std::make_unique<TCheckSignForm>(); }},
    };
    for (const auto &[name, make] : windows) {
        SCOPED_TRACE(name);
        std::unique_ptr<TBillFrame> w = make();
        seenWhole(*w, QString::fromUtf8(name));
        key(Qt::Key_Escape);
    }
}

QUOM_INSTANTIATE_ENGINES(OrderKeysTest);
