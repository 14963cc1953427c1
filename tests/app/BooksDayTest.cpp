#include <QComboBox>
#include <QTest>

#include "core/BillMoney.h"
#include "core/OrderSql.h"
#include <functional>
#include <iostream>
#include <optional>

#include "app/SchemaSetup.h"
#include "core/BillBooking.h"
#include "core/BillMoney.h"
#include "counter/OutStockFront.h"
#include "counter/OutStockFrontGet.h"
#include "counter/POSFront.h"
#include "counter/ReturnForm.h"
#include "counter/SendForm.h"
#include "membership/PayScore.h"
#include "membership/ResetTotals.h"
#include "orders/Checksign.h"
#include "orders/OrderCheck.h"
#include "orders/OrderForm.h"
#include "orders/OrderSteps.h"
#include "orders/OrderYSCheck.h"
#include "orders/Sign.h"
#include "orders/Signmoney.h"
#include "photojobs/Bad.h"
#include "photojobs/CPKJ.h"
#include "photojobs/CPQJ.h"
#include "photojobs/CPYW.h"
#include "photojobs/GetHandle.h"
#include "photojobs/HandleCheck.h"
#include "photojobs/OutStockFrontCheck.h"
#include "photojobs/OutStockFrontPrepaid.h"
#include "photojobs/WorkShop.h"
#include "platform/ui/DateField.h"
#include "reports/DayReport.h"
#include "stock/DistributeStock.h"
#include "stock/InStock.h"
#include "stock/StockReadSql.h"
#include "tests/counter/BillFrameFixture.h"

namespace {

// One shop day of every bill kind, worked through the program's own windows
// by keys and clicks, with voids among the saves. Whatever a save or a void
// books, the shop's books must agree at the end (and after each step): a
// member's stored totals with the sums over his live bills and with the
// totals rebuild, the stock counters with the rebuild, the goods ledger and
// the stock statistics, the closing report with the money taken, and each
// bill's 欠收 between its window, its row and its receipt.
class BooksDayTest : public BillFrameTest
{
protected:
    // What a step left behind: the bill, the 欠收 its window showed after
    // the save and its receipt printed (none where it shows or prints
    // none), and the cash the window took.
    struct Bill
    {
        QString step, no;
        std::optional<QString> shown, printed, printedBalance;
        Money taken;
        QString customer;
        bool voided = false;
    };

    void SetUp() override
    {
        registerProgramSchema();
        BillFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        receiptPrinter();
        DataModule1->LoginNo = QStringLiteral("E01");
        DataModule1->DefaultJE = Money::parse(QStringLiteral("20"));
        DataModule1->DefaultJJ = QStringLiteral("135");
        DataModule1->DefaultCXGG = QStringLiteral("0135");
        db().exec(QStringLiteral("insert into employee_master(empl_no, empl_name) values ('E01', '李明')"));
        db().exec(QStringLiteral("insert into supply_master(supp_no, supp_name) values ('S01', '柯达公司')"));
        db().exec(QStringLiteral("insert into Register(ComputerNo, Head, [Position]) values ('PC-2', 'B', '门市2')"));

        // code, name, 规格, list price: prints, film, a roll's developing,
        // the prepaid prints and the quick ticket's film.
        const struct { const char *code, *name, *special, *price; } goods[] = {
            {"P5", "五寸照片", "5寸", "15"},  {"F7", "彩色胶卷", "", "2.5"},         {"135", "彩卷冲洗", "35mm", "12"},
            {"0135", "5寸光面", "5R", "1"}, {"K135", "柯达冲洗", "柯达135", "12.5"},
        };
        for (const auto &g : goods) {
            const QString code = QString::fromLatin1(g.code);
            addGoods(code, 0);
            db().exec(QStringLiteral("update good_master set good_name = ?, good_special = ?, good_costprice = ? "
                                     "where good_no = ?"),
                      {QString::fromUtf8(g.name), QString::fromUtf8(g.special), BillStoreTest::money(g.price), code});
            db().exec(QStringLiteral("insert into GoodsCheck(Good_no, [Position], InNum, PosNum, BadNum, WorkShopNum) "
                                     "values (?, '门市2', 0, 0, 0, 0)"),
                      {code});
        }

        // 王芳, a gold member with a points card, and 李强; neither has a bill yet.
        addMember(QStringLiteral("M001"));
        addMember(QStringLiteral("M002"));
        db().exec(QStringLiteral("update customer_master set ConsumeAmount = 0, PaidAmount = 0, FreeAmount = 0, "
                                 "LeftAmount = 0, GetScore = 0, PayScore = 0, LeftScore = 0, cust_accounts = 0 "
                                 "where cust_no in ('M001', 'M002')"));
        db().exec(QStringLiteral("update customer_master set cust_name = '王芳', cust_club_name = '金卡', "
                                 "card_no = 'C-9001', rate = 1000 where cust_no = 'M001'"));
        db().exec(QStringLiteral("update customer_master set cust_name = '李强', card_no = 'C-9002', rate = 500 "
                                 "where cust_no = 'M002'"));
        const QDateTime now = DataModule1->GetServerTime();
        db().exec(QStringLiteral("insert into ScoreCard(CardStartNo, CardEndNo, CardType, StartTime, EndTime) "
                                 "values ('C-9001', 'C-9001', '积分', ?, ?)"),
                  {now.addDays(-30), now.addDays(30)});
        db().exec(QStringLiteral("insert into CardPublish(CustomerNo, CardStartNo, CardEndNo) "
                                 "values ('M001', 'C-9001', 'C-9001')"));
        db().exec(QStringLiteral("insert into Formula(GoodsNo, CardType, Formula) values ('P5', '积分', 'out_s_amount/10')"));
        dayStart = now.addSecs(-1);
    }
    // ---- what the steps record -------------------------------------------

    static ExpectedDialog printQuestion(int answer = QMessageBox::Yes)
    {
        return ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", answer);
    }
    static std::optional<QString> shownText(const QWidget *field)
    {
        if (!field || !field->isVisible())
            return std::nullopt;
        if (auto *edit = qobject_cast<const QLineEdit *>(field))
            return edit->text();
        return std::nullopt;
    }
    // What the receipts printed since the mark say the bill leaves owed and
    // the member's balance after it.
    void readReceipt(Bill &b, size_t mark)
    {
        if (printed.size() <= mark)
            return;
        const PageModel &model = printed.back().model;
        for (const QString &text : model.texts())
            if (text.startsWith(QStringLiteral("本单欠收：")))
                b.printed = text.mid(5);
        const QStringList balance = texts(model, "KHYE");
        if (!balance.isEmpty())
            b.printedBalance = balance.first();
    }
    Bill &record(const char *step, const QString &no, const QString &customer, const std::optional<QString> &shown,
                 const Money &taken, size_t mark)
    {
        EXPECT_FALSE(no.isEmpty()) << step << ": no bill saved";
        Bill b{QString::fromUtf8(step), no, shown, std::nullopt, std::nullopt, taken, customer};
        readReceipt(b, mark);
        day.push_back(b);
        return day.back();
    }
    Bill &recordFrame(const char *step, TBillFrame &w, size_t mark, bool cash = true)
    {
        const Money taken = cash ? w.ADOQuery1->asMoney(QStringLiteral("out_s_thispaid")) : Money();
        return record(step, header(w, "out_s_no"), header(w, "out_s_cust_no"), shownText(w.DBEdit6), taken, mark);
    }
    Bill *find(const QString &no)
    {
        for (Bill &b : day)
            if (b.no == no)
                return &b;
        return nullptr;
    }
    // The day's number series: a number's end is typed after it.
    static QString series() { return QStringLiteral("DG") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }
    static QString tail(const QString &no) { return no.mid(series().size()); }

    static void type(QWidget *field, const QString &text)
    {
        field->setFocus();
        if (auto *edit = qobject_cast<QLineEdit *>(field))
            edit->selectAll();
        QTest::keyClicks(field, text);
    }

    // ---- the counter -----------------------------------------------------

    // 直接取件: the lines, paid now as typed (as proposed when empty).
    QString pickUp(const char *step, const QString &cust, const QList<std::pair<QString, QString>> &lines,
                   const QString &paid = QString())
    {
        TOutStockFront_FM w;
        show(w);
        customer(w, cust);
        for (const auto &[code, quantity] : lines)
            line(w, code, quantity);
        if (!paid.isNull())
            type(w.DBEdit8, paid);
        const size_t mark = printed.size();
        {
            ScriptedDialogs boxes{printQuestion()};
            w.RzBitBtn12Click(w.RzBitBtn12);
        }
        EXPECT_EQ(w.Saved, 1) << step;
        return recordFrame(step, w, mark).no;
    }

    // 前台销售 on account (F12).
    QString pointOfSaleOnAccount(const char *step, const QString &cust, const QList<std::pair<QString, QString>> &lines)
    {
        TPOSFrontForm w;
        show(w);
        key(Qt::Key_F8);
        customer(w, cust);
        for (const auto &[code, quantity] : lines)
            line(w, code, quantity);
        const size_t mark = printed.size();
        {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_F12);
        }
        EXPECT_EQ(w.Saved, 1) << step;
        return recordFrame(step, w, mark).no;
    }

    // 充值业务, or 赠送金额 (a credit the shop gives: no cash comes in).
    QString moneyIn(const char *step, TMoneyInFront &w, const QString &cust, const QString &amount, bool cash)
    {
        show(w);
        key(Qt::Key_F8);
        customer(w, cust);
        type(w.DBEdit9, amount);
        key(Qt::Key_Return);
        const size_t mark = printed.size();
        {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_Return);   // in the memo: saves
        }
        Bill &b = record(step, header(w, "out_s_no"), cust, shownText(w.DBEdit3),
                         cash ? w.ADOQuery1->asMoney(QStringLiteral("out_s_thispaid")) : Money(), mark);
        return b.no;
    }
    QString topUp(const char *step, const QString &cust, const QString &amount)
    {
        TOutStockFrontGet_FM w;
        return moneyIn(step, w, cust, amount, true);
    }
    QString bonus(const char *step, const QString &cust, const QString &amount)
    {
        TOutStockFrontGetSendForm w;
        return moneyIn(step, w, cust, amount, false);
    }

    // 赠送业务: saved by its button without a question.
    QString gift(const char *step, const QString &cust, const QList<std::pair<QString, QString>> &lines)
    {
        TSendForm w;
        show(w);
        QTest::mouseClick(w.RzBitBtn7, Qt::LeftButton);
        customer(w, cust);
        for (const auto &[code, quantity] : lines)
            line(w, code, quantity);
        const size_t mark = printed.size();
        QTest::mouseClick(w.RzBitBtn12, Qt::LeftButton);
        EXPECT_EQ(w.billMode(), QStringLiteral("保存")) << step;
        return recordFrame(step, w, mark, false).no;
    }

    // ---- photo jobs ------------------------------------------------------

    // 冲片业务: the ready time's Enter starts the lines; paid as typed.
    QString filmJob(const char *step, const QString &cust, const QList<std::pair<QString, QString>> &lines,
                    const QString &paid)
    {
        TCPYWForm w;
        show(w);
        key(Qt::Key_F8);
        customer(w, cust);
        if (QApplication::focusWidget() == w.Edit1)
            key(Qt::Key_Return);
        key(Qt::Key_Return);
        for (const auto &[code, quantity] : lines)
            line(w, code, quantity);
        type(w.DBEdit8, paid);
        key(Qt::Key_Return);
        const size_t mark = printed.size();
        {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_Return);
        }
        return recordFrame(step, w, mark).no;
    }

    // 冲片取件 of a job: its number completed, the lines, F11 saves and prints.
    QString filmPickUp(const char *step, const QString &job, const QList<std::pair<QString, QString>> &lines)
    {
        TCPQJForm w;
        show(w);
        key(Qt::Key_F8);
        QTest::keyClicks(w.DBEdit3, tail(job));
        key(Qt::Key_Return);
        key(Qt::Key_Return);   // past the job's customer to the first line
        for (const auto &[code, quantity] : lines)
            line(w, code, quantity);
        const size_t mark = printed.size();
        key(Qt::Key_F11);
        return recordFrame(step, w, mark).no;
    }

    // 快捷冲片开单: one roll of 柯达135 for a walk-in, Enter issues and prints it.
    QString quickTicket(const char *step)
    {
        const QStringList before = numbers(QStringLiteral("冲片"));
        TCPKJForm w;
        show(w);
        w.RadioGroup1->setItemIndex(0);
        w.RadioGroup2->setItemIndex(0);
        w.ComboBox1->setFocus();
        const size_t mark = printed.size();
        key(Qt::Key_Return);
        QString no;
        for (const QString &n : numbers(QStringLiteral("冲片")))
            if (!before.contains(n))
                no = n;
        const Money paid = Money::fromVariant(
            db().scalar(QStringLiteral("select out_s_amount from out_stock where out_s_no = ?"), {no}));
        return record(step, no, QStringLiteral("999999999"), std::nullopt, paid, mark).no;
    }
    QStringList numbers(const QString &kind)
    {
        Dataset rows(&db());
        rows.open(QStringLiteral("select out_s_no from out_stock where out_s_type = ?"), {kind});
        QStringList out;
        for (rows.first(); !rows.eof(); rows.next())
            out << rows.asString(QStringLiteral("out_s_no"));
        return out;
    }

    // 预收业务: one roll with the default deposit.
    QString prepaidOrder(const char *step, const QString &cust)
    {
        TOutStockFrontPrepaid_FM w;
        show(w);
        w.RzDBButtonEdit1->setFocus();
        w.RzDBButtonEdit1->selectAll();
        QTest::keyClicks(w.RzDBButtonEdit1, cust);
        key(Qt::Key_Return);
        const size_t mark = printed.size();
        {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_F10);
        }
        return recordFrame(step, w, mark).no;
    }

    // 预收取件: the order found, its open print line given 10 prints at 1.00.
    QString prepaidPickUp(const char *step, const QString &order)
    {
        TOutStockFrontCheck_FM w;
        show(w);
        EXPECT_EQ(w.OrderNoBox->text(), series());
        QTest::keyClicks(w.OrderNoBox, tail(order));
        key(Qt::Key_Return);
        w.DBGrid1->setSelectedIndex(TBillFrame::ColGoodsNo);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        cell(w, TBillFrame::ColNum, QStringLiteral("10"));
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        cell(w, TBillFrame::ColPrice, QStringLiteral("1"));
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        const size_t mark = printed.size();
        {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_F10);
        }
        return recordFrame(step, w, mark).no;
    }

    // 待取整理: the order's rolls and 10 prints, unpriced.
    QString sorting(const char *step, const QString &order)
    {
        TGetHandleForm w;
        show(w);
        QTest::keyClicks(w.OrderNoBox, tail(order));
        key(Qt::Key_Return);
        cell(w, TBillFrame::ColNum, QStringLiteral("10"));
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        const size_t mark = printed.size();
        {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_F10);
        }
        EXPECT_EQ(w.Saved, 1) << step;
        return recordFrame(step, w, mark, false).no;
    }

    // 整理取件: the sorted bill repriced and paid as proposed.
    QString sortedPickUp(const char *step, const QString &order)
    {
        THandleCheckForm w;
        show(w);
        QTest::keyClicks(w.OrderNoBox, tail(order));
        key(Qt::Key_Return);
        const size_t mark = printed.size();
        {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_F10);
        }
        EXPECT_EQ(w.Saved, 1) << step;
        return recordFrame(step, w, mark).no;
    }

    // 废片登记 and 车间出量.
    QString stockBill(const char *step, TStockBillForm &w, const QString &code, const QString &quantity)
    {
        show(w);
        key(Qt::Key_F8);
        line(w, code, quantity);
        const size_t mark = printed.size();
        {
            ScriptedDialogs boxes{printQuestion(QMessageBox::No)};
            key(Qt::Key_F10);
        }
        EXPECT_EQ(w.Saved, 1) << step;
        return recordFrame(step, w, mark, false).no;
    }

    // ---- orders ----------------------------------------------------------

    // 订单管理: an order of the kind with its deposit.
    QString order(const char *step, const QString &kind, const QString &cust,
                  const QList<std::pair<QString, QString>> &lines, const QString &deposit)
    {
        TOrderForm w;
        w.setBillType(kind);
        show(w);
        w.RzBitBtn14->click();
        show(w);
        customer(w, cust);
        for (const auto &[code, quantity] : lines)
            line(w, code, quantity);
        type(w.DBEdit8, deposit);
        const size_t mark = printed.size();
        {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_F10);
        }
        return recordFrame(step, w, mark).no;
    }

    // Picks the order in a list window's rows; false when it is not listed.
    static bool pick(Dataset *rows, const QString &no)
    {
        for (int r = 0; r < rows->recordCount(); ++r)
            if (rows->valueAt(r, rows->fieldIndex(QStringLiteral("out_s_no"))).toString() == no) {
                rows->setRecNo(r);
                return true;
            }
        return false;
    }

    // 修片, 调色, 扩片: each desk marks the order done.
    template <class Desk>
    void desk(const QString &no)
    {
        Desk d;
        d.show();
        d.RzBitBtn1Click();
        ASSERT_TRUE(pick(d.ADOQuery1, no)) << d.windowTitle().toStdString() << " does not list " << no.toStdString();
        d.dxDBGrid1DblClick();
    }
    void desks(const QString &no)
    {
        desk<TOrderXPForm>(no);
        desk<TOrderTSForm>(no);
        desk<TOrderKPForm>(no);
    }

    template <class S>
    std::unique_ptr<S> settlement(const QString &no)
    {
        auto s = std::make_unique<S>();
        s->show();
        s->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(s.get()));
        QTest::keyClick(s.get(), Qt::Key_F5);
        EXPECT_TRUE(pick(s->ADOQuery1, no)) << "the settlement does not list " << no.toStdString();
        QTest::keyClick(s.get(), Qt::Key_F9);
        return s;
    }

    // 订单结帐: paid as typed; the list empties at the save, so 欠收 is read as saved.
    void settleOrder(const char *step, const QString &no, const QString &paid)
    {
        auto w = settlement<TOrderCheckForm>(no);
        type(w->DBEdit8, paid);
        w->DBEdit10->setFocus();
        const std::optional<QString> shown = shownText(w->DBEdit9);
        const Money taken = w->ADOQuery1->asMoney(QStringLiteral("out_s_thispaid"));
        const size_t mark = printed.size();
        QTest::keyClick(w.get(), Qt::Key_F10);
        EXPECT_FALSE(w->settling()) << step;
        // The settlement is a bill of its own, dated when the money is taken.
        record(step, OrderSql::followUpNo(no), QStringLiteral("M001"), shown, taken, mark);
    }

    // 预收结帐: the rest paid as proposed; its pick-up row stays on view.
    QString settlePrepaid(const char *step, const QString &no)
    {
        auto w = settlement<TOrderYSCheckForm>(no);
        w->CheckBox1->setFocus();
        const size_t mark = printed.size();
        QTest::keyClick(w.get(), Qt::Key_F10);
        EXPECT_FALSE(w->settling()) << step;
        return record(step, w->ADOQuery3->asString(QStringLiteral("out_s_no")),
                      w->ADOQuery3->asString(QStringLiteral("out_s_cust_no")), shownText(w->DBEdit22),
                      w->ADOQuery3->asMoney(QStringLiteral("out_s_thispaid")), mark)
            .no;
    }

    // 签单业务 (the money window): the whole amount on account.
    QString billOnAccount(const char *step, const QString &cust, const QString &code, const QString &quantity)
    {
        TSignMoneyForm w;
        show(w);
        customer(w, cust);
        if (w.ADOQuery2->state() != Dataset::State::Insert)
            QTest::keyClick(w.DBGrid1, Qt::Key_Insert);
        cell(w, 2, code);
        key(Qt::Key_Return);
        cell(w, 10, quantity);
        key(Qt::Key_Return);
        key(Qt::Key_Return);
        const size_t mark = printed.size();
        {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_F10);
        }
        return recordFrame(step, w, mark).no;
    }

    // 签单: goods taken on a credit slip.
    QString creditSlip(const char *step, const QString &cust, const QString &code, const QString &quantity)
    {
        TSIGNForm w;
        show(w);
        key(Qt::Key_F8);
        customer(w, cust);
        if (w.ADOQuery2->state() != Dataset::State::Insert)
            QTest::keyClick(w.DBGrid1, Qt::Key_Insert);
        cell(w, 2, code);
        key(Qt::Key_Return);
        cell(w, 8, quantity);
        key(Qt::Key_Return);
        const size_t mark = printed.size();
        {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_F10);
        }
        return recordFrame(step, w, mark).no;
    }

    // 签单结帐: part of the slip settled, paid as typed.
    QString slipSettlement(const char *step, const QString &cust, const QString &code, const QString &quantity,
                           const QString &paid)
    {
        TCheckSignForm w;
        show(w);
        key(Qt::Key_F8);
        customer(w, cust);
        w.DBGrid1->setFocus();
        QTest::keyClick(w.DBGrid1, code.at(0).toLatin1());
        QTest::keyClicks(QApplication::focusWidget(), code.mid(1));
        key(Qt::Key_Return);
        cell(w, 8, quantity);
        key(Qt::Key_Return);
        key(Qt::Key_Return);
        type(w.DBEdit8, paid);
        key(Qt::Key_Return);
        const size_t mark = printed.size();
        {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_F10);
        }
        return recordFrame(step, w, mark).no;
    }

    // ---- stock -----------------------------------------------------------

    static void stockLine(TStockBillFrame &w, const QString &code, const QString &quantity)
    {
        if (w.ADOQuery2->state() != Dataset::State::Insert)
            w.RzBitBtn5Click();
        QAbstractItemModel *m = w.DBGrid1->model();
        m->setData(m->index(w.ADOQuery2->recNo(), TStockBillFrame::ColGoodsNo), code);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        m->setData(m->index(w.ADOQuery2->recNo(), TStockBillFrame::ColNum), quantity);
        for (int i = 0; i < 4; ++i)   // quantity, discount, price, amount
            QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    }
    void stockReceipt(const QList<std::pair<QString, QString>> &lines)
    {
        TInStock_FM w;
        show(w);
        w.RzBitBtn7Click();
        QTest::keyClicks(w.RzDBButtonEdit1, QStringLiteral("S01"));
        QTest::keyClick(w.RzDBButtonEdit1, Qt::Key_Return);
        for (const auto &[code, quantity] : lines)
            stockLine(w, code, quantity);
        w.RzBitBtn12Click();
        EXPECT_EQ(w.billMode(), QStringLiteral("保存")) << "入库";
    }
    void transfer(const QString &to, const QList<std::pair<QString, QString>> &lines)
    {
        TDistributeStockForm w;
        show(w);
        w.RzBitBtn7Click();
        w.DBComboBox1->setEditText(to);
        for (const auto &[code, quantity] : lines)
            stockLine(w, code, quantity);
        w.RzBitBtn12Click();
        EXPECT_EQ(w.billMode(), QStringLiteral("保存")) << "调拨";
    }

    // ---- points and voids ------------------------------------------------

    void payPoints(const QString &cust, const QString &points)
    {
        TPayScoreForm w;
        w.show();
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        type(w.RzDBButtonEdit1, cust);
        type(w.DBEdit1, points);
        // His bills earned no points today: a payment beyond what he has is
        // refused, and spends nothing.
        ScriptedDialogs boxes{{QMessageBox::Question, "确认", "是否保存该记录信息？", QMessageBox::Yes},
                              {QMessageBox::NoIcon, AppTitle,
                               QStringLiteral("该会员的积分不足，不能支付！\n可用积分：0，支付积分：") + points}};
        QTest::mouseClick(w.SpeedButton4, Qt::LeftButton);
        EXPECT_TRUE(boxes.done()) << "积分支付";
        EXPECT_EQ(count(QStringLiteral("select count(*) from PayScore where CustomerNo = ?"), {cust}), 0);
    }

    // 退单 in the void window: the money the bill took goes back.
    void voidBill(const QString &no)
    {
        TReturnForm w;
        w.Edit1->setText(no);
        const QDate today = DataModule1->GetServerTime().date();
        w.DateTimePicker1->setDate(today.addDays(-1));
        w.DateTimePicker2->setDate(today.addDays(1));
        QTest::mouseClick(w.RzBitBtn15, Qt::LeftButton);
        ASSERT_EQ(w.ADOQuery1->recordCount(), 1) << "the void window finds " << no.toStdString();
        ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "是否退单？", QMessageBox::Yes},
                              {QMessageBox::NoIcon, AppTitle, "退单成功！"}};
        QTest::mouseClick(w.RzBitBtn2, Qt::LeftButton);
        EXPECT_TRUE(boxes.done()) << "void of " << no.toStdString();
        if (Bill *b = find(no))
            b->voided = true;
    }

    // ---- the books -------------------------------------------------------

    static QString asMoney(const QVariant &v) { return Money::fromVariant(v).toString(); }

    // Two figures that must agree. After a step only what the step itself
    // moved apart is told, so a fault is named where it happens; at the
    // day's end (whole) every difference left is told.
    void agree(const std::string &where, const QString &what, double stored, double counted, const char *storedName,
               const char *countedName, bool whole, bool money)
    {
        const auto text = [money](double v) {
            return (money ? Money::parse(QString::number(v, 'f', 4)).toString() : QString::number(v)).toStdString();
        };
        const auto [storedBefore, countedBefore] = lastFigures.value(what);
        lastFigures[what] = {stored, counted};
        if (whole)
            EXPECT_EQ(text(stored), text(counted))
                << where << ": " << what.toStdString() << ", " << storedName << " (left) against " << countedName
                << " (right)";
        else if (text(stored - storedBefore) != text(counted - countedBefore))
            ADD_FAILURE() << where << ": " << what.toStdString() << " moved by " << text(stored - storedBefore)
                          << " in " << storedName << " but by " << text(counted - countedBefore) << " in "
                          << countedName << " (now " << text(stored) << " against " << text(counted) << ")";
    }

    // 1. Each member's stored totals are the sums over his live bills.
    void expectMembersByTheirBills(const std::string &where, bool whole)
    {
        Dataset members(&db());
        members.open(QStringLiteral("select cust_no, ConsumeAmount, PaidAmount, FreeAmount, LeftAmount "
                                    "from customer_master where cust_no <> '999999999' order by cust_no"));
        for (members.first(); !members.eof(); members.next()) {
            const QString cust = members.asString(QStringLiteral("cust_no"));
            Dataset sums(&db());
            sums.open(QStringLiteral("select sum(out_s_amount) as a, sum(out_s_thispaid) as p, "
                                     "sum(out_s_freepaid) as f, -sum(out_s_unpaid) as u from out_stock "
                                     "where out_s_cust_no = ? and lower([Delete]) = 'online'"),
                      {cust});
            const struct { const char *total, *sum, *caption; } pairs[] = {
                {"ConsumeAmount", "a", "Σ out_s_amount"}, {"PaidAmount", "p", "Σ out_s_thispaid"},
                {"FreeAmount", "f", "Σ out_s_freepaid"}, {"LeftAmount", "u", "−Σ out_s_unpaid"}};
            for (const auto &p : pairs)
                agree(where, QStringLiteral("member %1 %2").arg(cust, QLatin1String(p.total)),
                      Money::fromVariant(members.value(QLatin1String(p.total))).toDouble(),
                      Money::fromVariant(sums.value(QLatin1String(p.sum))).toDouble(), "stored",
                      (std::string(p.caption) + " over his live bills").c_str(), whole, true);
        }
    }

    double counter(const QString &goods, const QString &site, const char *column)
    {
        return number(QStringLiteral("select %1 from GoodsCheck where Good_no = ? and [Position] = ?")
                          .arg(QLatin1String(column)),
                      {goods, site});
    }

    // 2. The stock statistics of the day and the goods ledger count what the
    // counters count: the counters stood at 0 when the day began.
    void expectStockReadsAsTheCounters(const std::string &where, bool whole)
    {
        const QDateTime last = DataModule1->GetServerTime().addSecs(60);
        Dataset g(&db());
        g.open(QStringLiteral("select Good_no, [Position] from GoodsCheck order by Good_no, [Position]"));
        for (g.first(); !g.eof(); g.next()) {
            const QString goods = g.asString(QStringLiteral("Good_no")), site = g.asString(QStringLiteral("Position"));
            const QString name = QStringLiteral("goods %1 at %2 ").arg(goods, site);
            const StockReadSql::PeriodSums sums = StockReadSql::periodSums(db(), site, dayStart, last);
            const struct { const char *column, *caption; const QHash<QString, double> &sum; } pairs[] = {
                {"InNum", "库存统计's 购进 of the day", sums.received},
                {"PosNum", "库存统计's 销售 of the day", sums.issued},
                {"WorkShopNum", "库存统计's 车间 of the day", sums.workshop},
                {"BadNum", "库存统计's 报损 of the day", sums.spoiled},
            };
            for (const auto &p : pairs)
                agree(where, name + QLatin1String(p.column), counter(goods, site, p.column), p.sum.value(goods),
                      "GoodsCheck", p.caption, whole, false);
            const double stock = counter(goods, site, "InNum") + counter(goods, site, "WorkShopNum")
                - counter(goods, site, "PosNum") - counter(goods, site, "BadNum");
            const StockReadSql::Totals ledger = StockReadSql::totalsBefore(db(), goods, site, last);
            agree(where, name + QStringLiteral("stock"), stock, ledger.inNum - ledger.outNum,
                  "In + WorkShop − Pos − Bad of GoodsCheck", "the goods ledger's in − out", whole, false);
        }
    }

    // Every total and counter the rebuild writes, keyed by row and column.
    QMap<QString, QString> snapshot()
    {
        QMap<QString, QString> out;
        const QStringList totals{"ConsumeAmount", "PaidAmount", "FreeAmount", "LeftAmount",
                                 "GetScore",      "PayScore",   "LeftScore"};
        Dataset c(&db());
        c.open(QStringLiteral("select cust_no, %1 from customer_master order by cust_no").arg(totals.join(u',')));
        for (c.first(); !c.eof(); c.next())
            for (int i = 0; i < totals.size(); ++i)
                out[QStringLiteral("member %1 %2").arg(c.asString(QStringLiteral("cust_no")), totals[i])] =
                    i < 4 ? Money::fromVariant(c.value(totals[i])).toString() : QString::number(c.asFloat(totals[i]));
        const QStringList counters{"InNum", "PosNum", "BadNum", "WorkShopNum"};
        Dataset g(&db());
        g.open(QStringLiteral("select Good_no, [Position], %1 from GoodsCheck order by Good_no, [Position]")
                   .arg(counters.join(u',')));
        for (g.first(); !g.eof(); g.next())
            for (const QString &column : counters)
                out[QStringLiteral("goods %1 at %2 %3")
                        .arg(g.asString(QStringLiteral("Good_no")), g.asString(QStringLiteral("Position")), column)] =
                    QString::number(g.asFloat(column));
        return out;
    }

    // 1, 2. The rebuild finds every total and counter as the saves left them.
    void expectRebuildChangesNothing()
    {
        const QMap<QString, QString> before = snapshot();
        ResetTotals::run(db());
        const QMap<QString, QString> after = snapshot();
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(it.value().toStdString(), after.value(it.key()).toStdString())
                << it.key().toStdString()
                << " as the saves booked it (left) and as the totals rebuild counts it (right)";
    }

    // 3. 日结报表 of the day: what its rows of 实收 add up to.
    Money dayReportCash()
    {
        TDayReportForm w;
        const QDate today = DataModule1->GetServerTime().date();
        w.RadioGroup3->setItemIndex(0);   // 日结报表
        w.RadioGroup1->setItemIndex(0);   // 所有
        w.RadioGroup2->setItemIndex(1);   // not by operator: the whole shop
        w.RzMaskEdit1->setText(today.startOfDay().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        w.RzMaskEdit2->setText(QDateTime(today, QTime(23, 59, 59)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        Money cash;
        ScriptedDialogs boxes{ExpectedDialog::modal(QStringLiteral("日结报表"), [&](QDialog *) {
            Dataset *rows = DataModule1->receiptPrinter().ADOQuery2;
            for (int r = 0; r < rows->recordCount(); ++r)
                cash = cash + Money::fromVariant(rows->valueAt(r, rows->fieldIndex(QStringLiteral("out_s_thispaid"))));
            return 0;
        })};
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        EXPECT_TRUE(boxes.done()) << "日结报表 not shown";
        return cash;
    }

    Money taken() const
    {
        Money sum;
        for (const Bill &b : day)
            if (!b.voided)
                sum = sum + b.taken;
        return sum;
    }

    // A figure as a window or a receipt shows it, in the stored figure's form.
    static std::string asShown(const QString &text)
    {
        Money m;
        return (Money::tryParse(text.trimmed(), &m) ? m.toString() : text).toStdString();
    }

    // 4. Each bill's 欠收 alike in its window, its receipt and its stored
    // row. What a bill leaves owed is worked out by the bill's money model
    // from the stored figures: its amount less the deposit it carried in,
    // this payment and the waiver. A settlement's pick-up pays an earlier
    // bill and stores what it leaves owed. (out_s_unpaid itself is what the
    // bill puts on the member's account; on a bill with a deposit the two
    // differ by the deposit, which the deposit's own bill credited.)
    void expectOwedAlike(const Bill &b)
    {
        Dataset row(&db());
        row.open(QStringLiteral("select out_s_amount, out_s_paid, out_s_thispaid, out_s_freepaid, out_s_unpaid, "
                                "DJState, out_s_type from out_stock where out_s_no = ?"),
                 {b.no});
        const auto m = [&](const char *column) { return row.asMoney(QLatin1String(column)); };
        const bool settlement = row.asString(QStringLiteral("out_s_type")) == QStringLiteral("取件")
            && row.asString(QStringLiteral("DJState")) == QStringLiteral("结帐");
        const std::string stored =
            (settlement ? m("out_s_unpaid")
                        : BillMoney::owed(m("out_s_amount"), m("out_s_paid"), m("out_s_thispaid"), m("out_s_freepaid")))
                .toString()
                .toStdString();
        const std::string name = b.step.toStdString() + " bill " + b.no.toStdString();
        if (b.shown) {
            EXPECT_EQ(asShown(*b.shown), stored)
                << name << ": 欠收 shown by the window after the save (left) against the stored bill's (right)";
        }
        if (b.printed) {
            EXPECT_EQ(asShown(*b.printed), stored)
                << name << ": 本单欠收 on its receipt (left) against the stored bill's (right)";
        }
    }

    // The balance a receipt prints (KHYE) is the member's stored one after the bill.
    void expectPrintedBalance(const Bill &b)
    {
        if (!b.printedBalance || b.customer == QLatin1String("999999999") || b.printedBalance->isEmpty())
            return;
        const QString stored = asMoney(
            db().scalar(QStringLiteral("select LeftAmount from customer_master where cust_no = ?"), {b.customer}));
        EXPECT_EQ(asShown(*b.printedBalance), stored.toStdString())
            << b.step.toStdString() << " bill " << b.no.toStdString() << ": 账户余额 (KHYE) on its receipt (left) "
            << "against member " << b.customer.toStdString() << "'s stored balance after the save (right)";
    }

    std::vector<Bill> day;
    QDateTime dayStart;
    QMap<QString, std::pair<double, double>> lastFigures;   // the two figures agree() last saw
};

}

TEST_P(BooksDayTest, ADayOfEveryBillKindKeepsTheBooks)
{
    QString filmJobNo, prepaidNo, sortedOrderNo, ordinaryOrderNo, prepaidOrderNo, slipSettlementNo, topUpNo,
        walkInSaleNo, settlementPickUpNo;
    // Steps of the day in turn; each names what it did.
    const std::vector<std::pair<const char *, std::function<void()>>> steps = {
        {"入库", [&] { stockReceipt({{"P5", "100"}, {"F7", "50"}, {"0135", "200"}}); }},
        {"充值", [&] { topUp("充值", QStringLiteral("M001"), QStringLiteral("200")); }},
        {"赠送金额", [&] { bonus("赠送金额", QStringLiteral("M001"), QStringLiteral("50")); }},
        {"直接取件 member with balance", [&] {
             pickUp("直接取件 member with balance", QStringLiteral("M001"), {{"P5", "4"}});
         }},
        {"直接取件 member on account", [&] {
             pickUp("直接取件 member on account", QStringLiteral("M002"), {{"P5", "2"}}, QStringLiteral("0"));
         }},
        {"直接取件 walk-in", [&] {
             walkInSaleNo = pickUp("直接取件 walk-in", QStringLiteral("999999999"), {{"F7", "4"}});
         }},
        {"前台销售 on account", [&] {
             pointOfSaleOnAccount("前台销售 on account", QStringLiteral("M002"), {{"F7", "2"}});
         }},
        {"赠送", [&] { gift("赠送", QStringLiteral("M001"), {{"F7", "1"}}); }},
        {"冲片业务", [&] {
             filmJobNo = filmJob("冲片业务", QStringLiteral("M001"), {{"P5", "2"}}, QStringLiteral("10"));
         }},
        {"冲片取件", [&] { filmPickUp("冲片取件", filmJobNo, {{"F7", "2"}}); }},
        {"快捷冲片开单", [&] { quickTicket("快捷冲片开单"); }},
        {"预收业务", [&] { prepaidNo = prepaidOrder("预收业务", QStringLiteral("M002")); }},
        {"预收取件", [&] { prepaidPickUp("预收取件", prepaidNo); }},
        {"预收业务 to sort", [&] { sortedOrderNo = prepaidOrder("预收业务 to sort", QStringLiteral("M001")); }},
        {"待取整理", [&] { sorting("待取整理", sortedOrderNo); }},
        {"整理取件", [&] { sortedPickUp("整理取件", sortedOrderNo); }},
        {"订单管理 正常", [&] {
             ordinaryOrderNo = order("订单管理 正常", QStringLiteral("正常"), QStringLiteral("M001"), {{"P5", "3"}},
                                     QStringLiteral("20"));
         }},
        {"desks 正常", [&] { desks(ordinaryOrderNo); }},
        {"订单结帐", [&] { settleOrder("订单结帐", ordinaryOrderNo, QStringLiteral("25")); }},
        {"订单管理 预收", [&] {
             prepaidOrderNo = order("订单管理 预收", QStringLiteral("预收"), QStringLiteral("M002"), {{"P5", "4"}},
                                    QStringLiteral("30"));
         }},
        {"desks 预收", [&] { desks(prepaidOrderNo); }},
        {"预收结帐", [&] { settlementPickUpNo = settlePrepaid("预收结帐", prepaidOrderNo); }},
        {"签单业务", [&] { billOnAccount("签单业务", QStringLiteral("M002"), QStringLiteral("P5"), QStringLiteral("1")); }},
        {"签单", [&] { creditSlip("签单", QStringLiteral("M001"), QStringLiteral("P5"), QStringLiteral("3")); }},
        {"签单结帐", [&] {
             slipSettlementNo = slipSettlement("签单结帐", QStringLiteral("M001"), QStringLiteral("P5"),
                                               QStringLiteral("2"), QStringLiteral("20"));
         }},
        {"调拨", [&] { transfer(QStringLiteral("门市2"), {{"P5", "5"}}); }},
        {"废片登记", [&] {
             TBadForm w;
             stockBill("废片登记", w, QStringLiteral("P5"), QStringLiteral("1"));
         }},
        {"车间出量", [&] {
             TWorkShopForm w;
             stockBill("车间出量", w, QStringLiteral("P5"), QStringLiteral("10"));
         }},
        {"积分支付", [&] { payPoints(QStringLiteral("M001"), QStringLiteral("2")); }},
        {"充值 to void", [&] { topUpNo = topUp("充值 to void", QStringLiteral("M002"), QStringLiteral("100")); }},
        {"退单 充值", [&] { voidBill(topUpNo); }},
        {"退单 直接取件", [&] { voidBill(walkInSaleNo); }},
        {"退单 预收结帐's 取件", [&] {
             voidBill(settlementPickUpNo);
             // The order is back where it was before its settlement.
             TOrderYSCheckForm w;
             w.show();
             w.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
             QTest::keyClick(&w, Qt::Key_F5);
             EXPECT_TRUE(pick(w.ADOQuery1, prepaidOrderNo))
                 << "预收结帐 does not list order " << prepaidOrderNo.toStdString() << " again after its pick-up "
                 << "was voided; it stands " << stored("out_s_type", prepaidOrderNo).toStdString() << "/"
                 << stored("DJState", prepaidOrderNo).toStdString();
         }},
        {"退单 签单结帐", [&] { voidBill(slipSettlementNo); }},
    };

    for (const auto &[name, run] : steps) {
        run();
        expectMembersByTheirBills(std::string("after ") + name, false);
        expectStockReadsAsTheCounters(std::string("after ") + name, false);
        for (const Bill &b : day)
            if (b.step == QString::fromUtf8(name)) {
                expectOwedAlike(b);
                expectPrintedBalance(b);
            }
    }

    // The day's end.
    expectMembersByTheirBills("at the day's end", true);
    expectStockReadsAsTheCounters("at the day's end", true);
    expectRebuildChangesNothing();
    EXPECT_EQ(dayReportCash().toString().toStdString(), taken().toString().toStdString())
        << "日结报表's 实收 for the day (left) against the money the windows took, less what voids gave back (right)";
    // The day's bills as they stand, to read the failures by.
    if (HasFailure())
        for (const Bill &b : day) {
            Dataset row(&db());
            // A voided bill carries its number and six characters more.
            row.open(QStringLiteral("select out_s_type, out_s_cust_no, out_s_amount, out_s_prepaid, out_s_paid, "
                                    "out_s_addpaid, out_s_thispaid, out_s_freepaid, out_s_unpaid, [Delete] from out_stock "
                                    "where out_s_no = ? or out_s_no like ?"),
                     {b.no, b.no + QStringLiteral("______")});
            QStringList cells{b.step, b.no};   // then the columns, 欠收 shown, printed, KHYE, cash taken
            for (int i = 0; i < row.fieldCount(); ++i)
                cells << Dataset::toText(row.value(row.fieldName(i)));
            cells << b.shown.value_or("-") << b.printed.value_or("-") << b.printedBalance.value_or("-")
                  << b.taken.toString();
            std::cout << cells.join(QStringLiteral(" | ")).toStdString() << std::endl;
        }
}

QUOM_INSTANTIATE_ENGINES(BooksDayTest);
