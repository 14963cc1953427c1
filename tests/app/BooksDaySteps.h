#pragma once

#include <QComboBox>
#include <QTest>
#include <functional>
#include <iostream>
#include <optional>

#include "app/SchemaSetup.h"
#include "core/BillBooking.h"
#include "core/BillMoney.h"
#include "core/GoodsCheckSql.h"
#include "core/OrderSql.h"
#include "counter/CashForm.h"
#include "counter/OutStockFront.h"
#include "counter/OutStockFrontGet.h"
#include "counter/POSFront.h"
#include "counter/ReturnForm.h"
#include "counter/SearchForm.h"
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
#include "reports/CustomerHistory.h"
#include "reports/DayReport.h"
#include "reports/GroupStatic.h"
#include "stock/DistributeStock.h"
#include "stock/InStock.h"
#include "stock/StockReadSql.h"
#include "tests/counter/BillFrameFixture.h"

// The shop day's first half of steps: what each step records, and the
// counter and photo-job windows worked by keys and clicks.
class BooksDaySteps : public BillFrameTest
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
    // A member and a goods item entered under codes cleared before, as the
    // customer and goods masters write them: no totals, no stock, the goods'
    // counter rows at every site.
    void enterAgain(const QString &member, const QString &goods)
    {
        db().exec(QStringLiteral("insert into customer_master(cust_no, cust_name, card_state, ConsumeAmount, "
                                 "PaidAmount, FreeAmount, LeftAmount, GetScore, PayScore, LeftScore, cust_accounts) "
                                 "values (?, '新会员', '正常', 0, 0, 0, 0, 0, 0, 0, 0)"),
                  {member});
        db().exec(QStringLiteral("insert into good_master(good_no, good_name, good_stock) values (?, '新商品', 0)"),
                  {goods});
        GoodsCheckSql::addSitesOf(db(), goods);
    }
    void expectEnteredAgainUntouched(const QString &member, const QString &goods)
    {
        for (const char *total : {"ConsumeAmount", "PaidAmount", "FreeAmount", "LeftAmount", "GetScore", "PayScore",
                                  "LeftScore", "cust_accounts"})
            EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("select %1 from customer_master where cust_no = ?")
                                                         .arg(QLatin1String(total)),
                                                     {member}))
                          .toString()
                          .toStdString(),
                      "0.00")
                << "member " << member.toStdString() << " entered again: " << total;
        EXPECT_EQ(db().scalar(QStringLiteral("select good_stock from good_master where good_no = ?"), {goods}).toDouble(), 0)
            << "goods " << goods.toStdString() << " entered again: good_stock";
    }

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
    // The customer may be changed after the lines (`then`, in turn): the bill
    // is saved for the last one named.
    QString pickUp(const char *step, const QString &cust, const QList<std::pair<QString, QString>> &lines,
                   const QString &paid = QString(), const QStringList &then = {})
    {
        TOutStockFront_FM w;
        show(w);
        customer(w, cust);
        for (const auto &[code, quantity] : lines)
            line(w, code, quantity);
        for (const QString &next : then)
            customer(w, next);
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

    // 直接取件 of a walk-in bringing goods back: the refund proposed is paid
    // out through the cash drawer (收款F9), as the dialog asks it.
    QString walkInReturnThroughTheDrawer(const char *step, const QList<std::pair<QString, QString>> &lines,
                                         const char *refund)
    {
        DataModule1->UseCashBox = true;
        const auto drawer = TCashForm::startDrawer;
        int opened = 0;
        TCashForm::startDrawer = [&opened](const QString &) { ++opened; };
        TOutStockFront_FM w;
        show(w);
        customer(w, QStringLiteral("999999999"));
        for (const auto &[code, quantity] : lines)
            line(w, code, quantity);
        EXPECT_EQ(w.DBEdit8->text(), QLatin1String(refund)) << step << ": the refund proposed";
        // The dialog asks the refund, and the clerk hands it over.
        const auto paidOut = [&](QDialog *d) {
            auto *cash = static_cast<TCashForm *>(d);
            cash->show();
            EXPECT_EQ(cash->Edit2->text(), QLatin1String(refund)) << step << ": what the drawer asks";
            cash->Edit1->setText(QLatin1String(refund));
            cash->Button1->click();
            return 0;
        };
        const size_t mark = printed.size();
        {
            ScriptedDialogs boxes{ExpectedDialog::modal(QStringLiteral("收款"), paidOut), printQuestion()};
            key(Qt::Key_F9);
        }
        TCashForm::startDrawer = drawer;
        DataModule1->UseCashBox = false;
        EXPECT_EQ(w.Saved, 1) << step;
        EXPECT_EQ(opened, 1) << step << ": the drawer opened";
        return recordFrame(step, w, mark).no;
    }

    // 直接取件 with the drawer, for a member whose balance pays part: while the
    // dialog asks for the rest, another counter's bill spends the balance.
    // Confirmed, the save meets the balance spent and is refused: nothing
    // stored, the drawer shut, the clerk told the cash was not booked and
    // left in 实际收款. 收款F9 again asks what the balance no longer pays; the
    // bill is stored, and the drawer opens once, after it.
    QString pickUpThroughTheDrawerAfterABalanceSpent(const char *step, const QString &cust,
                                                     const QList<std::pair<QString, QString>> &lines,
                                                     const QList<std::pair<QString, QString>> &elsewhere,
                                                     const char *firstDue, const char *refusal, const char *secondDue)
    {
        DataModule1->UseCashBox = true;
        const auto drawer = TCashForm::startDrawer;
        int opened = 0;
        bool storedWhenOpened = false;
        TOutStockFront_FM w;
        TCashForm::startDrawer = [&](const QString &) {
            ++opened;
            storedWhenOpened = count(QStringLiteral("select count(*) from out_stock where out_s_no = ?"),
                                     {header(w, "out_s_no")})
                == 1;
        };
        show(w);
        customer(w, cust);
        for (const auto &[code, quantity] : lines)
            line(w, code, quantity);
        const auto cashAsked = [&](const char *due, std::function<void()> meanwhile) {
            return ExpectedDialog::modal(QStringLiteral("收款"), [=](QDialog *d) {
                auto *cash = static_cast<TCashForm *>(d);
                cash->show();
                EXPECT_EQ(cash->Edit2->text(), QLatin1String(due)) << step << ": what the drawer asks";
                cash->Edit1->setText(QLatin1String(due));
                if (meanwhile)
                    meanwhile();
                cash->Button1->click();
                return 0;
            });
        };
        const int before = count(QStringLiteral("select count(*) from out_stock"));
        {
            ScriptedDialogs boxes{
                cashAsked(firstDue, [&] { pickUp((std::string(step) + ", at another counter").c_str(), cust, elsewhere); }),
                ExpectedDialog(QMessageBox::NoIcon, AppTitle, QString::fromUtf8(refusal))};
            key(Qt::Key_F9);
        }
        EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock")), before + 1)
            << step << ": bills stored besides the other counter's";
        EXPECT_EQ(opened, 0) << step << ": the drawer opened for a bill refused";
        EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单")) << step;
        EXPECT_EQ(w.focusWidget(), w.DBEdit8) << step << ": where the clerk is left";
        show(w);
        const size_t mark = printed.size();
        {
            ScriptedDialogs boxes{cashAsked(secondDue, {}), printQuestion()};
            key(Qt::Key_F9);
        }
        TCashForm::startDrawer = drawer;
        DataModule1->UseCashBox = false;
        EXPECT_EQ(w.Saved, 1) << step;
        EXPECT_EQ(opened, 1) << step << ": the drawer opened";
        EXPECT_TRUE(storedWhenOpened) << step << ": the drawer opened before its bill was stored";
        return recordFrame(step, w, mark).no;
    }

    // 直接取件 whose last quantity is still in its cell's editor at F10: the
    // first F10 works the line out, shows it and stores nothing; the next
    // stores the bill as then shown.
    QString pickUpLastQuantityTyped(const char *step, const QString &cust, const QList<std::pair<QString, QString>> &lines,
                                    const QString &lastAmount)
    {
        TOutStockFront_FM w;
        show(w);
        customer(w, cust);
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            line(w, lines[i].first, lines[i].second);
        QTest::keyClick(w.DBGrid1, Qt::Key_Insert);
        cell(w, TBillFrame::ColGoodsNo, lines.last().first);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        QTest::keyClicks(w.DBGrid1, lines.last().second);   // opens the cell's editor
        EXPECT_TRUE(w.DBGrid1->isEditorOpen()) << step;
        const int before = count(QStringLiteral("select count(*) from out_stock"));
        {
            ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle,
                                                 QStringLiteral("第%1行 %2 的小计已按数量和单价重新计算为 %3，请核对后再保存！")
                                                     .arg(lines.size())
                                                     .arg(lines.last().first, lastAmount))};
            key(Qt::Key_F10);
        }
        EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock")), before) << step << ": the first F10 stored";
        const QString amount = money(w, "out_s_amount"), paid = money(w, "out_s_thispaid");
        const size_t mark = printed.size();
        {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_F10);
        }
        EXPECT_EQ(w.Saved, 1) << step;
        const QString no = header(w, "out_s_no");
        EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("select out_s_amount from out_stock where out_s_no = ?"), {no}))
                      .toString(),
                  amount)
            << step << ": the amount stored (left) against the one shown (right)";
        EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("select out_s_thispaid from out_stock where out_s_no = ?"), {no}))
                      .toString(),
                  paid)
            << step << ": the payment stored (left) against the one shown (right)";
        return recordFrame(step, w, mark).no;
    }

    // 直接取件 of a print priced by its size, the shop pricing by area: the
    // quantity is the area to the four decimals the line's amount takes it
    // with, and that one figure is shown, stored, printed and counted out of
    // stock.
    QString pickUpBySize(const char *step, const QString &cust, const QString &code, const QStringList &size,
                         const QString &area)
    {
        DataModule1->UsePF = 1;
        TOutStockFront_FM w;
        show(w);
        customer(w, cust);
        QTest::keyClick(w.DBGrid1, Qt::Key_Insert);
        cell(w, TBillFrame::ColGoodsNo, code);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        for (int column : {TBillFrame::ColLength, TBillFrame::ColWidth, TBillFrame::ColUnit}) {
            EXPECT_EQ(w.DBGrid1->SelectedIndex(), column) << step;
            cell(w, column, size.value(column - TBillFrame::ColLength));
            QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        }
        EXPECT_EQ(w.DBGrid1->cellText(0, TBillFrame::ColNum), area) << step << ": the quantity shown";
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);   // the price ends the line
        const size_t mark = printed.size();
        {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_F10);
        }
        DataModule1->UsePF = 0;
        EXPECT_EQ(w.Saved, 1) << step;
        const QString no = header(w, "out_s_no");
        EXPECT_EQ(QString::number(number(QStringLiteral("select out_s_num from out_stock_item where out_s_no = ?"), {no})),
                  area)
            << step << ": the quantity stored";
        EXPECT_TRUE(printed.size() > mark && texts(printed.back().model, "Memo3").contains(area))
            << step << ": the quantity printed";
        return recordFrame(step, w, mark).no;
    }

    // 前台销售 whose clerk presses Enter once more on the empty line the last
    // one opened, as to leave the grid: the code it holds is refused as Enter
    // refuses an unknown one, and F10 stores the bill without that line.
    QString saleAfterAnExtraEnter(const char *step, const QString &cust, const QList<std::pair<QString, QString>> &lines)
    {
        TPOSFrontForm w;
        pointOfSaleLines(w, cust, lines);
        EXPECT_EQ(w.ADOQuery2->state(), Dataset::State::Insert) << step << ": the empty line";
        {
            ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "没有此编码的商品，请重新输入编码！")};
            QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        }
        const size_t mark = printed.size();
        {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_F10);
        }
        EXPECT_EQ(w.Saved, 1) << step;
        EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item where out_s_no = ?"), {header(w, "out_s_no")}),
                  lines.size())
            << step << ": lines stored";
        return recordFrame(step, w, mark).no;
    }

    // 前台销售 of a walk-in bringing goods back, the clerk typing a refund
    // beyond what they come to: F10 refuses it with that figure and stores
    // nothing, the walk-in's account unmoved; the refund typed over it is
    // paid out and saved.
    QString saleReturnPaidOutBeyond(const char *step, const QList<std::pair<QString, QString>> &lines,
                                    const QString &beyond, const QString &refund)
    {
        TPOSFrontForm w;
        pointOfSaleLines(w, QStringLiteral("999999999"), lines);
        const auto account = [&] {
            return Money::fromVariant(
                       db().scalar(QStringLiteral("select cust_accounts from customer_master where cust_no = '999999999'")))
                .toString();
        };
        const QString accountBefore = account();
        type(w.DBEdit8, beyond);
        const int before = count(QStringLiteral("select count(*) from out_stock"));
        {
            ScriptedDialogs boxes{ExpectedDialog(
                QMessageBox::NoIcon, AppTitle,
                QStringLiteral("普客退款不能超过本单应退金额 %1！").arg((-Money::parse(refund)).toString()))};
            key(Qt::Key_F10);
        }
        EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock")), before) << step << ": the refusal stored";
        EXPECT_EQ(account(), accountBefore) << step << ": the walk-in's account moved";
        EXPECT_EQ(QApplication::focusWidget(), w.DBEdit8) << step << ": the refund to be typed over";
        QTest::keyClicks(w.DBEdit8, refund);
        const size_t mark = printed.size();
        {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_F10);
        }
        EXPECT_EQ(w.Saved, 1) << step;
        EXPECT_EQ(account(), accountBefore) << step << ": the walk-in's account moved";
        return recordFrame(step, w, mark).no;
    }

    // 直接取件 of a member whose clerk types the walk-in's code over his and
    // presses F10 without Enter: the first F10 finds the walk-in, shows him
    // and what he pays, and stores nothing; the next stores the walk-in's bill.
    QString pickUpWalkInTypedOver(const char *step, const QString &member, const QList<std::pair<QString, QString>> &lines)
    {
        TOutStockFront_FM w;
        show(w);
        customer(w, member);
        for (const auto &[code, quantity] : lines)
            line(w, code, quantity);
        type(w.RzDBButtonEdit1, QStringLiteral("999999999"));
        const int before = count(QStringLiteral("select count(*) from out_stock"));
        {
            ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle,
                                                 "已按客户编码找到普客，本单已按普客重新计算，请核对后再保存！")};
            key(Qt::Key_F10);
        }
        EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock")), before) << step << ": the first F10 stored";
        EXPECT_EQ(money(w, "out_s_thispaid"), money(w, "out_s_amount")) << step << ": the walk-in pays the bill";
        const size_t mark = printed.size();
        {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_F10);
        }
        EXPECT_EQ(w.Saved, 1) << step;
        return recordFrame(step, w, mark).no;
    }

    // 前台销售 shown, a new bill for the customer and its lines.
    static void pointOfSaleLines(TPOSFrontForm &w, const QString &cust, const QList<std::pair<QString, QString>> &lines)
    {
        show(w);
        key(Qt::Key_F8);
        customer(w, cust);
        for (const auto &[code, quantity] : lines)
            line(w, code, quantity);
    }

    // 前台销售 on account (F12).
    QString pointOfSaleOnAccount(const char *step, const QString &cust, const QList<std::pair<QString, QString>> &lines)
    {
        TPOSFrontForm w;
        pointOfSaleLines(w, cust, lines);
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

    // 消费历史 of a member for a day, printed: each bill's 欠收 and the
    // deposit it used, added up, against the 本期欠收 and 其中用预收 printed.
    void expectStatementAddsUp(const char *step, const QString &cust)
    {
        const QDate day = DataModule1->GetServerTime().date();
        TCustomerHistoryForm w;
        w.Edit1->setText(cust);
        w.DateTimePicker1->setDate(day);
        w.DateTimePicker2->setDate(day);
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        Money owed, used;
        QString printedOwed, printedUsed;
        ScriptedDialogs boxes{ExpectedDialog::modal(QStringLiteral("客户对帐单"), [&](QDialog *) {
            Dataset *d = DataModule1->receiptPrinter().ADOQuery1;
            QString last;
            for (int r = 0; r < d->recordCount(); ++r) {
                const auto at = [&](const char *f) { return d->valueAt(r, d->fieldIndex(QLatin1String(f))); };
                if (at("out_s_no").toString() == last)
                    continue;   // a bill's lines after its first
                last = at("out_s_no").toString();
                owed += Money::fromVariant(at("out_s_unpaid"));
                used += Money::fromVariant(at("DepositUsed"));
            }
            printedOwed = DataModule1->receiptPrinter().frReportFree->findObject(0, QStringLiteral("BQQK"))->text;
            printedUsed = DataModule1->receiptPrinter().frReportFree->findObject(0, QStringLiteral("BQYY"))->text;
            return 0;
        })};
        QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
        EXPECT_TRUE(boxes.done()) << step << ": 客户对帐单 of " << cust.toStdString() << " not shown";
        EXPECT_EQ((owed + used).toString().toStdString(), printedOwed.toStdString())
            << step << ": " << cust.toStdString() << "'s statement, its rows' 欠收 and deposits used added up (left) "
            << "against its 本期欠收 (right)";
        EXPECT_EQ(used.toString().toStdString(), printedUsed.toStdString())
            << step << ": " << cust.toStdString() << "'s statement, its rows' deposits used (left) against its "
            << "其中用预收 (right)";
    }

    // 经营分组统计 of a day: each bill's 欠收, and the day's money columns summed.
    struct GroupDay
    {
        QMap<QString, Money> owed;
        QStringList money;
    };
    GroupDay groupStatic(QDate day)
    {
        TGroupStaticForm w;
        w.RzMaskEdit1->setText(day.startOfDay().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        w.RzMaskEdit2->setText(QDateTime(day, QTime(23, 59, 59)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        GroupDay out;
        Dataset *d = w.ADOQuery1;
        for (const QString &f : d->fieldNames()) {
            if (f != QLatin1String("总额") && f != QLatin1String("本单收款") && f != QLatin1String("欠收")
                && !f.endsWith(QStringLiteral("金额")))
                continue;
            Money sum;
            for (int r = 0; r < d->recordCount(); ++r)
                sum += Money::fromVariant(d->valueAt(r, d->fieldIndex(f)));
            out.money << f + QLatin1Char(' ') + sum.toString();
        }
        for (int r = 0; r < d->recordCount(); ++r)
            out.owed.insert(d->valueAt(r, d->fieldIndex(QStringLiteral("单号"))).toString(),
                            Money::fromVariant(d->valueAt(r, d->fieldIndex(QStringLiteral("欠收")))));
        return out;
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

    std::vector<Bill> day;
    QDateTime dayStart;
};
