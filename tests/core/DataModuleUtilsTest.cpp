/*
 * Checks two things DataModule1 does per customer: reading the stored totals, and reminding the
 * operator to hand over a gift. Both tests first write their rows into the fixture's database and
 * then call the global DataModule1. The reminder test keeps adding bills to one member, so the
 * order of its table matters.
 */
#include <gtest/gtest.h>

#include "BillStoreFixture.h"

namespace {
class DataModuleUtilsTest : public BillStoreTest
{
protected:
    // A bill of the customer that paid the amount, a minute after the last one.
    void pay(const char *customer, const char *paid, const char *live = "Online")
    {
        BillRow b;
        // The counter is raised here and read again for the time, so number and minute keep in
        // step: the first bill ends in 001 at 08:01, the second in 002 at 08:02.
        b.no = QStringLiteral("DG20260301%1").arg(++m_bills, 3, 10, QLatin1Char('0'));
        b.customer = QString::fromLatin1(customer);
        b.thisPaid = paid;
        b.time = QDateTime(QDate(2026, 3, 1), QTime(8, 0)).addSecs(60 * m_bills);
        b.live = QString::fromLatin1(live);
        addBill(b);
    }
    int m_bills = 0;
};
}

TEST_P(DataModuleUtilsTest, TotalsLookUpsReadTheStoredValuesAndZeroForTheWalkIn)
{
    addMember(QStringLiteral("M001"), "123.45", "-80");
    db().exec(QStringLiteral("insert into customer_master(cust_no, cust_name, card_no) values ('M002', 'M002', 'M002')"));
    // With 9 in both columns for this code, the 0.00 expected below cannot come from the stored
    // values.
    db().exec(QStringLiteral("update customer_master set ConsumeAmount = 9, LeftAmount = 9 where cust_no = '999999999'"));
    const struct { const char *code, *consume, *unpaid; } cases[] = {
        {"M001", "123.45", "-80.00"},
        {"m001", "123.45", "-80.00"},
        {"M002", "0.00", "0.00"},        // no totals yet
        {"999999999", "0.00", "0.00"},
        {"NOBODY", "0.00", "0.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(DataModule1->GetConsumeAmount(QString::fromLatin1(c.code)).toString(),
                  QString::fromLatin1(c.consume));
        EXPECT_EQ(DataModule1->GetUnpaidAmount(QString::fromLatin1(c.code)).toString(),
                  QString::fromLatin1(c.unpaid));
    }
}

TEST_P(DataModuleUtilsTest, GiftReminderShowsWhenTheNewestPaymentPassesA200Step)
{
    addMember(QStringLiteral("M001"));
    // Payments add up over the steps: 199.99, 200.00, 350.00, 399.99, 401.50. The Offline 300
    // leaves total and newest payment as they were, so the 401.5 message simply comes again.
    const struct { const char *paid, *live, *message; } steps[] = {
        {nullptr, "", nullptr},            // no bills yet
        {"199.99", "Online", nullptr},
        {"0.01", "Online", "200"},
        {"150", "Online", nullptr},
        {"49.99", "Online", nullptr},      // 399.99
        {"1.51", "Online", "401.5"},
        {"300", "Offline", "401.5"},       // a voided payment is no payment
        {"-10", "Online", "391.5"},        // a refund falls back across 400
        {"450", "OnLine", "841.5"},        // two steps at once still remind once
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.paid ? s.paid : "none");
        if (s.paid)
            pay("M001", s.paid, s.live);
        ScriptedDialogs boxes;
        if (s.message)
            boxes.expect({QMessageBox::NoIcon, AppTitle,
                          QStringLiteral("该客户累计消费已超：%1 RMB，请赠送物品。").arg(QLatin1String(s.message))});
        DataModule1->GiftRemind(QStringLiteral("M001"));
    }

    // For a member, 500 in one payment would pass the 200 step; this code gets no box.
    pay("999999999", "500");
    ScriptedDialogs none;
    DataModule1->GiftRemind(QStringLiteral("999999999"));
}

QUOM_INSTANTIATE_ENGINES(DataModuleUtilsTest);
