#include <QTest>

#include "BillFrameFixture.h"
#include "counter/OutStockFront.h"
#include "counter/OutStockFrontGet.h"
#include "counter/ReturnForm.h"
#include "platform/ui/DateField.h"
#include "membership/ResetTotals.h"

namespace {

// A member's week at the counter, worked through the bill windows: after
// every step his stored totals must be what the totals rebuild makes of his
// live bills, and what the next bill window shows him.
class MemberWeekTest : public BillFrameTest
{
protected:
    void SetUp() override
    {
        BillFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        addCounterShop();
        db().exec(QStringLiteral("insert into employee_master(empl_no, empl_name) values ('E01', '李明')"));
        DataModule1->LoginNo = QStringLiteral("E01");
        // A new member with his points card, on counters no bill has moved yet.
        db().exec(QStringLiteral("update customer_master set ConsumeAmount = 0, PaidAmount = 0, FreeAmount = 0, "
                                 "LeftAmount = 0, GetScore = 0, PayScore = 0, LeftScore = 0, rate = 100 "
                                 "where cust_no = 'M001'"));
        db().exec(QStringLiteral("update GoodsCheck set PosNum = 0, BadNum = 0, WorkShopNum = 0"));
        const QDateTime now = DataModule1->GetServerTime();
        db().exec(QStringLiteral("insert into ScoreCard(CardStartNo, CardEndNo, CardType, StartTime, EndTime) "
                                 "values ('C-9001', 'C-9001', '积分', ?, ?)"),
                  {now.addDays(-30), now.addDays(30)});
        db().exec(QStringLiteral("insert into CardPublish(CustomerNo, CardStartNo, CardEndNo) "
                                 "values ('M001', 'C-9001', 'C-9001')"));
        db().exec(QStringLiteral("insert into Formula(GoodsNo, CardType, Formula) values ('P5', '积分', 'out_s_amount/10')"));
    }

    // ConsumeAmount PaidAmount FreeAmount LeftAmount GetScore LeftScore, and P5's PosNum.
    QString totals()
    {
        Dataset row(&db());
        row.open(QStringLiteral("select ConsumeAmount, PaidAmount, FreeAmount, LeftAmount, GetScore, LeftScore "
                                "from customer_master where cust_no = 'M001'"));
        QStringList out;
        for (int i = 0; i < 4; ++i)
            out << row.asMoney(row.fieldName(i)).toString();
        for (int i = 4; i < 6; ++i)
            out << QString::number(row.asFloat(row.fieldName(i)));
        out << QString::number(goodsCounter("PosNum", QStringLiteral("P5")));
        return out.join(QLatin1Char(' '));
    }

    // The totals are as expected, the rebuild keeps them, and a new bill
    // for the member shows the balance.
    void expectTotals(const char *expected)
    {
        EXPECT_EQ(totals().toStdString(), expected);
        ResetTotals::run(db());
        EXPECT_EQ(totals().toStdString(), expected) << "after the rebuild";
        TOutStockFront_FM w;
        show(w);
        customer(w, QStringLiteral("M001"));
        EXPECT_EQ(w.RzEdit2->text(), QString::fromUtf8(expected).section(QLatin1Char(' '), 3, 3)) << expected;
    }

    static ExpectedDialog printQuestion()
    {
        return ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No);
    }

    QString topUp(const QString &amount)
    {
        TOutStockFrontGet_FM w;
        show(w);
        key(Qt::Key_F8);
        customer(w, QStringLiteral("M001"));
        w.DBEdit9->setFocus();
        w.DBEdit9->selectAll();
        QTest::keyClicks(w.DBEdit9, amount);
        key(Qt::Key_Return);
        ScriptedDialogs boxes{printQuestion()};
        key(Qt::Key_Return);
        EXPECT_TRUE(boxes.done());
        return header(w, "out_s_no");
    }

    // A direct pick-up of P5 by the card, paid now as typed (as proposed when empty).
    QString pickUp(const QString &quantity, const QString &paid = QString())
    {
        TOutStockFront_FM w;
        show(w);
        customer(w, QStringLiteral("C-9001"));
        line(w, QStringLiteral("P5"), quantity);
        w.DBEdit8->setFocus();
        if (!paid.isNull()) {
            w.DBEdit8->selectAll();
            QTest::keyClicks(w.DBEdit8, paid);
        }
        ScriptedDialogs boxes{printQuestion()};
        w.RzBitBtn12Click(w.RzBitBtn12);
        EXPECT_TRUE(boxes.done());
        EXPECT_EQ(w.Saved, 1);
        return header(w, "out_s_no");
    }

    void voidBill(const QString &no)
    {
        TReturnForm w;
        w.Edit1->setText(no);
        const QDate today = DataModule1->GetServerTime().date();
        w.DateTimePicker1->setDate(today.addDays(-1));
        w.DateTimePicker2->setDate(today.addDays(1));
        QTest::mouseClick(w.RzBitBtn15, Qt::LeftButton);
        ASSERT_EQ(w.ADOQuery1->recordCount(), 1);
        ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "是否退单？", QMessageBox::Yes},
                              {QMessageBox::NoIcon, AppTitle, "退单成功！"}};
        QTest::mouseClick(w.RzBitBtn2, Qt::LeftButton);
        EXPECT_TRUE(boxes.done());
    }
};

}

TEST_P(MemberWeekTest, TotalsFollowTheBillsThroughSavesAndVoids)
{
    // ConsumeAmount PaidAmount FreeAmount LeftAmount GetScore LeftScore PosNum(P5)
    const QString firstTopUp = topUp(QStringLiteral("100"));
    expectTotals("0.00 100.00 0.00 100.00 0 0 0");

    // 150.00: the balance pays 100, 50 is paid now; 15 points.
    const QString sale = pickUp(QStringLiteral("10"));
    EXPECT_EQ(stored("out_s_thispaid", sale).toDouble(), 50);
    expectTotals("150.00 150.00 0.00 0.00 15 15 10");

    // On account, within the credit limit.
    const QString onAccount = pickUp(QStringLiteral("2"), QStringLiteral("0"));
    expectTotals("180.00 150.00 0.00 -30.00 18 18 12");

    topUp(QStringLiteral("30"));   // the debt paid
    expectTotals("180.00 180.00 0.00 0.00 18 18 12");

    // The first top-up was spent by the sale: taking it back leaves a debt.
    voidBill(firstTopUp);
    expectTotals("180.00 80.00 0.00 -100.00 18 18 12");
    voidBill(sale);
    expectTotals("30.00 30.00 0.00 0.00 3 3 2");
    voidBill(onAccount);
    expectTotals("0.00 30.00 0.00 30.00 0 0 0");
}

QUOM_INSTANTIATE_ENGINES(MemberWeekTest);
