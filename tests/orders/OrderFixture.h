/*
 * Test base that seeds a small shop through SQL, owns one order window and drives it by clicks and
 * keys. SetUp adds the goods and the member once the base fixture is ready, takeOrder runs a whole
 * order through the screen and returns its number, and addOrder writes a row straight into
 * out_stock for tests that need an order at a given step. The helpers without a window argument
 * act on the shared window, so open() has to run before them.
 */
#pragma once

#include "core/OrderSql.h"
#include "orders/OrderForm.h"
#include "tests/counter/BillFrameFixture.h"

// A shop with two goods, a member with a credit limit and the order window.
class OrderTest : public BillFrameTest
{
protected:
    void SetUp() override
    {
        BillFrameTest::SetUp();
        // A fatal failure in the base SetUp merely returns from that function, so without this
        // check the seeding would go on with a half-made fixture.
        if (HasFatalFailure())
            return;
        addGoods(QStringLiteral("P5"));
        addGoods(QStringLiteral("F7"));
        // The tests' amounts rest on 100 for P5 and 50 for F7: one P5 and two F7 make 200.00.
        db().exec(QStringLiteral("update good_master set good_costprice = 100 where good_no = 'P5'"));
        db().exec(QStringLiteral("update good_master set good_costprice = 50 where good_no = 'F7'"));
        // Totals that agree with the member's bills: none yet.
        addMember(QStringLiteral("M001"), "0", "0");
        db().exec(QStringLiteral("update customer_master set PaidAmount = 0, FreeAmount = 0, rate = 1000, "
                                 "cust_name = '王芳' where cust_no = 'M001'"));
    }
    void TearDown() override
    {
        // Destroyed first, while what the base fixture set up still stands.
        window.reset();
        BillFrameTest::TearDown();
    }

    TOrderForm &open()
    {
        // A window already placed here is kept, which lets a test put in a subclass before it
        // calls open().
        if (!window)
            window = std::make_unique<TOrderForm>();
        show(*window);
        return *window;
    }
    using BillFrameTest::cell;
    using BillFrameTest::customer;
    using BillFrameTest::header;
    using BillFrameTest::line;
    void customer(const QString &code) { customer(*window, code); }
    void cell(int column, const QString &text) { cell(*window, column, text); }
    void line(const QString &code, const QString &quantity) { line(*window, code, quantity); }
    QString header(const char *field) { return header(*window, field); }
    QString storedMoney(const char *column, const QString &billNo)
    {
        // The column name is spliced into the text because a bound parameter can stand only for a
        // value.
        return Money::fromVariant(
                   db().scalar(QStringLiteral("select %1 from out_stock where out_s_no = ?").arg(QLatin1String(column)),
                               {billNo}))
            .toString();
    }

    // Takes an order on the window: customer, lines, deposit, F10 without printing.
    QString takeOrder(const QString &kind, const QString &custNo, const QList<std::pair<QString, QString>> &lines,
                      const QString &deposit = QString())
    {
        TOrderForm &w = open();
        w.setBillType(kind);
        w.RzBitBtn14->click();
        open();
        customer(custNo);
        for (const auto &[code, quantity] : lines)
            line(code, quantity);
        if (!deposit.isEmpty()) {
            w.DBEdit8->setFocus();
            w.DBEdit8->selectAll();
            QTest::keyClicks(w.DBEdit8, deposit);
        }
        // Scripted before F10, since the question comes up while the key press is still being
        // handled.
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
        key(Qt::Key_F10);
        return header("out_s_no");
    }

    // An order row as the order window stores it, its steps marked as given.
    void addOrder(const QString &no, const QString &kind, int stepsDone, const QString &custNo = QStringLiteral("M001"),
                  const QDateTime &time = QDateTime::currentDateTime().addSecs(-60))
    {
        addBill({.no = no, .kind = kind, .customer = custNo, .amount = "100", .time = time});
        // stepsDone counts the steps in order: 2 stores XPState and TSState as true and KPState as
        // false. Tests that check the member's totals book the row afterwards.
        db().exec(QStringLiteral("update out_stock set DJState = '订单', XPState = ?, TSState = ?, KPState = ? "
                                 "where out_s_no = ?"),
                  {stepsDone > 0, stepsDone > 1, stepsDone > 2, no});
    }

    std::unique_ptr<TOrderForm> window;
};
