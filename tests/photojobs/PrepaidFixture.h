#pragma once

#include <QApplication>
#include <QTest>

#include "membership/MembershipSchema.h"
#include "photojobs/PrepaidSchema.h"
#include "tests/core/BillStoreFixture.h"
#include "tests/core/ReceiptCapture.h"

// A shop with a film (135), a print goods (0135) and a member M001 (balance
// 50.00, paid 80.00, consumed 100.00), deposit 20.00 a roll.
class PrepaidTest : public BillStoreTest
{
protected:
    void SetUp() override
    {
        registerMembershipSchema();
        registerPrepaidSchema();
        BillStoreTest::SetUp();
        if (HasFatalFailure())
            return;
        DataModule1->NOOrder = 0;
        DataModule1->UsePF = 0;
        DataModule1->UseCashBox = false;
        DataModule1->ConfirmCode = false;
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
    void TearDown() override
    {
        receipts.reset();
        BillStoreTest::TearDown();
    }

    template <class W>
    void showWindow(W &w)
    {
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    static void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), mods);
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
    QString stored(const char *column, const QString &billNo)
    {
        return db().scalar(QStringLiteral("select %1 from out_stock where out_s_no = ?").arg(QLatin1String(column)),
                           {billNo})
            .toString();
    }
    QString storedMoney(const char *column, const QString &billNo)
    {
        return Money::fromVariant(db().scalar(
                                      QStringLiteral("select %1 from out_stock where out_s_no = ?").arg(QLatin1String(column)),
                                      {billNo}))
            .toString();
    }
    int bills() { return count(QStringLiteral("select count(*) from out_stock")); }

    static ExpectedDialog printQuestion(QMessageBox::StandardButton answer = QMessageBox::No)
    {
        return ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", answer);
    }

    // The shipped templates and the receipt printer; prints go to a list.
    void receiptPrinter() { receipts = std::make_unique<ReceiptCapture>(folder->path()); }
    std::vector<ReceiptCapture::Printed> &printed() { return receipts->printed; }
    static QStringList texts(const PageModel &model, const char *name) { return ReceiptCapture::texts(model, name); }

    std::unique_ptr<ReceiptCapture> receipts;
};
