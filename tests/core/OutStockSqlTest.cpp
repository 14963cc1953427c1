/*
 * Checks the SQL around the bill table out_stock: which bills are live, a customer's sums as of a
 * time, the lists of memos and kinds, voiding, and the order of a bill's lines. Several answers
 * rest on tables that triggers keep, customer_month_sums and open_prepaid_orders, so the larger
 * tests change bills step by step and after each step compare the kept rows with what a plain
 * query over the bills gives. A void needs a booking on record: the tests add a bill, book it with
 * BillBooking::book and only then call voidBill. Schema::instance().grow brings triggers and kept
 * tables back into their declared state.
 */
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#include "BillStoreFixture.h"
#include "WholeReads.h"
#include "core/BillSearchSql.h"
#include "core/BillBooking.h"
#include "core/BookingRebuild.h"
#include "core/GoodsCheckSql.h"
#include "core/OutStockSql.h"
#include "core/ReceiptQuery.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Schema.h"

namespace {
class OutStockSqlTest : public BillStoreTest
{
protected:
    // All times lie in March 2026, so the tests do not depend on the clock and only day and time
    // of day need naming.
    QDateTime at(int day, int hour, int minute = 0, int second = 0)
    {
        return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second));
    }
    // Amount is what the bill comes to, unpaid what is still owed on it; a negative unpaid is
    // credit. With an empty live text the flag is left to the column's default. Amounts are passed
    // as text, so no binary rounding gets in.
    void bill(const char *no, const QDateTime &time, const char *amount, const char *unpaid, const char *live,
              const char *customer = "M001")
    {
        BillRow b;
        b.no = QString::fromLatin1(no);
        b.customer = QString::fromLatin1(customer);
        b.amount = amount;
        b.unpaid = unpaid;
        b.time = time;
        b.live = QString::fromLatin1(live);
        addBill(b);
    }
    // The first column of a read, in its order.
    QStringList firstColumn(const QString &sql)
    {
        QStringList out;
        Dataset rows(&db());
        rows.open(sql);
        // The column is read by position, because the statements passed in name it differently.
        for (rows.first(); !rows.eof(); rows.next())
            out << rows.valueAt(rows.recNo(), 0).toString();
        return out;
    }
    QStringList keptOpenOrders()
    {
        // Sorted, so that the expected lists do not depend on the order in which the trigger wrote
        // the rows.
        return firstColumn(QStringLiteral("select OrderNo from open_prepaid_orders order by OrderNo"));
    }
};
}

TEST_P(OutStockSqlTest, LiveBillsAreOnlineInAnyCaseAndByDefault)
{
    // Each amount is twice the one before, so a sum tells which bills it contains: 150 can only be
    // 10 + 20 + 40 + 80, without the voided 160.
    bill("B1", at(1, 9), "10", "10", "Online");
    bill("B2", at(1, 9), "20", "20", "OnLine");
    bill("B3", at(1, 9), "40", "40", "ONLINE");
    bill("B4", at(1, 9), "80", "80", "");   // written without the flag, as every writer does
    bill("B5", at(1, 9), "160", "160", "Offline");

    EXPECT_EQ(db().scalar(QStringLiteral("select [Delete] from out_stock where out_s_no = 'B4'")).toString(),
              QStringLiteral("Online"));
    const QString live = OutStockSql::liveFilter();
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where ") + live), 4);
    // The column itself compares without regard to case, so a condition written in any spelling
    // finds the same four bills.
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where [Delete] = 'OnLine'")), 4);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where [Delete] = 'offline'")), 1);
    EXPECT_EQ(OutStockSql::consumptionAsOf(db(), QStringLiteral("M001"), at(1, 9)).toString(), QStringLiteral("150.00"));
}

TEST_P(OutStockSqlTest, BalanceAndSpendingAsOfABillCountLiveBillsUpToItsTime)
{
    bill("B1", at(1, 9), "100", "30", "Online");
    bill("B2", at(2, 9), "0", "-50", "Online");        // a top-up: credit
    bill("B3", at(2, 9, 0, 1), "40", "40", "Online");   // one second later
    bill("B4", at(2, 8), "500", "500", "Offline");      // voided
    bill("B5", at(1, 9), "70", "70", "Online", "M002");

    // The balance is the unpaid sum with its sign turned. At 9:00 on day 1 it is -30; the credit
    // of 50 makes it -(30 - 50) = 20, and the 40 unpaid one second later makes it -(30 - 50 + 40)
    // = -20. The limit includes the bill's own second: at 8:59:59 nothing counts yet. The top-up
    // has amount 0 and leaves the spending at 100.
    const struct { QDateTime time; const char *balance, *spending; } cases[] = {
        {at(1, 8, 59, 59), "0.00", "0.00"},
        {at(1, 9), "-30.00", "100.00"},
        {at(2, 9), "20.00", "100.00"},
        {at(2, 9, 0, 1), "-20.00", "140.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.time.toString().toStdString());
        EXPECT_EQ(OutStockSql::balanceAsOf(db(), QStringLiteral("M001"), c.time).toString(), QString::fromLatin1(c.balance));
        EXPECT_EQ(OutStockSql::consumptionAsOf(db(), QStringLiteral("M001"), c.time).toString(),
                  QString::fromLatin1(c.spending));
    }
    // Customer codes compare without regard to case, as the operator types them.
    EXPECT_EQ(OutStockSql::balanceAsOf(db(), QStringLiteral("m002"), at(3, 0)).toString(), QStringLiteral("-70.00"));

    // Only the walk-in is skipped; a placeholder code sums its own bills.
    for (const char *code : {"999999999", "XX"}) {
        // Both codes get the same live bill with 25 unpaid, so the differing results come from the
        // code alone: 0.00 for the walk-in, -25.00 and 25.00 for XX.
        bill(QByteArray("W").append(code).constData(), at(1, 9), "25", "25", "Online", code);
        const bool walkIn = qstrcmp(code, "999999999") == 0;
        EXPECT_EQ(OutStockSql::balanceAsOf(db(), QString::fromLatin1(code), at(3, 0)).toString(),
                  QLatin1String(walkIn ? "0.00" : "-25.00"))
            << code;
        EXPECT_EQ(OutStockSql::consumptionAsOf(db(), QString::fromLatin1(code), at(3, 0)).toString(),
                  QLatin1String(walkIn ? "0.00" : "25.00"))
            << code;
    }
}

// The memo lists and the kinds of the search windows are the distinct values
// of the bills, live or void, found by steps down an index: none of the
// statements reads the bills whole, and a memo just written is offered at once.
TEST_P(OutStockSqlTest, MemoAndKindListsAreTheDistinctValuesOfTheBillsReadByTheirIndex)
{
    // The memo is written by an update of its own and passed as a QVariant, so that a real NULL
    // can be stored as well as an empty text or blanks.
    const auto withMemo = [&](const char *no, const char *kind, const QVariant &memo, const char *live = "Online") {
        BillRow b;
        b.no = QString::fromUtf8(no);
        b.kind = QString::fromUtf8(kind);
        b.live = QString::fromUtf8(live);
        addBill(b);
        db().exec(QStringLiteral("update out_stock set out_s_memo = ? where out_s_no = ?"), {memo, b.no});
    };
    // The bills cover a repeated memo, two that differ only in case, an empty one, blanks, a NULL,
    // a voided bill, a memo of another kind, a bill without a kind, and a kind whose only memo is
    // NULL.
    withMemo("B1", "取件", QStringLiteral("加急"));
    withMemo("B2", "取件", QStringLiteral("加急"));
    withMemo("B3", "取件", QStringLiteral("Glossy"));
    withMemo("B4", "取件", QStringLiteral("glossy"));
    withMemo("B5", "取件", QString());
    withMemo("B6", "取件", QStringLiteral("   "));
    withMemo("B7", "取件", QVariant(QMetaType::fromType<QString>()));
    withMemo("B8", "取件", QStringLiteral("作废的"), "Offline");
    withMemo("B9", "预收", QStringLiteral("别的单"));
    withMemo("B10", "", QStringLiteral("无类型"));
    withMemo("B11", "正常", QVariant(QMetaType::fromType<QString>()));

    // Values equal but for case are one value; which spelling stands for
    // them is the engine's choice either way.
    const auto folded = [](QStringList list) {
        // Folding the case and sorting removes what the two sides may do differently: the spelling
        // chosen for a value and the order of the list.
        for (QString &v : list)
            v = v.toLower();
        list.sort();
        return list;
    };
    const auto plain = [&](const QString &sql, const QVariantList &params) {
        Dataset rows(&db());
        rows.open(sql, params);
        QStringList out;
        for (rows.first(); !rows.eof(); rows.next())
            out << rows.valueAt(rows.recNo(), 0).toString();
        return out;
    };
    // The last kind has no bills at all; its lists must be empty like those of the plain query.
    for (const char *kind : {"取件", "预收", "正常", "没有的"}) {
        SCOPED_TRACE(kind);
        const QString k = QString::fromUtf8(kind);
        const QString all = QStringLiteral(" Select distinct Out_s_Memo From Out_Stock Where Out_s_type = ? ");
        EXPECT_EQ(folded(OutStockSql::memos(db(), k, true)), folded(plain(all, {k})));
        // With false, the blank memos go. For a NULL memo length(trim(...)) is NULL as well, and
        // NULL <> 0 is not true, so that one condition drops B5, B6 and B7 alike.
        EXPECT_EQ(folded(OutStockSql::memos(db(), k, false)),
                  folded(plain(all + QStringLiteral(" and length(trim(out_s_memo)) <> 0 "), {k})));
    }
    // Six bills with a visible memo give three values: B1 and B2 share one, B3 and B4 differ only
    // in case, B8 counts although it is voided, and B9 belongs to another kind.
    EXPECT_EQ(folded(OutStockSql::memos(db(), QStringLiteral("取件"), false)),
              (QStringList{QStringLiteral("glossy"), QStringLiteral("作废的"), QStringLiteral("加急")}));
    QStringList kinds = plain(QStringLiteral(" select distinct out_s_type from out_stock "), {});
    // B10 has an empty kind, which the plain query returns and the list of kinds leaves out.
    kinds.removeAll(QString());
    EXPECT_EQ(folded(BillSearchSql::kinds(db())), folded(kinds));

    // Both lists have been read before these two bills are written, so a list remembered from the
    // earlier call would lack the new values.
    withMemo("B12", "取件", QStringLiteral("今天的新备注"));
    withMemo("B13", "冲片", QStringLiteral("x"));
    EXPECT_TRUE(OutStockSql::memos(db(), QStringLiteral("取件"), false).contains(QStringLiteral("今天的新备注")));
    EXPECT_TRUE(BillSearchSql::kinds(db()).contains(QStringLiteral("冲片")));

    // The offending statements are joined into one text and compared with an empty one, so a
    // failure prints the statements themselves.
    EXPECT_EQ(wholeReads(db(), [&] {
                  OutStockSql::memos(db(), QStringLiteral("取件"), true);
                  OutStockSql::memos(db(), QStringLiteral("取件"), false);
                  BillSearchSql::kinds(db());
              }).join(u'\n').toStdString(),
              std::string());
}

// A balance, a spending and what a member paid, over bills of several months
// and years, are the plain sums of his live bills up to the time, whichever
// month the time falls in and also exactly at a bill; they stay so while bills
// move between months, customers and voids, and none of them reads the bills
// of all his years.
TEST_P(OutStockSqlTest, MemberSumsAsOfATimeAreThePlainSumsOverMonthsAndYears)
{
    const auto when = [](const char *text) {
        return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    };
    const auto add = [&](const char *no, const char *time, const char *amount, const char *paid, const char *unpaid,
                         const char *customer = "M001", const char *live = "Online") {
        BillRow b;
        b.no = QString::fromLatin1(no);
        b.customer = QString::fromLatin1(customer);
        // A null text gives the bill no time at all.
        b.time = time ? when(time) : QDateTime();
        b.amount = amount;
        b.thisPaid = paid;
        b.unpaid = unpaid;
        b.live = QString::fromLatin1(live);
        addBill(b);
    };
    // The times sit where a sum put together from months could lose a bill or count it twice. B1
    // and B2 are one second apart across the end of a year, B4 falls on the first moment of a
    // month, and B5 shares its second with the voided B6. B7 has no time, so it belongs to no
    // month and to no sum up to a time.
    add("B1", "2024-12-31 23:59:59", "100", "70", "30");
    add("B2", "2025-01-01 00:00:00", "50", "50", "0");
    add("B3", "2025-06-15 12:00:00", "0", "200", "-200");
    add("B4", "2026-03-01 00:00:00", "80", "0", "80");
    add("B5", "2026-03-05 09:30:00", "40.5", "20.25", "20.25");
    add("B6", "2026-03-05 09:30:00", "999", "999", "0", "M001", "Offline");
    add("B7", nullptr, "15", "15", "0");
    add("B8", "2025-06-15 12:00:00", "60", "10", "50", "M002");
    add("B9", "2025-06-15 12:00:00", "33", "33", "0", "999999999");

    // m002 is written small here and M002 on the bills, so each comparison also covers the
    // spelling of the code.
    const QStringList customers{QStringLiteral("M001"), QStringLiteral("m002"), QStringLiteral("999999999")};
    const char *times[] = {"2024-12-01 00:00:00", "2024-12-31 23:59:58", "2024-12-31 23:59:59", "2025-01-01 00:00:00",
                           "2025-03-10 08:00:00", "2025-06-15 12:00:00", "2026-03-01 00:00:00",
                           "2026-03-05 09:29:59", "2026-03-05 09:30:00", "2030-01-01 00:00:00"};
    const auto plain = [&](const char *column, const QString &customer, const QString &upTo, const QVariantList &more) {
        // The functions under test skip the walk-in. The query below would find the 33 of B9 for
        // him, so the expected value is set to zero by hand.
        if (customer == QLatin1String("999999999"))
            return Money();
        return Money::fromVariant(db().scalar(QStringLiteral("select sum(%1) from out_stock where out_s_cust_no = ? "
                                                             "and [Delete] = 'Online' %2")
                                                  .arg(QLatin1String(column), upTo),
                                              QVariantList{customer} + more));
    };
    const auto expectPlain = [&] {
        for (const QString &c : customers) {
            SCOPED_TRACE(c.toStdString());
            for (const char *t : times) {
                SCOPED_TRACE(t);
                const QString upTo = QStringLiteral("and out_s_time <= ?");
                EXPECT_EQ(OutStockSql::balanceAsOf(db(), c, when(t)), -plain("out_s_unpaid", c, upTo, {when(t)}));
                EXPECT_EQ(OutStockSql::consumptionAsOf(db(), c, when(t)), plain("out_s_amount", c, upTo, {when(t)}));
            }
            // What was paid in all has no time limit, so here B7 counts although it has no time.
            // For M001 that is 70 + 50 + 200 + 0 + 20.25 + 15 = 355.25; the voided 999 stays out.
            EXPECT_EQ(OutStockSql::paidInAll(db(), c), plain("out_s_thispaid", c, QString(), {}));
        }
    };
    expectPlain();
    // A fixed number beside the comparisons, so that the function and the plain query cannot be
    // wrong in the same way unseen. On that day B1 with 30 unpaid and B2 with 0 are counted.
    EXPECT_EQ(OutStockSql::balanceAsOf(db(), QStringLiteral("M001"), when("2025-03-10 08:00:00")).toString(),
              QStringLiteral("-30.00"));
    EXPECT_EQ(OutStockSql::paidInAll(db(), QStringLiteral("M001")).toString(), QStringLiteral("355.25"));

    const auto exec = [&](const char *sql) { db().exec(QString::fromUtf8(sql)); };
    // The steps build on one another and have to run in this order; after each one all customers
    // and times are compared again.
    const struct { const char *step; std::function<void()> change; } steps[] = {
        {"a bill moved to another year", [&] {
             db().exec(QStringLiteral("update out_stock set out_s_time = ? where out_s_no = 'B2'"),
                       {when("2026-03-05 09:30:00")});
         }},
        {"a payment changed and a bill voided by the program", [&] {
             exec("update out_stock set out_s_thispaid = 190 where out_s_no = 'B3'");
             // voidBill refuses a bill without a booking, so it is booked first. A failing ASSERT
             // leaves only this lambda, and the comparison after the step still runs.
             BillBooking::book(db(), QStringLiteral("B4"), BookingProfile::Sale);
             ASSERT_FALSE(OutStockSql::voidBill(db(), QStringLiteral("B4"), QStringLiteral("E01"), at(9, 9)).isEmpty());
         }},
        {"bills moved between customers and the walk-in", [&] {
             exec("update out_stock set out_s_cust_no = 'M002' where out_s_no = 'B1'");
             // B9 leaves the walk-in, so its 33, which counted for nobody until now, joins the
             // sums of M001. B1 goes from M001 to M002 in the same step.
             exec("update out_stock set out_s_cust_no = 'M001' where out_s_no = 'B9'");
         }},
        {"a bill given a time and one deleted", [&] {
             db().exec(QStringLiteral("update out_stock set out_s_time = ? where out_s_no = 'B7'"),
                       {when("2024-12-01 00:00:00")});
             exec("delete from out_stock where out_s_no = 'B5'");
         }},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        s.change();
        expectPlain();
    }

    // The time lies in the middle of a month, so whole months alone cannot give the answer, and
    // the bills of the month begun must be found without reading the whole table.
    EXPECT_EQ(wholeReads(db(), [&] {
                  OutStockSql::balanceAsOf(db(), QStringLiteral("M001"), when("2025-06-15 12:00:00"));
                  OutStockSql::consumptionAsOf(db(), QStringLiteral("M001"), when("2025-06-15 12:00:00"));
                  OutStockSql::paidInAll(db(), QStringLiteral("M001"));
              }).join(u'\n').toStdString(),
              std::string());
}

TEST_P(OutStockSqlTest, KeptCustomerSumsFollowEveryChangeOfTheBills)
{
    const QStringList customers{QStringLiteral("M001"), QStringLiteral("M002"), QStringLiteral("XX")};
    const QString upTo = QStringLiteral(" from out_stock where out_s_cust_no = ? and [Delete] = 'Online' "
                                        "and out_s_time <= ?");
    const QDateTime times[] = {at(1, 8), at(1, 9), at(2, 12), at(3, 9), at(9, 0)};
    // The kept month sums hold exactly the sums of the bills of each month,
    // to the last bit of a floating value, and a balance as of any time is
    // the sum up to it.
    const QString month = db().dialect().monthStart(QStringLiteral("out_s_time"));
    // Compares in two ways: first the kept row of each month with the grouped bills, then the
    // functions that make use of the kept sums with a plain sum up to a time.
    const auto expectAsBills = [&] {
        for (const QString &c : customers) {
            SCOPED_TRACE(c.toStdString());
            for (const auto &[kept, column] :
                 {std::pair{"Unpaid", "out_s_unpaid"}, {"Amount", "out_s_amount"}, {"Paid", "out_s_thispaid"}}) {
                // Months with a sum of zero are passed over on both sides, because a kept row may
                // remain at zero when its bills are gone, while the grouped query has no row then.
                // Seventeen digits are enough to tell any two doubles apart, so a difference in
                // the last bit shows. The first ten characters are the date of the month's start.
                const auto months = [&](const QString &sql) {
                    QStringList out;
                    Dataset rows(&db());
                    rows.open(sql, {c});
                    for (rows.first(); !rows.eof(); rows.next())
                        if (const double v = rows.valueAt(rows.recNo(), 1).toDouble(); v != 0)
                            out << rows.valueAt(rows.recNo(), 0).toString().left(10) + QLatin1Char(' ')
                                       + QString::number(Money::fromVariant(v).toDouble(), 'g', 17);
                    return out;
                };
                EXPECT_EQ(months(QStringLiteral("select MonthStart, %1 from customer_month_sums where Cust_no = ? "
                                                "order by MonthStart")
                                     .arg(QLatin1String(kept))),
                          months(QStringLiteral("select %1, sum(%2) from out_stock where out_s_cust_no = ? and "
                                                "[Delete] = 'Online' and out_s_time is not null group by %1 order by 1")
                                     .arg(month, QLatin1String(column))))
                    << kept;
            }
            for (const QDateTime &t : times) {
                SCOPED_TRACE(t.toString().toStdString());
                EXPECT_EQ(OutStockSql::balanceAsOf(db(), c, t),
                          -Money::fromVariant(db().scalar(QStringLiteral("select sum(out_s_unpaid)") + upTo, {c, t})));
                EXPECT_EQ(OutStockSql::consumptionAsOf(db(), c, t),
                          Money::fromVariant(db().scalar(QStringLiteral("select sum(out_s_amount)") + upTo, {c, t})));
            }
        }
        // The walk-in has no kept rows at all, not merely rows of zero.
        EXPECT_EQ(count(QStringLiteral("select count(*) from customer_month_sums where Cust_no = '999999999'")), 0);
    };
    const auto exec = [&](const char *sql) { db().exec(QString::fromUtf8(sql)); };
    const struct { const char *step; std::function<void()> change; } steps[] = {
        {"bills of members, a placeholder, the walk-in and one without a time", [&] {
             // B3 names its customer as m001 and its flag as OnLine; it must still go into the
             // sums of M001. B7 is live by default but has no time, so it stays out of each month
             // until a later step gives it one.
             bill("B1", at(1, 9), "100.10", "30.20", "Online");
             bill("B2", at(2, 12), "0", "-50.05", "Online");
             bill("B3", at(3, 9), "40.33", "40.33", "OnLine", "m001");
             bill("B4", at(2, 9), "70", "70", "Online", "M002");
             bill("B5", at(2, 9), "25", "25", "Online", "XX");
             bill("B6", at(2, 9), "9", "9", "Online", "999999999");
             exec("insert into out_stock(out_s_no, out_s_cust_no, out_s_amount, out_s_unpaid) values ('B7', 'M001', 5, 5)");
         }},
        {"a bill voided by the program", [&] {
             BillBooking::book(db(), QStringLiteral("B2"), BookingProfile::MoneyIn);
             ASSERT_FALSE(OutStockSql::voidBill(db(), QStringLiteral("B2"), QStringLiteral("E01"), at(4, 9)).isEmpty());
         }},
        {"bills moved to another customer, to the walk-in and back from it", [&] {
             // A move has to take the bill from the old customer's month and add it to the new
             // one's. The walk-in is a special case on either side: B5 only leaves XX, and B6 is
             // only added to it.
             exec("update out_stock set out_s_cust_no = 'M002' where out_s_no = 'B3'");
             exec("update out_stock set out_s_cust_no = '999999999' where out_s_no = 'B5'");
             exec("update out_stock set out_s_cust_no = 'XX' where out_s_no = 'B6'");
         }},
        {"amounts and times changed, a time taken away and one given", [&] {
             exec("update out_stock set out_s_amount = 12.5, out_s_unpaid = -3.75 where out_s_no = 'B4'");
             // A NULL unpaid counts as nothing, so the 9 of B6 must leave the unpaid sum while its
             // amount stays in the other.
             exec("update out_stock set out_s_unpaid = null where out_s_no = 'B6'");
             db().exec(QStringLiteral("update out_stock set out_s_time = ? where out_s_no = 'B1'"), {at(2, 13)});
             // B3 loses its time and must leave its month altogether; B7 in the next line enters
             // one for the first time.
             exec("update out_stock set out_s_time = null where out_s_no = 'B3'");
             db().exec(QStringLiteral("update out_stock set out_s_time = ? where out_s_no = 'B7'"), {at(1, 9)});
         }},
        {"voided and made live again by hand", [&] {
             // B4 is voided and made live again, so it must be taken off once and added once. B1
             // is live already: writing its flag in another spelling must not count it a second
             // time.
             exec("update out_stock set [Delete] = 'offline' where out_s_no = 'B4'");
             exec("update out_stock set [Delete] = 'ONLINE' where out_s_no = 'B1'");
             exec("update out_stock set [Delete] = 'Online' where out_s_no = 'B4'");
         }},
        {"an amount changed a thousand times in one transaction", [&] {
             Transaction tx(db());
             // 0.1 and 0.3 have no exact binary form, so kept sums that merely add each difference
             // to a floating value could drift away from the bills. The last round, i = 999,
             // leaves the amount at 0.1 × 5 = 0.50 and the unpaid at 0.3 × 0 = 0.00.
             for (int i = 0; i < 1000; ++i)
                 db().exec(QStringLiteral("update out_stock set out_s_amount = ?, out_s_unpaid = ? where out_s_no = 'B7'"),
                           {QVariant::fromValue(Money::parse(QStringLiteral("0.1")) * double(i % 7)),
                            QVariant::fromValue(Money::parse(QStringLiteral("0.3")) * double(i % 3))});
             tx.commit();
         }},
        {"a bill written, changed and deleted in one transaction", [&] {
             // At the commit the kept sums must show only the end result: B8 with its changed
             // amount of 44 and nothing of B9, which was written and deleted in between.
             Transaction tx(db());
             bill("B8", at(2, 10), "33", "33", "Online", "M002");
             exec("update out_stock set out_s_amount = 44 where out_s_no = 'B8'");
             bill("B9", at(2, 11), "1", "1", "Online", "M002");
             exec("delete from out_stock where out_s_no = 'B9'");
             tx.commit();
         }},
        {"bills deleted by hand", [&] { exec("delete from out_stock where out_s_no in ('B1', 'B5')"); }},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        s.change();
        expectAsBills();
    }
    // The comparisons skip zeros and would also hold for two empty sides. This makes sure that
    // there were sums to compare.
    EXPECT_GT(count(QStringLiteral("select count(*) from customer_month_sums where Amount <> 0")), 1);

    // A database of an earlier build, with bills and without the kept sums,
    // gets them at its next start; a trigger gone missing likewise. Either
    // way they follow changes again afterwards.
    const QStringList triggers{QStringLiteral("tr_out_stock_month_sums_insert"),
                               QStringLiteral("tr_out_stock_month_sums_delete"),
                               QStringLiteral("tr_out_stock_month_sums_update")};
    // In both cases a bill is written while the insert trigger is away. The kept sums can include
    // it only if grow computes them from the bills; making the trigger again is not enough.
    const struct { const char *step; std::function<void()> change; } starts[] = {
        {"an earlier build", [&] {
             // The triggers go before the table they write to; otherwise the insert of C1 would
             // run a trigger against a table that is no longer there.
             for (const QString &t : triggers)
                 db().exec(db().dialect().dropTriggerStatement(t, QStringLiteral("out_stock")));
             exec("drop table customer_month_sums");
             bill("C1", at(2, 9), "8", "8", "Online", "M002");
         }},
        {"a trigger missing", [&] {
             db().exec(db().dialect().dropTriggerStatement(triggers[0], QStringLiteral("out_stock")));
             bill("C2", at(2, 9), "16", "16", "Online");
         }},
    };
    for (const auto &s : starts) {
        SCOPED_TRACE(s.step);
        s.change();
        Schema::instance().grow(db());
        expectAsBills();
        // C9 is written and later deleted by the triggers' leave, so it shows that they work again
        // and not just that the sums were computed once. Deleting it also frees its number for the
        // second round.
        bill("C9", at(2, 14), "32", "2", "Online");
        expectAsBills();
        exec("delete from out_stock where out_s_no = 'C9'");
    }
}

// A database made by a build that wrote a trigger otherwise (here the open
// orders' one, with one statement for both numbers and run for every bill)
// gets the declared text at the start, and the table the trigger keeps is
// not computed again: a row no bill makes survives. A database as declared
// has nothing made again.
TEST_P(OutStockSqlTest, ATriggerKeptInAnotherTextIsReplacedAndItsTableLeftAsItIs)
{
    const SqlDialect &dialect = db().dialect();
    const auto &triggers = Schema::instance().triggers();
    const auto open = std::find_if(triggers.cbegin(), triggers.cend(), [](const TriggerDef &t) {
        return t.name == QLatin1String("tr_out_stock_open_insert");
    });
    ASSERT_NE(open, triggers.cend());
    // The declared statements are brought into the form in which the database hands a trigger's
    // text back, so that the two can be compared as strings.
    const QString declared = dialect.storedTriggerText(dialect.createTriggerStatements(
        open->name, open->table, open->event, open->columns, open->statements(dialect), open->condition, open->deferred));
    const QStringList older{
        QStringLiteral("delete from open_prepaid_orders where OrderNo in (new.out_s_no, new.out_s_prepaid_no)"),
        QStringLiteral("insert into open_prepaid_orders (OrderNo) select out_stock.out_s_no from out_stock "
                       "where out_stock.out_s_no in (new.out_s_no, new.out_s_prepaid_no) and %1 "
                       "on conflict (OrderNo) do nothing")
            .arg(OutStockSql::openOrderCondition())};
    // The other text is stored under the same name, so the declared trigger has to be dropped
    // first.
    db().exec(dialect.dropTriggerStatement(open->name, open->table));
    for (const QString &statement : dialect.createTriggerStatements(open->name, open->table, open->event, open->columns,
                                                                    older, QString(), open->deferred))
        db().exec(statement);
    // Without this check the test would prove nothing if the database reported both versions with
    // the same text.
    ASSERT_NE(db().triggerTexts().value(open->name), declared);
    // No bill has the number X9, so computing the table again from the bills would remove the row.
    // Its survival is the sign that the table was left alone.
    db().exec(QStringLiteral("insert into open_prepaid_orders (OrderNo) values ('X9')"));

    QStringList ran;
    // The observer writes into the local list ran. It is taken off again further down, before the
    // list goes out of scope.
    db().setStatementObserver([&ran](const QString &sql, const QVariantList &) { ran << sql; });
    Schema::instance().grow(db());
    EXPECT_EQ(db().triggerTexts().value(open->name), declared);
    EXPECT_EQ(keptOpenOrders(), QStringList{QStringLiteral("X9")});
    // Counts the statements since the last clear that begin with the given words, whatever their
    // case and leading blanks.
    const auto makes = [&ran](const char *what) {
        return std::count_if(ran.cbegin(), ran.cend(), [what](const QString &sql) {
            return sql.trimmed().startsWith(QLatin1String(what), Qt::CaseInsensitive);
        });
    };
    if (engine() == Engine::Postgres) {
        // There the trigger runs its function, and only the function is
        // replaced: a trigger dropped would lock its table against readers.
        EXPECT_EQ(makes("create or replace function"), 1);
        EXPECT_EQ(makes("create trigger") + makes("drop"), 0);
    } else {
        EXPECT_EQ(makes("create trigger"), 1);
    }
    EXPECT_EQ(makes("delete"), 0);

    ran.clear();
    Schema::instance().grow(db());
    db().setStatementObserver({});
    // The second start finds the declared text in place, so comparing must be all it does; a
    // trigger replaced at each start would show here.
    EXPECT_EQ(makes("create trigger") + makes("create or replace") + makes("drop") + makes("delete"), 0) << ran.join(u'\n').toStdString();
    // The trigger made again books as before.
    db().exec(QStringLiteral("insert into out_stock(out_s_no, out_s_type) values ('P1', '预收')"));
    EXPECT_EQ(keptOpenOrders(), (QStringList{QStringLiteral("P1"), QStringLiteral("X9")}));
}

TEST_P(OutStockSqlTest, KeptOpenOrdersFollowEveryBillThatOpensOrClosesOne)
{
    // The open orders worked out anew from the bills, to set against the ones the triggers keep.
    const auto fresh = [&] {
        return firstColumn(QStringLiteral("select out_s_no from out_stock where ") + OutStockSql::openOrderCondition()
                           + QStringLiteral(" order by out_s_no"));
    };
    const auto exec = [&](const char *sql) { db().exec(QString::fromUtf8(sql)); };
    // Each step also names the expected orders outright. The trigger and the query above rest on
    // the same condition, so comparing only those two would miss an error in it.
    const struct { const char *step; std::function<void()> change; QStringList open; } steps[] = {
        {"two orders and a sale", [&] {
             // One statement writes three rows, and each of the two orders must be entered, not
             // just the first or the last.
             exec("insert into out_stock(out_s_no, out_s_type) values ('P1', '预收'), ('P2', '预收'), ('S1', '正常')");
         }, {"P1", "P2"}},
        {"the first collected", [&] {
             // P1A names P1 as its prepaid bill, and that alone closes P1. Voiding P1A in the next
             // step must open it again.
             exec("insert into out_stock(out_s_no, out_s_type, out_s_prepaid_no) values ('P1A', '取件', 'P1')");
         }, {"P2"}},
        {"its pick-up voided by the program", [&] {
             BillBooking::book(db(), QStringLiteral("P1A"), BookingProfile::Sale);
             ASSERT_FALSE(OutStockSql::voidBill(db(), QStringLiteral("P1A"), QStringLiteral("E01"), at(4, 9)).isEmpty());
         }, {"P1", "P2"}},
        {"the second order voided", [&] {
             BillBooking::book(db(), QStringLiteral("P2"), BookingProfile::MoneyIn);
             ASSERT_FALSE(OutStockSql::voidBill(db(), QStringLiteral("P2"), QStringLiteral("E01"), at(4, 10)).isEmpty());
         }, {"P1"}},
        {"a continuation written before its order, then pointed elsewhere", [&] {
             // P3 arrives when its continuation is already there, so it must not be entered as
             // open. Pointing P3A at P1 then changes two orders at once: P3 opens and P1 closes.
             exec("insert into out_stock(out_s_no, out_s_type, out_s_prepaid_no) values ('P3A', '取件', 'P3')");
             exec("insert into out_stock(out_s_no, out_s_type) values ('P3', '预收')");
             exec("update out_stock set out_s_prepaid_no = 'P1' where out_s_no = 'P3A'");
         }, {"P3"}},
        {"a sale made an order, an order made a sale, an order deleted", [&] {
             // A change of kind counts as well: S1 enters as an order and P3 leaves as a sale.
             // Deleting P3A, which was pointing at P1, opens P1 again.
             exec("update out_stock set out_s_type = '预收' where out_s_no = 'S1'");
             exec("update out_stock set out_s_type = '正常' where out_s_no = 'P3'");
             exec("delete from out_stock where out_s_no = 'P3A'");
         }, {"P1", "S1"}},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        s.change();
        EXPECT_EQ(keptOpenOrders(), s.open);
        EXPECT_EQ(keptOpenOrders(), fresh());
    }
}

TEST_P(OutStockSqlTest, AVoidTakesBackTheBookingsAndRenamesTheBillOnce)
{
    addGoods(QStringLiteral("G1"));
    addMember(QStringLiteral("M001"));
    bill("DG20260301001", at(1, 9), "50", "20", "Online");
    addLine(QStringLiteral("DG20260301001"), QStringLiteral("1"), QStringLiteral("G1"), 2);
    addLine(QStringLiteral("DG20260301001"), QStringLiteral("2"), QStringLiteral("G1"), 1);
    BillBooking::book(db(), QStringLiteral("DG20260301001"), BookingProfile::Sale);
    // The counter starts at 10 and the two lines add 2 + 1. The member starts with 50.00, and the
    // unpaid 20 is taken off. The void below must bring both back to where they started.
    ASSERT_EQ(goodsCounter("PosNum", QStringLiteral("G1")), 13);
    ASSERT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("30.00"));

    const QDateTime when = at(2, 9, 7, 3);
    const QString voided = OutStockSql::voidBill(db(), QStringLiteral("DG20260301001"), QStringLiteral("E01"), when);
    // The new name is the old number, a backslash and the minute and second of the void, here
    // 07:03 of 9:07:03. The hour is not part of it, so voids in different hours can want the same
    // name.
    EXPECT_EQ(voided, QStringLiteral("DG20260301001\\07:03"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_no = ? and [Delete] = 'Offline' "
                                   "and DeleteOperator = 'E01' and DeleteTime = ?"),
                    {voided, when}),
              1);
    // The lines are renamed with their bill; none may stay under the old number, which can be
    // issued again.
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item where out_s_no = ?"), {voided}), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item where out_s_no = 'DG20260301001'")), 0);
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("G1")), 10);
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("50.00"));
    EXPECT_EQ(amount("GetScore", QStringLiteral("M001")), QStringLiteral("20.00"));

    // The same bill voided again (from a list opened before) changes nothing
    // and leaves the caller's transaction able to commit.
    {
        Transaction tx(db());
        // After the first void no live bill has this number any more. The answer is an empty name
        // instead of an exception, which is what the caller's commit below depends on.
        EXPECT_EQ(OutStockSql::voidBill(db(), QStringLiteral("DG20260301001"), QStringLiteral("E02"), at(2, 10)),
                  QString());
        EXPECT_NO_THROW(tx.commit());
    }
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("G1")), 10);

    // The freed number is issued again, twice, and each holder voided at the
    // same minute and second of a later hour: each void takes the next free name.
    for (const char *expected : {"DG20260301001\\07:03-2", "DG20260301001\\07:03-3"}) {
        SCOPED_TRACE(expected);
        bill("DG20260301001", at(2, 9), "30", "30", "Online");
        addLine(QStringLiteral("DG20260301001"), QStringLiteral("1"), QStringLiteral("G1"), 4);
        BillBooking::book(db(), QStringLiteral("DG20260301001"), BookingProfile::Sale);
        // The time is 10:07:03, an hour after the calls above count from, and gives the same
        // 07:03. The name is taken, so a counter is added, starting at -2.
        EXPECT_EQ(OutStockSql::voidBill(db(), QStringLiteral("DG20260301001"), QStringLiteral("E01"), at(2, 10, 7, 3)),
                  QString::fromUtf8(expected));
        // Just the one line of this holder: the lines of the earlier voided bills keep their own
        // names and are not mixed in.
        EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item where out_s_no = ?"),
                        {QString::fromUtf8(expected)}),
                  1);
        EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("G1")), 10);
        EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("50.00"));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_no like 'DG20260301001%' "
                                   "and [Delete] = 'Offline'")),
              3);
}

TEST_P(OutStockSqlTest, AVoidPassesOverRowsThatAreGoneAndTakesBackTheRest)
{
    addGoods(QStringLiteral("G1"));
    addGoods(QStringLiteral("G2"));
    addMember(QStringLiteral("M001"));
    addMember(QStringLiteral("M002"));
    for (const char *no : {"DG20260301001", "DG20260301002"}) {
        // Character 12 is the last digit of the number, so the first bill goes to M001 and the
        // second to M002.
        bill(no, at(1, 9), "50", "20", "Online", no[12] == '1' ? "M001" : "M002");
        addLine(QLatin1String(no), QStringLiteral("1"), QStringLiteral("G1"), 2);
        addLine(QLatin1String(no), QStringLiteral("2"), QStringLiteral("G2"), 1);
        BillBooking::book(db(), QLatin1String(no), BookingProfile::Sale);
    }
    // The counter row of one line is gone (cleared), then the customer of
    // the second bill: they hold nothing to take back.
    db().exec(QStringLiteral("delete from GoodsCheck where Good_no = 'G2'"));
    EXPECT_FALSE(OutStockSql::voidBill(db(), QStringLiteral("DG20260301001"), QStringLiteral("E01"), at(2, 9, 7, 3))
                     .isEmpty());
    // Two bills of 2 pieces each had raised G1 from 10 to 14. The first void brings it to 12,
    // although the row of G2 on the same bill is gone, and the second to 10.
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("G1")), 12);
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("50.00"));
    db().exec(QStringLiteral("delete from customer_master where cust_no = 'M002'"));
    EXPECT_FALSE(OutStockSql::voidBill(db(), QStringLiteral("DG20260301002"), QStringLiteral("E01"), at(2, 9, 7, 4))
                     .isEmpty());
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("G1")), 10);
    // The records of what was booked are used up by the voids, including the shares whose counter
    // row or customer no longer exists.
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_booking")), 0);
    // G2's row made again counts no voided bill.
    GoodsCheckSql::addRow(db(), QStringLiteral("G2"), site());
    // The new row is counted from the bills, and both bills with G2 are voided, so it holds 0 and
    // not the 10 that the goods started with.
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("G2")), 0);
}

TEST_P(OutStockSqlTest, AVoidedPickUpOpensItsPrepaidBillAgainUnderTheSameNumber)
{
    const QString openSearch = QStringLiteral("select count(*) from out_stock where out_s_no = 'DG20260301001' and ")
        + OutStockSql::openPrepaidCondition();
    BillRow prepaid;
    prepaid.no = QStringLiteral("DG20260301001");
    prepaid.kind = QStringLiteral("预收");
    prepaid.customer = QStringLiteral("999999999");
    addBill(prepaid);
    BillRow pickUp = prepaid;
    pickUp.no = QStringLiteral("DG20260301001A");
    pickUp.kind = QStringLiteral("取件");
    addBill(pickUp);
    BillBooking::book(db(), pickUp.no, BookingProfile::Sale);
    // The state of a collected order is set by hand here: Sended at 2, and the pick-up naming the
    // prepaid bill. With both in place the search for open prepaid bills must no longer find it.
    db().exec(QStringLiteral("update out_stock set Sended = 2 where out_s_no = 'DG20260301001'"));
    db().exec(QStringLiteral("update out_stock set out_s_prepaid_no = 'DG20260301001' where out_s_no = 'DG20260301001A'"));
    ASSERT_EQ(count(openSearch), 0);

    ASSERT_EQ(OutStockSql::voidBill(db(), pickUp.no, QStringLiteral("E01"), at(2, 9, 0, 5)),
              QStringLiteral("DG20260301001A\\00:05"));
    EXPECT_EQ(count(openSearch), 1);
    // The void sets Sended back from 2 to 1 besides removing the live pick-up.
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_no = 'DG20260301001' and Sended = 1")), 1);
    // This works only because the void renamed the first pick-up and so freed its number.
    addBill(pickUp);   // the next pick-up receives the same number
    db().exec(QStringLiteral("update out_stock set out_s_prepaid_no = 'DG20260301001' where out_s_no = 'DG20260301001A'"));

    // Voiding the prepaid bill itself leaves its pick-ups naming the old number.
    BillBooking::book(db(), prepaid.no, BookingProfile::MoneyIn);
    OutStockSql::voidBill(db(), prepaid.no, QStringLiteral("E01"), at(2, 10));
    // The two are the voided pick-up, which kept its reference when it was renamed, and the one
    // written after it. Neither follows the new name of the prepaid bill.
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_prepaid_no = 'DG20260301001'")), 2);
}

TEST_P(OutStockSqlTest, LinesComeBackInTheOrderTheyWereEntered)
{
    // Two bills, one numbered "1".."11" and one "00001".."00011", written
    // in a shuffled order; goods Lnn name the line's position.
    const int written[] = {10, 2, 11, 1, 9, 3, 7, 4, 8, 5, 6};
    for (const char *no : {"DG20260301001", "DG20260301002"}) {
        bill(no, at(1, 9), "0", "0", "Online");
        for (int n : written) {
            // The first bill has bare numbers and the second has numbers filled up to five digits;
            // one ordering has to serve both.
            const QString item = qstrcmp(no, "DG20260301001") == 0 ? QString::number(n)
                                                                   : QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
            addLine(QString::fromLatin1(no), item, QStringLiteral("L%1").arg(n, 2, 10, QLatin1Char('0')), 1);
        }
    }
    QStringList entered;
    for (int n = 1; n <= 11; ++n)
        entered << QStringLiteral("L%1").arg(n, 2, 10, QLatin1Char('0'));

    for (const char *no : {"DG20260301001", "DG20260301002"}) {
        SCOPED_TRACE(no);
        // Both forms of the receipt query must sort alike.
        for (const ReceiptQuery &query : {ReceiptQuery::named(), ReceiptQuery::design()}) {
            Dataset rows(&db());
            rows.open(query.sql(), {QString::fromLatin1(no)});
            QStringList goods;
            for (rows.first(); !rows.eof(); rows.next())
                goods << rows.asString(QStringLiteral("out_s_good_no"));
            // Joined into one text, so that a failure shows the two orders side by side.
            EXPECT_EQ(goods.join(QLatin1Char(' ')), entered.join(QLatin1Char(' ')));
        }
    }
}

TEST_P(OutStockSqlTest, ABillNothingBookedIsNotVoidedUntilTheRebuildBooksIt)
{
    // A bill of an older database: its share may be in the totals, but no
    // record says what to take back.
    addMember(QStringLiteral("M001"));
    BillRow b;
    b.no = QStringLiteral("DG20260301001");
    b.amount = "40";
    b.unpaid = "40";
    addBill(b);
    // The refusal must leave the bill as it was, under its number and still live, as the count
    // below checks.
    EXPECT_THROW(OutStockSql::voidBill(db(), b.no, QStringLiteral("E01"), at(2, 10)), DbError);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_no = 'DG20260301001' "
                                   "and [Delete] = 'Online'")),
              1);

    // Read before the rebuild, so that a change the rebuild made to the total would show at the
    // end.
    const Money before = Money::fromVariant(
        db().scalar(QStringLiteral("select LeftAmount from customer_master where cust_no = 'M001'")));
    {
        Transaction tx(db());
        BookingRebuild::rebook(db());
        tx.commit();
    }
    // The bill was added without being booked, so the member's total never contained it. Taking
    // off the 40 by hand puts the total into the state that the rebuilt record describes; the void
    // then gives the 40 back and must arrive at the earlier value.
    db().exec(QStringLiteral("update customer_master set LeftAmount = LeftAmount - 40 where cust_no = 'M001'"));
    EXPECT_FALSE(OutStockSql::voidBill(db(), b.no, QStringLiteral("E01"), at(2, 10)).isEmpty());
    EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("select LeftAmount from customer_master where cust_no = 'M001'"))),
              before);
}

QUOM_INSTANTIATE_ENGINES(OutStockSqlTest);
