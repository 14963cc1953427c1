/*
 * Drives TStaticForm through its buttons against a few bills of customers A and B, and checks the
 * grids as well as backup, move-out, export, import and switching to another database file. A
 * typical test sets the period, clicks SpeedButton6 to run the query, selects grid rows, clicks
 * the button under test and then compares the bills in the live database with those in the written
 * copy. Message boxes and file dialogs are answered from a script, which has to list them in the
 * order the form raises them. The tests are parameterized by database engine.
 */
#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QDateEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "ReportsFixture.h"
#include "core/BillBooking.h"
#include "orders/OrdersSchema.h"
#include "platform/db/DbError.h"
#include "platform/db/Schema.h"
#include "reports/Static.h"

namespace {
class StaticTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        registerOrdersSchema();   // the slips' open quantities
        ReportsTest::SetUp();
        if (HasFatalFailure())
            return;
        customer("A", "甲");
        customer("B", "乙");
        goods("G1", QStringLiteral("服务"));
        // The bills sit on the edges of the period 1 to 2 November: A1 falls on its first second,
        // B1 on its last, and A4 one second after it.
        bill({.no = "A1", .customer = "A", .time = at(11, 1, "00:00:00"), .amount = "5"});
        // The two line amounts, 2 and 3, add up to the bill's 5, which the grid footer is later
        // expected to show.
        line("A1", "1", "G1", 1, "2");
        line("A1", "2", "G1", 3, "3");
        // A2, A3 and B2 are absent from the consumption grid, A2 and B2 by their kind and A3
        // because it is Offline. Move-out must still take those of a chosen customer.
        bill({.no = "A2", .kind = "优惠", .customer = "A", .time = at(11, 2), .unpaid = "-4"});
        bill({.no = "A3", .customer = "A", .time = at(11, 2), .live = "Offline"});
        bill({.no = "A4", .customer = "A", .time = at(11, 3, "00:00:00")});   // after the period
        bill({.no = "B1", .customer = "B", .time = at(11, 2, "23:59:59"), .amount = "7", .thisPaid = "7"});
        bill({.no = "B2", .kind = "收款", .customer = "B", .time = at(11, 2), .thisPaid = "9", .unpaid = "-9"});
    }
    // Both days count in full, so a bill at 23:59:59 on the 2nd is still inside. The dates take
    // effect at the next click on SpeedButton6.
    void period(TStaticForm &w)
    {
        w.DateTimePicker1->setDate(QDate(2005, 11, 1));
        w.DateTimePicker2->setDate(QDate(2005, 11, 2));
    }
    // Given without a suffix because the form appends .mdb itself; openCopy() adds it when reading
    // the file back.
    QString copyPath() { return folder->file(QStringLiteral("moved")); }
    // A's slip A5 of 3 of G1 and its settlement A6 of 2 on the given day of November.
    void slipAndSettlement(int settledOn)
    {
        // PosNum starts at 0, so reading 0 again after a move-out shows that everything booked was
        // taken back.
        db().exec(QStringLiteral("insert into GoodsCheck(Good_no, [Position], InNum, PosNum, BadNum, WorkShopNum) "
                                 "values ('G1', ?, 10, 0, 0, 0)"),
                  {site()});
        // The slip has to be booked before its settlement: A5 opens 3 of G1, then A6 settles 2 of
        // them and leaves 1 open.
        bill({.no = "A5", .kind = "签单", .customer = "A", .time = at(11, 1)});
        line("A5", "1", "G1", 3, "0");
        BillBooking::book(db(), QStringLiteral("A5"), BookingProfile::Slip);
        bill({.no = "A6", .kind = "签单结帐", .customer = "A", .time = at(11, settledOn), .amount = "6", .thisPaid = "6"});
        line("A6", "1", "G1", 2, "6");
        BillBooking::book(db(), QStringLiteral("A6"), BookingProfile::SlipSettlement);
    }
    // 数据移出 of the chosen grid rows, the backup declined, into copyPath().
    void moveOut(TStaticForm &w, const QList<int> &chosen)
    {
        // The query runs first because the rows to select exist only once the grid is filled. A
        // second call on the same form also needs it to drop rows that have since been moved.
        QTest::mouseClick(w.SpeedButton6, Qt::LeftButton);
        w.dxDBGrid1->selectRows(chosen);
        ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "建议进行数据库备份，是否备份？", QMessageBox::No},
                              ExpectedDialog::saveFile(QStringLiteral(" 数据移出数据库... "), copyPath()),
                              {QMessageBox::NoIcon, AppTitle, "数据移出成功！"}};
        QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
        // Fails if the form stopped early and left part of the script unshown, for instance
        // without reporting success.
        EXPECT_TRUE(boxes.done());
    }
    QStringList billsIn(Connection &c)
    {
        // Sorted by number, so the expected lists do not depend on the engine's row order.
        Dataset d(&c);
        d.open(QStringLiteral("select out_s_no from out_stock order by out_s_no"));
        return rows(d, {"out_s_no"});
    }
    // A database file of our schema, as another shop keeps one, changed by the statements.
    QString shopFile(const char *name, const QStringList &statements)
    {
        const QString file = folder->file(QString::fromLatin1(name));
        ConnectionParams p;
        p.file = file;
        Connection shop(p);
        // The tables must exist before the statements run, since these insert into them or drop
        // them. The connection closes when the function returns, before the form opens the file.
        Schema::instance().grow(shop);
        for (const QString &statement : statements)
            shop.exec(statement);
        return file;
    }
    std::unique_ptr<Connection> openCopy()
    {
        // The caller owns the connection. In billsIn(*openCopy()) it lives to the end of the full
        // expression, long enough for the query, and then releases the file.
        ConnectionParams p;
        p.file = copyPath() + QStringLiteral(".mdb");
        return std::make_unique<Connection>(p);
    }
};

TEST_P(StaticTest, BrowsesThePeriodsConsumptionLinesAndCollections)
{
    TStaticForm w;
    w.show();
    EXPECT_LT(w.DateTimePicker2->x() - w.DateTimePicker1->geometry().right(), 100);
    // Move-out and export are hidden on the form but still work: other tests click these same
    // buttons through QTest.
    EXPECT_FALSE(w.SpeedButton3->isVisibleTo(&w));
    EXPECT_FALSE(w.SpeedButton7->isVisibleTo(&w));
    period(w);
    QTest::mouseClick(w.SpeedButton6, Qt::LeftButton);
    // A1 appears once for each of its two lines. B1 has no lines and still gets a row, with its
    // line columns null.
    EXPECT_EQ(rows(*w.ADOQuery1, {"out_s_no", "CustomerName", "xj", "good_Type"}),
              (QStringList{"A1 甲 2.00 服务", "A1 甲 3.00 服务", "B1 乙 - -"}));
    // 2.00 and 3.00 from A1; the null amount of B1 adds nothing.
    EXPECT_EQ(w.dxDBGrid1->footerText(10), QStringLiteral("5.00"));
    // SpeedButton6 runs only the query of the page in front, so the second page's dataset is still
    // closed.
    EXPECT_FALSE(w.ADOQuery2->isOpen());
    w.PageControl1->setCurrentWidget(w.TabSheet2);
    QTest::mouseClick(w.SpeedButton6, Qt::LeftButton);
    // Rows follow the bill time: A1 on the 1st, A2 and B2 at 10:00 on the 2nd, B1 at 23:59:59. The
    // Offline A3 is missing here too.
    EXPECT_EQ(rows(*w.ADOQuery2, {"out_s_no", "out_s_thispaid"}),
              (QStringList{"A1 0.00", "A2 0.00", "B2 9.00", "B1 7.00"}));
    // The end now lies before the start, which must give an empty result and no error. The first
    // page keeps its 3 rows because its query was not run again.
    w.DateTimePicker2->setDate(QDate(2005, 10, 31));
    QTest::mouseClick(w.SpeedButton6, Qt::LeftButton);
    EXPECT_EQ(w.ADOQuery2->recordCount(), 0);
    EXPECT_EQ(w.ADOQuery1->recordCount(), 3);
}

TEST_P(StaticTest, BackupWritesACompleteCopyOrSaysItFailed)
{
    TStaticForm w;
    {
        // An empty file name stands for a cancelled dialog, so neither a success nor an error
        // message is scripted after it. The block ends this script before the next one is set up.
        ScriptedDialogs boxes{ExpectedDialog::saveFile(QStringLiteral(" 备份数据库... "), QString())};
        QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
    }
    const QString name = folder->file(QStringLiteral("backup.mdb"));
    {
        ScriptedDialogs boxes{ExpectedDialog::saveFile(QStringLiteral(" 备份数据库... "), name),
                              {QMessageBox::NoIcon, AppTitle, "备份数据库成功！"}};
        QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
    }
    // The suffix is appended even to a name that already has it: backup.mdb is written as
    // backup.mdb.mdb.
    EXPECT_TRUE(QFile::exists(name + QStringLiteral(".mdb")));
    // The copy's contents are compared only when the live engine is SQLite; with another engine
    // the test stops at the file's existence.
    if (engine() == Engine::Sqlite) {
        ConnectionParams p;
        p.file = name + QStringLiteral(".mdb");
        Connection copy(p);
        EXPECT_EQ(billsIn(copy), billsIn(db()));
    }
    // The folder does not exist, so the copy cannot be written, and the form has to report that in
    // a message.
    ScriptedDialogs boxes{ExpectedDialog::saveFile(QStringLiteral(" 备份数据库... "), folder->file("no/such/dir/x")),
                          {QMessageBox::NoIcon, AppTitle, "备份出错。"}};
    QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
}

TEST_P(StaticTest, FileDialogsListTheFilesTheyName)
{
    TStaticForm w;
    QStringList filters;
    // The request's caption carries the dialog's filter text here, which is why the captions are
    // collected as filters.
    const Dialogs::Handler previous = Dialogs::setHandler([&](const Dialogs::Request &r) {
        filters << r.caption;
        return Dialogs::Answer{};   // cancelled
    });
    // The handler refers to the local list, so the previous one must be back before this function
    // ends, also when the ASSERT below returns early.
    const auto restore = qScopeGuard([&] { Dialogs::setHandler(previous); });
    // The order of the calls fixes the indexes used below: 0 for the list export, 1 for the
    // backup, 2 for the import.
    w.SpeedButton1Click();
    w.SpeedButton2Click();
    w.SpeedButton4Click();
    ASSERT_EQ(filters.size(), 3);
    // "name (patterns)" entries joined by ";;", as the dialog reads them.
    const QRegularExpression entry(QStringLiteral("^[^|]*\\(([^()|]+)\\)$"));
    // The parentheses of an entry may hold several patterns parted by blanks, and one match is
    // enough. An entry written as name|pattern fails the expression, because no bar is allowed in
    // it.
    auto matching = [&](const QString &filter, const QString &file) {
        for (const QString &e : filter.split(QStringLiteral(";;"))) {
            const QRegularExpressionMatch m = entry.match(e);
            EXPECT_TRUE(m.hasMatch()) << e.toStdString();
            if (m.hasMatch() && QDir::match(m.captured(1).split(QLatin1Char(' ')), file))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(matching(filters[0], QStringLiteral("list.xls")));
    EXPECT_TRUE(matching(filters[0], QStringLiteral("list.htm")));
    EXPECT_TRUE(matching(filters[1], QStringLiteral("QUOMBACK.mdb")));
    EXPECT_TRUE(matching(filters[2], QStringLiteral("other.mdb")));
}

TEST_P(StaticTest, MoveOutTakesExactlyTheChosenCustomersBillsOfThePeriod)
{
    TStaticForm w;
    period(w);
    // The rows only name the customer. Two rows of A must not take its bills twice, and A2 and A3
    // go along although the grid shows neither.
    moveOut(w, {0, 1});   // both lines of A1
    // Void bills and kinds the grid does not show go too; A4 lies after the period.
    EXPECT_EQ(billsIn(*openCopy()), (QStringList{"A1", "A2", "A3"}));
    EXPECT_EQ(billsIn(db()), (QStringList{"A4", "B1", "B2"}));
    // Only A1 had lines, so none may be left behind in the live database.
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item")), 0);

    // Nothing chosen: an empty copy, nothing moved.
    moveOut(w, {});
    // The second run writes to the same path, so the earlier copy holding A1 to A3 has to be
    // replaced, not added to.
    EXPECT_TRUE(billsIn(*openCopy()).isEmpty());
    EXPECT_EQ(billsIn(db()), (QStringList{"A4", "B1", "B2"}));
}

TEST_P(StaticTest, MovedLiveBillsTakeBackWhatTheyBookedAndTheirNumbersSaveAgain)
{
    // A1 booked as a sale: 4 of G1 at the site, 5.00 on A.
    db().exec(QStringLiteral("insert into GoodsCheck(Good_no, [Position], InNum, PosNum, BadNum, WorkShopNum) "
                             "values ('G1', ?, 10, 0, 0, 0)"),
              {site()});
    // The lines of A1 hold 1 and 3 of G1, hence the 4 asserted below; the 5 on the customer is the
    // bill's amount.
    BillBooking::book(db(), QStringLiteral("A1"), BookingProfile::Sale);
    const QString posNum = QStringLiteral("select PosNum from GoodsCheck where Good_no = 'G1'");
    const QString consumed = QStringLiteral("select ConsumeAmount from customer_master where cust_no = 'A'");
    ASSERT_EQ(db().scalar(posNum).toDouble(), 4);
    ASSERT_DOUBLE_EQ(db().scalar(consumed).toDouble(), 5);

    TStaticForm w;
    period(w);
    moveOut(w, {0});
    // No booking record may outlive its bill, since the number A1 is issued again further down.
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_booking")), 0);
    EXPECT_EQ(db().scalar(posNum).toDouble(), 0);
    EXPECT_DOUBLE_EQ(db().scalar(consumed).toDouble(), 0);

    // The number issued again saves and books as a new bill.
    bill({.no = "A1", .customer = "A", .time = at(11, 2), .amount = "2"});
    line("A1", "1", "G1", 2, "2");
    EXPECT_NO_THROW(BillBooking::book(db(), QStringLiteral("A1"), BookingProfile::Sale));
    // The counter was back at 0, so the new bill alone gives 2; a leftover of the first A1 would
    // show as 6.
    EXPECT_EQ(db().scalar(posNum).toDouble(), 2);
}

TEST_P(StaticTest, MovingOutASlipWithItsSettlementGivesBackItsOpenQuantities)
{
    // A slip of 3 of G1 for A and its settlement of 2, both in the period:
    // taken back slip first, the slip would find 1 open where it took 3.
    slipAndSettlement(2);
    const QString open = QStringLiteral("select SignNum, UnCheckSignNum, CheckSignNum from CustomerSign "
                                        "where CustomerNo = 'A' and GoodsNo = 'G1'");
    Dataset slips(&db());
    slips.open(open);
    // 3 signed for, 2 of them settled, 1 still open. Asserted first, so that the zeros after the
    // move-out mean something.
    ASSERT_EQ(rows(slips, {"SignNum", "UnCheckSignNum", "CheckSignNum"}), QStringList{"3.00 1.00 2.00"});

    TStaticForm w;
    period(w);
    // One row of A is enough to take all its bills of the period, the slip and its settlement
    // included.
    moveOut(w, {0});
    EXPECT_EQ(billsIn(*openCopy()), (QStringList{"A1", "A2", "A3", "A5", "A6"}));
    EXPECT_EQ(billsIn(db()), (QStringList{"A4", "B1", "B2"}));
    // The dataset holds the rows of its last open, so it is opened again to see the state after
    // the move.
    slips.open(open);
    EXPECT_EQ(rows(slips, {"SignNum", "UnCheckSignNum", "CheckSignNum"}), QStringList{"0.00 0.00 0.00"});
    EXPECT_EQ(db().scalar(QStringLiteral("select PosNum from GoodsCheck where Good_no = 'G1'")).toDouble(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_booking")), 0);
}

TEST_P(StaticTest, ASlipWhoseSettlementStaysIsNotMovedOutAndSaysSoInItsOwnWords)
{
    // A's slip of 3 of G1 in the period, settled for 2 after it.
    slipAndSettlement(3);
    // Taken before the click, so that the refusal can be checked against the complete list of
    // bills.
    const QStringList live = billsIn(db());
    const QString open = QStringLiteral("select SignNum, UnCheckSignNum, CheckSignNum from CustomerSign "
                                        "where CustomerNo = 'A' and GoodsNo = 'G1'");

    TStaticForm w;
    period(w);
    // The steps of moveOut() are repeated here because that helper expects the success message at
    // the end.
    QTest::mouseClick(w.SpeedButton6, Qt::LeftButton);
    w.dxDBGrid1->selectRows({0});
    // The refusal comes only after the target file has been chosen, so the save dialog belongs in
    // the script as well.
    ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "建议进行数据库备份，是否备份？", QMessageBox::No},
                          ExpectedDialog::saveFile(QStringLiteral(" 数据移出数据库... "), copyPath()),
                          {QMessageBox::NoIcon, AppTitle,
                           "签单 A5 的商品 G1 已经结帐，其签单结帐单据不在移出的单据之中，不能移出！\n"
                           "请选择包括该结帐单据的时段，把它们一并移出。"}};
    QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
    EXPECT_TRUE(boxes.done());
    // The refusal covers the whole move: A1, A2 and A3 stay too, although no settlement holds them
    // back.
    EXPECT_EQ(billsIn(db()), live);
    Dataset slips(&db());
    slips.open(open);
    EXPECT_EQ(rows(slips, {"SignNum", "UnCheckSignNum", "CheckSignNum"}), QStringList{"3.00 1.00 2.00"});
}

TEST_P(StaticTest, AFailedTrimOrRemovalLosesNothing)
{
    // A statement that fails the way a full disk or a dropped file would,
    // after the copy's lines are gone and before its bills are.
    const auto failingAt = [](const char *statement) {
        // The text is simplified first, so line breaks and repeated blanks in the form's SQL do
        // not hide a match. The prefixes end in "not in" or "in", which tells trimming the copy
        // from removing the moved bills.
        return [statement](const QString &sql, const QVariantList &) {
            if (sql.simplified().startsWith(QLatin1String(statement), Qt::CaseInsensitive))
                throw DbError(QStringLiteral("磁盘已满"));
        };
    };
    // A failure while trimming must leave no copy, since it would hold bills that were not chosen.
    // A failure while removing comes after the copy is complete, so the copy stays with A1 to A3
    // and the live database keeps them as well.
    const struct
    {
        const char *what;
        bool moveOut;
        bool onCopy;   // else on the live database
        const char *statement;
        const char *message;
        QStringList copied;   // empty: no copy left
    } cases[] = {
        {"move-out, trimming the copy", true, true, "delete from Out_Stock where Out_s_no not in", "数据移出出错，请再试。", {}},
        {"move-out, removing the moved bills", true, false, "delete from Out_Stock where Out_s_no in", "磁盘已满",
         {"A1", "A2", "A3"}},
        {"period export, trimming the copy", false, true, "delete from Out_Stock where Out_s_no not in",
         "数据导出出错，请再试。", {}},
    };
    const QStringList live = billsIn(db());
    const int lines = count(QStringLiteral("select count(*) from out_stock_item"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The second case leaves a copy behind, which would make the third find a file that its
        // own run did not write.
        QFile::remove(copyPath() + QStringLiteral(".mdb"));
        TStaticForm w;
        period(w);
        QTest::mouseClick(w.SpeedButton6, Qt::LeftButton);
        w.dxDBGrid1->selectRows({0, 1});
        // The copy's connection is opened only during the click, so its observer has to be set in
        // advance for connections still to come. The live connection is already open and takes one
        // directly.
        if (c.onCopy)
            Connection::setNewConnectionObserver(failingAt(c.statement));
        else
            db().setStatementObserver(failingAt(c.statement));
        // Clears both observers however the loop body is left, so that a failing statement cannot
        // leak into the next case or test.
        const auto restore = qScopeGuard([this] {
            Connection::setNewConnectionObserver({});
            db().setStatementObserver({});
        });
        if (c.moveOut) {
            ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "建议进行数据库备份，是否备份？", QMessageBox::No},
                                  ExpectedDialog::saveFile(QStringLiteral(" 数据移出数据库... "), copyPath()),
                                  {QMessageBox::NoIcon, AppTitle, QString::fromUtf8(c.message)}};
            QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
        } else {
            ScriptedDialogs boxes{ExpectedDialog::saveFile(QStringLiteral(" 数据导出数据库... "), copyPath()),
                                  {QMessageBox::NoIcon, AppTitle, QString::fromUtf8(c.message)}};
            QTest::mouseClick(w.SpeedButton7, Qt::LeftButton);
        }
        // openCopy() below opens a new connection, which should not carry the failing observer.
        Connection::setNewConnectionObserver({});
        EXPECT_EQ(billsIn(db()), live);
        EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item")), lines);
        EXPECT_EQ(QFile::exists(copyPath() + QStringLiteral(".mdb")), !c.copied.isEmpty());
        if (!c.copied.isEmpty()) {
            EXPECT_EQ(billsIn(*openCopy()), c.copied);
        }
    }
}

TEST_P(StaticTest, SwitchMovesTheProgramToAnotherShopsFile)
{
    // Another shop's file of an older build: it lacks a table we declare now.
    const QString file =
        shopFile("other.mdb", {QStringLiteral("insert into customer_master(cust_no, cust_name) values ('Z', '他店')"),
                               QStringLiteral("insert into SysSet(SysNo, [Value]) values ('JF', '250')"),
                               QStringLiteral("drop table Contact")});
    TStaticForm w;
    EXPECT_FALSE(w.SpeedButton5->isVisibleTo(&w));
    period(w);
    QTest::mouseClick(w.SpeedButton6, Qt::LeftButton);
    // The query has to be open now, or finding it closed after the switch would prove nothing.
    ASSERT_TRUE(w.ADOQuery1->isOpen());
    Connection *const held = &db();
    {
        ScriptedDialogs boxes{ExpectedDialog::openFile(QString(), file),
                              {QMessageBox::NoIcon, AppTitle, "设定数据库成功！"}};
        QTest::mouseClick(w.SpeedButton5, Qt::LeftButton);
    }
    // The same connection, which every window holds, now reads the other file.
    EXPECT_EQ(&db(), held);
    EXPECT_EQ(db().engine(), Engine::Sqlite);
    EXPECT_EQ(db().params().file, file);
    // Its rows came from the former database, so the switch closes the dataset and the user has to
    // query again.
    EXPECT_FALSE(w.ADOQuery1->isOpen());
    EXPECT_EQ(count(QStringLiteral("select count(*) from customer_master where cust_no = 'A'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from customer_master where cust_no = 'Z'")), 1);
    // The file was made without this table, so finding it shows that the switch grew the file to
    // the declared schema.
    EXPECT_TRUE(db().hasTable(QStringLiteral("Contact")));
    // Settings are read again from the new file, whose JF row holds 250, and the workstation gets
    // its row in Register there.
    EXPECT_EQ(DataModule1->JF, 250);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Register where ComputerNo = 'TEST-PC'")), 1);
    QTest::mouseClick(w.SpeedButton6, Qt::LeftButton);
    EXPECT_EQ(w.ADOQuery1->recordCount(), 0);
}

TEST_P(StaticTest, SwitchToAnUnusableFileKeepsTheDatabaseInUse)
{
    const QString missing = folder->file(QStringLiteral("missing.mdb"));
    const QString text = folder->file(QStringLiteral("notes.mdb"));
    {
        // An existing file that is no database. The block closes it, so the bytes are written out
        // before the form opens it.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    // Our schema but for one table the program cannot run without.
    const QString foreign = shopFile("foreign.mdb", {QStringLiteral("drop table Register")});
    // The temporary connection is gone when the call returns, so listing the tables does not keep
    // the file open.
    const auto tablesOf = [](const QString &file) {
        ConnectionParams p;
        p.file = file;
        return Connection(p).tableNames();
    };
    const QStringList foreignTables = tablesOf(foreign);
    // A setting read before the workstation's row is refused: the failed
    // switch must not leave it behind.
    const QString badSettings =
        shopFile("bad.mdb", {QStringLiteral("insert into SysSet(SysNo, [Value]) values ('DefaultJJ', '246')"),
                             QStringLiteral("create trigger refuse_workstations before insert on Register "
                                            "begin select raise(abort, 'no new workstations'); end")});
    // The files fail at successive stages: not there, not readable as a database, lacking a needed
    // table, and refusing the workstation's row after the settings were read.
    const struct
    {
        QString file;
        QString message;
        bool prefix;   // the rest is the engine's wording
    } cases[] = {
        {missing, QStringLiteral("无法打开数据库：文件 %1 不存在。").arg(missing), false},
        {text, QStringLiteral("无法打开数据库："), true},
        {foreign, QStringLiteral("文件 %1 不是本系统的数据库。").arg(foreign), false},
        {badSettings, QStringLiteral("no new workstations"), true},
    };
    const QString defaultJJ = DataModule1->DefaultJJ;
    TStaticForm w;
    period(w);
    QTest::mouseClick(w.SpeedButton6, Qt::LeftButton);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        {
            ScriptedDialogs boxes{ExpectedDialog::openFile(QString(), c.file),
                                  c.prefix ? ExpectedDialog::startingWith(QMessageBox::NoIcon, AppTitle, c.message)
                                           : ExpectedDialog(QMessageBox::NoIcon, AppTitle, c.message)};
            QTest::mouseClick(w.SpeedButton5, Qt::LeftButton);
        }
        // Checked after every refused file: same engine, customer A still there, and the open
        // query still holding its 3 rows.
        EXPECT_EQ(db().engine(), engine());
        EXPECT_EQ(count(QStringLiteral("select count(*) from customer_master where cust_no = 'A'")), 1);
        EXPECT_EQ(w.ADOQuery1->recordCount(), 3);
    }
    // SQLite by default creates a file that it is asked to open, so a mere attempt on the missing
    // path could have left an empty one.
    EXPECT_FALSE(QFile::exists(missing));
    // Refused untouched: never grown to our schema.
    EXPECT_EQ(tablesOf(foreign), foreignTables);
    EXPECT_EQ(DataModule1->DefaultJJ, defaultJJ);

    ScriptedDialogs cancel{ExpectedDialog::openFile(QString(), QString())};
    QTest::mouseClick(w.SpeedButton5, Qt::LeftButton);
    EXPECT_TRUE(w.ADOQuery1->isOpen());
}

TEST_P(StaticTest, ImportMergesListedTablesKeyByKeyWithColumnsByName)
{
    // Another shop's file with our customer table.
    const QString file = folder->file(QStringLiteral("source.mdb"));
    {
        ConnectionParams p;
        p.file = file;
        Connection source(p);
        const Schema &schema = Schema::instance();
        // Only the customer table is created, so the source is far from a full database of ours;
        // import needs just the tables that Contact lists.
        for (const QString &s : schema.createStatements(source.dialect(), *schema.table(QStringLiteral("customer_master"))))
            source.exec(s);
        // The columns are named in another order than in our queries, so copying by position would
        // put phone numbers where customer numbers belong.
        source.exec(QStringLiteral("insert into customer_master(cust_phone, cust_name, cust_no) "
                                   "values (null, '甲新', 'A'), ('777', '丙', 'C')"));
    }
    const auto names = [this] {
        Dataset d(&db());
        d.open(QStringLiteral("select cust_no, cust_name, cust_phone from customer_master where cust_no <> '999999999' "
                              "order by cust_no"));
        return rows(d, {"cust_no", "cust_name", "cust_phone"});
    };
    const QStringList before = names();
    TStaticForm w;
    EXPECT_FALSE(w.SpeedButton4->isVisibleTo(&w));

    // A listed table our schema does not hold: nothing changes.
    db().exec(QStringLiteral("insert into Contact(TableName, DeleteIndex) values ('customer_master', 'cust_no'), "
                             "('NoSuch', 'x')"));
    {
        // customer_master is importable and listed beside the unknown table, so the unchanged
        // names show that no part of it was kept when the import failed.
        ScriptedDialogs boxes{ExpectedDialog::openFile(QStringLiteral("导入的源数据库..."), file),
                              {QMessageBox::NoIcon, AppTitle, "导入失败，请重试。"}};
        QTest::mouseClick(w.SpeedButton4, Qt::LeftButton);
    }
    EXPECT_EQ(names(), before);

    db().exec(QStringLiteral("delete from Contact where TableName = 'NoSuch'"));
    {
        ScriptedDialogs boxes{ExpectedDialog::openFile(QStringLiteral("导入的源数据库..."), file),
                              {QMessageBox::NoIcon, AppTitle, "导入成功！"}};
        QTest::mouseClick(w.SpeedButton4, Qt::LeftButton);
    }
    // The source wins key by key; B, which it lacks, stays; a null takes the default.
    EXPECT_EQ(names(), (QStringList{"A 甲新 -", "B 乙 555", "C 丙 777"}));
    // The busy cursor must be gone after the failed import as well as after the successful one.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

QUOM_INSTANTIATE_ENGINES(StaticTest);
}
