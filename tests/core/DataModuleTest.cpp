#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

#include "core/GoodsCheckSql.h"
#include "platform/db/Schema.h"
#include "tests/support/CoreFixture.h"

namespace {
class DataModuleTest : public CoreTest
{
protected:
    void addGoods(const QString &code)
    {
        db().exec(QStringLiteral("insert into good_master(good_no, good_name, good_costprice) values (?, ?, 1)"),
                  {code, code});
    }
    double counter(const QString &goods, const QString &site, const char *column)
    {
        return db().scalar(QStringLiteral("select %1 from GoodsCheck where Good_no = ? and [Position] = ?")
                               .arg(QString::fromLatin1(column)),
                           {goods, site})
            .toDouble();
    }
    // Runs a start's step on its own connection while this connection's
    // transaction holds what the step needs, commits that transaction once
    // the step waits for it, and gives what the step threw, if anything.
    QString whileHeld(Transaction &held, const std::function<void(Connection &)> &step)
    {
        std::atomic<bool> done = false;
        QString failure;
        std::thread starting([&, params = folder->params()] {
            try {
                Connection db(params);
                step(db);
            } catch (const std::exception &e) {
                failure = errorText(e);
            }
            done = true;
        });
        // On the server the step waits for the held row; the embedded engine
        // lets it wait for the write lock.
        if (engine() == Engine::Postgres) {
            Connection watch(folder->params());
            while (!done && watch.scalar(QStringLiteral("select count(*) from pg_stat_activity where datname = "
                                                        "current_database() and wait_event_type = 'Lock'"))
                                    .toInt()
                                == 0)
                QThread::msleep(10);
        }
        held.commit();
        starting.join();
        return failure;
    }
};
}

TEST_P(DataModuleTest, FirstStartRegistersTheWorkstationAndZeroesCounters)
{
    EXPECT_EQ(DataModule1->Head, QStringLiteral("D"));
    EXPECT_EQ(DataModule1->Position, QStringLiteral("门市1"));
    EXPECT_EQ(DataModule1->ComputerNo, QStringLiteral("TEST-PC"));
    EXPECT_EQ(DataModule1->LoginNo, QStringLiteral("KWEZ"));
    EXPECT_EQ(DataModule1->TreeSeparator, QStringLiteral("  "));
    EXPECT_TRUE(DataModule1->UseHead);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Register where ComputerNo = 'TEST-PC'")), 1);

    // A stored letter and site are read back; new goods get zero rows at every
    // site, and counters already kept are left alone.
    db().exec(QStringLiteral("update Register set Head = 'E', [Position] = '门市2'"));
    addGoods(QStringLiteral("G1"));
    startDataModule();
    EXPECT_EQ(DataModule1->Head, QStringLiteral("E"));
    EXPECT_EQ(DataModule1->Position, QStringLiteral("门市2"));
    db().exec(QStringLiteral("update GoodsCheck set PosNum = 5 where Good_no = 'G1'"));
    addGoods(QStringLiteral("G2"));
    startDataModule(QStringLiteral("OTHER-PC"));   // a new counter brings site 门市1
    EXPECT_EQ(count(QStringLiteral("select count(*) from GoodsCheck")), 4);
    EXPECT_EQ(counter(QStringLiteral("G1"), QStringLiteral("门市2"), "PosNum"), 5.0);
    EXPECT_EQ(counter(QStringLiteral("G2"), QStringLiteral("门市1"), "InNum"), 0.0);
    startDataModule(QStringLiteral("OTHER-PC"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from GoodsCheck")), 4);

    // A letter cleared in the settings window is the shop's choice, not a
    // failed start: the counter still starts, and numbers without a letter.
    db().exec(QStringLiteral("update Register set Head = '' where ComputerNo = 'OTHER-PC'"));
    EXPECT_TRUE(startDataModule(QStringLiteral("OTHER-PC")).usable());
    EXPECT_EQ(DataModule1->Head, QString());
    EXPECT_EQ(DataModule1->Position, QStringLiteral("门市1"));
}

TEST_P(DataModuleTest, DatabaseOfAnEarlierBuildGainsWhatItLacksAndKeepsItsRows)
{
    addGoods(QStringLiteral("G1"));
    db().exec(QStringLiteral("insert into out_stock(out_s_no, out_s_cust_no, out_s_type, out_s_amount) "
                             "values ('G001', '999999999', '正常', 12.5)"));
    // What an earlier build made: no booking record, no points-card column,
    // no time index, and a numbering row the shop deleted.
    db().exec(QStringLiteral("drop table out_stock_booking"));
    db().exec(QStringLiteral("alter table out_stock drop column ScoreCardNo"));
    const QString timeIndex = Schema::indexName(QStringLiteral("out_stock"), {QStringLiteral("out_s_time")});
    db().exec(QStringLiteral("drop index %1").arg(timeIndex));
    db().exec(QStringLiteral("delete from TableInfo where TableName = 'In_Stock'"));
    const int menuRows = count(QStringLiteral("select count(*) from AppObject"));
    // The goods' stock was kept in whole numbers; the embedded engine keeps
    // any number whatever a column's declared type.
    if (engine() == Engine::Postgres)
        db().exec(QStringLiteral("alter table good_master alter column good_stock type integer"));
    db().exec(QStringLiteral("update good_master set good_stock = 100"));

    ASSERT_TRUE(startDataModule().usable()) << dataModule->startupError().toStdString();
    EXPECT_TRUE(db().hasTable(QStringLiteral("out_stock_booking")));
    EXPECT_TRUE(db().columnNames(QStringLiteral("out_stock")).contains(QStringLiteral("ScoreCardNo"), Qt::CaseInsensitive));
    EXPECT_TRUE(db().indexNames().contains(timeIndex, Qt::CaseInsensitive));
    db().exec(QStringLiteral("insert into out_stock_booking(out_s_no, BookNo) values ('G001', 0)"));
    // Rows stay as they were; seed rows are a new database's only.
    EXPECT_EQ(db().scalar(QStringLiteral("select out_s_amount from out_stock where out_s_no = 'G001'")).toDouble(), 12.5);
    EXPECT_TRUE(db().scalar(QStringLiteral("select ScoreCardNo from out_stock where out_s_no = 'G001'")).isNull());
    EXPECT_EQ(count(QStringLiteral("select count(*) from TableInfo where TableName = 'In_Stock'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from AppObject")), menuRows);
    EXPECT_EQ(count(QStringLiteral("select count(*) from GoodsCheck where Good_no = 'G1'")), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select good_stock from good_master")).toDouble(), 100.0);
    db().exec(QStringLiteral("update good_master set good_stock = good_stock - ?"), {0.4});
    EXPECT_EQ(db().scalar(QStringLiteral("select good_stock from good_master")).toDouble(), 99.6);
}

TEST_P(DataModuleTest, CountersStartingTogetherBothAddTheMissingCounterRows)
{
    addGoods(QStringLiteral("G1"));
    addGoods(QStringLiteral("G2"));
    // Another counter's start has added G1's row at the site and not yet
    // committed when this one looks for missing rows.
    Transaction other(db());
    db().exec(QStringLiteral("insert into GoodsCheck(Good_no, [Position], InNum, PosNum, BadNum, WorkShopNum) "
                             "values ('G1', '门市9', 0, 0, 0, 0)"));
    EXPECT_EQ(whileHeld(other, [](Connection &db) { GoodsCheckSql::addMissing(db, QStringLiteral("门市9")); }),
              QString());
    EXPECT_EQ(count(QStringLiteral("select count(*) from GoodsCheck where [Position] = '门市9'")), 2);
}

TEST_P(DataModuleTest, ProgramsStartingTogetherOnANewComputerBothFindItsRow)
{
    // The other program has added the computer's row and not yet committed
    // when this one finds none and adds its own.
    Transaction other(db());
    db().exec(QStringLiteral("insert into Register(ComputerNo, Head, [Position]) values ('NEW-PC', 'E', '门市2')"));
    TDataModule1::Workstation found;
    EXPECT_EQ(whileHeld(other,
                        [&](Connection &db) { found = TDataModule1::registerWorkstation(db, QStringLiteral("NEW-PC")); }),
              QString());
    EXPECT_EQ(found.Head, QStringLiteral("E"));
    EXPECT_EQ(found.Position, QStringLiteral("门市2"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Register where ComputerNo = 'NEW-PC'")), 1);
}

TEST_P(DataModuleTest, EmptySettingsTableGivesTheDefaults)
{
    db().exec(QStringLiteral("delete from SysSet"));
    const TDataModule1 &dm = startDataModule();
    EXPECT_EQ(dm.DefaultJE.toString(), QStringLiteral("20.00"));
    EXPECT_EQ(dm.DefaultJJ, QStringLiteral("135"));
    EXPECT_EQ(dm.DefaultCXGG, QStringLiteral("0135"));
    EXPECT_EQ(dm.JF, 100);
    EXPECT_FALSE(dm.UseCashBox);
    EXPECT_FALSE(dm.ConfirmCode);
    EXPECT_EQ(dm.PrintCopies, 1);
    EXPECT_EQ(dm.UsePF, 0);
    EXPECT_FALSE(dm.Preview);
    EXPECT_EQ(dm.NOOrder, 1);
    EXPECT_EQ(dm.Remind, 0);
    EXPECT_EQ(dm.BirthdayRemind, 10);
    EXPECT_EQ(dm.ZLRemind, 30);
    EXPECT_EQ(dm.RemindFrequency, 30);
    EXPECT_EQ(dm.Refresh, 0);
    EXPECT_EQ(dm.Version, QStringLiteral("VS"));
    EXPECT_EQ(dm.DBType, engine() == Engine::Postgres ? QStringLiteral("SQLSERVER") : QStringLiteral("ACCESS"));
    EXPECT_EQ(dm.DateOffset, engine() == Engine::Postgres ? -2 : 0);
}

TEST_P(DataModuleTest, StoredSettingsAreConverted)
{
    const struct { const char *key, *value; } rows[] = {
        {"DefaultJE", "35.5"}, {"UseCashBox", "2"}, {"ConfirmCode", "0"}, {"Copy", "3"}, {"Preview", "1"},
        {"NOOrder", "0"}, {"ZLRemind", "7"},
    };
    for (const auto &r : rows)
        db().exec(QStringLiteral("insert into SysSet(SysNo, [Value]) values (?, ?)"),
                  {QString::fromLatin1(r.key), QString::fromLatin1(r.value)});
    const TDataModule1 &dm = startDataModule();
    EXPECT_EQ(dm.DefaultJE.toString(), QStringLiteral("35.50"));
    EXPECT_TRUE(dm.UseCashBox);
    EXPECT_FALSE(dm.ConfirmCode);
    EXPECT_EQ(dm.PrintCopies, 3);
    EXPECT_TRUE(dm.Preview);
    EXPECT_EQ(dm.NOOrder, 0);
    EXPECT_EQ(dm.ZLRemind, 7);
    EXPECT_EQ(dm.Version, QStringLiteral("VS3"));
}

TEST_P(DataModuleTest, AnUnreadableSettingFallsBackToItsDefaultAndTheStartGoesOn)
{
    db().exec(QStringLiteral("insert into SysSet(SysNo, [Value]) values ('JF', '50'), ('Copy', '1,000'), "
                             "('DefaultJE', '二十'), ('UseCashBox', ''), ('BirthdayRemind', '7')"));
    const TDataModule1 &dm = startDataModule();   // no box: a box would fail the test
    EXPECT_TRUE(dm.usable()) << dm.startupError().toStdString();
    EXPECT_EQ(dm.JF, 50);
    EXPECT_EQ(dm.PrintCopies, 1);
    EXPECT_EQ(dm.DefaultJE.toString(), QStringLiteral("20.00"));
    EXPECT_FALSE(dm.UseCashBox);
    EXPECT_EQ(dm.BirthdayRemind, 7);   // the keys after the bad ones are read
    EXPECT_EQ(dm.Head, QStringLiteral("D"));
}

TEST_P(DataModuleTest, NameWithQuoteIsStoredAndFound)
{
    const QString name = QStringLiteral("O'Neil's \"shop\"; drop table Register; --");
    db().exec(QStringLiteral("insert into good_master(good_no, good_name) values (?, ?)"), {QStringLiteral("Q1"), name.left(24)});
    DataModule1->OpenQuery(QStringLiteral("select good_no from good_master where good_name = ?"), DataModule1->ADOQFree,
                           {name.left(24)});
    EXPECT_EQ(DataModule1->ADOQFree->asString(QStringLiteral("good_no")), QStringLiteral("Q1"));
    EXPECT_TRUE(db().hasTable(QStringLiteral("Register")));
}

TEST_P(DataModuleTest, ServerTimeComesFromTheDatabase)
{
    const QDateTime server = DataModule1->GetServerTime();
    const QDateTime local = QDateTime::currentDateTime();
    ASSERT_TRUE(server.isValid());
    EXPECT_LE(qAbs(server.secsTo(local)), 5);
    EXPECT_EQ(server.time().msec(), 0);
}

TEST_P(DataModuleTest, UnreachableDatabaseEndsStartUp)
{
    folder->setBootKey(QStringLiteral("LoginInfo"), QStringLiteral("DBType"), QStringLiteral("SQLSERVER"));
    folder->setBootKey(QStringLiteral("server"), QStringLiteral("Data_Source"), QStringLiteral("127.0.0.1:1"));
    folder->setBootKey(QStringLiteral("SystemSet"), QStringLiteral("COPYRIGHT"), QStringLiteral("某某影楼"));
    std::unique_ptr<TDataModule1> dm;
    {
        ScriptedDialogs boxes{ExpectedDialog::startingWith(QMessageBox::Critical, AppTitle, "无法打开数据库")};
        dataModule.reset();
        dm = std::make_unique<TDataModule1>(folder->path());
        EXPECT_EQ(boxes.seenKinds(), QList<Dialogs::Kind>{Dialogs::Kind::ApplicationError});
    }
    EXPECT_FALSE(dm->usable());
    // The server is reached before the copyright line is read, and the day
    // offset is set only on a connection.
    EXPECT_EQ(dm->DBType, QStringLiteral("SQLSERVER"));
    EXPECT_EQ(dm->DateOffset, 0);
    EXPECT_TRUE(dm->COPYRIGHT.isEmpty());
}

TEST_P(DataModuleTest, WorkstationNameWithBlanksNamesTheServerSession)
{
    if (engine() != Engine::Postgres)
        return;   // the name only travels to a server
    folder->setBootKey(QStringLiteral("server"), QStringLiteral("workstation_id"), QStringLiteral("counter 2's"));
    ASSERT_TRUE(startDataModule().usable());
    EXPECT_EQ(db().scalar(QStringLiteral("select application_name from pg_stat_activity where pid = pg_backend_pid()"))
                  .toString(),
              QStringLiteral("counter 2's"));
}

TEST(DataModuleStart, AnUnopenableFileStopsAtTheFirstQuery)
{
    TestProgramFolder folder(Engine::Sqlite);
    folder.setBootKey(QStringLiteral("SystemSet"), QStringLiteral("COPYRIGHT"), QStringLiteral("某某影楼"));
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("QUOM.mdb"))));
    ScriptedDialogs boxes{ExpectedDialog::startingWith(QMessageBox::Critical, AppTitle, "")};
    TDataModule1::Options options;
    options.computerNo = QStringLiteral("TEST-PC");
    TDataModule1 dm(folder.path(), options);
    EXPECT_EQ(boxes.seenKinds(), QList<Dialogs::Kind>{Dialogs::Kind::ApplicationError});
    EXPECT_FALSE(dm.usable());
    // The embedded file opens with the numbering table's query: what was
    // read before it stays, nothing after it is read.
    EXPECT_EQ(dm.COPYRIGHT, QStringLiteral("某某影楼"));
    EXPECT_EQ(dm.TreeSeparator, QStringLiteral("  "));
    EXPECT_EQ(dm.TableInfoList.Head, nullptr);
    EXPECT_TRUE(dm.ComputerNo.isEmpty());
    EXPECT_TRUE(dm.LoginNo.isEmpty());
}

QUOM_INSTANTIATE_ENGINES(DataModuleTest);

// The program's folder as the build lays it: the installation settings the
// README names are there to be changed, readable by the shop's account only,
// and say what the program assumes without them.
TEST(DataModuleStart, TheLaidOutFolderHoldsThePrivateInstallationSettings)
{
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    QProcess layout;
    layout.start(QStringLiteral(QUOM_CMAKE_COMMAND),
                 {QStringLiteral("-DSOURCE=" QUOM_RESOURCES_DIR), QStringLiteral("-DTARGET=") + program.path(),
                  QStringLiteral("-P"), QStringLiteral(QUOM_LAYOUT_SCRIPT)});
    ASSERT_TRUE(layout.waitForFinished(-1));
    ASSERT_EQ(layout.exitCode(), 0) << layout.readAllStandardError().toStdString();

    const QString file = QDir(program.path()).filePath(QStringLiteral("ini/install.ini"));
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    const InstallSettings laid = InstallSettings::read(ProgramFolder(program.path()));
    const InstallSettings builtIn;
    EXPECT_EQ(laid.ServerUser, builtIn.ServerUser);
    EXPECT_EQ(laid.ServerPassword, builtIn.ServerPassword);
    EXPECT_EQ(laid.AccessPassword, builtIn.AccessPassword);
    EXPECT_EQ(laid.ServiceCode, builtIn.ServiceCode);
    EXPECT_EQ(laid.AdminCode, builtIn.AdminCode);
    EXPECT_EQ(laid.AdminPassword, builtIn.AdminPassword);
}
