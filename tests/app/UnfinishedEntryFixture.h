#pragma once

#include <QApplication>
#include <QCheckBox>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "app/SchemaSetup.h"
#include "core/BillBooking.h"
#include "counter/BillFrameParts.h"
#include "counter/OutStockFront.h"
#include "counter/OutStockFrontGet.h"
#include "counter/POSFront.h"
#include "counter/SendForm.h"
#include "orders/Checksign.h"
#include "orders/OrderForm.h"
#include "orders/Sign.h"
#include "orders/Signmoney.h"
#include "photojobs/Bad.h"
#include "photojobs/CPQJ.h"
#include "photojobs/CPYW.h"
#include "photojobs/GetHandle.h"
#include "photojobs/HandleCheck.h"
#include "photojobs/OutStockFrontCheck.h"
#include "photojobs/OutStockFrontPrepaid.h"
#include "photojobs/WorkShop.h"
#include "tests/photojobs/PrepaidFixture.h"

const char *const RollsShown = "收卷信息和本单预收金额已按商品编码和数量重新计算，请核对后再保存！";
const char *const Unknown = "没有此编码的商品，请重新输入编码！";

// The bill windows of the frame, each brought to a bill for 王芳 by its own
// keys, and what they show and store: the fixture of the table of entries
// left unfinished when a key saves or takes the payment.
class UnfinishedEntryTest : public PrepaidTest
{
protected:
    void SetUp() override
    {
        registerProgramSchema();
        PrepaidTest::SetUp();
        if (HasFatalFailure())
            return;
        addPickupGoods();   // A 15.00 (金卡 12.00), B 8.00, P 1.50
        addGoods(QStringLiteral("C"));
        db().exec(QStringLiteral("update good_master set good_costprice = 20 where good_no = 'C'"));
        db().exec(QStringLiteral("insert into PriceSet(GoodsNo, CustomerClass, Price) values ('C', '金卡', 18)"));
        addMember(QStringLiteral("M002"));
        db().exec(QStringLiteral("update customer_master set cust_name = '李强' where cust_no = 'M002'"));
    }
    void TearDown() override
    {
        window.reset();
        PrepaidTest::TearDown();
    }

    // Each case starts from a day without bills but the film job, the two
    // prepaid orders and the sorted order the pick-ups find, all of 王芳
    // (M001), who like 李强 (M002) has nothing in his balance and room on account.
    void newDay()
    {
        for (const char *table : {"out_stock_item", "out_stock_booking", "out_stock", "PrepaidItem"})
            db().exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        db().exec(QStringLiteral("update customer_master set LeftAmount = 0, rate = 1000 where cust_no in ('M001', 'M002')"));
        addBill({.no = series() + QStringLiteral("201"), .kind = QStringLiteral("冲片"), .amount = "30", .thisPaid = "30",
                 .time = QDateTime::currentDateTime().addDays(-1)});
        order = addOrder(QStringLiteral("101"), QStringLiteral("M001"), "20", {{QStringLiteral("B"), 2}});
        addOrder(QStringLiteral("102"), QStringLiteral("M001"), "0", {{QStringLiteral("B"), 2}});
        const QString sortedOrder = addOrder(QStringLiteral("103"), QStringLiteral("M001"), "0", {});
        sorted = sortedOrder + QStringLiteral("H");
        addBill({.no = sorted, .kind = QStringLiteral("待取"), .time = QDateTime::currentDateTime().addSecs(-600)});
        db().exec(QStringLiteral("update out_stock set out_s_prepaid_no = ?, out_s_paid = 0, out_s_prepaid = 0 "
                                 "where out_s_no = ?"),
                  {sortedOrder, sorted});
        addLine(sorted, QStringLiteral("00001"), QStringLiteral("B"), 2);
        BillBooking::book(db(), sorted, BookingProfile::Nothing);
        // Slips open for 签单结帐 to settle.
        db().exec(QStringLiteral("delete from CustomerSign"));
        for (const char *member : {"M001", "M002"})
            for (const char *goods : {"B", "C"})
                db().exec(QStringLiteral("insert into CustomerSign(CustomerNo, GoodsNo, SignNum, UnCheckSignNum) "
                                         "values (?, ?, 100, 100)"),
                          {QLatin1String(member), QLatin1String(goods)});
    }

    // ---- the windows ------------------------------------------------------

    struct Window
    {
        const char *name;
        std::function<TBillFrame *()> make;
        // From the window shown to a bill of B × 2 (8.00 each where the
        // window prices) for 王芳; 预收业务 to its default roll.
        std::function<void(UnfinishedEntryTest &, TBillFrame &)> begin;
        bool rolls = false;   // 预收业务: the rolls are its own grid
    };

    // The customer entered, then one line of B × 2.
    static void forMember(UnfinishedEntryTest &t, TBillFrame &w)
    {
        toNew(w);
        customer(w, QStringLiteral("M001"));
        if (t.HasFatalFailure())
            return;
        if (w.rules().lines.grid)
            enterLine(w, QStringLiteral("B"), QStringLiteral("2"));
    }
    static const QList<Window> &windows()
    {
        static const QList<Window> all{
            {"直接取件", [] { return new TOutStockFront_FM; }, forMember},
            {"POS销售", [] { return new TPOSFrontForm; }, forMember},
            {"充值业务", [] { return new TOutStockFrontGet_FM; },
             [](UnfinishedEntryTest &t, TBillFrame &w) {
                 forMember(t, w);
                 typeInto(static_cast<TMoneyInFront &>(w).DBEdit9, QStringLiteral("100"));
             }},
            {"赠送金额", [] { return new TOutStockFrontGetSendForm; },
             [](UnfinishedEntryTest &t, TBillFrame &w) {
                 forMember(t, w);
                 typeInto(static_cast<TMoneyInFront &>(w).DBEdit9, QStringLiteral("30"));
             }},
            {"赠送业务", [] { return new TSendForm; }, forMember},
            {"冲片业务", [] { return new TCPYWForm; }, forMember},
            {"冲片取件", [] { return new TCPQJForm; },
             [](UnfinishedEntryTest &, TBillFrame &w) {
                 foundBy(w, static_cast<TCPQJForm &>(w).DBEdit3, QStringLiteral("201"));
                 key(Qt::Key_Return);   // the job's customer, on to the lines
                 enterLine(w, QStringLiteral("B"), QStringLiteral("2"));
             }},
            {"预收业务", [] { return new TOutStockFrontPrepaid_FM; },
             [](UnfinishedEntryTest &t, TBillFrame &w) { forMember(t, w); }, true},
            {"预收取件", [] { return new TOutStockFrontCheck_FM; },
             [](UnfinishedEntryTest &, TBillFrame &w) {
                 foundBy(w, static_cast<TOutStockFrontCheck_FM &>(w).OrderNoBox, QStringLiteral("101"));
                 w.RzBitBtn6Click();   // no prints wanted
             }},
            {"待取整理", [] { return new TGetHandleForm; },
             [](UnfinishedEntryTest &, TBillFrame &w) {
                 foundBy(w, static_cast<TGetHandleForm &>(w).OrderNoBox, QStringLiteral("102"));
                 w.RzBitBtn6Click();
             }},
            {"整理取件", [] { return new THandleCheckForm; },
             [](UnfinishedEntryTest &, TBillFrame &w) {
                 foundBy(w, static_cast<THandleCheckForm &>(w).OrderNoBox, QStringLiteral("103"));
             }},
            {"废片登记", [] { return new TBadForm; },
             [](UnfinishedEntryTest &, TBillFrame &w) {
                 toNew(w);
                 enterLine(w, QStringLiteral("B"), QStringLiteral("2"));
             }},
            {"车间出量", [] { return new TWorkShopForm; },
             [](UnfinishedEntryTest &, TBillFrame &w) {
                 toNew(w);
                 enterLine(w, QStringLiteral("B"), QStringLiteral("2"));
             }},
            {"订单", [] {
                 auto *w = new TOrderForm;
                 w->setBillType(QStringLiteral("预收"));
                 return w;
             }, forMember},
            {"金额签单", [] { return new TSignMoneyForm; }, forMember},
            {"签单数量", [] { return new TSIGNForm; }, forMember},
            {"签单结帐", [] { return new TCheckSignForm; }, forMember},
        };
        return all;
    }

    // ---- working a window ---------------------------------------------------

    static int columnOf(const TBillFrame &w, const char *field)
    {
        const QList<LineColumn> columns = BillFrameParts::lineColumnsOf(w.rules());
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].field == QLatin1String(field))
                return c;
        return -1;
    }
    static bool editable(TBillFrame &w, const char *field)
    {
        const int c = columnOf(w, field);
        return c >= 0 && !w.DBGrid1->isColumnHidden(c) && !w.DBGrid1->column(c).readOnly;
    }
    static void setCell(TBillFrame &w, const char *field, const QString &text)
    {
        QAbstractItemModel *m = w.DBGrid1->model();
        ASSERT_TRUE(m->setData(m->index(w.ADOQuery2->recNo(), columnOf(w, field)), text));
    }
    // A line through the grid, each cell left with Enter, to the next line.
    static void enterLine(TBillFrame &w, const QString &code, const QString &quantity)
    {
        if (w.ADOQuery2->state() != Dataset::State::Insert) {
            if (w.rules().lines.buttons) {
                QTest::keyClick(w.DBGrid1, Qt::Key_Insert);
            } else {
                // Typing into the empty grid opens its first line.
                w.DBGrid1->setFocus();
                QTest::keyClick(w.DBGrid1, code.at(0).toLatin1());
                QTest::keyClicks(QApplication::focusWidget(), code.mid(1));
            }
        }
        ASSERT_EQ(w.ADOQuery2->state(), Dataset::State::Insert);
        const int lines = w.ADOQuery2->recordCount();
        setCell(w, "out_s_good_no", code);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        if (w.DBGrid1->SelectedIndex() == columnOf(w, "Length")) {
            // Sized: the quantity is an area, 2 × 1 in metres where a unit is chosen.
            setCell(w, "Length", quantity);
            QTest::keyClick(w.DBGrid1, Qt::Key_Return);
            setCell(w, "Width", QStringLiteral("1"));
            if (editable(w, "Unit"))
                setCell(w, "Unit", QStringLiteral("米"));
            for (int i = 0; i < 2 && w.DBGrid1->SelectedIndex() != columnOf(w, "out_s_num"); ++i)
                QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        }
        ASSERT_EQ(w.DBGrid1->SelectedIndex(), columnOf(w, "out_s_num"));
        setCell(w, "out_s_num", quantity);
        for (int i = 0; i < 3 && w.ADOQuery2->recordCount() == lines; ++i)
            QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        ASSERT_EQ(w.ADOQuery2->recordCount(), lines + 1);   // the next line opened
    }
    // Text typed into a cell of a line, its editor left open.
    static void typeInCell(DBGrid &grid, int row, int column, const QString &text)
    {
        grid.setFocus();
        grid.setCurrentIndex(grid.model()->index(row, column));
        QTest::keyClicks(&grid, text.left(1));
        QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
        ASSERT_TRUE(grid.openEditor().has_value());
        ASSERT_EQ(grid.openEditor()->text, text);
    }
    // Enter once more on the code of the empty line the last one opened (a
    // new one where none is open), as a clerk does to leave the grid: the
    // empty code is refused as Enter refuses an unknown one.
    static void extraEnter(UnfinishedEntryTest &, TBillFrame &w)
    {
        if (w.ADOQuery2->state() != Dataset::State::Insert)
            w.RzBitBtn5Click();
        ASSERT_EQ(w.ADOQuery2->state(), Dataset::State::Insert);
        w.DBGrid1->setFocus();
        w.DBGrid1->setSelectedIndex(columnOf(w, "out_s_good_no"));
        ScriptedDialogs boxes{told(QString::fromUtf8(Unknown))};
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    }
    // F10, or the save button of a window worked with its buttons.
    static void saveKey(TBillFrame &w)
    {
        if (w.rules().keys.set == BillKeys::Full)
            key(Qt::Key_F10);
        else
            QTest::mouseClick(w.RzBitBtn12, Qt::LeftButton);
    }
    static ExpectedDialog told(const QString &text) { return ExpectedDialog(QMessageBox::NoIcon, AppTitle, text); }
    // What a line worked out again is told: its place, its goods and what changed of it.
    static QString lineTold(int line, const char *goods, const QString &what)
    {
        return QStringLiteral("第%1行 %2 %3，请核对后再保存！").arg(line).arg(QLatin1String(goods), what);
    }
    static QString amountTold(int line, const char *goods, const char *amount)
    {
        return lineTold(line, goods, QStringLiteral("的小计已按数量和单价重新计算为 %1").arg(QLatin1String(amount)));
    }

    // ---- what the window shows and what is stored -------------------------

    static QString payFieldOf(const TBillFrame &w)
    {
        return w.rules().payment.deposit ? QStringLiteral("out_s_addpaid") : w.rules().payment.field;
    }
    static QString lineText(const QString &goods, double num, const Money &price, const Money &amount)
    {
        return QStringLiteral("%1 × %2 at %3 = %4").arg(goods, QString::number(num), price.toString(3), amount.toString());
    }
    // The bill as the window shows it: customer, amount, payment and lines,
    // or the rolls and the deposit of 预收业务.
    static QStringList shown(const TBillFrame &w)
    {
        const Dataset &h = *w.ADOQuery1;
        QStringList out{h.asString(QStringLiteral("out_s_cust_no")), h.asMoney(QStringLiteral("out_s_amount")).toString(),
                        h.asMoney(payFieldOf(w)).toString(), h.asMoney(QStringLiteral("out_s_freepaid")).toString()};
        if (const auto *prepaid = dynamic_cast<const TOutStockFrontPrepaid_FM *>(&w)) {
            const Dataset &r = *prepaid->RollItems;
            for (int row = 0; row < r.recordCount(); ++row)
                if (const QString goods = r.valueAt(row, r.fieldIndex(QStringLiteral("GoodsNo"))).toString();
                    !goods.isEmpty())
                    out << QStringLiteral("%1 × %2").arg(goods, QString::number(std::nearbyint(
                                                                    r.valueAt(row, r.fieldIndex(QStringLiteral("Num"))).toDouble())));
            return out;
        }
        QStringList lines;
        const Dataset &l = *w.ADOQuery2;
        const auto at = [&](int row, const char *f) { return l.valueAt(row, l.fieldIndex(QLatin1String(f))); };
        for (int row = 0; row < l.recordCount(); ++row)
            if (!at(row, "out_s_good_no").toString().isEmpty())
                lines << lineText(at(row, "out_s_good_no").toString(), at(row, "out_s_num").toDouble(),
                                  Money::fromVariant(at(row, "out_s_price")).rounded(3),
                                  Money::fromVariant(at(row, "out_s_amount")).rounded(2));
        std::sort(lines.begin(), lines.end());
        return out + lines;
    }
    QStringList storedBill(const TBillFrame &w, const QString &no)
    {
        Dataset h(&db());
        h.open(QStringLiteral("select * from out_stock where out_s_no = ?"), {no});
        if (h.isEmpty())
            return {QStringLiteral("no bill ") + no};
        const auto money = [&](const QString &f) { return Money::fromVariant(h.value(f)).toString(); };
        QStringList out{h.asString(QStringLiteral("out_s_cust_no")), money(QStringLiteral("out_s_amount")),
                        money(payFieldOf(w)), money(QStringLiteral("out_s_freepaid"))};
        Dataset l(&db());
        if (dynamic_cast<const TOutStockFrontPrepaid_FM *>(&w)) {
            l.open(QStringLiteral("select GoodsNo, Num from PrepaidItem where Out_s_no = ? and ItemNo <> 'X' "
                                  "order by ItemNo"),
                   {no});
            for (l.first(); !l.eof(); l.next())
                out << QStringLiteral("%1 × %2").arg(l.asString(QStringLiteral("GoodsNo")),
                                                     QString::number(l.asFloat(QStringLiteral("Num"))));
            return out;
        }
        l.open(QStringLiteral("select out_s_good_no, out_s_num, out_s_price, out_s_amount from out_stock_item "
                              "where out_s_no = ?"),
               {no});
        QStringList lines;
        for (l.first(); !l.eof(); l.next())
            lines << lineText(l.asString(QStringLiteral("out_s_good_no")), l.asFloat(QStringLiteral("out_s_num")),
                              l.asMoney(QStringLiteral("out_s_price")), l.asMoney(QStringLiteral("out_s_amount")));
        std::sort(lines.begin(), lines.end());
        return out + lines;
    }
    // Bills stored, the sorted order's turned into its pick-up among them.
    int billsNow()
    {
        return count(QStringLiteral("select count(*) from out_stock"))
            + count(QStringLiteral("select count(*) from out_stock where out_s_no = ? and out_s_type = '取件'"), {sorted});
    }

    std::unique_ptr<TBillFrame> window;
    QString order, sorted;
};
