/*
 * Tests emptying chosen tables from the settings window, and the correction of the counters and
 * totals that goes with it. A test books bills through BillBooking, ticks tables in the form,
 * answers the scripted boxes and reads the books back. The main yardstick is rebuildBooks: after a
 * clearing, counting everything anew from the bills left must change nothing. The form has to be
 * made after the tables it should list, and the boxes scripted before the click. The last test
 * calls DataClearing directly while a second connection saves a bill.
 */
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "BillFixture.h"
#include "RebuildBooks.h"
#include "core/BillBooking.h"
#include "core/CustomerCodes.h"
#include "core/DataClearing.h"
#include "core/SystemSet.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

namespace {

// The settings window lists the tables when it is made, so the fixture makes
// it after the test's own tables exist.
class DataClearingTest : public BillTest
{
protected:
    void SetUp() override
    {
        BillTest::SetUp();
        // A fatal assertion in the base SetUp does not stop this function, so it is asked for here
        // before rows are written.
        if (HasFatalFailure())
            return;
        addBill(QStringLiteral("DG001"), QStringLiteral("C0001"), {{QStringLiteral("0135"), 5, 3, 2, 1.5, 3.0}});
        // A second employee with a right of his own, so a clearing of these tables has something
        // to delete beside the operator.
        db().exec(QStringLiteral("insert into employee_master(empl_no, empl_name, code) values ('clerk', '店员', '')"));
        db().exec(QStringLiteral("insert into UserObject(LoginNo, ObjNo) values ('clerk', 'SYSSET')"));
        DataModule1->LoginNo = QStringLiteral("admin");
    }
    void TearDown() override
    {
        // The window goes before the base class takes down what it was built on.
        form.reset();
        BillTest::TearDown();
    }
    void makeForm() { form = std::make_unique<TSystemSetForm>(); }
    void tick(const QStringList &names)
    {
        for (const QString &name : names) {
            const auto found = form->CheckListBox1->findItems(name, Qt::MatchExactly);
            // The match is exact and in upper case, as the list shows the names. A failed
            // assertion leaves tick() but not the calling test.
            ASSERT_EQ(found.size(), 1) << name.toStdString();
            found.first()->setCheckState(Qt::Checked);
        }
    }
    ExpectedDialog ask(int button = QMessageBox::Yes)
    {
        return {QMessageBox::Warning, "警告", "是否确认删除所选表中所有记录信息？", button};
    }
    // An empty file name plays the operator who closes the save dialog without choosing.
    ExpectedDialog backupTo(const QString &file) { return ExpectedDialog::saveFile(QStringLiteral("另存为"), file); }
    void clear() { QTest::mouseClick(form->SpeedButton2, Qt::LeftButton); }
    // The tables cleared through the window, with its backup.
    void clearThrough(const QStringList &tables)
    {
        // A new window for each clearing, so no ticks are left over from the step before.
        makeForm();
        tick(tables);
        // The boxes come in this order: question, backup file, backup done, cleared. The running
        // number gives each backup a file of its own within a test.
        ScriptedDialogs boxes{ask(), backupTo(folder->file(QStringLiteral("b%1.bak").arg(++backups))),
                              {QMessageBox::NoIcon, AppTitle, "数据库备份成功"},
                              {QMessageBox::NoIcon, AppTitle, "清除成功！"}};
        clear();
        // Checked here because a clearing that stopped early would leave scripted boxes unused.
        EXPECT_TRUE(boxes.done()) << tables.join(u',').toStdString();
        form.reset();
    }
    // A sale of 2 of 0135 at this site for the member, booked as the point
    // of sale books it: the counters and totals, the goods' stock and the
    // member's account.
    void bookSale(const QString &billNo, BookingProfile profile = BookingProfile::PointOfSale)
    {
        addBill(billNo, QStringLiteral("C0001"), {{QStringLiteral("0135"), 5, 3, 2, 1.5, 3.0}});
        // The bill must carry this site, because the counter row written below is kept per goods
        // item and site.
        db().exec(QStringLiteral("update out_stock set [Position] = ? where out_s_no = ?"), {DataModule1->Position, billNo});
        // Four points on the line, so two such bills give the member a GetScore of 8.
        db().exec(QStringLiteral("update out_stock_item set Score = 4 where out_s_no = ?"), {billNo});
        // Inserted only when missing. A later sale in the same test must find the stock as the
        // earlier one left it, not a fresh 100.
        db().exec(QStringLiteral("insert into good_master(good_no, good_name, good_stock) select '0135', '5寸', 100 "
                                 "where not exists (select 1 from good_master where good_no = '0135')"));
        db().exec(QStringLiteral("insert into GoodsCheck(Good_no, [Position], InNum, PosNum, BadNum, WorkShopNum) "
                                 "values ('0135', ?, 10, 0, 0, 0) on conflict (Good_no, [Position]) do nothing"),
                  {DataModule1->Position});
        // Booking comes last, once the bill, its line, its points and the rows to be counted on
        // are in place.
        BillBooking::book(db(), billNo, profile);
    }
    // The member's top-up of 100, a bill without lines.
    void bookTopUp(const QString &billNo)
    {
        // A top-up consumes nothing and pays 100. Unpaid is -100, which raises the balance by 100
        // where an owed amount would lower it.
        db().exec(QStringLiteral("insert into out_stock(out_s_no, out_s_time, out_s_cust_no, out_s_type, out_s_amount, "
                                 "out_s_thispaid, out_s_unpaid, [Position]) values (?, ?, 'C0001', '收款', 0, 100, -100, ?)"),
                  {billNo, QDateTime(QDate(2026, 12, 14), QTime(10, 0)), DataModule1->Position});
        BillBooking::book(db(), billNo, BookingProfile::MoneyIn);
    }
    // C0001's pick-up and point-of-sale bill (66.50 each, 16.50 owed on
    // each) and his top-up: 133.00 consumed, 200.00 paid, a balance of 67.00.
    void shop()
    {
        // Clears what an earlier case left, bookings included, so the numbers DG201 to DG203 can
        // be used again.
        for (const char *table : {"out_stock_booking", "out_stock_item", "out_stock", "GoodsCheck", "good_master"})
            db().exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        db().exec(QStringLiteral("delete from customer_master where cust_no <> ?"), {CustomerCodes::walkIn()});
        // Each sale of 66.50 has 50.00 paid and 16.50 owed. With the top-up this gives 50 + 50 +
        // 100 = 200.00 paid and 100 - 33 = 67.00 as balance.
        bookSale(QStringLiteral("DG201"), BookingProfile::Sale);
        bookSale(QStringLiteral("DG202"));
        bookTopUp(QStringLiteral("DG203"));
    }
    // The member entered again under his old code, as a new customer.
    void enterMember()
    {
        // The totals are written as zeros, so whatever they show later was added by a clearing or
        // a booking.
        db().exec(QStringLiteral("insert into customer_master(cust_no, cust_name, ConsumeAmount, PaidAmount, FreeAmount, "
                                 "LeftAmount, GetScore, PayScore, LeftScore, cust_accounts) "
                                 "values ('C0001', '新会员', 0, 0, 0, 0, 0, 0, 0, 0)"));
    }
    // Every counter and total the rebuild writes, row by row.
    QStringList books()
    {
        // One text per row, sorted by key, so two snapshots can be compared directly. good_stock,
        // FreeAmount and cust_accounts are not in it; a test that cares about them has to read
        // them itself.
        QStringList out;
        Dataset rows(&db());
        rows.open(QStringLiteral("select Good_no, [Position], InNum, PosNum, BadNum, WorkShopNum from GoodsCheck "
                                 "order by Good_no, [Position]"));
        for (rows.first(); !rows.eof(); rows.next())
            out << QStringList{rows.asString(QStringLiteral("Good_no")), rows.asString(QStringLiteral("Position")),
                               QString::number(rows.asFloat(QStringLiteral("InNum"))),
                               QString::number(rows.asFloat(QStringLiteral("PosNum"))),
                               QString::number(rows.asFloat(QStringLiteral("BadNum"))),
                               QString::number(rows.asFloat(QStringLiteral("WorkShopNum")))}
                       .join(QLatin1Char('/'));
        rows.open(QStringLiteral("select cust_no, ConsumeAmount, PaidAmount, LeftAmount, GetScore, LeftScore "
                                 "from customer_master order by cust_no"));
        for (rows.first(); !rows.eof(); rows.next())
            out << QStringList{rows.asString(QStringLiteral("cust_no")), rows.asMoney(QStringLiteral("ConsumeAmount")).toString(),
                               rows.asMoney(QStringLiteral("PaidAmount")).toString(),
                               rows.asMoney(QStringLiteral("LeftAmount")).toString(),
                               QString::number(rows.asFloat(QStringLiteral("GetScore"))),
                               QString::number(rows.asFloat(QStringLiteral("LeftScore")))}
                       .join(QLatin1Char('/'));
        return out;
    }
    // The books as they stand, and as a rebuild would leave them.
    void expectRebuildChangesNothing()
    {
        // The snapshot is taken first, because rebuildBooks overwrites the rows it is compared
        // with.
        const QString left = books().join(u'\n');
        rebuildBooks(db());
        EXPECT_EQ(books().join(u'\n').toStdString(), left.toStdString());
    }
    QString member(const char *column)
    {
        // The value comes back as money text with two decimals, for points as well: a GetScore of
        // zero reads "0.00".
        return Money::fromVariant(db().scalar(QStringLiteral("select %1 from customer_master where cust_no = 'C0001'")
                                                  .arg(QLatin1String(column))))
            .toString();
    }
    double goodsStock() { return db().scalar(QStringLiteral("select good_stock from good_master where good_no = '0135'")).toDouble(); }

    // Counts the backups made in one test and so keeps their file names apart.
    int backups = 0;
    int rows(const char *table) { return count(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))); }

    std::unique_ptr<TSystemSetForm> form;
};

}

TEST_P(DataClearingTest, ListsEveryTableUpperCasedInTheOrderOfTableNames)
{
    makeForm();
    // The list has to match TableNames in number and order, since the loop below compares them
    // position by position.
    ASSERT_EQ(form->CheckListBox1->count(), DataModule1->TableNames.size());
    for (int i = 0; i < form->CheckListBox1->count(); ++i) {
        EXPECT_EQ(form->CheckListBox1->item(i)->text(), DataModule1->TableNames[i].toUpper());
        EXPECT_EQ(form->CheckListBox1->item(i)->checkState(), Qt::Unchecked);
    }
    EXPECT_FALSE(form->CheckListBox1->findItems(QStringLiteral("OUT_STOCK"), Qt::MatchExactly).isEmpty());
    // What the program needs to run and to keep its books is not offered.
    for (const char *own : {"NUMBERLOCK", "OUT_STOCK_BOOKING", "TABLEINFO", "REGISTER", "APPOBJECT",
                            "CUSTOMER_BILL_SUMS", "OPEN_PREPAID_ORDERS"})
        EXPECT_TRUE(form->CheckListBox1->findItems(QLatin1String(own), Qt::MatchExactly).isEmpty()) << own;
}

TEST_P(DataClearingTest, ClearedBillsTakeTheirBookingsWithThemAndTheirNumbersSaveAgain)
{
    // DG001 booked as a sale: 2 of 0135 at this site, 66.50 on the member.
    const QString site = DataModule1->Position;
    db().exec(QStringLiteral("update out_stock set [Position] = ? where out_s_no = 'DG001'"), {site});
    db().exec(QStringLiteral("insert into GoodsCheck(Good_no, [Position], InNum, PosNum, BadNum, WorkShopNum) "
                             "values ('0135', ?, 10, 0, 0, 0)"),
              {site});
    // After this the counter stands at 2 and consumption at 66.50; both are asserted first, so the
    // zeros further down prove that the clearing took them back.
    BillBooking::book(db(), QStringLiteral("DG001"), BookingProfile::Sale);
    const QString posNum = QStringLiteral("select PosNum from GoodsCheck where Good_no = '0135'");
    const QString consumed = QStringLiteral("select ConsumeAmount from customer_master where cust_no = 'C0001'");
    ASSERT_EQ(db().scalar(posNum).toDouble(), 2);
    ASSERT_DOUBLE_EQ(db().scalar(consumed).toDouble(), 66.5);

    makeForm();
    // The bookings table cannot be ticked, as the list does not offer it, yet it must be empty
    // afterwards too.
    tick({QStringLiteral("OUT_STOCK"), QStringLiteral("OUT_STOCK_ITEM")});
    ScriptedDialogs boxes{ask(), backupTo(folder->file(QStringLiteral("b.bak"))),
                          {QMessageBox::NoIcon, AppTitle, "数据库备份成功"},
                          {QMessageBox::NoIcon, AppTitle, "清除成功！"}};
    clear();
    EXPECT_EQ(rows("out_stock_booking"), 0);
    // The counter row itself stays, as GOODSCHECK was not ticked; its PosNum goes back from 2 to
    // 0.
    EXPECT_EQ(db().scalar(posNum).toDouble(), 0);
    EXPECT_DOUBLE_EQ(db().scalar(consumed).toDouble(), 0);

    // The same number drawn again the same day saves and books as new.
    addBill(QStringLiteral("DG001"), QStringLiteral("C0001"), {{QStringLiteral("0135"), 0, 0, 3, 1.0, 3.0}});
    db().exec(QStringLiteral("update out_stock set [Position] = ? where out_s_no = 'DG001'"), {site});
    // Nothing of the first DG001 may remain that would make this booking fail. The count of 3
    // shows that the new line alone is counted, and not 2 + 3 = 5.
    EXPECT_NO_THROW(BillBooking::book(db(), QStringLiteral("DG001"), BookingProfile::Sale));
    EXPECT_EQ(db().scalar(posNum).toDouble(), 3);
}

TEST_P(DataClearingTest, ClearingInTwoStepsInAnyOrderLeavesWhatTheRebuildCounts)
{
    // What was booked on rows cleared first is refused nowhere when the
    // bills follow, and a counter row made again at the next start counts
    // the bills still booked on it until they go too.
    const struct { const char *first; bool restart; } cases[] = {
        {"CUSTOMER_MASTER", false}, {"GOODSCHECK", true}, {"GOODSCHECK", false}, {"GOOD_MASTER", false}};
    const QString site = DataModule1->Position;
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << (c.restart ? " restart" : ""));
        // A sale of 2 of 0135 at this site for the member, booked.
        const QString billNo = QStringLiteral("DG10%1").arg(++n);
        addBill(billNo, QStringLiteral("C0001"), {{QStringLiteral("0135"), 5, 3, 2, 1.5, 3.0}});
        db().exec(QStringLiteral("update out_stock set [Position] = ? where out_s_no = ?"), {site, billNo});
        db().exec(QStringLiteral("insert into good_master(good_no, good_name, good_stock) select '0135', '5寸', 100 "
                                 "where not exists (select 1 from good_master where good_no = '0135')"));
        db().exec(QStringLiteral("insert into GoodsCheck(Good_no, [Position], InNum, PosNum, BadNum, WorkShopNum) "
                                 "values ('0135', ?, 10, 0, 0, 0) on conflict (Good_no, [Position]) do nothing"),
                  {site});
        BillBooking::book(db(), billNo, BookingProfile::PointOfSale);

        for (const QStringList &step : {QStringList{QString::fromLatin1(c.first)},
                                        QStringList{QStringLiteral("OUT_STOCK"), QStringLiteral("OUT_STOCK_ITEM")}}) {
            makeForm();
            tick(step);
            {
                ScriptedDialogs boxes{ask(), backupTo(folder->file(QStringLiteral("b%1.bak").arg(++backups))),
                                      {QMessageBox::NoIcon, AppTitle, "数据库备份成功"},
                                      {QMessageBox::NoIcon, AppTitle, "清除成功！"}};
                clear();
                EXPECT_TRUE(boxes.done());
            }
            form.reset();
            // The first step names one table and the second two, so the size tells them apart. The
            // operator is set again because the data module has been started anew.
            if (c.restart && step.size() == 1) {
                startDataModule();
                DataModule1->LoginNo = QStringLiteral("admin");
            }
        }
        EXPECT_EQ(rows("out_stock"), 0);
        EXPECT_EQ(rows("out_stock_booking"), 0);
        // Holds both when the counter row is gone and when it was made again and brought back to
        // zero.
        EXPECT_EQ(count(QStringLiteral("select count(*) from GoodsCheck where PosNum <> 0")), 0);
        // The snapshot is taken before the rebuild and must equal the books after it.
        const QStringList left = books();
        rebuildBooks(db());
        EXPECT_EQ(books(), left);
    }
}

TEST_P(DataClearingTest, ClearingTheCustomersKeepsTheWalkIn)
{
    makeForm();
    tick({QStringLiteral("OUT_STOCK"), QStringLiteral("OUT_STOCK_ITEM"), QStringLiteral("CUSTOMER_MASTER")});
    ScriptedDialogs boxes{ask(), backupTo(folder->file(QStringLiteral("b.bak"))),
                          {QMessageBox::NoIcon, AppTitle, "数据库备份成功"},
                          {QMessageBox::NoIcon, AppTitle, "清除成功！"}};
    clear();
    // Two counts are needed: no other customer may be left, and the walk-in must still be there
    // once.
    EXPECT_EQ(count(QStringLiteral("select count(*) from customer_master where cust_no <> ?"), {CustomerCodes::walkIn()}),
              0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from customer_master where cust_no = ?"), {CustomerCodes::walkIn()}),
              1);
}

TEST_P(DataClearingTest, EmptiesTheTickedTablesAfterTheBackupAndKeepsTheOperator)
{
    // A mixed-case name: found by its real name on the server, which keeps it lower case.
    db().exec(QStringLiteral("insert into GoodsCheck(Good_no, [Position]) values ('G1', '门市1')"));
    makeForm();
    // SysSet is not ticked; its row count is kept to show that unticked tables are left alone.
    const int settings = rows("SysSet");
    tick({QStringLiteral("OUT_STOCK"), QStringLiteral("OUT_STOCK_ITEM"), QStringLiteral("GOODSCHECK"),
          QStringLiteral("EMPLOYEE_MASTER"), QStringLiteral("USEROBJECT")});
    const QString backup = folder->file(QStringLiteral("before.bak"));
    ScriptedDialogs boxes{ask(), backupTo(backup), {QMessageBox::NoIcon, AppTitle, "数据库备份成功"},
                          {QMessageBox::NoIcon, AppTitle, "清除成功！"}};
    clear();
    EXPECT_TRUE(QFile::exists(backup));
    EXPECT_EQ(rows("out_stock"), 0);
    EXPECT_EQ(rows("out_stock_item"), 0);
    EXPECT_EQ(rows("GoodsCheck"), 0);
    EXPECT_EQ(rows("SysSet"), settings);
    // Both staff tables were ticked, yet the rows of the operator admin must survive while the
    // clerk and his right go.
    EXPECT_EQ(count(QStringLiteral("select count(*) from employee_master where empl_no <> 'admin'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from employee_master where empl_no = 'admin'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from UserObject where LoginNo <> 'admin'")), 0);
    EXPECT_GT(count(QStringLiteral("select count(*) from UserObject where LoginNo = 'admin'")), 0);
}

TEST_P(DataClearingTest, NoOrACancelledBackupLeavesEveryTable)
{
    makeForm();
    tick({QStringLiteral("OUT_STOCK"), QStringLiteral("OUT_STOCK_ITEM")});
    {
        // No further box is scripted: after the answer No neither the save dialog nor a message
        // may follow.
        ScriptedDialogs boxes{ask(QMessageBox::No)};
        clear();
    }
    {
        // The question was answered Yes, but without a backup file the clearing has to stop with
        // this message.
        ScriptedDialogs boxes{ask(), backupTo(QString()), {QMessageBox::NoIcon, AppTitle, "未作备份，不可以删除数据。"}};
        clear();
    }
    // The one bill with its one line from SetUp must still be there.
    EXPECT_EQ(rows("out_stock"), 1);
    EXPECT_EQ(rows("out_stock_item"), 1);
}

TEST_P(DataClearingTest, ARefusedDeleteRollsEveryTableBack)
{
    // A view over a count cannot be deleted from on either engine.
    db().exec(QStringLiteral("create view bill_count as select count(*) as n from out_stock"));
    makeForm();
    tick({QStringLiteral("OUT_STOCK"), QStringLiteral("OUT_STOCK_ITEM"), QStringLiteral("BILL_COUNT")});
    // The backup still succeeds; the failure comes with the deletes. The text is compared by its
    // start and its end, because the part between is the engine's own.
    ScriptedDialogs boxes{ask(), backupTo(folder->file(QStringLiteral("b.bak"))),
                          {QMessageBox::NoIcon, AppTitle, "数据库备份成功"},
                          ExpectedDialog::startingWith(QMessageBox::NoIcon, AppTitle, QStringLiteral("错误描述： "))};
    clear();
    EXPECT_TRUE(boxes.seen().last().endsWith(QStringLiteral("\n数据库保存出错，请重试！")));
    // The two bill tables could have been emptied by themselves, so their rows being there shows
    // that the clearing holds as a whole or not at all.
    EXPECT_EQ(rows("out_stock"), 1);
    EXPECT_EQ(rows("out_stock_item"), 1);
}

TEST_P(DataClearingTest, ACodeEnteredAgainBetweenTheStepsStartsClean)
{
    // Sells 2 of 0135, so the stock goes from 100 to 98 and the member's consumption to 66.50.
    bookSale(QStringLiteral("DG101"));
    ASSERT_EQ(member("ConsumeAmount"), QStringLiteral("66.50"));
    ASSERT_EQ(goodsStock(), 98);

    // The member and the goods item go first; the shop enters a real member
    // and item under the same codes before the bills go.
    clearThrough({QStringLiteral("CUSTOMER_MASTER"), QStringLiteral("GOOD_MASTER")});
    db().exec(QStringLiteral("insert into customer_master(cust_no, cust_name, ConsumeAmount, PaidAmount, FreeAmount, "
                             "LeftAmount, GetScore, PayScore, LeftScore, cust_accounts) "
                             "values ('C0001', '新会员', 0, 0, 0, 0, 0, 0, 0, 0)"));
    db().exec(QStringLiteral("insert into good_master(good_no, good_name, good_stock) values ('0135', '新品', 100)"));
    // The bills now belong to codes whose rows are new. Taking them back blindly would leave the
    // member at -66.50 and the stock at 102, so the totals must stay 0.00 and the stock 100.
    clearThrough({QStringLiteral("OUT_STOCK"), QStringLiteral("OUT_STOCK_ITEM")});

    for (const char *total : {"ConsumeAmount", "PaidAmount", "LeftAmount", "GetScore", "LeftScore", "cust_accounts"})
        EXPECT_EQ(member(total), QStringLiteral("0.00")) << total;
    EXPECT_EQ(goodsStock(), 100);
    EXPECT_EQ(rows("out_stock_booking"), 0);
    expectRebuildChangesNothing();
}

TEST_P(DataClearingTest, TheLinesOrTheBillsClearedAloneLeaveWhatTheRebuildCounts)
{
    const struct { const char *table; int billsLeft; const char *consumed; } cases[] = {
        // The bills stay with their money; their goods and points went with the lines.
        {"OUT_STOCK_ITEM", 2, "133.00"},
        // The lines of bills that are gone go with them.
        {"OUT_STOCK", 0, "0.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        // Brings bills, bookings and totals back to nothing between the cases. good_stock is not
        // reset, because a case has to end with 100 anyway.
        db().exec(QStringLiteral("delete from out_stock_booking"));
        db().exec(QStringLiteral("delete from out_stock_item"));
        db().exec(QStringLiteral("delete from out_stock"));
        db().exec(QStringLiteral("update customer_master set ConsumeAmount = 0, PaidAmount = 0, FreeAmount = 0, "
                                 "LeftAmount = 0, GetScore = 0, LeftScore = 0, cust_accounts = 0"));
        db().exec(QStringLiteral("update GoodsCheck set PosNum = 0"));
        bookSale(QStringLiteral("DG101"));
        bookSale(QStringLiteral("DG102"));
        // Two bills of 2 pieces make 4, and two lines of 4 points make 8.
        ASSERT_EQ(db().scalar(QStringLiteral("select PosNum from GoodsCheck where Good_no = '0135'")).toDouble(), 4);
        ASSERT_EQ(db().scalar(QStringLiteral("select GetScore from customer_master where cust_no = 'C0001'")).toDouble(), 8);

        clearThrough({QString::fromLatin1(c.table)});
        EXPECT_EQ(rows("out_stock"), c.billsLeft);
        EXPECT_EQ(rows("out_stock_item"), 0);
        EXPECT_EQ(db().scalar(QStringLiteral("select PosNum from GoodsCheck where Good_no = '0135'")).toDouble(), 0);
        // With the lines gone the money stays, 2 x 66.50 = 133.00; with the bills gone it is 0.00.
        EXPECT_EQ(member("ConsumeAmount"), QString::fromLatin1(c.consumed));
        EXPECT_EQ(member("GetScore"), QStringLiteral("0.00"));
        // The sales took the stock from 100 to 96; removing the lines, alone or along with their
        // bills, has to give the 4 pieces back.
        EXPECT_EQ(goodsStock(), 100);
        expectRebuildChangesNothing();
        // What is left of a bill is taken back whole by its void.
        if (c.billsLeft > 0) {
            // Voiding one of the two bills left takes 66.50 from 133.00. This works though its
            // line no longer exists, so the booking must still know what remains of it.
            EXPECT_TRUE(BillBooking::unbook(db(), QStringLiteral("DG101")));
            EXPECT_EQ(member("ConsumeAmount"), QStringLiteral("66.50"));
        }
    }
}

TEST_P(DataClearingTest, EveryStepInAnyOrderLeavesWhatTheRebuildCounts)
{
    // Between the steps "member" enters C0001 again and "goods" the item 0135,
    // as new rows: what the bills left count for them shows at the next step.
    const struct { const char *what; std::vector<const char *> steps; } cases[] = {
        {"members, then lines", {"CUSTOMER_MASTER", "member", "OUT_STOCK_ITEM", "OUT_STOCK"}},
        {"lines, then members", {"OUT_STOCK_ITEM", "CUSTOMER_MASTER", "member", "OUT_STOCK"}},
        {"members and goods, then lines",
         {"CUSTOMER_MASTER,GOOD_MASTER", "goods", "member", "OUT_STOCK_ITEM", "GOODSCHECK", "OUT_STOCK"}},
        {"counters, lines, goods", {"GOODSCHECK", "OUT_STOCK_ITEM", "GOOD_MASTER", "OUT_STOCK"}},
        {"goods, then lines", {"GOOD_MASTER", "goods", "OUT_STOCK_ITEM", "OUT_STOCK"}},
        {"bills, then members", {"OUT_STOCK", "CUSTOMER_MASTER"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same two sales and one top-up, whatever the case before has
        // cleared.
        shop();
        for (const char *step : c.steps) {
            SCOPED_TRACE(step);
            const QString s = QString::fromLatin1(step);
            if (s == QLatin1String("member")) {
                enterMember();
            } else if (s == QLatin1String("goods")) {
                db().exec(QStringLiteral("insert into good_master(good_no, good_name, good_stock) values ('0135', '新品', 100)"));
            } else {
                clearThrough(s.split(u','));
                // Checked after clearings and not after a row was entered: a new row holds zeros
                // while the bills left still count for it, so a rebuild would change it at that
                // point.
                expectRebuildChangesNothing();
            }
        }
    }
}

TEST_P(DataClearingTest, LinesClearedAfterTheMembersCountEveryBillOfTheMemberEnteredAgain)
{
    shop();
    // The member's row goes while his three bills stay. Entered again he starts at zero, and
    // clearing the lines is what brings the bills' money onto the new row.
    clearThrough({QStringLiteral("CUSTOMER_MASTER")});
    enterMember();
    clearThrough({QStringLiteral("OUT_STOCK_ITEM")});
    // The top-up, which had no lines, counts as the pick-ups do.
    EXPECT_EQ(member("ConsumeAmount"), QStringLiteral("133.00"));
    EXPECT_EQ(member("PaidAmount"), QStringLiteral("200.00"));
    EXPECT_EQ(member("LeftAmount"), QStringLiteral("67.00"));
    // What was counted is what a void takes back.
    EXPECT_TRUE(BillBooking::unbook(db(), QStringLiteral("DG203")));
    EXPECT_EQ(member("PaidAmount"), QStringLiteral("100.00"));
    EXPECT_EQ(member("LeftAmount"), QStringLiteral("-33.00"));
}

// Another counter saves a point-of-sale bill for a member and goods the
// cleared bills never named (C0002 owing 10.00 for 1 of 0201), so no row the
// clearing changes holds it up: it went first and is cleared with what it
// booked, or it waits for the clearing and is kept with it. Its money and
// stock are never left behind without it.
TEST_P(DataClearingTest, ASaveAtAnotherCounterDuringTheClearingGoesWithItsMoneyOrWaits)
{
    if (engine() != Engine::Postgres)
        GTEST_SKIP() << "the embedded file writes one program at a time";
    // Looks from a third connection whether the session with this pid is waiting for a lock, since
    // a blocked session cannot answer for itself. It gives up after 500 rounds of 10 ms, about
    // five seconds, or as soon as the save is done.
    const auto waitsForALock = [params = folder->params()](int pid, const std::atomic<bool> &done) {
        Connection watch(params);
        for (int i = 0; i < 500 && !done; ++i) {
            // wait_event_type is null while a session is not waiting, hence the coalesce.
            if (watch.scalar(QStringLiteral("select coalesce(wait_event_type, '') from pg_stat_activity where pid = ?"),
                             {pid})
                    .toString()
                == QLatin1String("Lock"))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    // A bill cleared with its booking leaves a balance of 0.00 and a stock of 100. A bill that
    // waited is kept: 10.00 owed and one piece gone give -10.00 and 99.
    const struct { const char *what; bool underWay; int billsLeft; const char *owed; double goodStock; } cases[] = {
        {"under way when the clearing begins", true, 0, "0.00", 100},
        {"begun while the clearing deletes", false, 1, "-10.00", 99},
    };
    const QString site = DataModule1->Position;
    // Read beforehand, because this connection is busy with the clearing when the other thread
    // needs its pid.
    const int clearingPid = db().scalar(QStringLiteral("select pg_backend_pid()")).toInt();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        shop();
        db().exec(QStringLiteral("insert into customer_master(cust_no, cust_name) values ('C0002', '李四')"));
        db().exec(QStringLiteral("insert into good_master(good_no, good_name, good_stock) values ('0201', '证件照', 100)"));
        db().exec(QStringLiteral("insert into GoodsCheck(Good_no, [Position], InNum, PosNum, BadNum, WorkShopNum) "
                                 "values ('0201', ?, 10, 0, 0, 0)"),
                  {site});
        // Shared between the test and the saving thread, hence atomic. They carry the order of
        // events between the two.
        std::atomic<bool> booked = false, done = false, clearingWaited = false;
        std::atomic<int> savingPid = 0;
        const auto save = [&, params = folder->params()] {
            try {
                Connection other(params);
                // Published before the transaction begins, so the clearing side knows which
                // session to watch.
                savingPid = other.scalar(QStringLiteral("select pg_backend_pid()")).toInt();
                Transaction tx(other);
                other.exec(QStringLiteral("insert into out_stock(out_s_no, out_s_time, out_s_cust_no, out_s_type, "
                                          "out_s_amount, out_s_unpaid, [Position]) values ('DG301', ?, 'C0002', '正常', "
                                          "10, 10, ?)"),
                           {QDateTime(QDate(2026, 12, 14), QTime(11, 0)), site});
                other.exec(QStringLiteral("insert into out_stock_item(out_s_no, out_s_item_no, out_s_good_no, out_s_num, "
                                          "out_s_price, out_s_amount) values ('DG301', '1', '0201', 1, 10, 10)"));
                BillBooking::book(other, QStringLiteral("DG301"), BookingProfile::PointOfSale);
                // The bill is written and booked but not yet committed, so its locks are still
                // held.
                booked = true;
                // Holds the transaction open until the clearing is seen waiting for it; the commit
                // then lets the clearing go on.
                if (c.underWay)
                    clearingWaited = waitsForALock(clearingPid, done);
                tx.commit();
            } catch (const std::exception &e) {
                ADD_FAILURE() << errorText(e).toStdString();
            }
            // Set after success and failure alike, so the loops waiting for this thread come to an
            // end.
            done = true;
        };
        std::thread counter;
        if (c.underWay) {
            counter = std::thread(save);
            // The clearing may start once the save holds its locks. Watching done as well keeps a
            // failed save from stalling the test.
            while (!booked && !done)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } else {
            // The observer runs inside the clearing, on its thread, and so picks the moment when
            // the deleting has begun.
            db().setStatementObserver([&](const QString &sql, const QVariantList &) {
                // The prefix fits more than one statement, as out_stock_item starts with it too. A
                // counter that is already joinable keeps the save from being started twice.
                if (counter.joinable() || !sql.startsWith(QLatin1String("delete from \"out_stock")))
                    return;
                counter = std::thread(save);
                // The pid must be known before the session can be looked up.
                while (savingPid == 0 && !done)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                // Keeps the clearing in the middle of its work until the save is seen waiting for
                // a lock. The save goes on when the clearing has finished.
                clearingWaited = waitsForALock(savingPid, done);
            });
        }
        // Called directly, without window, question or backup, because the timing between the two
        // connections is what matters here.
        DataClearing::clearTables(db(), {QStringLiteral("out_stock"), QStringLiteral("out_stock_item")},
                                  QStringLiteral("admin"));
        // The observer refers to variables of this loop round, so it is removed before they go out
        // of scope and before further statements run.
        db().setStatementObserver({});
        // In the second case the save can finish only after the clearing, so the results are read
        // after the join.
        counter.join();
        // Shows that the two really met. Without it a save that ran entirely before or after the
        // clearing could pass unnoticed.
        EXPECT_TRUE(clearingWaited);
        EXPECT_EQ(rows("out_stock"), c.billsLeft);
        EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("select LeftAmount from customer_master "
                                                                "where cust_no = 'C0002'")))
                      .toString(),
                  QString::fromLatin1(c.owed));
        EXPECT_EQ(db().scalar(QStringLiteral("select good_stock from good_master where good_no = '0201'")).toDouble(),
                  c.goodStock);
        // The bill sells one piece, so the counter equals the number of bills left, 0 or 1.
        EXPECT_EQ(db().scalar(QStringLiteral("select PosNum from GoodsCheck where Good_no = '0201'")).toDouble(),
                  c.billsLeft);
        expectRebuildChangesNothing();
    }
}

QUOM_INSTANTIATE_ENGINES(DataClearingTest);
