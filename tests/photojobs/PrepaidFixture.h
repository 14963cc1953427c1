#pragma once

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

    static ExpectedDialog printQuestion(QMessageBox::StandardButton answer = QMessageBox::No)
    {
        return ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", answer);
    }
};
