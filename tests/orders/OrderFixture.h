#pragma once

#include "core/OrderSql.h"
#include "orders/OrderForm.h"
#include "tests/counter/BillWindowFixture.h"

// A shop with two goods, a member with a credit limit and the order window.
class OrderTest : public BillWindowTest<TOrderForm>
{
protected:
    void SetUp() override
    {
        BillWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        addGoods(QStringLiteral("P5"));
        addGoods(QStringLiteral("F7"));
        db().exec(QStringLiteral("update good_master set good_costprice = 100 where good_no = 'P5'"));
        db().exec(QStringLiteral("update good_master set good_costprice = 50 where good_no = 'F7'"));
        // Totals that agree with the member's bills: none yet.
        addMember(QStringLiteral("M001"), "0", "0");
        db().exec(QStringLiteral("update customer_master set PaidAmount = 0, FreeAmount = 0, rate = 1000, "
                                 "cust_name = '王芳' where cust_no = 'M001'"));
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
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
        key(Qt::Key_F10);
        return header("out_s_no");
    }

    // An order row as the order window stores it, its steps marked as given.
    void addOrder(const QString &no, const QString &kind, int stepsDone, const QString &custNo = QStringLiteral("M001"),
                  const QDateTime &time = QDateTime::currentDateTime().addSecs(-60))
    {
        addBill({.no = no, .kind = kind, .customer = custNo, .amount = "100", .time = time});
        db().exec(QStringLiteral("update out_stock set DJState = '订单', XPState = ?, TSState = ?, KPState = ? "
                                 "where out_s_no = ?"),
                  {stepsDone > 0, stepsDone > 1, stepsDone > 2, no});
    }

    QStringList listed(const OrderSql::ListFilter &filter)
    {
        const SqlQuery q = OrderSql::list(filter);
        Dataset rows(&db());
        rows.open(q.sql, q.params);
        QStringList out;
        for (rows.first(); !rows.eof(); rows.next())
            out << rows.asString(QStringLiteral("out_s_no"));
        return out;
    }
};
