#include "core/BillMoney.h"
#include "ReportsFixture.h"
#include "reports/BillReportRows.h"
#include "tests/core/WholeReads.h"

namespace {
class BillReportRowsTest : public ReportsTest
{
protected:
    QStringList open(const SqlQuery &q, const QStringList &fields)
    {
        Dataset d(&db());
        d.open(q.sql, q.params);
        return rows(d, fields);
    }
    static BillReportRows::Filter wholeNovember()
    {
        BillReportRows::Filter f;
        f.from = at(11, 1, "00:00:00");
        f.to = at(11, 30, "23:59:59");
        return f;
    }
};

TEST_P(BillReportRowsTest, SplitsEachLiveBillOverTheFiveGroups)
{
    customer("M001", "张三");
    const char *types[] = {"数码冲印", "传统冲印", "照相", "器材", "服务", "其他"};
    const char *codes[] = {"G1", "G2", "G3", "G4", "G5", "G6"};
    for (int i = 0; i < 6; ++i)
        goods(codes[i], QString::fromUtf8(types[i]));
    bill({.no = "B1", .amount = "60", .thisPaid = "60"});
    line("B1", "1", "G1", 2, "20");
    line("B1", "2", "G1", 1, "4.5");
    line("B1", "3", "G3", 1, "10");
    line("B1", "4", "G4", 3, "30");
    line("B1", "5", "G6", 4, "8");
    bill({.no = "B2", .customer = "NOBODY"});
    line("B2", "1", "G6", 4, "8");
    bill({.no = "B3", .kind = "收款", .thisPaid = "50", .unpaid = "-50"});
    for (const char *kind : {"车间", "优惠", "废片", "调出", "待取"})
        bill({.no = kind, .kind = kind});
    bill({.no = "B9", .live = "Offline"});
    line("B9", "1", "G1", 1, "1");

    const QStringList fields{"out_s_no", "out_s_cust_name", "num1", "amount1", "num2", "amount2", "num3", "amount3",
                             "num4", "amount4", "num5", "amount5", "num", "out_s_unpaid", "OperatorNo"};
    EXPECT_EQ(open(BillReportRows::dayRows(wholeNovember()), fields),
              (QStringList{"B1 张三 3.00 24.50 - - 1.00 10.00 3.00 30.00 - - 11.00 0.00 E01",
                           "B2 - - - - - - - - - - - 4.00 0.00 E01",
                           "B3 张三 - - - - - - - - - - - -50.00 E01"}));
}

// A bill's 欠收 is what it put on the account less the deposit it used up,
// as its receipt says; so the day's 欠收 and deposits used add up to what its
// bills left on the accounts, and a bill paid in full is never under 欠帐.
TEST_P(BillReportRowsTest, EachBillOwesWhatItLeftOnTheAccountLessTheDepositItUsed)
{
    customer("M001", "张三");
    const struct { const char *no, *kind, *amount, *paid, *thisPaid, *unpaid, *owed; } cases[] = {
        {"N1", "正常", "100", "0", "0", "0", "0.00"},              // a normal order: paid at its settlement
        {"N1A", "取件", "0", "0", "100", "0", "0.00"},             // ... paid in full there
        {"P1", "预收已取", "300", "0", "100", "-100", "-100.00"},  // a prepaid order's deposit: credit
        {"P1A", "取件", "0", "100", "200", "100", "0.00"},         // ... settled, the deposit used up
        {"Q1A", "取件", "40", "30", "5", "35", "5.00"},            // a pick-up left owing 5
        {"R1A", "取件", "44.72", "100", "0", "44.72", "0.00"},     // smaller than its deposit: the rest stays credit
        {"R2A", "取件", "44.72", "100", "-55.28", "100", "0.00"},  // ... or is handed back
        {"R3A", "取件", "44.72", "100", "60", "-15.28", "-15.28"}, // paid beyond it all: credit of its own
        {"S1", "正常", "50", "0", "0", "50", "50.00"},             // a sale on account
    };
    Money owedSum, depositsUsed, onAccount;
    QStringList owing, credited;
    for (const auto &c : cases) {
        bill({.no = c.no, .kind = c.kind, .amount = c.amount, .thisPaid = c.thisPaid, .unpaid = c.unpaid});
        db().exec(QStringLiteral("update out_stock set out_s_paid = ? where out_s_no = ?"),
                  {QVariant::fromValue(Money::parse(QString::fromLatin1(c.paid))), QString::fromLatin1(c.no)});
        const Money owed = Money::parse(QString::fromLatin1(c.owed));
        owedSum = owedSum + owed;
        depositsUsed = depositsUsed
            + BillMoney::depositUsed(Money::parse(QString::fromLatin1(c.unpaid)), Money::parse(QString::fromLatin1(c.paid)));
        onAccount = onAccount + Money::parse(QString::fromLatin1(c.unpaid));
        if (owed != Money())
            (owed < Money() ? credited : owing) << QString::fromLatin1(c.no);
    }
    QStringList expected;
    for (const auto &c : cases)
        expected << QStringLiteral("%1 %2").arg(QString::fromLatin1(c.no), QString::fromLatin1(c.owed));
    BillReportRows::Filter f = wholeNovember();
    EXPECT_EQ(open(BillReportRows::dayRows(f), {"out_s_no", "out_s_unpaid"}), expected);
    f.owing = BillReportRows::Owing::Owed;
    EXPECT_EQ(open(BillReportRows::dayRows(f), {"out_s_no"}), owing);
    f.owing = BillReportRows::Owing::Credited;
    EXPECT_EQ(open(BillReportRows::dayRows(f), {"out_s_no"}), credited);
    EXPECT_EQ((owedSum + depositsUsed).toString(), onAccount.toString());
}

TEST_P(BillReportRowsTest, BusinessDayEndsAtTheHandOverTime)
{
    const struct { const char *time; const char *handOver; const char *day; } cases[] = {
        {"16:00:00", "16:00:00", "2005-11-29"}, {"16:00:01", "16:00:00", "2005-11-30"},
        {"00:00:00", "16:00:00", "2005-11-29"}, {"00:00:00", "00:00:00", "2005-11-29"},
        {"00:00:01", "00:00:00", "2005-11-30"}, {"23:59:59", "23:59:59", "2005-11-29"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.time) + " / " + c.handOver);
        db().exec(QStringLiteral("delete from out_stock"));
        bill({.no = "B1", .time = at(11, 29, c.time)});
        const QTime handOver = QTime::fromString(QString::fromLatin1(c.handOver), QStringLiteral("HH:mm:ss"));
        EXPECT_EQ(open(BillReportRows::businessDayRows(db().dialect(), wholeNovember(), handOver), {"GroupColumn"}),
                  QStringList{QString::fromLatin1(c.day)});
    }
}

TEST_P(BillReportRowsTest, ConsecutiveBusinessDayRangesCountTheBoundaryBillOnce)
{
    goods("G1", QStringLiteral("照相"));
    bill({.no = "A", .time = at(11, 28, "16:00:00"), .amount = "1"});
    bill({.no = "B", .time = at(11, 29, "09:00:00"), .amount = "2"});
    bill({.no = "C", .time = at(11, 29, "16:00:00"), .amount = "4"});
    bill({.no = "D", .time = at(11, 29, "16:00:01"), .amount = "8"});
    line("D", "1", "G1", 2, "8");
    const QTime h(16, 0);
    BillReportRows::Filter day29{.from = BillReportRows::businessDayStart(QDate(2005, 11, 29), h),
                                 .to = BillReportRows::businessDayEnd(QDate(2005, 11, 29), h), .fromExclusive = true};
    BillReportRows::Filter day30 = day29;
    day30.from = BillReportRows::businessDayStart(QDate(2005, 11, 30), h);
    day30.to = BillReportRows::businessDayEnd(QDate(2005, 11, 30), h);
    EXPECT_EQ(open(BillReportRows::businessDayRows(db().dialect(), day29, h), {"out_s_no", "GroupColumn"}),
              (QStringList{"B 2005-11-29", "C 2005-11-29"}));
    EXPECT_EQ(open(BillReportRows::businessDayRows(db().dialect(), day30, h), {"out_s_no", "GroupColumn"}),
              QStringList{"D 2005-11-30"});

    BillReportRows::Filter both = day29;
    both.to = day30.to;
    EXPECT_EQ(open(BillReportRows::businessDaySums(db().dialect(), both, h),
                   {"GroupColumn", "Snum3", "Samount3", "SNum", "Sout_s_amount"}),
              (QStringList{"2005-11-29 0.00 0.00 0.00 6.00", "2005-11-30 2.00 8.00 2.00 8.00"}));
}

TEST_P(BillReportRowsTest, TwoCountersReportingAtOnceEachGetTheirOwnRows)
{
    bill({.no = "B1", .time = at(11, 1)});
    bill({.no = "B2", .time = at(11, 2)});
    Connection other(folder->params());
    BillReportRows::Filter first = wholeNovember(), second = wholeNovember();
    first.to = at(11, 1, "23:59:59");
    second.from = at(11, 2, "00:00:00");
    Dataset mine(&db()), theirs(&other);
    const SqlQuery a = BillReportRows::dayRows(first), b = BillReportRows::dayRows(second);
    mine.open(a.sql, a.params);
    theirs.open(b.sql, b.params);
    EXPECT_EQ(rows(mine, {"out_s_no"}), QStringList{"B1"});
    EXPECT_EQ(rows(theirs, {"out_s_no"}), QStringList{"B2"});
}

QUOM_INSTANTIATE_ENGINES(BillReportRowsTest);
}

// The orders not collected yet: every live bill still marked open, an order
// sorted but not yet collected among them, and none of a picked-up or void
// order; found through the index of the mark, never by reading the years.
TEST_P(BillReportRowsTest, OpenPrepaidOrdersAreTheLiveOnesMarkedOpenFoundByTheirIndex)
{
    customer("M001", "张三");
    bill({.no = "P1", .kind = "预收", .sended = 1});                    // open
    bill({.no = "P2", .kind = "预收", .sended = 2});                    // picked up
    bill({.no = "P2A", .kind = "取件"});
    bill({.no = "P3", .kind = "预收", .live = "Offline", .sended = 1});  // voided
    bill({.no = "P4", .kind = "预收", .sended = 1});                    // its pick-up voided: open again
    bill({.no = "P4A\\07:03", .kind = "取件", .live = "Offline"});
    bill({.no = "P5", .kind = "预收", .sended = 1});                    // sorted, not collected
    bill({.no = "P5B", .kind = "待取"});
    db().exec(QStringLiteral("update out_stock set out_s_prepaid_no = 'P5' where out_s_no = 'P5B'"));
    bill({.no = "S1", .sended = 0});

    const SqlQuery q = BillReportRows::openPrepaid();
    EXPECT_EQ(open(q, {"out_s_no", "out_s_type"}), (QStringList{"P1 预收", "P4 预收", "P5 预收"}));
    EXPECT_EQ(wholeReads(db(), [&] { open(q, {"out_s_no"}); }).join(u'\n').toStdString(), std::string());
    if (GetParam() != Engine::Sqlite)
        return;
    // A shop of years, as the embedded engine's statistics tell it: two
    // million bills, the mark on most of them (picked up) and so, by its
    // average, unselective. Listing by number must not then read them all
    // in number order rather than the few marked open by the mark's index.
    db().exec(QStringLiteral("analyze"));
    db().exec(QStringLiteral("delete from sqlite_stat1 where tbl = 'out_stock'"));
    db().exec(QStringLiteral("insert into sqlite_stat1 (tbl, idx, stat) values "
                             "('out_stock', 'ix_out_stock_sended_delete', '2000000 666667 400000'), "
                             "('out_stock', 'sqlite_autoindex_out_stock_1', '2000000 1')"));
    db().exec(QStringLiteral("analyze sqlite_schema"));
    EXPECT_EQ(open(q, {"out_s_no", "out_s_type"}), (QStringList{"P1 预收", "P4 预收", "P5 预收"}));
    EXPECT_EQ(wholeReads(db(), [&] { open(q, {"out_s_no"}); }).join(u'\n').toStdString(), std::string());
}
