#include <functional>

#include "core/BillBooking.h"
#include "photojobs/CPQJ.h"
#include "photojobs/GetHandle.h"
#include "photojobs/HandleCheck.h"
#include "photojobs/OutStockFrontCheck.h"
#include "tests/photojobs/PrepaidFixture.h"

namespace {

// A clerk at the keyboard of the pick-up and sorting windows, without the
// mouse: every key goes to the widget that has the focus.
class PickupKeysTest : public PrepaidTest
{
protected:
    void SetUp() override
    {
        PrepaidTest::SetUp();
        if (HasFatalFailure())
            return;
        addPickupGoods();
        db().exec(QStringLiteral("insert into employee_master(empl_no, empl_name) values ('E07', '李师傅')"));
        receiptPrinter();
    }

    // A film job of M001 as the job ticket stores it.
    QString addJob(const QString &end)
    {
        const QString no = series() + end;
        addBill({.no = no, .kind = QStringLiteral("冲片"), .customer = QStringLiteral("M001"), .amount = "30",
                 .thisPaid = "30", .time = QDateTime::currentDateTime().addDays(-1)});
        return no;
    }
    // An order sorted as the sorting window stores it: "H", two of A, the deposit as paid.
    QString addSorted(const QString &end)
    {
        const QString order = addOrder(end, QStringLiteral("M001"), "20", {});
        const QString no = order + QStringLiteral("H");
        addBill({.no = no, .kind = QStringLiteral("待取"), .customer = QStringLiteral("M001"),
                 .time = QDateTime::currentDateTime().addSecs(-1800)});
        db().exec(QStringLiteral("update out_stock set out_s_prepaid_no = ?, out_s_paid = ? where out_s_no = ?"),
                  {order, BillStoreTest::money("20"), no});
        addLine(no, QStringLiteral("00001"), QStringLiteral("A"), 2);
        BillBooking::book(db(), no, BookingProfile::Nothing);
        return no;
    }

    static bool inGrid(TBillFrame &w) { return w.DBGrid1->owns(QApplication::focusWidget()); }
    static bool inMemo(TBillFrame &w)
    {
        return QApplication::focusWidget() == w.DBEdit4 || w.DBEdit4->isAncestorOf(QApplication::focusWidget());
    }
    // Enter from a box on to the next, checking where it lands.
    static void enterTo(QWidget *next)
    {
        key(Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), next);
    }
    // The money box that has the focus typed over, then Enter.
    static void pay(QWidget *box, const QString &amount)
    {
        ASSERT_EQ(QApplication::focusWidget(), box);
        type(amount);
        key(Qt::Key_Return);
    }
    // Enter walks a line in the grid: code, quantity, then on until the next line opens.
    static void lineByKeys(TBillFrame &w, const QString &code, const QString &quantity)
    {
        ASSERT_TRUE(inGrid(w));
        const int lines = w.ADOQuery2->recordCount();
        if (!code.isEmpty())
            type(code);
        key(Qt::Key_Return);
        ASSERT_EQ(w.DBGrid1->SelectedIndex(), TBillFrame::ColNum);
        type(quantity);
        for (int i = 0; i < 3 && w.ADOQuery2->recordCount() == lines; ++i)
            key(Qt::Key_Return);
        ASSERT_EQ(w.ADOQuery2->recordCount(), lines + 1);   // the next line opened
    }

    struct Window
    {
        const char *name;
        std::function<std::unique_ptr<TBillFrame>()> make;
        // Keys from the window shown to the memo box.
        std::function<void(PickupKeysTest &, TBillFrame &)> toMemo;
        QString billNo, kind;
        const char *amount, *thisPaid;
    };
};

}

// Each window from its opening to the printed receipt by keys alone: the
// number typed into the preset box, the lines through the grid, Tab out to
// the money, Enter through the staff to the memo, where Enter saves, and Yes
// to the print question prints the receipt.
TEST_P(PickupKeysTest, EachPickupAndSortingFromNewToItsReceipt)
{
    const QString job = addJob(QStringLiteral("001"));
    const QString order = addOrder(QStringLiteral("002"), QStringLiteral("M001"), "20");
    const QString sorted = addOrder(QStringLiteral("003"), QStringLiteral("M001"), "20");
    // In this order: 整理取件 hands out what 待取整理 sorted.
    const QList<Window> windows{
        {"冲片取件", [] { return std::make_unique<TCPQJForm>(); },
         [](PickupKeysTest &, TBillFrame &w) {
             key(Qt::Key_F8);   // the window waits for New
             auto &f = static_cast<TCPQJForm &>(w);
             ASSERT_EQ(QApplication::focusWidget(), f.DBEdit3);
             type(QStringLiteral("001"));
             enterTo(f.RzDBButtonEdit1);   // the job's customer, M001
             key(Qt::Key_Return);          // starts the first line
             lineByKeys(w, QStringLiteral("A"), QStringLiteral("2"));   // 金卡: 12.00
             key(Qt::Key_Tab);
             pay(w.DBEdit8, QStringLiteral("24"));
         },
         job + QStringLiteral("B"), QStringLiteral("冲片取件"), "24.00", "24.00"},
        {"预收取件", [] { return std::make_unique<TOutStockFrontCheck_FM>(); },
         [](PickupKeysTest &, TBillFrame &w) {
             auto &f = static_cast<TOutStockFrontCheck_FM &>(w);
             ASSERT_EQ(QApplication::focusWidget(), f.OrderNoBox);
             type(QStringLiteral("002"));
             key(Qt::Key_Return);
             lineByKeys(w, QString(), QStringLiteral("10"));   // the order's prints, P
             key(Qt::Key_Tab);
             pay(w.DBEdit16, QStringLiteral("27"));   // 47.00 less the deposit
             ASSERT_EQ(QApplication::focusWidget(), w.RzDBButtonEdit2);
             type(QStringLiteral("E07"));
             enterTo(w.RzDBButtonEdit3);
             enterTo(w.RzDBButtonEdit4);
             enterTo(w.RzDBButtonEdit5);
             key(Qt::Key_Return);
         },
         order + QStringLiteral("A"), QStringLiteral("取件"), "47.00", "27.00"},
        {"待取整理", [] { return std::make_unique<TGetHandleForm>(); },
         [](PickupKeysTest &, TBillFrame &w) {
             auto &f = static_cast<TGetHandleForm &>(w);
             ASSERT_EQ(QApplication::focusWidget(), f.OrderNoBox);
             type(QStringLiteral("003"));
             key(Qt::Key_Return);
             lineByKeys(w, QString(), QStringLiteral("10"));
             // Back from the lines to the staff, on by Enter to the memo.
             key(Qt::Key_Backtab, Qt::ShiftModifier);
             ASSERT_EQ(QApplication::focusWidget(), w.RzDBButtonEdit5);   // 扩片员
             type(QStringLiteral("E07"));
             key(Qt::Key_Return);
         },
         sorted + QStringLiteral("H"), QStringLiteral("待取"), "0.00", "0.00"},
        {"整理取件", [] { return std::make_unique<THandleCheckForm>(); },
         [](PickupKeysTest &, TBillFrame &w) {
             auto &f = static_cast<THandleCheckForm &>(w);
             ASSERT_EQ(QApplication::focusWidget(), f.OrderNoBox);
             type(QStringLiteral("003"));
             key(Qt::Key_Return);
             ASSERT_EQ(QApplication::focusWidget(), w.DBEdit16);   // the rest proposed
             key(Qt::Key_Insert);
             lineByKeys(w, QStringLiteral("B"), QStringLiteral("1"));
             key(Qt::Key_Tab);
             pay(w.DBEdit16, QStringLiteral("35"));   // 24 + 8 + 15 + 8 less the deposit
             ASSERT_EQ(QApplication::focusWidget(), w.RzDBButtonEdit2);
             enterTo(w.RzDBButtonEdit3);
             enterTo(w.RzDBButtonEdit5);
             key(Qt::Key_Return);
         },
         sorted + QStringLiteral("H"), QStringLiteral("取件"), "55.00", "35.00"},
    };
    for (const Window &c : windows) {
        SCOPED_TRACE(c.name);
        printed.clear();
        std::unique_ptr<TBillFrame> w = c.make();
        show(*w);
        c.toMemo(*this, *w);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(inMemo(*w));
        key(Qt::Key_A, Qt::ControlModifier);   // the sorting's memo typed over
        type(QStringLiteral("by keys"));
        {
            ScriptedDialogs boxes{printQuestion(QMessageBox::Yes)};
            key(Qt::Key_Return);
        }
        EXPECT_EQ(w->billMode(), QStringLiteral("保存"));
        EXPECT_EQ(w->Saved, 1);
        EXPECT_EQ(header(*w, "out_s_no"), c.billNo);
        EXPECT_EQ(stored("out_s_type", c.billNo), c.kind);
        EXPECT_EQ(stored("out_s_memo", c.billNo), QStringLiteral("by keys"));
        EXPECT_EQ(storedMoney("out_s_amount", c.billNo), QLatin1String(c.amount));
        EXPECT_EQ(storedMoney("out_s_thispaid", c.billNo), QLatin1String(c.thisPaid));
        EXPECT_GT(count(QStringLiteral("select count(*) from out_stock_item where out_s_no = ?"), {c.billNo}), 0);
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_TRUE(printed[0].model.texts().join(QString()).contains(c.billNo));
        key(Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
    }
    EXPECT_EQ(stored("out_s_XP_No", sorted + QStringLiteral("H")), QString());
    EXPECT_EQ(stored("out_s_KP_No", sorted + QStringLiteral("H")), QStringLiteral("E07"));
    EXPECT_EQ(stored("out_s_handle_No", order + QStringLiteral("A")), QStringLiteral("E07"));
}

// F10 with a number typed and not yet looked up: the pick-ups look it up as
// leaving the box would and show what they find, saying so, and the next F10
// saves it; the sorting looks nothing up. Without a bill the window rests
// with its number box closed.
TEST_P(PickupKeysTest, SaveFirstLooksUpTheNumberTyped)
{
    const QString order = addOrder(QStringLiteral("001"), QStringLiteral("M001"), "20");
    const QString sorted = addSorted(QStringLiteral("002"));
    // The balance holds what the pick-ups leave owed.
    db().exec(QStringLiteral("update customer_master set LeftAmount = 1000 where cust_no = 'M001'"));
    const struct
    {
        const char *window;
        std::function<std::unique_ptr<TBillFrame>()> make;
        const char *typed;
        QString found;   // told by the first F10, which stores nothing
        QList<ExpectedDialog> dialogs;
        QString saved;   // the bill stored; empty: nothing
        bool closed;
    } cases[] = {
        {"预收取件", [] { return std::make_unique<TOutStockFrontCheck_FM>(); }, "001",
         QStringLiteral("已找到预收款单 %1，本单已按该单重新计算，请核对后再保存！").arg(order), {printQuestion()},
         order + QStringLiteral("A"), false},
        {"整理取件", [] { return std::make_unique<THandleCheckForm>(); }, "002",
         QStringLiteral("已找到待取整理单 %1，本单已按该单重新计算，请核对后再保存！").arg(sorted), {printQuestion()}, sorted,
         false},
        {"待取整理", [] { return std::make_unique<TGetHandleForm>(); }, "001", QString(), {}, QString(), false},
        {"预收取件", [] { return std::make_unique<TOutStockFrontCheck_FM>(); }, "009", QString(),
         {ExpectedDialog(QMessageBox::Critical, "错误", "查无此预收款单,是否继续？", QMessageBox::Ok)}, QString(), false},
        {"整理取件", [] { return std::make_unique<THandleCheckForm>(); }, "009", QString(),
         {ExpectedDialog(QMessageBox::Critical, "错误", "查无此待取整理单,是否继续？", QMessageBox::Cancel)}, QString(),
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.typed);
        const int before = bills();
        const int taken = count(QStringLiteral("select count(*) from out_stock where out_s_type = '取件'"));
        std::unique_ptr<TBillFrame> w = c.make();
        show(*w);
        QWidget *numberBox = QApplication::focusWidget();
        type(QLatin1String(c.typed));
        if (!c.found.isEmpty()) {
            {
                ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, c.found)};
                key(Qt::Key_F10);
            }
            EXPECT_EQ(bills(), before);
            EXPECT_EQ(w->billMode(), QStringLiteral("新增帐单"));
            EXPECT_FALSE(numberBox->isEnabled());
        }
        {
            ScriptedDialogs boxes;
            for (const ExpectedDialog &d : c.dialogs)
                boxes.expect(d);
            key(Qt::Key_F10);
        }
        EXPECT_EQ(w->isVisible(), !c.closed);
        if (c.closed) {
            EXPECT_EQ(bills(), before);
            continue;
        }
        EXPECT_EQ(w->billMode(), QStringLiteral("保存"));
        EXPECT_FALSE(numberBox->isEnabled());
        EXPECT_EQ(w->Saved, c.saved.isEmpty() ? 0 : 1);
        if (c.saved.isEmpty()) {
            EXPECT_EQ(bills(), before);
        } else {
            EXPECT_EQ(stored("out_s_type", c.saved), QStringLiteral("取件"));
            EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_type = '取件'")), taken + 1);
        }
        w->Closing = true;
        w->close();
    }
}

// An order without prints: Enter in the number box goes on to 追加收款, and
// Enter from there through the staff to the memo.
TEST_P(PickupKeysTest, AnOrderWithoutPrintsGoesOnToTheExtraPayment)
{
    addOrder(QStringLiteral("005"), QStringLiteral("M001"), "20", {{QStringLiteral("A"), 1}});
    db().exec(QStringLiteral("delete from PrepaidItem where [Type] = '冲洗'"));
    TOutStockFrontCheck_FM w;
    show(w);
    type(QStringLiteral("005"));
    key(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), w.DBEdit16);
    EXPECT_EQ(w.ADOQuery2->recordCount(), 1);
    EXPECT_EQ(money(w, "out_s_amount"), QStringLiteral("12.00"));
    enterTo(w.RzDBButtonEdit2);
    w.Closing = true;
    w.close();
}

QUOM_INSTANTIATE_ENGINES(PickupKeysTest);
