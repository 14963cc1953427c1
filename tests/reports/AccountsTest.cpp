#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "ReportsFixture.h"
#include "core/BillSearchSql.h"
#include "reports/CustomerAnylysis.h"
#include "reports/CustomerHistory.h"
#include "reports/GroupStatic.h"
#include "tests/support/PdfFiles.h"

namespace {
using AccountsTest = ReportsTest;

// 经营分组统计 over the fixture's day, by its query button.
void queryTheDay(TGroupStaticForm &w)
{
    w.RzMaskEdit1->setText(QStringLiteral("2005-11-29 00:00:00"));
    w.RzMaskEdit2->setText(QStringLiteral("2005-11-29 23:59:59"));
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
}

// The bills' numbers in the order the grid shows them after a sort.
QStringList sortedBy(TGroupStaticForm &w, const char *field, Qt::SortOrder order)
{
    w.dxDBGrid1->sortBy(QString::fromUtf8(field), order);
    QStringList numbers;
    for (int row : w.dxDBGrid1->shownRows())
        numbers << w.dxDBGrid1->cellText(row, 0);
    return numbers;
}

TEST_P(AccountsTest, GoodsTypeColumnsFollowTheGoodsTable)
{
    goods("G1", QStringLiteral("器材"));
    goods("G2", QStringLiteral("O'Brien 型"));   // a quote and a blank
    goods("G3", QString(""));
    goods("G4", QVariant());                     // no type
    goods("G5", QStringLiteral("新类"));          // no bill uses it
    bill({.no = "B1", .time = at(11, 29, "23:59:59"), .amount = "12"});
    line("B1", "1", "G1", 2, "5");
    line("B1", "2", "G2", 1, "3");
    line("B1", "3", "G4", 4, "4");
    line("B1", "4", "G1", 1, "2");
    bill({.no = "B2", .kind = "车间", .time = at(11, 29, "08:00:00")});
    line("B2", "1", "G3", 1, "1");
    bill({.no = "B3", .live = "Offline"});

    TGroupStaticForm w;
    w.show();
    // The end of the period follows its start, not the window's far edge.
    EXPECT_LT(w.RzMaskEdit2->x() - w.RzMaskEdit1->geometry().right(), 100);
    queryTheDay(w);
    EXPECT_EQ(w.ADOQuery1->fieldNames(),
              (QStringList{"单号", "预收单号", "客户卡号", "姓名", "单据类型", "数量", "金额", "O'Brien 型数量",
                           "O'Brien 型金额", "器材数量", "器材金额", "新类数量", "新类金额", "总数", "总额", "本单收款",
                           "欠收", "业务时间", "操作员"}));
    EXPECT_EQ(rows(*w.ADOQuery1, {"单号", "单据类型", "数量", "O'Brien 型数量", "器材数量", "器材金额", "新类数量", "总数", "总额"}),
              (QStringList{"B1 正常 - 1.00 3.00 7.00 - 8.00 12.00", "B2 车间 1.00 - - - - 1.00 0.00"}));
    EXPECT_EQ(w.dxDBGrid1->columnCount(), 19);
    EXPECT_EQ(w.dxDBGrid1->footerText(9), QStringLiteral("3"));
    EXPECT_EQ(w.dxDBGrid1->footerText(10), QStringLiteral("7"));
    EXPECT_TRUE(w.dxDBGrid1->footerText(4).isEmpty());
    // A type a bill has none of sorts as every grid's empty cells, first.
    EXPECT_EQ(sortedBy(w, "器材数量", Qt::AscendingOrder), (QStringList{"B2", "B1"}));
    EXPECT_EQ(sortedBy(w, "器材数量", Qt::DescendingOrder), (QStringList{"B1", "B2"}));
}

TEST_P(AccountsTest, GoodsTypeStatisticsListATransferWithItsGoodsAndNoMoney)
{
    goods("G1", QStringLiteral("器材"));
    bill({.no = "B1", .amount = "12", .thisPaid = "12"});
    line("B1", "1", "G1", 2, "12");
    bill({.no = "T1", .kind = "调出", .customer = "XXXX", .amount = "163.5", .thisPaid = "163.5"});
    line("T1", "1", "G1", 3, "163.5");

    TGroupStaticForm w;
    queryTheDay(w);
    EXPECT_EQ(rows(*w.ADOQuery1, {"单号", "单据类型", "器材数量", "器材金额", "总数", "总额", "本单收款"}),
              (QStringList{"B1 正常 2.00 12.00 2.00 12.00 12.00", "T1 调出 3.00 - 3.00 - -"}));
    // The sales and the money taken are the sale's alone.
    EXPECT_EQ(w.dxDBGrid1->footerText(6), QStringLiteral("12"));
    EXPECT_EQ(w.dxDBGrid1->footerText(8), QStringLiteral("12"));
    EXPECT_EQ(w.dxDBGrid1->footerText(9), QStringLiteral("12"));
    // Its empty money sorts as every grid's empty cells, before any amount.
    EXPECT_EQ(sortedBy(w, "总额", Qt::AscendingOrder), (QStringList{"T1", "B1"}));
    EXPECT_EQ(sortedBy(w, "本单收款", Qt::DescendingOrder), (QStringList{"B1", "T1"}));
}

// Lines kept under their bill's number in another case are the bill's
// lines still, as the engine pairs them.
TEST_P(AccountsTest, GoodsTypeStatisticsFindLinesKeptUnderTheNumberInAnotherCase)
{
    goods("G1", QStringLiteral("器材"));
    bill({.no = "B1", .amount = "12", .thisPaid = "12"});
    line("b1", "1", "G1", 2, "12");
    TGroupStaticForm w;
    queryTheDay(w);
    EXPECT_EQ(rows(*w.ADOQuery1, {"单号", "器材数量", "器材金额", "总数", "总额"}),
              (QStringList{"B1 2.00 12.00 2.00 12.00"}));
}

// A bill's money, time and operator stand after the types' columns,
// however many types the goods table holds, none included.
TEST_P(AccountsTest, GoodsTypeStatisticsKeepEachBillsColumnsWithOrWithoutTypes)
{
    goods("G1", QVariant());
    bill({.no = "B1", .amount = "12", .thisPaid = "10", .unpaid = "2", .clerk = "E02"});
    line("B1", "1", "G1", 2, "12");
    TGroupStaticForm w;
    queryTheDay(w);
    EXPECT_EQ(w.ADOQuery1->fieldNames(), (QStringList{"单号", "预收单号", "客户卡号", "姓名", "单据类型", "总数", "总额",
                                                      "本单收款", "欠收", "业务时间", "操作员"}));
    EXPECT_EQ(rows(*w.ADOQuery1, {"单号", "单据类型", "总数", "总额", "本单收款", "欠收", "业务时间", "操作员"}),
              (QStringList{"B1 正常 2.00 12.00 10.00 2.00 2005-11-29 10:00:00 E02"}));

    db().exec(QStringLiteral("update good_master set good_type = ? where good_no = ?"), {QStringLiteral("器材"), QStringLiteral("G1")});
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(rows(*w.ADOQuery1, {"单号", "器材数量", "器材金额", "总数", "总额", "本单收款", "欠收", "业务时间", "操作员"}),
              (QStringList{"B1 2.00 12.00 2.00 12.00 10.00 2.00 2005-11-29 10:00:00 E02"}));
    EXPECT_EQ(w.dxDBGrid1->footerText(6), QStringLiteral("12"));
}

// A sorting bill carries its order's deposit and books nothing: it owes
// nothing, wherever it is listed.
TEST_P(AccountsTest, ASortingBillOwesNothing)
{
    goods("G1", QStringLiteral("数码冲印"));
    bill({.no = "D1", .kind = "预收", .thisPaid = "20", .unpaid = "-20"});
    bill({.no = "D1H", .kind = "待取"});
    line("D1H", "1", "G1", 10, "0");
    db().exec(QStringLiteral("update out_stock set out_s_paid = 20, out_s_prepaid_no = 'D1' where out_s_no = 'D1H'"));

    TGroupStaticForm w;
    queryTheDay(w);
    EXPECT_EQ(rows(*w.ADOQuery1, {"单号", "单据类型", "数码冲印数量", "欠收"}),
              (QStringList{"D1 预收 - -20.00", "D1H 待取 10.00 0.00"}));
    const SqlQuery found = BillSearchSql::oneBill(QStringLiteral("D1H"));
    Dataset listed(&db());
    listed.open(found.sql, found.params);
    EXPECT_EQ(listed.asMoney(QStringLiteral("BillOwed")).toString(), QStringLiteral("0.00"));
}

TEST_P(AccountsTest, AnalysisListsEveryCustomerButTheWalkInWithPointsAndBalanceFilters)
{
    customer("A", "甲");
    customer("B", "乙");
    customer("C", "丙");
    db().exec(QStringLiteral("update customer_master set ConsumeAmount = 250.5, LeftAmount = 10 where cust_no = 'A'"));
    db().exec(QStringLiteral("update customer_master set ConsumeAmount = 299.5, LeftAmount = -80 where cust_no = 'B'"));
    bill({.no = "1", .customer = "A", .time = at(11, 1, "00:00:00"), .amount = "99.99", .thisPaid = "99.99"});
    bill({.no = "2", .customer = "B", .time = at(11, 30, "23:59:59"), .amount = "80", .unpaid = "80"});
    bill({.no = "3", .customer = "B", .time = at(12, 1, "00:00:00"), .amount = "500"});
    bill({.no = "4", .customer = "A", .time = at(11, 5), .amount = "1000", .live = "Offline"});
    bill({.no = "5", .customer = "999999999", .time = at(11, 5), .amount = "7"});

    TCustomerAnylysisForm w;
    w.show();
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(rows(*w.ADOQuery2, {"cust_no", "ConsumeAmount", "LeftAmount", "JF"}),
              (QStringList{"A 250.50 10.00 2.00", "B 299.50 -80.00 3.00", "C 0.00 0.00 0.00"}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    w.PageControl1->setCurrentWidget(w.TabSheet2);
    w.DateTimePicker1->setDate(QDate(2005, 11, 30));
    w.DateTimePicker2->setDate(QDate(2005, 11, 1));
    QTest::mouseClick(w.RadioGroup1->button(2), Qt::LeftButton);   // before any query: nothing
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(rows(*w.ADOQuery1, {"cust_no", "ConsumeAmount", "PaidAmount", "LeftAmount", "JF"}),
              (QStringList{"A 99.99 99.99 0.00 1.00", "B 80.00 0.00 -80.00 0.00", "C 0.00 0.00 0.00 0.00"}));
    // "<0" was chosen before the query and applies now; the footers follow the rows shown.
    EXPECT_EQ(w.dxDBGrid1->shownRows(), QList<int>{1});
    EXPECT_EQ(w.dxDBGrid1->footerText(0), QStringLiteral("1"));
    EXPECT_EQ(w.dxDBGrid1->footerText(6), QStringLiteral("-80.00"));
    QTest::mouseClick(w.RadioGroup1->button(1), Qt::LeftButton);
    EXPECT_EQ(w.dxDBGrid1->shownRows(), (QList<int>{0, 2}));
    EXPECT_EQ(w.dxDBGrid1->footerText(3), QStringLiteral("99.99"));
    QTest::mouseClick(w.RadioGroup1->button(3), Qt::LeftButton);
    EXPECT_EQ(w.dxDBGrid1->footerText(0), QStringLiteral("3"));
}

TEST(CustomerAccounts, PointsRoundHalvesToEvenThenDropTheRest)
{
    const struct { const char *consumed; int perPoint, points; } cases[] = {
        {"250.50", 100, 2}, {"299.50", 100, 3}, {"99.99", 100, 1}, {"49.50", 100, 0}, {"250.50", 0, 0},
        {"250.50", -5, 0}, {"350.49", 50, 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.consumed) + " / " + std::to_string(c.perPoint));
        EXPECT_EQ(CustomerAccounts::points(Money::parse(QString::fromLatin1(c.consumed)), c.perPoint), c.points);
    }
}

class CustomerHistoryTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        if (HasFatalFailure())
            return;
        customer("M001", "张三", "100");
        customer("M002", "李四");
        goods("G1", QStringLiteral("服务"));
        bill({.no = "OLD", .time = at(10, 31, "23:59:59"), .amount = "30", .unpaid = "30"});
        bill({.no = "B1", .time = at(11, 1, "00:00:00"), .amount = "50", .thisPaid = "20", .unpaid = "30"});
        line("B1", "1", "G1", 2, "50");
        bill({.no = "P1", .kind = "预收", .time = at(11, 1, "00:00:00"), .amount = "10", .thisPaid = "15", .unpaid = "-5"});
        bill({.no = "F1", .kind = "优惠", .time = at(11, 2), .unpaid = "-50"});
        bill({.no = "Z1", .kind = "赠送", .time = at(11, 3)});
        bill({.no = "B2", .kind = "收款", .time = at(11, 4), .thisPaid = "10", .unpaid = "-10"});
        bill({.no = "F2", .kind = "优惠", .time = at(11, 30, "23:59:59"), .unpaid = "-7"});
        bill({.no = "NEXT", .time = at(12, 1, "00:00:00"), .amount = "99", .unpaid = "99"});
        bill({.no = "V", .time = at(11, 5), .amount = "99", .unpaid = "99", .live = "Offline"});
        bill({.no = "L1", .customer = "M002", .time = at(11, 5), .amount = "5", .unpaid = "5"});
    }
    void setPeriod(TCustomerHistoryForm &w, QDate first, QDate last)
    {
        w.DateTimePicker1->setDate(first);
        w.DateTimePicker2->setDate(last);
    }
    // M001's statement of November as its report lays it out.
    PageModel printedStatement()
    {
        TCustomerHistoryForm w;
        w.Edit1->setText(QStringLiteral("M001"));
        setPeriod(w, QDate(2005, 11, 1), QDate(2005, 11, 30));
        PageModel model;
        ScriptedDialogs boxes{ExpectedDialog::modal(QStringLiteral("客户对帐单"), [&](QDialog *) {
            model = freeReport().prepare();
            return 0;
        })};
        QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
        return model;
    }
};

TEST_P(CustomerHistoryTest, AccountRowsRunningSumsAndTotalDebt)
{
    TCustomerHistoryForm w;
    w.show();
    EXPECT_LT(w.DateTimePicker2->x() - w.DateTimePicker1->geometry().right(), 100);
    w.Edit1->setText(QStringLiteral("M001 "));
    setPeriod(w, QDate(2005, 11, 1), QDate(2005, 11, 30));
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    // Equal times share sums that include both; the 优惠 between lowers the later debt unlisted.
    EXPECT_EQ(rows(*w.ADOQuery1, {"out_s_no", "cust_name", "cust_amount", "cust_pamount", "cust_unamount"}),
              (QStringList{"B1 张三 60.00 35.00 25.00", "P1 张三 60.00 35.00 25.00", "B2 张三 60.00 45.00 -35.00"}));
    EXPECT_EQ(rows(*w.ADOQuery2, {"out_s_no", "xj", "GoodsSpecial"}), (QStringList{"B1 50.00 规格", "Z1 - -"}));
    EXPECT_EQ(w.Edit2->text(), QStringLiteral("100.00"));
    EXPECT_EQ(w.Edit3->text(), QStringLiteral("30.00"));
    // 100 + 30 + (30 - 5 - 50 - 10 - 7): the 优惠 after the last listed bill counts too.
    EXPECT_EQ(w.Edit4->text(), QStringLiteral("88.00"));

    w.Edit1->setText(QStringLiteral("M002"));
    setPeriod(w, QDate(2005, 11, 6), QDate(2005, 10, 31));
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(w.ADOQuery1->recordCount(), 0);
    EXPECT_EQ(w.ADOQuery2->recordCount(), 0);
    EXPECT_EQ(w.Edit3->text(), QStringLiteral("5.00"));
    EXPECT_EQ(w.Edit4->text(), QStringLiteral("5.00"));
}

TEST_P(CustomerHistoryTest, AnUnlistedBillOfTheSameTimeCountsInTheSumsOfTheListedOnes)
{
    // After L1 in order, of its time, not listed: its credit is in L1's sums already.
    bill({.no = "L2", .kind = "优惠", .customer = "M002", .time = at(11, 5), .unpaid = "-2"});
    bill({.no = "L3", .customer = "M002", .time = at(11, 6), .amount = "4", .thisPaid = "4"});
    TCustomerHistoryForm w;
    w.Edit1->setText(QStringLiteral("M002"));
    setPeriod(w, QDate(2005, 11, 1), QDate(2005, 11, 30));
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(rows(*w.ADOQuery1, {"out_s_no", "cust_costtime", "cust_cost", "cust_amount", "cust_pamount", "cust_unamount"}),
              (QStringList{"L1 2005-11-05 10:00:00 5.00 5.00 0.00 3.00", "L3 2005-11-06 10:00:00 4.00 9.00 4.00 3.00"}));
}

TEST_P(CustomerHistoryTest, RefusesBlankAndUnknownCustomersAndCustomersWithoutBills)
{
    TCustomerHistoryForm w;
    {
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "请输入客户编号。"}};
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    }
    w.Edit1->setText(QStringLiteral("NONE"));
    {
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "不存在该客户编号，请确认"},
                              {QMessageBox::NoIcon, AppTitle, "不存在该客户编号，请确认"}};
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
    }
    customer("M003", "王五", "12.5");
    w.Edit1->setText(QStringLiteral("M003"));
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(w.Edit2->text(), QStringLiteral("12.50"));
    EXPECT_EQ(w.Edit3->text(), QStringLiteral("0"));
    EXPECT_EQ(w.Edit4->text(), QStringLiteral("12.50"));
}

TEST_P(CustomerHistoryTest, PrintQueriesANewNumberFirstAndFillsTheStatement)
{
    TCustomerHistoryForm w;
    w.Edit1->setText(QStringLiteral("M002"));
    setPeriod(w, QDate(2005, 11, 1), QDate(2005, 11, 30));
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    w.Edit1->setText(QStringLiteral("M001"));   // no new 查询
    QStringList lines, bills, memos;
    ScriptedDialogs boxes{ExpectedDialog::modal(QStringLiteral("客户对帐单"), [&](QDialog *) {
        lines = rows(*printer().ADOQuery1, {"out_s_no", "good_Name"});
        bills = rows(*printer().ADOQuery1, {"out_s_no", "out_s_amount", "out_s_thispaid", "out_s_unpaid", "DepositUsed"});
        for (const char *m : {"KaHao", "MCH", "BQSJ", "KHQC", "SQQK", "BQZE", "BQSK", "BQQK", "QMQK"})
            memos << freeReport().findObject(0, QString::fromLatin1(m))->text;
        return 0;
    })};
    QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
    // Every bill the sums count, the deposit P1, the top-up B2 and the
    // credits F1 and F2 among them, so that the bills printed add up to the
    // sums printed.
    EXPECT_EQ(lines, (QStringList{"B1 G1品", "P1 -", "F1 -", "Z1 -", "B2 -", "F2 -"}));
    EXPECT_EQ(memos, (QStringList{"M001", "张三", "2005-11-01-->>2005-11-30", "100.00", "30.00", "60.00", "45.00",
                                  "-42.00", "88.00"}));
    Money consumed, paid, owed;
    QString last;
    for (const QString &row : bills) {
        const QStringList f = row.split(QLatin1Char(' '));
        if (f[0] == last)
            continue;
        last = f[0];
        consumed += Money::parse(f[1]);
        paid += Money::parse(f[2]);
        owed += Money::parse(f[3]) + Money::parse(f[4]);
    }
    EXPECT_EQ(QStringList({consumed.toString(2), paid.toString(2), owed.toString(2)}), memos.mid(5, 3));
}

// A pick-up paid in full with its deposit reads as paid, on screen and on
// paper, as its receipt says; the running debt and the footer still end at
// the balance, the deposit it used up counted.
TEST_P(CustomerHistoryTest, APickUpPaidWithItsDepositReadsAsPaid)
{
    bill({.no = "D1", .kind = "预收", .customer = "M002", .time = at(11, 10), .thisPaid = "20", .unpaid = "-20"});
    bill({.no = "D1H", .kind = "取件", .customer = "M002", .time = at(11, 12), .amount = "40", .thisPaid = "20",
          .unpaid = "20"});
    db().exec(QStringLiteral("update out_stock set out_s_paid = 20 where out_s_no = 'D1H'"));
    TCustomerHistoryForm w;
    w.Edit1->setText(QStringLiteral("M002"));
    setPeriod(w, QDate(2005, 11, 1), QDate(2005, 11, 30));
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(rows(*w.ADOQuery1, {"out_s_no", "out_s_unpaid", "cust_unamount"}),
              (QStringList{"L1 5.00 5.00", "D1 -20.00 -15.00", "D1H 0.00 5.00"}));
    EXPECT_EQ(w.Edit4->text(), QStringLiteral("5.00"));
    QStringList bills, memos, printed;
    ScriptedDialogs boxes{ExpectedDialog::modal(QStringLiteral("客户对帐单"), [&](QDialog *) {
        bills = rows(*printer().ADOQuery1, {"out_s_no", "out_s_paid", "out_s_unpaid"});
        for (const char *m : {"BQQK", "QMQK"})
            memos << freeReport().findObject(0, QString::fromLatin1(m))->text;
        printed = freeReport().prepare().texts();
        return 0;
    })};
    QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(bills, (QStringList{"L1 - 5.00", "D1 - -20.00", "D1H 20.00 0.00"}));
    EXPECT_EQ(memos, (QStringList{"5.00", "5.00"}));
    // Without an opening balance the foot has no line for one.
    EXPECT_FALSE(printed.contains(QStringLiteral("客户期初："))) << printed.join(u'|').toStdString();
}

// A pick-up smaller than its deposit owes nothing: it uses of the deposit
// what it costs, and each row shows the deposit it used, so that a customer
// adding the rows printed reaches the totals printed. An order settled with
// part of it waived uses its deposit alike, and the foot prints the waiver:
// consumption less payment less waiver is the period's 欠收, which is the
// rows' 欠收 and the deposits used. The customer's opening balance is
// printed, so that it, what he owed before and the period's 欠收 make
// 合计欠收 on paper as in the window. A sorting bill books nothing and is not
// printed. The paper names the customer by his code as the shop keeps it,
// and its amounts alike.
TEST_P(CustomerHistoryTest, EachRowShowsTheDepositItUsedAndTheRowsAddUp)
{
    goods("G2", QStringLiteral("数码冲印"));
    db().exec(QStringLiteral("update customer_master set cust_accounts_st = ? where cust_no = 'M002'"), {money("15")});
    bill({.no = "L0", .customer = "M002", .time = at(10, 20), .amount = "30", .unpaid = "30"});
    bill({.no = "D2", .kind = "预收", .customer = "M002", .time = at(11, 10), .thisPaid = "100", .unpaid = "-100"});
    bill({.no = "D2A", .kind = "取件", .customer = "M002", .time = at(11, 12), .amount = "44.72", .unpaid = "44.72"});
    line("D2A", "1", "G2", 8, "44.72");
    bill({.no = "D3", .kind = "预收", .customer = "M002", .time = at(11, 13), .thisPaid = "20", .unpaid = "-20"});
    bill({.no = "D3H", .kind = "待取", .customer = "M002", .time = at(11, 14)});
    line("D3H", "1", "G2", 10, "0");
    // An order of 80 with 30 down, settled by 40 with the last 10 waived.
    bill({.no = "O1", .customer = "M002", .time = at(11, 15), .amount = "80", .thisPaid = "30", .unpaid = "-30"});
    bill({.no = "O1H", .kind = "取件", .customer = "M002", .time = at(11, 16), .thisPaid = "40", .unpaid = "30",
          .freePaid = "10"});
    db().exec(QStringLiteral("update out_stock set out_s_paid = case out_s_no when 'D2A' then 100 when 'O1H' then 30 "
                             "else 20 end where out_s_no in ('D2A', 'D3H', 'O1H')"));
    TCustomerHistoryForm w;
    w.Edit1->setText(QStringLiteral("m002"));
    setPeriod(w, QDate(2005, 11, 1), QDate(2005, 11, 30));
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(rows(*w.ADOQuery1, {"out_s_no", "out_s_unpaid", "DepositUsed", "cust_unamount"}),
              (QStringList{"L1 5.00 0.00 5.00", "D2 -100.00 0.00 -95.00", "D2A 0.00 44.72 -50.28",
                           "D3 -20.00 0.00 -70.28", "O1 -30.00 0.00 -100.28", "O1H 0.00 30.00 -70.28"}));
    EXPECT_EQ(w.Edit2->text(), QStringLiteral("15.00"));
    EXPECT_EQ(w.Edit3->text(), QStringLiteral("30.00"));
    EXPECT_EQ(w.Edit4->text(), QStringLiteral("-25.28"));

    QStringList bills, memos;
    PageModel paper;
    ScriptedDialogs boxes{ExpectedDialog::modal(QStringLiteral("客户对帐单"), [&](QDialog *) {
        bills = rows(*printer().ADOQuery1, {"out_s_no", "out_s_unpaid", "DepositUsed"});
        for (const char *m : {"KaHao", "SQQK", "QMQK"})
            memos << freeReport().findObject(0, QString::fromLatin1(m))->text;
        paper = freeReport().prepare();
        return 0;
    })};
    QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(bills, (QStringList{"L1 5.00 0.00", "D2 -100.00 0.00", "D2A 0.00 44.72", "D3 -20.00 0.00",
                                  "O1 -30.00 0.00", "O1H 0.00 30.00"}));
    EXPECT_EQ(memos, (QStringList{"M002", "30.00", "-25.28"}));

    // As printed: each bill's figures after their captions, added up, and the foot's by name.
    const QStringList captions{QStringLiteral("金额"), QStringLiteral("实收"), QStringLiteral("欠收"),
                               QStringLiteral("用预收")};
    QMap<QString, Money> rowSums;
    QMap<QString, QString> foot;
    for (const LaidOutPage &page : paper.pages) {
        for (const PageItem &item : page.items) {
            if (!item.name.isEmpty())
                foot[item.name] = item.text;
            for (const QString &caption : captions)
                if (item.text.startsWith(caption + QLatin1Char(' ')))
                    rowSums[caption] += Money::parse(item.text.mid(caption.size() + 1));
        }
    }
    QStringList added, printed;
    for (const QString &caption : captions)
        added << rowSums[caption].toString(2);
    for (const char *m : {"BQZE", "BQSK", "GDQK", "BQYY"})
        printed << foot[QString::fromLatin1(m)];
    EXPECT_EQ(added, printed);
    EXPECT_EQ(printed, (QStringList{"129.72", "190.00", "-145.00", "74.72"}));
    EXPECT_EQ(foot[QStringLiteral("BQYH")], QStringLiteral("10.00"));
    EXPECT_EQ(foot[QStringLiteral("BQQK")], QStringLiteral("-70.28"));
    const auto figure = [&foot](const char *m) { return Money::parse(foot[QString::fromLatin1(m)]); };
    EXPECT_EQ((figure("GDQK") + figure("BQYY")).toString(2), foot[QStringLiteral("BQQK")]);
    EXPECT_EQ((figure("BQZE") - figure("BQSK") - figure("BQYH")).toString(2), foot[QStringLiteral("BQQK")]);
    EXPECT_EQ(foot[QStringLiteral("KHQC")], QStringLiteral("15.00"));
    EXPECT_EQ((figure("KHQC") + figure("SQQK") + figure("BQQK")).toString(2), foot[QStringLiteral("QMQK")]);

    // Printed to a file from the preview, the foot reads each figure after its caption.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("statement.pdf"));
    {
        ScriptedDialogs pdf{printToFile(QStringLiteral("客户对帐单"), file)};
        QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
    }
    const QString text = unspaced(pdfText(file, {QStringLiteral("-layout")}));
    for (const QString &figure : {QStringLiteral("客户期初：15.00"), QStringLiteral("上期累欠：30.00"),
                                  QStringLiteral("本期欠收：-70.28"), QStringLiteral("本期优惠：10.00"),
                                  QStringLiteral("本期欠收＝各单欠收-145.00＋用预收74.72"),
                                  QStringLiteral("合计欠收：-25.28")})
        EXPECT_TRUE(text.contains(figure)) << figure.toStdString() << "\n" << text.toStdString();
}

// The statement prints each line's unit price as stored, to its third
// decimal, as the receipts do: 1.235 beside 100 x 1.235 = 123.50.
TEST_P(CustomerHistoryTest, TheStatementPrintsTheUnitPriceAsStored)
{
    line("B1", "2", "G1", 100, "123.50");
    db().exec(QStringLiteral("update out_stock_item set out_s_price = ? where out_s_no = 'B1' and out_s_item_no = '2'"),
              {money("1.235")});
    const PageModel model = printedStatement();
    const QStringList texts = model.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("1.235"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("123.50")));
    EXPECT_TRUE(texts.contains(QStringLiteral("1.00")));   // the other line's price, with its cents
    EXPECT_FALSE(texts.contains(QStringLiteral("1.24")));
}

TEST_P(CustomerHistoryTest, AStatementOfSeveralSheetsHeadsItsColumnsOnEach)
{
    for (int i = 2; i <= 80; ++i)
        line("B1", QByteArray::number(i).constData(), "G1", 1, "1");
    const PageModel model = printedStatement();
    ASSERT_GE(model.pages.size(), 2);
    // The column headings on every sheet, below the title on the first.
    for (const LaidOutPage &page : model.pages) {
        QList<double> headings;
        double title = 0;
        for (const PageItem &item : page.items) {
            if (item.text == QStringLiteral("品名"))
                headings << item.rect.top();
            else if (item.text.startsWith(QStringLiteral("制表日期")))
                title = item.rect.bottom();
        }
        ASSERT_EQ(headings.size(), 1);
        EXPECT_GE(headings[0], title);
    }
}

QUOM_INSTANTIATE_ENGINES(AccountsTest);
QUOM_INSTANTIATE_ENGINES(CustomerHistoryTest);
}

TEST_P(CustomerHistoryTest, FitsAnEightHundredBySixHundredScreenWithEveryBoxWhole)
{
    TCustomerHistoryForm w;
    w.setWindowState(Qt::WindowNoState);
    w.resize(800, 600);
    w.show();
    const QSize least = w.minimumSizeHint();
    EXPECT_LE(least.width(), 800) << least.width();
    EXPECT_LE(least.height(), 600) << least.height();
    EXPECT_LE(w.width(), 800);
    // Every box and its label lies wholly inside the window, at its own width.
    for (QWidget *box : std::initializer_list<QWidget *>{w.Edit1, w.Edit2, w.DateTimePicker1, w.DateTimePicker2, w.Edit3, w.Edit4}) {
        const QRect r(box->mapTo(&w, QPoint(0, 0)), box->size());
        EXPECT_TRUE(w.rect().contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        EXPECT_GE(box->width(), box->minimumSizeHint().width());
    }
}
