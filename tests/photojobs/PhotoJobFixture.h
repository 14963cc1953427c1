#pragma once

#include "tests/counter/BillFrameFixture.h"

// A photo counter: prints "P5" at 15.00 (12.00 for the gold class), film
// "F7" at 2.50, the gold member M001 (card C-9001) and the walk-in customer.
class PhotoJobTest : public BillFrameTest
{
protected:
    void SetUp() override
    {
        BillFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        addCounterShop();
        db().exec(QStringLiteral("insert into PriceSet(GoodsNo, CustomerClass, Price) values ('P5', '金卡', 12)"));
    }

    // What the member's totals are, to compare before and after a bill.
    QStringList totals(const QString &custNo)
    {
        QStringList out;
        for (const char *c : {"ConsumeAmount", "PaidAmount", "FreeAmount", "LeftAmount"})
            out << amount(c, custNo);
        for (const char *c : {"GetScore", "LeftScore"})
            out << QString::number(number(QStringLiteral("select %1 from customer_master where cust_no = ?")
                                              .arg(QLatin1String(c)),
                                          {custNo}));
        return out;
    }

    // Types the paid-now amount and goes on with Enter to the memo, whose
    // Enter saves; the print question is answered No.
    static void payAndSave(TBillFrame &w, const QString &paid)
    {
        w.DBEdit8->setFocus();
        w.DBEdit8->selectAll();
        QTest::keyClicks(w.DBEdit8, paid);
        key(Qt::Key_Return);
        ASSERT_TRUE(w.DBEdit4->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == w.DBEdit4);
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
        key(Qt::Key_Return);
    }
};
