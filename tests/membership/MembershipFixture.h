/*
 * Gives the membership tests a database that has the card, formula and price tables, plus short
 * helpers to insert cards, goods and customers.
 */
#pragma once

#include "membership/MembershipSchema.h"
#include "tests/masterdata/MasterFixture.h"

// A fresh database with the membership tables beside the master data.
class MembershipTest : public MasterTest
{
protected:
    void SetUp() override
    {
        // Registered before the base set-up, so that the membership tables are known when the
        // database is prepared.
        registerMembershipSchema();
        MasterTest::SetUp();
    }

    void addScoreCard(const QString &start, const QString &end, const QString &type, const QDate &from,
                      const QDate &to)
    {
        // Both days are stored as their midnight, the end day too.
        db().exec(QStringLiteral("insert into ScoreCard(CardStartNo, CardEndNo, CardType, StartTime, EndTime) "
                                 "values (?, ?, ?, ?, ?)"),
                  {start, end, type, from.startOfDay(), to.startOfDay()});
    }
    void addGoods(const QString &no, const QString &name, double price)
    {
        db().exec(QStringLiteral("insert into good_master(good_no, good_name, good_costprice, good_type, good_special) "
                                 "values (?, ?, ?, '服务', '')"),
                  {no, name, price});
    }
    // All customers share card XX; club may be null for a customer without a class.
    void addCustomer(const QString &no, const QVariant &club)
    {
        db().exec(QStringLiteral("insert into customer_master(cust_no, cust_name, card_no, card_state, cust_club_name) "
                                 "values (?, ?, 'XX', '正常', ?)"),
                  {no, QStringLiteral("客户") + no, club});
    }
};
