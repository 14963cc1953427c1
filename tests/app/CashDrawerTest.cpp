#include <QApplication>
#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <functional>
#include <memory>
#include <thread>

#include "app/SchemaSetup.h"
#include "core/BillBooking.h"
#include "core/OutStockSql.h"
#include "counter/OutStockFront.h"
#include "counter/OutStockFrontGet.h"
#include "counter/POSFront.h"
#include "orders/OrderForm.h"
#include "photojobs/CPQJ.h"
#include "photojobs/CPYW.h"
#include "photojobs/HandleCheck.h"
#include "photojobs/OutStockFrontCheck.h"
#include "photojobs/OutStockFrontPrepaid.h"
#include "tests/photojobs/PrepaidFixture.h"

// The cash drawer opens only for a payment that is stored. Over every bill
// window that takes cash through the dialog (收款F9 with UseCashBox on): what
// the save would refuse that the window knows is refused before the dialog;
// a save refused after the cash was taken (another counter spent the balance
// or took the order while the dialog was open) leaves the drawer shut,
// stores nothing and tells the clerk the payment was not booked; a save that
// stores the bill opens the drawer once, its bill already committed.
namespace {

class CashDrawerTest : public PrepaidTest
{
protected:
    void SetUp() override
    {
        registerProgramSchema();
        PrepaidTest::SetUp();
        if (HasFatalFailure())
            return;
        addPickupGoods();   // B 8.00
        m_drawer = TCashForm::startDrawer;
        DataModule1->UseCashBox = true;
        // Another counter of the shop: a program of its own on the same database.
        other = std::make_unique<Connection>(folder->params());
    }
    void TearDown() override
    {
        window.reset();
        other.reset();
        TCashForm::startDrawer = m_drawer;
        DataModule1->UseCashBox = false;
        PrepaidTest::TearDown();
    }

    // Each case starts from a day without bills but the film job, the order
    // and the sorted order the pick-ups find, all of 王芳 (M001), whose points
    // card is her customer code. Her balance of 20.00 is the deposit the
    // orders left; she has no credit. Every bill comes to B × 4, 32.00.
    void newDay()
    {
        for (const char *table : {"out_stock_item", "out_stock_booking", "out_stock", "PrepaidItem", "Formula"})
            db().exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        db().exec(QStringLiteral("update customer_master set LeftAmount = 20, rate = 0 where cust_no = 'M001'"));
        addBill({.no = series() + QStringLiteral("201"), .kind = QStringLiteral("冲片"), .amount = "30", .thisPaid = "30",
                 .time = QDateTime::currentDateTime().addDays(-1)});
        order = addOrder(QStringLiteral("101"), QStringLiteral("M001"), "20", {{QStringLiteral("B"), 4}},
                         QStringLiteral("M001"));
        const QString sortedOrder = addOrder(QStringLiteral("103"), QStringLiteral("M001"), "20", {}, QStringLiteral("M001"));
        sorted = sortedOrder + QStringLiteral("H");
        addBill({.no = sorted, .kind = QStringLiteral("待取"), .time = QDateTime::currentDateTime().addSecs(-600)});
        db().exec(QStringLiteral("update out_stock set out_s_prepaid_no = ?, out_s_paid = 20, out_s_prepaid = 20 "
                                 "where out_s_no = ?"),
                  {sortedOrder, sorted});
        addLine(sorted, QStringLiteral("00001"), QStringLiteral("B"), 4);
        BillBooking::book(db(), sorted, BookingProfile::Nothing);
    }

    // ---- the windows ------------------------------------------------------

    // The window made and shown, and its bill begun.
    TBillFrame &begun(const std::function<TBillFrame *()> &make,
                      const std::function<void(CashDrawerTest &, TBillFrame &)> &begin)
    {
        window.reset(make());
        show(*window);
        begin(*this, *window);
        return *window;
    }

    struct Window
    {
        const char *name;
        std::function<TBillFrame *()> make;
        // From the window shown to the bill of 32.00 for 王芳, ready for 收款F9.
        std::function<void(CashDrawerTest &, TBillFrame &)> begin;
        const char *due;     // what the dialog asks
        bool points;         // the lines earn points by the formulas of her card
        bool creditTest;     // a balance spent beyond her limit refuses the bill
        // The bill continued, and how another counter takes it; empty: none.
        std::function<void(CashDrawerTest &)> takeElsewhere;
        const char *taken = "";
    };

    static void forMember(CashDrawerTest &t, TBillFrame &w)
    {
        toNew(w);
        customer(w, QStringLiteral("M001"));
        if (t.HasFatalFailure() || !w.rules().lines.grid)
            return;
        enterLine(w, QStringLiteral("B"), QStringLiteral("4"));
    }
    // A line through the grid, each cell left with Enter, to the next line.
    static void enterLine(TBillFrame &w, const QString &code, const QString &quantity)
    {
        if (w.ADOQuery2->state() != Dataset::State::Insert)
            QTest::keyClick(w.DBGrid1, Qt::Key_Insert);
        const int lines = w.ADOQuery2->recordCount();
        cell(w, lineColumn(w, "out_s_good_no"), code);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        cell(w, lineColumn(w, "out_s_num"), quantity);
        for (int i = 0; i < 3 && w.ADOQuery2->recordCount() == lines; ++i)
            QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        ASSERT_EQ(w.ADOQuery2->recordCount(), lines + 1);   // the next line opened
    }
    static int lineColumn(const TBillFrame &w, const char *field)
    {
        if (QByteArray(field) == "out_s_good_no" && w.rules().lines.columns.isEmpty())
            return TBillFrame::ColGoodsNo;
        return BillFrameTest::lineColumn(w, field);
    }

    // 预收取件 of the order: a pick-up saved at another counter, the order closed.
    void orderPickedUpElsewhere(Connection &db)
    {
        db.exec(QStringLiteral("insert into out_stock(out_s_no, out_s_prepaid_no, out_s_type, out_s_cust_no, "
                               "out_s_amount, out_s_paid, out_s_thispaid, out_s_unpaid, out_s_time, [Position]) "
                               "select ?, out_s_no, '取件', out_s_cust_no, 32, 20, 12, 20, ?, ? from out_stock "
                               "where out_s_no = ?"),
                {order + QStringLiteral("A"), QDateTime::currentDateTime(), site(), order});
        db.exec(QStringLiteral("update out_stock set Sended = 2 where out_s_no = ?"), {order});
        db.exec(QStringLiteral("insert into out_stock_item(out_s_no, out_s_item_no, out_s_good_no, out_s_num, "
                               "out_s_discount, out_s_price, out_s_amount) values (?, '1', 'B', 4, 1, 8, 32)"),
                {order + QStringLiteral("A")});
        BillBooking::book(db, order + QStringLiteral("A"), BookingProfile::Sale);
    }
    // 整理取件 of the sorted order, saved at another counter: the sorting bill turned in place.
    void sortedPickedUpElsewhere(Connection &db)
    {
        db.exec(QStringLiteral("update out_stock set out_s_type = '取件', out_s_amount = 32, out_s_thispaid = 12, "
                               "out_s_addpaid = 12, out_s_unpaid = 20 where out_s_no = ?"),
                {sorted});
        BillBooking::unbook(db, sorted);
        BillBooking::book(db, sorted, BookingProfile::Sale);
    }

    static const QList<Window> &windows()
    {
        static const QList<Window> all{
            {"直接取件", [] { return new TOutStockFront_FM; }, forMember, "12.00", true, true},
            {"POS销售", [] { return new TPOSFrontForm; }, forMember, "32.00", false, true},
            {"充值业务", [] { return new TOutStockFrontGet_FM; },
             [](CashDrawerTest &t, TBillFrame &w) {
                 forMember(t, w);
                 typeInto(static_cast<TMoneyInFront &>(w).DBEdit9, QStringLiteral("100"));
             },
             "100.00", false, false},
            {"赠送金额", [] { return new TOutStockFrontGetSendForm; },
             [](CashDrawerTest &t, TBillFrame &w) {
                 forMember(t, w);
                 typeInto(static_cast<TMoneyInFront &>(w).DBEdit9, QStringLiteral("30"));
             },
             "30.00", false, false},
            {"冲片业务", [] { return new TCPYWForm; }, forMember, "32.00", false, false},
            {"冲片取件", [] { return new TCPQJForm; },
             [](CashDrawerTest &, TBillFrame &w) {
                 foundBy(w, static_cast<TCPQJForm &>(w).DBEdit3, QStringLiteral("201"));
                 key(Qt::Key_Return);   // the job's customer, on to the lines
                 enterLine(w, QStringLiteral("B"), QStringLiteral("4"));
             },
             "32.00", false, true},
            {"预收业务", [] { return new TOutStockFrontPrepaid_FM; }, forMember, "20.00", false, false},
            {"预收取件", [] { return new TOutStockFrontCheck_FM; },
             [](CashDrawerTest &, TBillFrame &w) {
                 foundBy(w, static_cast<TOutStockFrontCheck_FM &>(w).OrderNoBox, QStringLiteral("101"));
                 w.RzBitBtn6Click();   // no prints wanted
             },
             "12.00", true, true, [](CashDrawerTest &t) { t.orderPickedUpElsewhere(*t.other); }, "该预收款单已经整理或取件！"},
            {"整理取件", [] { return new THandleCheckForm; },
             [](CashDrawerTest &, TBillFrame &w) {
                 foundBy(w, static_cast<THandleCheckForm &>(w).OrderNoBox, QStringLiteral("103"));
             },
             "12.00", true, true, [](CashDrawerTest &t) { t.sortedPickedUpElsewhere(*t.other); }, "该待取整理单已经取件！"},
            {"订单 预收", [] {
                 auto *w = new TOrderForm;
                 w->setBillType(QStringLiteral("预收"));
                 return w;
             }, forMember, "32.00", true, true},
        };
        return all;
    }

    // ---- the drawer ---------------------------------------------------------

    // The drawer program, seen as it starts: how often, and whether the bill
    // of the window was then stored, as another counter reads the database.
    void watchDrawer(TBillFrame &w)
    {
        opened = 0;
        storedAtOpening = false;
        TCashForm::startDrawer = [this, &w](const QString &program) {
            EXPECT_EQ(program, TCashForm::drawerProgram());
            ++opened;
            storedAtOpening = other->scalar(QStringLiteral("select out_s_type from out_stock where out_s_no = ?"),
                                            {w.ADOQuery1->asString(QStringLiteral("out_s_no"))})
                                  .toString()
                == w.ADOQuery1->asString(QStringLiteral("out_s_type"));
        };
    }
    // The dialog asking the amount due; the customer hands it over, and
    // meanwhile whatever happens elsewhere.
    static ExpectedDialog cash(const QString &due, std::function<void()> meanwhile = {})
    {
        return ExpectedDialog::modal(QStringLiteral("收款"), [due, meanwhile](QDialog *d) {
            auto *form = static_cast<TCashForm *>(d);
            form->show();
            EXPECT_EQ(form->Edit2->text(), due);
            form->Edit1->setText(due);
            if (meanwhile)
                meanwhile();
            form->Button1->click();
            return 0;
        });
    }
    static ExpectedDialog told(const QString &text) { return ExpectedDialog(QMessageBox::NoIcon, AppTitle, text); }
    static QString notBooked(const char *due, const char *reason)
    {
        return QStringLiteral("收款 %1 未入帐，钱箱未打开：%2").arg(QLatin1String(due), QString::fromUtf8(reason));
    }
    // What the bills of the day hold, kinds and money, to see that nothing was stored.
    QStringList dayBills()
    {
        QStringList out;
        Dataset bills(&db());
        bills.open(QStringLiteral("select out_s_no, out_s_type, out_s_thispaid, Sended from out_stock order by out_s_no"));
        for (bills.first(); !bills.eof(); bills.next())
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(bills.asString(QStringLiteral("out_s_no")), bills.asString(QStringLiteral("out_s_type")),
                            bills.asMoney(QStringLiteral("out_s_thispaid")).toString(),
                            bills.asString(QStringLiteral("Sended")));
        out << QStringLiteral("%1 bookings").arg(count(QStringLiteral("select count(*) from out_stock_booking")));
        return out;
    }
    static const Window &windowNamed(const char *name)
    {
        for (const Window &w : windows())
            if (QByteArray(w.name) == name)
                return w;
        throw std::out_of_range(name);
    }

    std::unique_ptr<TBillFrame> window;
    std::unique_ptr<Connection> other;
    QString order, sorted;
    int opened = 0;
    bool storedAtOpening = false;

private:
    std::function<void(const QString &)> m_drawer;
};

}

TEST_P(CashDrawerTest, TheDrawerOpensOnceForABillStoredAndNeverForOneRefused)
{
    enum class Case { Stored, PointsFormula, BalanceSpent, OrderTaken };
    for (const Window &win : windows())
        for (const Case c : {Case::Stored, Case::PointsFormula, Case::BalanceSpent, Case::OrderTaken}) {
            if ((c == Case::PointsFormula && !win.points) || (c == Case::OrderTaken && !win.takeElsewhere))
                continue;
            const char *caseName = c == Case::Stored         ? "stored"
                                   : c == Case::PointsFormula ? "a points formula dividing by zero"
                                   : c == Case::BalanceSpent  ? "the balance spent elsewhere meanwhile"
                                                              : "the order taken elsewhere meanwhile";
            SCOPED_TRACE(testing::Message() << win.name << ": " << caseName);
            newDay();
            if (c == Case::PointsFormula) {
                addScoreCard(QStringLiteral("M001"), QStringLiteral("M001"), QStringLiteral("积分"),
                             QDateTime::currentDateTime().addDays(30));
                db().exec(QStringLiteral("insert into Formula(GoodsNo, CardType, Formula) "
                                         "values ('B', '积分', 'out_s_amount / (out_s_num - 4)')"));
            }
            TBillFrame &w = begun(win.make, win.begin);
            if (HasFatalFailure())
                return;
            const QStringList before = dayBills();
            watchDrawer(w);
            const bool refused = c == Case::PointsFormula || c == Case::OrderTaken || (c == Case::BalanceSpent && win.creditTest);
            {
                ScriptedDialogs boxes;
                switch (c) {
                case Case::Stored:
                    boxes.expect(cash(QLatin1String(win.due)));
                    break;
                case Case::PointsFormula:
                    // Known before any money: the dialog is never shown.
                    boxes.expect(told(QStringLiteral("商品 B 的积分公式“out_s_amount / (out_s_num - 4)”：公式除以零，"
                                                     "请修改明细或积分公式后再保存！")));
                    break;
                case Case::BalanceSpent:
                    boxes.expect(cash(QLatin1String(win.due), [this] {
                        other->exec(QStringLiteral("update customer_master set LeftAmount = LeftAmount - 100 "
                                                   "where cust_no = 'M001'"));
                    }));
                    if (refused)
                        boxes.expect(told(notBooked(win.due, "该客户额度不足，不容许欠款！")));
                    break;
                case Case::OrderTaken:
                    boxes.expect(cash(QLatin1String(win.due), [this, &win] { win.takeElsewhere(*this); }));
                    boxes.expect(told(notBooked(win.due, win.taken)));
                    break;
                }
                if (!refused)
                    boxes.expect(printQuestion());
                key(Qt::Key_F9);
                EXPECT_TRUE(boxes.done());
            }
            if (!refused) {
                EXPECT_EQ(w.Saved, 1);
                EXPECT_EQ(opened, 1);
                EXPECT_TRUE(storedAtOpening) << "the drawer started before its bill was stored";
                continue;
            }
            EXPECT_EQ(opened, 0);
            EXPECT_EQ(w.Saved, 0);
            if (c == Case::OrderTaken) {
                // Given up: the order is no longer this counter's to hand out.
                EXPECT_EQ(w.billMode(), QStringLiteral("保存"));
                continue;   // the other counter's pick-up is the day's only change
            }
            EXPECT_EQ(dayBills(), before);
            EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
            // Kept to be mended: the balance refused, at the payment; a formula, at its line.
            if (c == Case::BalanceSpent)
                EXPECT_EQ(QApplication::focusWidget(), w.rules().payment.deposit ? w.DBEdit16 : w.DBEdit8);
            else
                EXPECT_TRUE(w.DBGrid1->owns(QApplication::focusWidget()));
        }
}

// A save that fails inside its transaction after the cash was taken: the
// drawer stays shut, and the clerk reads the payment or the refund was not
// booked, with the window's own failure message.
TEST_P(CashDrawerTest, ASaveFailingAfterTheCashWasTakenLeavesTheDrawerShut)
{
    const struct
    {
        const char *name;
        std::function<TBillFrame *()> make;
        std::function<void(CashDrawerTest &, TBillFrame &)> begin;
        const char *due, *told, *mode;
    } cases[] = {
        {"直接取件", [] { return new FailingSave<TOutStockFront_FM>; }, windowNamed("直接取件").begin, "12.00",
         "收款 12.00 未入帐，钱箱未打开：发生错误在：磁盘已满，请退出重新输入", "保存"},
        {"POS销售, a walk-in's return", [] { return new FailingSave<TPOSFrontForm>; },
         [](CashDrawerTest &, TBillFrame &w) {
             toNew(w);
             customer(w, QStringLiteral("999999999"));
             enterLine(w, QStringLiteral("B"), QStringLiteral("-1"));
         },
         "-8.00", "退款 8.00 未入帐，钱箱未打开：数据库发生错误，请重新输入", "新增帐单"},
        {"整理取件", [] { return new FailingSave<THandleCheckForm>; }, windowNamed("整理取件").begin, "12.00",
         "收款 12.00 未入帐，钱箱未打开：发生错误在：磁盘已满，请退出重新输入", "保存"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        newDay();
        TBillFrame &w = begun(c.make, c.begin);
        if (HasFatalFailure())
            return;
        const QStringList before = dayBills();
        watchDrawer(w);
        {
            ScriptedDialogs boxes{cash(QLatin1String(c.due)), told(QString::fromUtf8(c.told))};
            key(Qt::Key_F9);
            EXPECT_TRUE(boxes.done());
        }
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(w.Saved, 0);
        EXPECT_EQ(dayBills(), before);
        EXPECT_EQ(w.billMode(), QString::fromUtf8(c.mode));
    }
}

// Two counters save one prepaid order at the same moment: the other counter's
// save holds the order when this one's begins, and commits while this one
// waits for it. This one stores nothing and is told first that the order was
// taken, never the database's refusal of the number or the limit's sentence
// on the balance the other bill moved; with the drawer, it stays shut.
TEST_P(CashDrawerTest, ACounterSavingAnOrderTheOtherHoldsIsToldItWasTaken)
{
    for (const bool sortedFirst : {false, true})
        for (const bool member : {false, true})
            for (const bool drawer : {false, true}) {
                const Window &win = windowNamed(sortedFirst ? "整理取件" : "预收取件");
                SCOPED_TRACE(testing::Message() << win.name << (member ? ", member" : ", walk-in")
                                                << (drawer ? ", F9 with the drawer" : ", F10"));
                newDay();
                if (!member)
                    db().exec(QStringLiteral("update out_stock set out_s_cust_no = '999999999' where out_s_no in (?, ?, ?)"),
                              {order, sorted, sorted.chopped(1)});
                TBillFrame &w = begun(win.make, win.begin);
                if (HasFatalFailure())
                    return;
                DataModule1->UseCashBox = drawer;
                watchDrawer(w);

                // The other counter: its own program on the database, saving the same order.
                std::atomic<bool> holding = false, pressed = false;
                QString otherFailure;
                std::thread otherCounter([&, params = folder->params()] {
                    try {
                        Connection db(params);
                        Transaction tx(db);
                        OutStockSql::holdBill(db, sortedFirst ? sorted : order);
                        if (sortedFirst)
                            sortedPickedUpElsewhere(db);
                        else
                            orderPickedUpElsewhere(db);
                        holding = true;
                        while (!pressed)
                            std::this_thread::sleep_for(std::chrono::milliseconds(5));
                        // This counter's save meanwhile reaches the order and waits.
                        std::this_thread::sleep_for(std::chrono::milliseconds(700));
                        tx.commit();
                    } catch (const std::exception &e) {
                        otherFailure = errorText(e);
                        holding = true;
                    }
                });
                while (!holding)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                QElapsedTimer waited;
                {
                    ScriptedDialogs boxes;
                    if (drawer) {
                        boxes.expect(cash(QLatin1String(win.due), [&] {
                            waited.start();
                            pressed = true;
                        }));
                        boxes.expect(told(notBooked(win.due, win.taken)));
                        key(Qt::Key_F9);
                    } else {
                        boxes.expect(told(QString::fromUtf8(win.taken)));
                        waited.start();
                        pressed = true;
                        key(Qt::Key_F10);
                    }
                    EXPECT_TRUE(boxes.done());
                }
                const qint64 elapsed = waited.elapsed();
                otherCounter.join();
                ASSERT_EQ(otherFailure.toStdString(), std::string());
                // It was told once the other committed: it waited for it.
                EXPECT_GE(elapsed, 600);
                EXPECT_EQ(opened, 0);
                EXPECT_EQ(w.Saved, 0);
                EXPECT_EQ(w.billMode(), QStringLiteral("保存"));
                // The other counter's pick-up is the one stored.
                if (sortedFirst) {
                    EXPECT_EQ(stored("out_s_type", sorted), QStringLiteral("取件"));
                    EXPECT_EQ(storedMoney("out_s_thispaid", sorted), QStringLiteral("12.00"));
                } else {
                    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_prepaid_no = ?"), {order}), 1);
                    EXPECT_EQ(storedMoney("out_s_thispaid", order + QStringLiteral("A")), QStringLiteral("12.00"));
                }
                EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), member ? QStringLiteral("0.00") : QStringLiteral("20.00"));
                DataModule1->UseCashBox = true;
            }
}

QUOM_INSTANTIATE_ENGINES(CashDrawerTest);
