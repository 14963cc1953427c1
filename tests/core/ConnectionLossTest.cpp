#include <QFile>
#include <functional>
#include <gtest/gtest.h>

#include "platform/db/Dataset.h"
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
    const auto failsLost = [](const char *what, const std::function<void()> &operation) {
        try {
            operation();
            ADD_FAILURE() << what << " went through";
        } catch (const DbError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(Lost)) << what;
        }
    };
    const auto save = [this](const char *no, const std::function<void()> &midway = {}) {
        Transaction tx(db());
        db().exec(QStringLiteral("insert into out_stock(out_s_no) values (?)"), {QString::fromLatin1(no)});
        if (midway)
            midway();
        db().exec(QStringLiteral("insert into out_stock_item(out_s_no, out_s_item_no) values (?, '1')"),
                  {QString::fromLatin1(no)});
        tx.commit();
    };
    const auto bills = [this] { return count(QStringLiteral("select count(*) from out_stock")); };

    // Lost in the middle of a save: the save fails whole, with a clear message.
    failsLost("the save", [&] { save("G1", [this] { endSession(); }); });
    EXPECT_EQ(bills(), 0);

    // Lost while idle: the first statement fails, the next one works.
    endSession();
    failsLost("the statement", [this] { db().scalar(QStringLiteral("select count(*) from out_stock")); });
    save("G2");
    EXPECT_EQ(bills(), 1);

    // A read kept prepared on the ended session is prepared again on the new one.
    const auto read = [this] {
        Dataset q(&db());
        q.open(QStringLiteral("select out_s_no from out_stock where out_s_no = ?"), {QStringLiteral("G2")});
        return q.recordCount();
    };
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(read(), 1);
    endSession();
    failsLost("the read", read);
    EXPECT_EQ(read(), 1);

    // Lost while idle, and a save is the next thing: the server's own words
    // on the failed begin carry no state of the loss.
    endSession();
    failsLost("the save after the loss", [&] { save("G3"); });
    save("G4");
    EXPECT_EQ(bills(), 2);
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
