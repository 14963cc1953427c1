#include <QCheckBox>
#include <QMenu>
#include <string>
#include <vector>

#include "core/CustomerCodes.h"
#include "counter/OutStockFront.h"
#include "counter/POSFront.h"
#include "photojobs/CPYW.h"
#include "photojobs/OutStockFrontCheck.h"
#include "platform/db/Connection.h"
#include "tests/photojobs/PrepaidFixture.h"

namespace {

// What F10 stores is what the window showed when it was pressed, in every
// window that takes a payment now: a proposal follows its inputs at once,
// a payment typed stays the operator's, and a balance that moved since it
// was shown is shown before anything is saved on it.
class ShownMoneyTest : public PrepaidTest
{
protected:
    void SetUp() override
    {
        PrepaidTest::SetUp();
        if (HasFatalFailure())
            return;
        addPickupGoods();   // B at 8.00, P at 1.50, for every class
    }
    void TearDown() override
    {
        window.reset();
        PrepaidTest::TearDown();
    }

    struct Kind
    {
        const char *name;
        std::function<TBillFrame *()> make;
    };
    static const QList<Kind> &sellingWindows()
    {
        static const QList<Kind> kinds{
            {"直接取件", [] { return new TOutStockFront_FM; }},
            {"POS销售", [] { return new TPOSFrontForm; }},
            {"冲片业务", [] { return new TCPYWForm; }},
        };
        return kinds;
    }
    TBillFrame &open(const Kind &kind)
    {
        window.reset(kind.make());
        show(*window);
        if (window->billMode() != QStringLiteral("新增帐单"))
            key(Qt::Key_F8);
        return *window;
    }
    void setBalance(const char *left, const char *limit)
    {
        db().exec(QStringLiteral("update customer_master set LeftAmount = ?, rate = ? where cust_no = 'M001'"),
                  {QString::fromLatin1(left), QString::fromLatin1(limit)});
    }
    // Another counter's bill meanwhile.
    void balanceElsewhere(const char *left)
    {
        Connection other(folder->params());
        other.exec(QStringLiteral("update customer_master set LeftAmount = ? where cust_no = 'M001'"),
                   {QString::fromLatin1(left)});
    }
    // Each case starts the day's numbers again.
    void forgetBills()
    {
        for (const char *table : {"out_stock_item", "out_stock_booking", "out_stock"})
            db().exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    }
    // What the payment box shows once it is left.
    static QString paid(const TBillFrame &w)
    {
        return money(w, w.rules().payment.deposit ? "out_s_addpaid" : w.rules().payment.field.toLatin1().constData());
    }
    static ExpectedDialog told(const QString &text) { return ExpectedDialog(QMessageBox::NoIcon, AppTitle, text); }
    static ExpectedDialog creditRefused() { return told(QStringLiteral("该客户额度不足，不容许欠款！")); }

    // F10 on what the window shows: the bill is stored with exactly those figures.
    void savedAsShown(TBillFrame &w)
    {
        const QString amount = w.DBEdit9->text();
        const QString paid = ShownMoneyTest::paid(w);
        const QString waived = w.DBEdit7->text();
        {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_F10);
        }
        ASSERT_EQ(w.Saved, 1);
        const QString no = header(w, "out_s_no");
        EXPECT_EQ(storedMoney("out_s_amount", no), amount);
        EXPECT_EQ(storedMoney("out_s_thispaid", no), paid);
        if (w.rules().payment.money.waiver)
            EXPECT_EQ(storedMoney("out_s_freepaid", no), waived);
    }

    std::unique_ptr<TBillFrame> window;
};

}

// The figures F10 stores after each of the changes that once left them
// behind what the window showed.
TEST_P(ShownMoneyTest, TheFiguresSavedAreTheFiguresShown)
{
    struct Case
    {
        QString name;
        const Kind *kind;
        std::function<void(TBillFrame &)> steps;   // up to the F10 that saves
        const char *paid;                           // what the window shows and the bill stores
    };
    std::vector<Case> cases;
    for (const Kind &kind : sellingWindows()) {
        const QString name = QString::fromUtf8(kind.name);
        // A payment typed stays through a line deleted: the drawer holds what he typed.
        cases.push_back({name + QStringLiteral(": typed, then a line deleted"), &kind,
                      [this](TBillFrame &w) {
                          setBalance("0", "1000");
                          customer(w, QStringLiteral("M001"));
                          line(w, QStringLiteral("B"), QStringLiteral("4"));   // 32.00
                          line(w, QStringLiteral("P"), QStringLiteral("1"));   // 1.50
                          typeInto(w.DBEdit8, QStringLiteral("10"));
                          w.ADOQuery2->setRecNo(1);
                          w.RzBitBtn6Click();
                          EXPECT_EQ(w.DBEdit9->text(), QStringLiteral("32.00"));
                          EXPECT_EQ(paid(w), QStringLiteral("10.00"));
                      },
                      "10.00"});
        // A value refused as beyond what money holds takes the line back, and
        // the bill's figures with it.
        cases.push_back({name + QStringLiteral(": a line value refused"), &kind,
                      [](TBillFrame &w) {
                          if (w.ADOQuery2->state() != Dataset::State::Insert)
                              QTest::keyClick(w.DBGrid1, Qt::Key_Insert);
                          cell(w, TBillFrame::ColGoodsNo, QStringLiteral("B"));
                          QTest::keyClick(w.DBGrid1, Qt::Key_Return);
                          cell(w, TBillFrame::ColNum, QStringLiteral("100000"));
                          QTest::keyClick(w.DBGrid1, Qt::Key_Return);
                          cell(w, TBillFrame::ColPrice, QStringLiteral("9000000"));
                          {
                              ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Critical, AppTitle,
                                                                   "金额超出可记录的范围：900000000000.00")};
                              QTest::keyClick(w.DBGrid1, Qt::Key_Return);
                          }
                          EXPECT_EQ(w.DBEdit9->text(), QStringLiteral("800000.00"));
                      },
                      "800000.00"});
    }
    const Kind &pickUp = sellingWindows()[0];
    const Kind &pos = sellingWindows()[1];
    const Kind &job = sellingWindows()[2];
    // Refused on the balance stored now, the window shows that balance and
    // the payment proposed from it: the next F10 saves what it then shows.
    cases.push_back({QStringLiteral("直接取件: credit refused on a balance spent elsewhere"), &pickUp,
                  [this](TBillFrame &w) {
                      setBalance("100", "0");
                      customer(w, QStringLiteral("M001"));
                      line(w, QStringLiteral("B"), QStringLiteral("2"));   // 16.00, the balance pays
                      EXPECT_EQ(w.DBEdit8->text(), QStringLiteral("0.00"));
                      balanceElsewhere("10");
                      {
                          ScriptedDialogs boxes{creditRefused()};
                          key(Qt::Key_F10);
                      }
                      EXPECT_EQ(bills(), 0);
                      EXPECT_EQ(w.RzEdit2->text(), QStringLiteral("10.00"));
                      EXPECT_EQ(w.DBEdit8->text(), QStringLiteral("6.00"));
                  },
                  "6.00"});
    // A payment he typed is not raised to clear a debt run up elsewhere: the
    // save keeps refusing until he types what the limit allows.
    cases.push_back({QStringLiteral("POS销售: credit refused after a payment typed"), &pos,
                  [this](TBillFrame &w) {
                      setBalance("0", "100");
                      customer(w, QStringLiteral("M001"));
                      line(w, QStringLiteral("B"), QStringLiteral("2"));   // 16.00
                      typeInto(w.DBEdit8, QStringLiteral("10"));
                      balanceElsewhere("-95");
                      for (int i = 0; i < 2; ++i) {
                          ScriptedDialogs boxes{creditRefused()};
                          key(Qt::Key_F10);
                      }
                      EXPECT_EQ(bills(), 0);
                      EXPECT_EQ(w.RzEdit2->text(), QStringLiteral("-95.00"));
                      EXPECT_EQ(paid(w), QStringLiteral("10.00"));
                      typeInto(w.DBEdit8, QStringLiteral("11"));
                  },
                  "11.00"});
    // The waiver ticked for a walk-in is not another customer's.
    cases.push_back({QStringLiteral("直接取件: 优惠 ticked, then the customer changed"), &pickUp,
                  [this](TBillFrame &w) {
                      setBalance("50", "0");
                      line(w, QStringLiteral("B"), QStringLiteral("2"));   // 16.00
                      typeInto(w.DBEdit8, QStringLiteral("12"));
                      w.CheckBox1->click();
                      EXPECT_EQ(w.DBEdit7->text(), QStringLiteral("4.00"));
                      customer(w, QStringLiteral("M001"));
                      EXPECT_FALSE(w.CheckBox1->isChecked());
                      EXPECT_EQ(w.DBEdit7->text(), QStringLiteral("0.00"));
                      EXPECT_EQ(w.DBEdit8->text(), QStringLiteral("0.00"));   // the balance pays
                  },
                  "0.00"});
    // A ready time mistyped holds back nothing of the money.
    for (const Kind *kind : {&pickUp, &job})
        cases.push_back({QString::fromUtf8(kind->name) + QStringLiteral(": a ready time mistyped, then mended"), kind,
                      [this](TBillFrame &w) {
                          setBalance("0", "0");
                          customer(w, QStringLiteral("M001"));
                          ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(w.DBEdit3));
                          w.DBEdit3->selectAll();
                          QTest::keyClicks(w.DBEdit3, QStringLiteral("20261345180000"));
                          line(w, QStringLiteral("B"), QStringLiteral("2"));   // 16.00
                          EXPECT_EQ(w.DBEdit8->text(), QStringLiteral("16.00"));
                          {
                              ScriptedDialogs boxes{told(QStringLiteral("'2026-13-45 18:00:00' 不是有效的日期时间"))};
                              key(Qt::Key_F10);
                          }
                          EXPECT_EQ(bills(), 0);
                          w.DBEdit3->selectAll();
                          QTest::keyClicks(w.DBEdit3, QStringLiteral("20261220180000"));
                          EXPECT_EQ(w.DBEdit8->text(), QStringLiteral("16.00"));
                      },
                      "16.00"});

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        forgetBills();
        TBillFrame &w = open(*c.kind);
        c.steps(w);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(paid(w), QLatin1String(c.paid));
        savedAsShown(w);
    }
}

// 追加收款 typed is the operator's too: a line deleted afterwards leaves it.
TEST_P(ShownMoneyTest, AnAddedPaymentTypedStaysThroughALineDeleted)
{
    setBalance("50", "0");
    addOrder(QStringLiteral("001"), QStringLiteral("M001"), "20");
    window = std::make_unique<TOutStockFrontCheck_FM>();
    auto &w = static_cast<TOutStockFrontCheck_FM &>(*window);
    show(w);
    QTest::keyClicks(w.OrderNoBox, QStringLiteral("001"));
    key(Qt::Key_Return);
    ASSERT_EQ(w.ADOQuery2->recordCount(), 3);   // A x2 at 12.00, B at 8.00, the prints
    EXPECT_EQ(w.DBEdit9->text(), QStringLiteral("32.00"));
    w.RzBitBtn6Click();   // no prints wanted
    typeInto(w.DBEdit16, QStringLiteral("10"));
    key(Qt::Key_Return);
    w.ADOQuery2->setRecNo(1);
    w.RzBitBtn6Click();
    EXPECT_EQ(w.DBEdit9->text(), QStringLiteral("24.00"));
    EXPECT_EQ(paid(w), QStringLiteral("10.00"));
    savedAsShown(w);
    EXPECT_EQ(storedMoney("out_s_unpaid", header(w, "out_s_no")), QStringLiteral("14.00"));
}

// The walk-in has no account: money above what his bill leaves to pay is
// change, which the cash dialog gives, and never credit on the walk-in.
TEST_P(ShownMoneyTest, AWalkInPaysNoMoreThanTheBillLeavesToPay)
{
    for (const Kind &kind : sellingWindows()) {
        SCOPED_TRACE(kind.name);
        TBillFrame &w = open(kind);
        line(w, QStringLiteral("B"), QStringLiteral("2"));   // 16.00
        typeInto(w.DBEdit8, QStringLiteral("100"));
        {
            ScriptedDialogs boxes{told(QStringLiteral("普客收款不能超过本单应收金额 16.00！"))};
            key(Qt::Key_F10);
        }
        EXPECT_EQ(bills(), 0);
        EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(w.DBEdit8));
        typeInto(w.DBEdit8, QStringLiteral("16"));
        savedAsShown(w);
        EXPECT_EQ(storedMoney("out_s_unpaid", header(w, "out_s_no")), QStringLiteral("0.00"));
        forgetBills();
    }
}

// Two counters of one letter show the same number at New; the one that
// saves second is told the number its bill was stored under.
TEST_P(ShownMoneyTest, ANumberTakenMeanwhileIsToldWithTheNumberStored)
{
    DataModule1->NOOrder = 1;
    auto first = std::make_unique<TOutStockFront_FM>();
    show(*first);
    window = std::make_unique<TOutStockFront_FM>();
    TBillFrame &second = *window;
    show(second);
    const QString shown = header(second, "out_s_no");
    ASSERT_FALSE(shown.isEmpty());
    ASSERT_EQ(header(*first, "out_s_no"), shown);

    show(*first);
    line(*first, QStringLiteral("B"), QStringLiteral("1"));
    {
        ScriptedDialogs boxes{printQuestion()};
        key(Qt::Key_F10);
    }
    ASSERT_EQ(header(*first, "out_s_no"), shown);

    show(second);
    line(second, QStringLiteral("B"), QStringLiteral("1"));
    const QString next = shown.left(shown.size() - 3) + QStringLiteral("002");
    {
        ScriptedDialogs boxes{told(QStringLiteral("单据号 %1 已不可用，本单已保存为单据号 %2！").arg(shown, next)),
                              printQuestion()};
        key(Qt::Key_F10);
    }
    EXPECT_EQ(header(second, "out_s_no"), next);
    EXPECT_EQ(bills(), 2);
}

// A preset chosen over a ready time mistyped replaces it, also when it is
// the time New stored: the save then takes the preset.
TEST_P(ShownMoneyTest, APresetReplacesAReadyTimeMistypedThoughItIsTheTimeStored)
{
    if (count(QStringLiteral("select count(*) from selecttime")) == 0)
        for (const char *describe : {"今天18点", "明天18点"})
            db().exec(QStringLiteral("insert into selecttime(selectdate, selecttime, describe, type, SOrder) "
                                     "values (?, '18:00:00', ?, '定时', ?)"),
                      {describe == std::string("今天18点") ? 0 : 1, QString::fromUtf8(describe),
                       describe == std::string("今天18点") ? 1 : 2});
    TBillFrame &w = open(sellingWindows()[0]);
    const QString preset = w.DBEdit3->text();   // 明天18点, the second preset
    customer(w, QStringLiteral("M001"));
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(w.DBEdit3));
    w.DBEdit3->selectAll();
    QTest::keyClicks(w.DBEdit3, QStringLiteral("20261345180000"));
    w.SpeedButton1MouseUp();
    ASSERT_GE(w.PopupMenu1->actions().size(), 2);
    w.PopupMenu1->actions().at(1)->trigger();
    EXPECT_EQ(w.DBEdit3->text(), preset);
    line(w, QStringLiteral("B"), QStringLiteral("2"));
    savedAsShown(w);
}

QUOM_INSTANTIATE_ENGINES(ShownMoneyTest);
