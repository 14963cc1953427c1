#include <QFile>
#include <gtest/gtest.h>

#include "platform/db/DbError.h"
#include "tests/support/CoreFixture.h"

namespace {
class ConnectionLossTest : public CoreTest
{
protected:
    // Ends the data module's server session, as a server restart does.
    void endSession()
    {
        const int pid = db().scalar(QStringLiteral("select pg_backend_pid()")).toInt();
        Connection admin(folder->params());
        ASSERT_TRUE(admin.scalar(QStringLiteral("select pg_terminate_backend(?, 60000)"), {pid}).toBool());
    }
    static constexpr const char *Lost = "与数据库服务器的连接已断开，本次操作没有完成，也没有保存任何内容。请重试。";
};
}

TEST_P(ConnectionLossTest, TheOperationThatMeetsALostConnectionFailsAndTheNextOneConnectsAgain)
{
    if (engine() != Engine::Postgres)
        GTEST_SKIP() << "the embedded database has no connection to lose";
    // Lost in the middle of a save: the save fails whole, with a clear message.
    try {
        Transaction tx(db());
        db().exec(QStringLiteral("insert into out_stock(out_s_no) values ('G1')"));
        endSession();
        db().exec(QStringLiteral("insert into out_stock_item(out_s_no, out_s_item_no) values ('G1', '1')"));
        tx.commit();
        ADD_FAILURE() << "the save went through";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(Lost));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock")), 0);

    // Lost while idle: the first statement fails, the next one works.
    endSession();
    try {
        db().scalar(QStringLiteral("select count(*) from out_stock"));
        ADD_FAILURE() << "the statement went through";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(Lost));
    }
    {
        Transaction tx(db());
        db().exec(QStringLiteral("insert into out_stock(out_s_no) values ('G2')"));
        tx.commit();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock")), 1);

    // Lost while idle, and a save is the next thing: the server's own words
    // on the failed begin carry no state of the loss.
    endSession();
    try {
        Transaction tx(db());
        db().exec(QStringLiteral("insert into out_stock(out_s_no) values ('G3')"));
        tx.commit();
        ADD_FAILURE() << "the save went through";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(Lost));
    }
    {
        Transaction tx(db());
        db().exec(QStringLiteral("insert into out_stock(out_s_no) values ('G4')"));
        tx.commit();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock")), 2);
}

TEST_P(ConnectionLossTest, TheShopsFilesAreReadableByItsAccountOnly)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
        | QFileDevice::WriteOther;
    // An install file as an earlier installation left it.
    QFile::setPermissions(folder->file(QStringLiteral("ini/install.ini")),
                          QFile::permissions(folder->file(QStringLiteral("ini/install.ini"))) | QFileDevice::ReadOther);
    startDataModule();
    QStringList files{QStringLiteral("ini/install.ini"), QStringLiteral("backup.mdb")};
    if (engine() == Engine::Sqlite)
        files << QStringLiteral("QUOM.mdb") << QStringLiteral("QUOM.mdb-wal") << QStringLiteral("QUOM.mdb-shm");
    ASSERT_TRUE(DataModule1->BackupDatabaseTo(folder->file(QStringLiteral("backup.mdb"))));
    for (const QString &f : files) {
        SCOPED_TRACE(f.toStdString());
        ASSERT_TRUE(QFile::exists(folder->file(f)));
        EXPECT_EQ(QFile::permissions(folder->file(f)) & others, QFileDevice::Permissions());
    }
}

QUOM_INSTANTIATE_ENGINES(ConnectionLossTest);
