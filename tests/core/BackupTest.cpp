/*
 * Checks backups by restoring them and comparing text: the bills, lines and member totals of the
 * live database are written out as one string, and the restored copy must give the same string.
 * How a copy is opened depends on the engine, since an SQLite backup is itself a database file
 * while a PostgreSQL one has to go through pg_restore into a scratch database. The remaining tests
 * cover failed backups and the manual path with its dialogs.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include "BillStoreFixture.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

namespace {

// What a restored copy must hold: the bills, their lines and the totals.
QString contents(Connection &db)
{
    // One dataset serves the three queries in turn. Each has a fixed order, so two databases
    // holding the same rows give the same text however the rows are stored.
    Dataset rows(&db);
    QStringList out;
    rows.open(QStringLiteral("select out_s_no, out_s_type, out_s_cust_no, out_s_amount, out_s_time, [Delete] "
                             "from out_stock order by out_s_no"));
    for (rows.first(); !rows.eof(); rows.next())
        out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(rows.asString(QStringLiteral("out_s_no")), rows.asString(QStringLiteral("out_s_type")),
                        rows.asString(QStringLiteral("out_s_cust_no")),
                        rows.asMoney(QStringLiteral("out_s_amount")).toString(),
                        rows.asDateTime(QStringLiteral("out_s_time")).toString(Qt::ISODate),
                        rows.asString(QStringLiteral("Delete")));
    // The line number is used only for sorting, which keeps the lines of a bill in a stable order.
    rows.open(QStringLiteral("select out_s_no, out_s_good_no, out_s_num from out_stock_item order by out_s_no, out_s_item_no"));
    for (rows.first(); !rows.eof(); rows.next())
        out << QStringLiteral("%1 %2 %3")
                   .arg(rows.asString(QStringLiteral("out_s_no")), rows.asString(QStringLiteral("out_s_good_no")))
                   .arg(rows.asFloat(QStringLiteral("out_s_num")));
    rows.open(QStringLiteral("select cust_no, ConsumeAmount, LeftAmount from customer_master order by cust_no"));
    for (rows.first(); !rows.eof(); rows.next())
        out << QStringLiteral("%1 %2 %3")
                   .arg(rows.asString(QStringLiteral("cust_no")), rows.asMoney(QStringLiteral("ConsumeAmount")).toString(),
                        rows.asMoney(QStringLiteral("LeftAmount")).toString());
    return out.join(QLatin1Char('\n'));
}

class BackupTest : public BillStoreTest
{
protected:
    void addSale(const char *no, const char *amount, const char *live = "Online")
    {
        BillRow b;
        b.no = QString::fromLatin1(no);
        b.amount = amount;
        b.live = QString::fromLatin1(live);
        addBill(b);
        addLine(b.no, QStringLiteral("00001"), QStringLiteral("G1"), 2.5);
    }

    // Restores the backup into a fresh database of the engine and reads it back.
    QString restored(const QString &file)
    {
        // The backup can be opened directly as a database, with no restore step.
        if (engine() == Engine::Sqlite) {
            ConnectionParams p;
            p.file = file;
            Connection copy(p);
            return contents(copy);
        }
        ConnectionParams p = folder->params();
        const QString original = p.database;
        p.database = original + QStringLiteral("_restored");
        // A run that stopped early may have left the scratch database behind, and creating it
        // again would then fail.
        db().exec(QStringLiteral("drop database if exists %1").arg(p.database));
        db().exec(QStringLiteral("create database %1").arg(p.database));
        QProcess restore;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // pg_restore takes no password as an argument. It reads this variable, so it does not stop
        // to prompt for one.
        env.insert(QStringLiteral("PGPASSWORD"), p.password);
        restore.setProcessEnvironment(env);
        // Without --exit-on-error pg_restore carries on past failed statements. --no-owner leaves
        // the restored objects with the connecting user, so the roles of the source database are
        // not needed.
        restore.start(QStringLiteral("pg_restore"),
                      {QStringLiteral("--no-owner"), QStringLiteral("--exit-on-error"), QStringLiteral("--host=%1").arg(p.host),
                       QStringLiteral("--port=%1").arg(p.port), QStringLiteral("--username=%1").arg(p.user),
                       QStringLiteral("--dbname=%1").arg(p.database), file});
        // -1 waits without a time limit; the default would give up after 30 seconds, before a slow
        // restore had an exit code.
        restore.waitForFinished(-1);
        EXPECT_EQ(restore.exitCode(), 0) << restore.readAllStandardError().toStdString();
        QString result;
        {
            // The inner scope closes this connection before the database is dropped. The drop runs
            // over db(), which is connected to the original, because PostgreSQL refuses to drop
            // the database a session is using.
            Connection copy(p);
            result = contents(copy);
        }
        db().exec(QStringLiteral("drop database %1 with (force)").arg(p.database));
        return result;
    }

    QString backupFile() const { return folder->file(QStringLiteral("Back/QUOMBACK.MDB")); }
};

}

TEST_P(BackupTest, ABackupRestoresToTheSameRowsAndReplacesTheLastOne)
{
    // The folder has to exist first: a backup into a missing folder fails, as the next test shows.
    QDir(folder->path()).mkpath(QStringLiteral("Back"));
    addGoods(QStringLiteral("G1"));
    addMember(QStringLiteral("M001"), "123.45", "-80");
    addSale("DG20260301001", "50");
    // An Offline bill is included because the backup must carry such bills as well as the Online
    // ones.
    addSale("DG20260301002", "70", "Offline");
    const QString before = contents(db());
    // Guards the comparison below, which two empty strings would also pass. The balance given as
    // -80 reads back as -80.00.
    ASSERT_TRUE(before.contains(QStringLiteral("M001 123.45 -80.00")));

    ASSERT_TRUE(DataModule1->BackupDatabaseTo(backupFile()));
    EXPECT_EQ(restored(backupFile()), before);

    // The third bill makes the data differ from the first backup, so an old file left in place
    // under the same name would lack DG20260301003 and fail.
    addSale("DG20260301003", "20");
    ASSERT_TRUE(DataModule1->BackupDatabaseTo(backupFile()));
    const QString after = restored(backupFile());
    EXPECT_EQ(after, contents(db()));
    EXPECT_TRUE(after.contains(QStringLiteral("DG20260301003")));
    EXPECT_EQ(QDir(folder->file(QStringLiteral("Back"))).entryList(QDir::Files), QStringList{QStringLiteral("QUOMBACK.MDB")})
        << "nothing but the backup is left behind";
}

TEST_P(BackupTest, AFailedBackupIsReportedAndWritesNothing)
{
    // The parent folder is never created, so the file cannot be opened for writing on either
    // engine.
    const QString unwritable = folder->file(QStringLiteral("no such folder/QUOMBACK.MDB"));
    EXPECT_FALSE(DataModule1->BackupDatabaseTo(unwritable));
    EXPECT_FALSE(QFile::exists(unwritable));

    if (engine() == Engine::Sqlite) {
        // A backup over the open database file itself is refused; the
        // database keeps taking saves that the next start sees.
        const QString live = db().params().file;
        EXPECT_FALSE(DataModule1->BackupDatabaseTo(live));
        addSale("DG20260301001", "50");
        ConnectionParams p;
        p.file = live;
        // A second connection reads the file from disk, so the count of 1 shows that the sale
        // saved after the refusal really reached it.
        Connection nextStart(p);
        EXPECT_EQ(nextStart.scalar(QStringLiteral("select count(*) from out_stock")).toInt(), 1);
    }

    ScriptedDialogs boxes{ExpectedDialog::saveFile(QStringLiteral("另存为"), unwritable)};
    try {
        // The path with the file dialog raises DbError on failure, where BackupDatabaseTo returns
        // false for the same unwritable file.
        DataModule1->BackupDatabase();
        ADD_FAILURE() << "a failed backup must raise its error";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("数据库备份失败，请确定设置数据库备份路径是否正确,或磁盘空间不足"));
    }
}

TEST_P(BackupTest, TheManualBackupAsksForAFileAndTellsWhenDone)
{
    {
        ScriptedDialogs cancelled{ExpectedDialog::saveFile(QStringLiteral("另存为"), QString())};
        // Cancelling the file dialog returns false without raising an error, so callers can tell
        // it from a failed backup.
        EXPECT_FALSE(DataModule1->BackupDatabase());
    }
    const QString file = folder->file(QStringLiteral("manual.bak"));
    // The two dialogs are listed in the order they appear: the file choice, then the success
    // message once the backup is written.
    ScriptedDialogs boxes{ExpectedDialog::saveFile(QStringLiteral("另存为"), file),
                          {QMessageBox::NoIcon, AppTitle, "数据库备份成功"}};
    EXPECT_TRUE(DataModule1->BackupDatabase());
    EXPECT_TRUE(QFile::exists(file));
}

QUOM_INSTANTIATE_ENGINES(BackupTest);
