/*
 * Gives the points tests a logged-in operator and short helpers that write members, card ranges,
 * bills and payments straight into the tables. The helpers skip the booking code, so totals stay
 * as inserted until a window or the rebuild changes them.
 */
#pragma once

#include <QDateEdit>
#include <QTabWidget>
#include <QToolButton>

#include "MembershipFixture.h"
#include "masterdata/LookupDialogs.h"

// Members with points, card issues and bills carrying a card number.
class PointsTest : public MembershipTest
{
protected:
    void SetUp() override
    {
        MembershipTest::SetUp();
        // The number that a new payment is expected to show as its Operator.
        DataModule1->LoginNo = QStringLiteral("E01");
    }
    void TearDown() override
    {
        // Goes before the base teardown, in the reverse order of the set-up; deleting a null
        // pointer does nothing.
        delete CustomerSelectForm;
        MembershipTest::TearDown();
    }
    // The three point figures are stored as given, with no check that earned equals paid plus
    // left.
    void addMember(const QString &no, const QString &card, double got, double paid, double left)
    {
        db().exec(QStringLiteral("insert into customer_master(cust_no, cust_name, card_no, card_state, GetScore, "
                                 "PayScore, LeftScore) values (?, ?, ?, '正常', ?, ?, ?)"),
                  {no, QStringLiteral("会员") + no, card, got, paid, left});
    }
    void publish(const QString &customer, const QString &start, const QString &end)
    {
        db().exec(QStringLiteral("insert into CardPublish(CustomerNo, CardStartNo, CardEndNo) values (?, ?, ?)"),
                  {customer, start, end});
    }
    // A bill of one line earning the points, on the card.
    void addCardBill(const QString &no, const QString &customer, const QString &card, const QDateTime &time,
                     int points, const QString &state = QStringLiteral("Online"))
    {
        // Kind, site and amounts are left to the column defaults. The brackets quote Delete, which
        // is a reserved word in SQL.
        db().exec(QStringLiteral("insert into out_stock(out_s_no, out_s_cust_no, ScoreCardNo, out_s_time, [Delete]) "
                                 "values (?, ?, ?, ?, ?)"),
                  {no, customer, card, time, state});
        db().exec(QStringLiteral("insert into out_stock_item(out_s_no, out_s_item_no, out_s_good_no, Score) "
                                 "values (?, '1', 'G1', ?)"),
                  {no, points});
    }
    void addPayment(const QString &customer, int points, const QDateTime &time)
    {
        // PayScore names both the table and its points column here, and a third column in
        // customer_master.
        db().exec(QStringLiteral("insert into PayScore(CustomerNo, PayScore, PayTime) values (?, ?, ?)"),
                  {customer, points, time});
    }
    // "PayScore/LeftScore" of the customer.
    QString totals(const QString &customer)
    {
        return read(QStringLiteral("select PayScore from customer_master where cust_no = ?"), {customer}) + "/"
            + read(QStringLiteral("select LeftScore from customer_master where cust_no = ?"), {customer});
    }
};
