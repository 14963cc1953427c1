/*
 * Sets up the shop data that credit window tests share, and reads slip quantities back as short
 * text. CreditWindowTest wraps the bill window fixture for a window type W and adds goods, a
 * member and a class price on top of the base SetUp, which therefore has to run first.
 */
#pragma once

#include "orders/OrdersSchema.h"
#include "tests/counter/BillFrameFixture.h"

// The customer's open slip quantities of the goods,
// "SignNum/CheckSignNum/UnCheckSignNum", "-" without a row.
inline QString slipQuantities(Connection &db, const QString &customer, const char *goods)
{
    Dataset row(&db);
    row.open(QStringLiteral("select SignNum, CheckSignNum, UnCheckSignNum from CustomerSign "
                            "where CustomerNo = ? and GoodsNo = ?"),
             {customer, QString::fromLatin1(goods)});
    if (row.isEmpty())
        return QStringLiteral("-");
    QStringList parts;
    // Null and zero stay apart in the text: "5/null/5" was never settled, "5/0/5" was settled and
    // opened again.
    for (const char *f : {"SignNum", "CheckSignNum", "UnCheckSignNum"})
        parts << (row.isNull(QLatin1String(f)) ? QStringLiteral("null") : QString::number(row.asFloat(QLatin1String(f))));
    return parts.join(QLatin1Char('/'));
}

// A shop for the credit windows: prints "P5" at 100.00 (40.00 for the gold
// class), film "F7" at 2.50, the gold member M001 王芳 with a credit limit
// of 300.00 and no bills yet.
template <class W>
class CreditWindowTest : public BillWindowTest<W>
{
protected:
    void SetUp() override
    {
        registerOrdersSchema();
        BillWindowTest<W>::SetUp();
        if (this->HasFatalFailure())
            return;
        // The base class depends on W, so its members are found only through this->.
        this->addGoods(QStringLiteral("P5"));
        this->addGoods(QStringLiteral("F7"));
        Connection &db = this->db();
        db.exec(QStringLiteral("update good_master set good_costprice = 100, good_name = '五寸照片', good_special = '5寸' "
                               "where good_no = 'P5'"));
        db.exec(QStringLiteral("update good_master set good_costprice = 2.5, good_name = '彩色胶卷' where good_no = 'F7'"));
        this->addMember(QStringLiteral("M001"), "0", "0");
        // The class name has to equal CustomerClass in the PriceSet row below, or M001 would pay
        // 100 instead of 40. The rate is his credit limit.
        db.exec(QStringLiteral("update customer_master set cust_name = '王芳', cust_club_name = '金卡', card_no = 'C-9001', "
                               "PaidAmount = 0, FreeAmount = 0, rate = 300 where cust_no = 'M001'"));
        db.exec(QStringLiteral("insert into PriceSet(GoodsNo, CustomerClass, Price) values ('P5', '金卡', 40)"));
    }

    QString slipRow(const QString &customer, const char *goods) { return slipQuantities(this->db(), customer, goods); }

    // Answers No by default, so a test that saves does not print unless it asks to.
    static ExpectedDialog printQuestion(QMessageBox::StandardButton answer = QMessageBox::No)
    {
        return {QMessageBox::Question, QStringLiteral("确认"), QStringLiteral("该单据保存成功！是否打印帐单？"), answer};
    }
};
