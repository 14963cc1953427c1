#pragma once

#include <QApplication>
#include <QTest>
#include <memory>

#include "stock/StockBillFrame.h"
#include "stock/StockSchema.h"
#include "tests/support/CoreFixture.h"

// Texts in failures read as text.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// A shop with the stock tables, goods G1 (list price 2.50) and G2 (10.00)
// with counter rows at 门市1 and 门市2, a supplier S01, and this workstation at 门市1.
class StockTest : public CoreTest
{
protected:
    void SetUp() override
    {
        registerStockSchema();
        CoreTest::SetUp();
        if (HasFatalFailure())
            return;
        addGoods(QStringLiteral("G1"), "2.5");
        addGoods(QStringLiteral("G2"), "10");
        db().exec(QStringLiteral("insert into supply_master(supp_no, supp_name) values ('S01', '柯达公司')"));
    }

    void addGoods(const QString &code, const char *price)
    {
        db().exec(QStringLiteral("insert into good_master(good_no, good_name, good_brand, good_costprice) "
                                 "values (?, ?, '柯达', ?)"),
                  {code, QStringLiteral("相纸") + code, QString::fromLatin1(price).toDouble()});
        for (const char *site : {"门市1", "门市2"})
            db().exec(QStringLiteral("insert into GoodsCheck(Good_no, [Position], InNum, PosNum, BadNum, WorkShopNum) "
                                     "values (?, ?, 0, 0, 0, 0)"),
                      {code, QString::fromUtf8(site)});
    }

    double counter(const char *column, const QString &goods, const QString &site)
    {
        return db()
            .scalar(QStringLiteral("select %1 from GoodsCheck where Good_no = ? and [Position] = ?").arg(QLatin1String(column)),
                    {goods, site})
            .toDouble();
    }
    QString inStock(const char *column, const QString &no)
    {
        return db().scalar(QStringLiteral("select %1 from in_stock where in_s_no = ?").arg(QLatin1String(column)), {no})
            .toString();
    }
    QString money(const char *table, const char *column, const char *key, const QString &no)
    {
        return Money::fromVariant(db().scalar(QStringLiteral("select %1 from %2 where %3 = ?")
                                                  .arg(QLatin1String(column), QLatin1String(table), QLatin1String(key)),
                                              {no}))
            .toString();
    }

    // Shows the window as the menu would and makes it the active one.
    void show(TStockBillFrame &w)
    {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    // The fields Tab reaches from the one given, in turn.
    static QList<QWidget *> tabWalk(QWidget *from, int steps)
    {
        from->setFocus();
        QList<QWidget *> reached;
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget();
        }
        return reached;
    }

    void cell(TStockBillFrame &w, int column, const QString &text)
    {
        QAbstractItemModel *m = w.DBGrid1->model();
        ASSERT_TRUE(m->setData(m->index(w.ADOQuery2->recNo(), column), text));
    }

    // One line through the grid: the code, Enter, the quantity, then Enter
    // through the columns to the last one, which completes the line.
    void line(TStockBillFrame &w, const QString &code, const QString &quantity)
    {
        if (w.ADOQuery2->state() != Dataset::State::Insert)
            w.RzBitBtn5Click();
        ASSERT_EQ(w.DBGrid1->SelectedIndex(), TStockBillFrame::ColGoodsNo);
        cell(w, TStockBillFrame::ColGoodsNo, code);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        ASSERT_EQ(w.DBGrid1->SelectedIndex(), TStockBillFrame::ColNum);
        cell(w, TStockBillFrame::ColNum, quantity);
        for (int column : {TStockBillFrame::ColNum, TStockBillFrame::ColDiscount, TStockBillFrame::ColPrice}) {
            ASSERT_EQ(w.DBGrid1->SelectedIndex(), column);
            QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        }
        ASSERT_EQ(w.DBGrid1->SelectedIndex(), TStockBillFrame::ColAmount);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    }
};
