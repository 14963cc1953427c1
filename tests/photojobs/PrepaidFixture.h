#pragma once

#include "counter/CashForm.h"
#include "photojobs/PrepaidItemSql.h"
#include "photojobs/PrepaidSchema.h"
#include "tests/counter/BillFrameFixture.h"

// A shop with a film (135), a print goods (0135) and a member M001 (balance
// 50.00, paid 80.00, consumed 100.00), deposit 20.00 a roll.
class PrepaidTest : public BillFrameTest
{
protected:
    void SetUp() override
    {
        registerPrepaidSchema();
        BillFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        DataModule1->DefaultJE = Money::parse(QStringLiteral("20"));
        DataModule1->DefaultJJ = QStringLiteral("135");
        DataModule1->DefaultCXGG = QStringLiteral("0135");
        addGoods(QStringLiteral("135"));
        addGoods(QStringLiteral("0135"));
        db().exec(QStringLiteral("update good_master set good_name = ?, good_special = ?, good_costprice = 12 "
                                 "where good_no = '135'"),
                  {QStringLiteral("彩卷冲洗"), QStringLiteral("35mm")});
        db().exec(QStringLiteral("update good_master set good_name = ?, good_special = ?, good_costprice = 1 "
                                 "where good_no = '0135'"),
                  {QStringLiteral("5寸光面"), QStringLiteral("5R")});
        addMember(QStringLiteral("M001"));
        db().exec(QStringLiteral("update customer_master set cust_name = '王芳', cust_club_name = '金卡', rate = 0 "
                                 "where cust_no = 'M001'"));
    }

    // A: film with a member price for the class 金卡, B: film at list price, P: prints.
    void addPickupGoods()
    {
        for (const char *goods : {"A", "B", "P"})
            addGoods(QLatin1String(goods));
        db().exec(QStringLiteral("update good_master set good_costprice = 15 where good_no = 'A'"));
        db().exec(QStringLiteral("update good_master set good_costprice = 8 where good_no = 'B'"));
        db().exec(QStringLiteral("update good_master set good_costprice = 1.5 where good_no = 'P'"));
        db().exec(QStringLiteral("insert into PriceSet(GoodsNo, CustomerClass, Price) values ('A', '金卡', 12)"));
    }

    // Orders of today's series: the number box holds all but their end.
    static QString series()
    {
        return QStringLiteral("DG") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    }

    // A prepaid order as the order window stores it: rolls, the print row, the deposit.
    QString addOrder(const QString &end, const QString &customer, const char *deposit,
                     const QList<PrepaidItemSql::Roll> &rolls = {{QStringLiteral("A"), 2}, {QStringLiteral("B"), 1}},
                     const QString &card = QString())
    {
        const QString no = series() + end;
        addBill({.no = no, .kind = QStringLiteral("预收"), .customer = customer, .thisPaid = deposit,
                 .time = QDateTime::currentDateTime().addSecs(-3600)});
        db().exec(QStringLiteral("update out_stock set out_s_prepaid = out_s_thispaid, out_s_unpaid = -out_s_thispaid, "
                                 "Sended = 1, ScoreCardNo = ? where out_s_no = ?"),
                  {card.isEmpty() ? QVariant() : QVariant(card), no});
        PrepaidItemSql::replace(db(), no, rolls, QStringLiteral("P"));
        return no;
    }

    void addRequire(const QString &type, const QString &content, int order)
    {
        db().exec(QStringLiteral("insert into Require(Content, [type], Rorder) values (?, ?, ?)"), {content, type, order});
    }
    void addScoreCard(const QString &start, const QString &end, const QString &type, const QDateTime &until)
    {
        db().exec(QStringLiteral("insert into ScoreCard(CardStartNo, CardEndNo, CardType, StartTime, EndTime) "
                                 "values (?, ?, ?, ?, ?)"),
                  {start, end, type, QDateTime(QDate(2020, 1, 1), QTime()), until});
    }
    QString storedMoney(const char *column, const QString &billNo)
    {
        return Money::fromVariant(db().scalar(
                                      QStringLiteral("select %1 from out_stock where out_s_no = ?").arg(QLatin1String(column)),
                                      {billNo}))
            .toString();
    }

    // The cash dialog: it shows the amount due, takes the cash tendered and confirms.
    static ExpectedDialog cashDialog(const char *due, const char *tendered)
    {
        return ExpectedDialog::modal(QStringLiteral("收款"), [due, tendered](QDialog *d) {
            auto *form = static_cast<TCashForm *>(d);
            form->show();
            EXPECT_EQ(form->Edit2->text(), QLatin1String(due));
            form->Edit1->setText(QLatin1String(tendered));
            form->Button1->click();
            return 0;
        });
    }

    static ExpectedDialog printQuestion(QMessageBox::StandardButton answer = QMessageBox::No)
    {
        return ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", answer);
    }
};

// A window of the prepaid road worked as at the counter: the order's number
// completed in the box that holds the series, lines through the grid.
template <class W>
class PrepaidWindowTest : public PrepaidTest
{
protected:
    void TearDown() override
    {
        window.reset();
        PrepaidTest::TearDown();
    }
    W &open()
    {
        if (!window)
            window = std::make_unique<W>();
        show(*window);
        return *window;
    }
    // Completes the preset number and leaves the box with Enter.
    void find(const QString &end)
    {
        ASSERT_EQ(QApplication::focusWidget(), window->OrderNoBox);
        ASSERT_EQ(window->OrderNoBox->text(), series());
        QTest::keyClicks(window->OrderNoBox, end);
        key(Qt::Key_Return);
    }
    void cell(int column, const QString &text) { BillFrameTest::cell(*window, column, text); }
    QString header(const char *field) { return BillFrameTest::header(*window, field); }
    QString money(const char *field) { return BillFrameTest::money(*window, field); }
    QString line(int row, int column) { return window->DBGrid1->cellText(row, column); }

    static ExpectedDialog notFound(const char *text)
    {
        return ExpectedDialog(QMessageBox::Critical, "错误", text, QMessageBox::Ok);
    }

    std::unique_ptr<W> window;
};

