/*
 * Gives tests a bill database that they fill row by row and read back as plain numbers and text.
 * The add functions run plain inserts and call no booking code, so GoodsCheck counters and
 * customer totals keep their starting values until the code under test changes them. site() ties
 * the parts together: addGoods, addBill and goodsCounter use the same value, so a bill written
 * here belongs to the same place as the counter row that is read.
 */
#pragma once

#include <QDateTime>

#include "tests/support/CoreFixture.h"

// A fresh database with the bill tables, and short writers for the rows the
// tests start from.
class BillStoreTest : public CoreTest
{
protected:
    static QString site() { return QStringLiteral("门市1"); }

    // A goods item with its counter row at the site, its counters at the given start.
    void addGoods(const QString &code, double start = 10)
    {
        db().exec(QStringLiteral("insert into good_master(good_no, good_name, good_stock) values (?, ?, 100)"),
                  {code, code});
        db().exec(QStringLiteral("insert into GoodsCheck(Good_no, [Position], InNum, PosNum, BadNum, WorkShopNum) "
                                 "values (?, ?, ?, ?, ?, ?)"),
                  {code, site(), start, start, start, start});
    }

    // Consumption and balance can be chosen; paid 80, free 3 and score 20 are fixed and come from
    // no bill. Tests should therefore compare against these starting values, not against sums of
    // bills.
    void addMember(const QString &code, const char *consume = "100", const char *left = "50")
    {
        db().exec(QStringLiteral("insert into customer_master(cust_no, cust_name, card_no, card_state, cust_accounts, "
                                 "ConsumeAmount, PaidAmount, FreeAmount, LeftAmount, GetScore, PayScore, LeftScore) "
                                 "values (?, ?, ?, '正常', 7, ?, 80, 3, ?, 20, 0, 20)"),
                  {code, code, code, QString::fromLatin1(consume), QString::fromLatin1(left)});
    }

    struct BillRow
    {
        // There is no default for the number, so a test has to set it; the other fields describe
        // an ordinary bill with no money on it.
        QString no;
        QString kind = QStringLiteral("正常");
        QString customer = QStringLiteral("M001");
        const char *amount = "0", *thisPaid = "0", *freePaid = "0", *unpaid = "0";
        QDateTime time = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
        QString live = QStringLiteral("Online");   // empty: the column default
    };

    void addBill(const BillRow &b)
    {
        QString columns = QStringLiteral("out_s_no, out_s_type, out_s_cust_no, out_s_amount, out_s_thispaid, "
                                         "out_s_freepaid, out_s_unpaid, out_s_time, [Position]");
        QString values = QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?");
        QVariantList params{b.no, b.kind, b.customer, money(b.amount), money(b.thisPaid), money(b.freePaid),
                            money(b.unpaid), b.time, site()};
        // Leaving the column out lets the database fill in its default; binding an empty text
        // would store that text instead. Column, mark and value are appended together, because the
        // parameters are matched by position.
        if (!b.live.isEmpty()) {
            columns += QStringLiteral(", [Delete]");
            values += QStringLiteral(", ?");
            params << b.live;
        }
        db().exec(QStringLiteral("insert into out_stock(%1) values (%2)").arg(columns, values), params);
    }

    void addLine(const QString &billNo, const QString &itemNo, const QString &goods, double quantity)
    {
        db().exec(QStringLiteral("insert into out_stock_item(out_s_no, out_s_item_no, out_s_good_no, out_s_num, "
                                 "out_s_discount, out_s_price, out_s_amount) values (?, ?, ?, ?, 1, 0, 0)"),
                  {billNo, itemNo, goods, quantity});
    }

    // The text goes straight to Money, so an amount such as "0.10" is not rounded through a double
    // first.
    static QVariant money(const char *text) { return QVariant::fromValue(Money::parse(QString::fromLatin1(text))); }

    double number(const QString &sql, const QVariantList &params = {})
    {
        return db().scalar(sql, params).toDouble();
    }
    QString amount(const char *column, const QString &customer)
    {
        // A column name cannot be bound as a parameter, so it is pasted into the statement; pass
        // literals from the test here.
        return Money::fromVariant(db().scalar(QStringLiteral("select %1 from customer_master where cust_no = ?")
                                                  .arg(QLatin1String(column)),
                                              {customer}))
            .toString();
    }
    double goodsCounter(const char *column, const QString &goods)
    {
        return number(QStringLiteral("select %1 from GoodsCheck where Good_no = ? and [Position] = ?")
                          .arg(QLatin1String(column)),
                      {goods, site()});
    }
};
