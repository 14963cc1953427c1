#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "core/DataModule.h"
#include "platform/base/IniFile.h"
#include "platform/db/Connection.h"
#include "tests/support/Engines.h"

// The README's restore of a server backup, typed as written into a shell.
// It runs on a server the test starts for itself: the databases the README
// names (QUOM among them) may be a shop's own on the server of the others.
namespace {

// The command blocks of the server part of "Backups and restoring", as the
// README shows them: a restore, the list of connected counters, the swap.
struct RestoreBlocks
{
    QString restore, connected, swap;
};

RestoreBlocks readmeBlocks()
{
    QFile file(QStringLiteral(QUOM_README));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype from = text.indexOf(QStringLiteral("On the server (PostgreSQL) a backup is"));
    const qsizetype to = text.indexOf(QStringLiteral("\n## "), from);
    QStringList blocks;
    bool inBlock = false;
    for (const QString &line : text.mid(from, to - from).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("    "))) {
            if (!inBlock)
                blocks << QString();
            blocks.last() += line.mid(4) + QLatin1Char('\n');
            inBlock = true;
        } else if (!line.isEmpty()) {
            inBlock = false;
        }
    }
    RestoreBlocks found;
    for (const QString &block : blocks) {
        QString &slot = block.contains(QLatin1String("pg_restore"))         ? found.restore
                        : block.contains(QLatin1String("pg_stat_activity")) ? found.connected
                                                                            : found.swap;
        slot += block;
    }
    return found;
}

// A shell a person types into: the README's lines run as written, sudo -u
// postgres standing for the server's superuser.
class Shell
{
public:
    Shell(const QString &folder, int port)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &name : env.keys())
            if (name.startsWith(QLatin1String("PG")))
                env.remove(name);
        env.insert(QStringLiteral("PGHOST"), QStringLiteral("127.0.0.1"));
        env.insert(QStringLiteral("PGPORT"), QString::number(port));
        m_bash.setProcessEnvironment(env);
        m_bash.setWorkingDirectory(folder);
        m_bash.setProcessChannelMode(QProcess::MergedChannels);
        m_bash.start(QStringLiteral("bash"), {QStringLiteral("--norc"), QStringLiteral("--noprofile")});
        m_bash.waitForStarted();
        m_bash.write("sudo() { [ \"$1\" = -u ] && shift 2; PGUSER=postgres \"$@\"; }\n");
    }
    ~Shell()
    {
        m_bash.closeWriteChannel();
        m_bash.waitForFinished();
    }

    // What the lines printed, and the last one's status.
    std::pair<int, QString> type(const QString &lines)
    {
        m_bash.write((lines + QStringLiteral("echo \"@@ $?\"\n")).toUtf8());
        static const QRegularExpression end(QStringLiteral("@@ (\\d+)\n$"));
        QString out;
        QRegularExpressionMatch m;
        while (!(m = end.match(out)).hasMatch() && m_bash.waitForReadyRead(60000))
            out += QString::fromUtf8(m_bash.readAll());
        return {m.hasMatch() ? m.captured(1).toInt() : -1, out.left(out.size() - m.capturedLength())};
    }

private:
    QProcess m_bash;
};

class ServerRestoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        if (!engineRequested(Engine::Postgres, &error) && error.isEmpty())
            GTEST_SKIP() << "PostgreSQL not asked for by QUOM_TEST_ENGINES";
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // A port free when picked may be taken before the server binds it.
        for (int tries = 0; tries < 20 && !started; ++tries) {
            port = QRandomGenerator::global()->bounded(20000, 60000);
            started = server({QStringLiteral("start"), serverDir.path(), QString::number(port)}) == 0;
        }
        ASSERT_TRUE(started);
        Connection admin(params(QStringLiteral("postgres"), QStringLiteral("postgres")));
        admin.exec(QStringLiteral("create role sa login"));
        admin.exec(QStringLiteral("create database \"QUOM\" owner sa"));
    }
    void TearDown() override
    {
        counter.reset();
        if (started)
            server({QStringLiteral("stop"), serverDir.path()});
    }

    static int server(const QStringList &args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral("sh"), QStringList{QStringLiteral(QUOM_TEST_POSTGRES_SCRIPT)} + args);
        p.waitForFinished(120000);
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    ConnectionParams params(const QString &database, const QString &user = QStringLiteral("sa")) const
    {
        ConnectionParams p;
        p.engine = Engine::Postgres;
        p.host = QStringLiteral("127.0.0.1");
        p.port = port;
        p.user = user;
        p.database = database;
        return p;
    }

    // The program started on the server's database as a counter.
    TDataModule1 &startCounter(const QString &database)
    {
        counter.reset();
        QDir(counterDir.path()).mkpath(QStringLiteral("ini"));
        IniFile boot;
        boot.writeString(QStringLiteral("LoginInfo"), QStringLiteral("DBType"), QStringLiteral("SQLSERVER"));
        boot.writeString(QStringLiteral("server"), QStringLiteral("Data_Source"), QStringLiteral("127.0.0.1:%1").arg(port));
        boot.writeString(QStringLiteral("server"), QStringLiteral("Initial_Catalog"), database);
        boot.writeString(QStringLiteral("server"), QStringLiteral("workstation_id"), QStringLiteral("counter-2"));
        boot.save(counterDir.filePath(QStringLiteral("ini/boot.ini")));
        IniFile install;
        install.writeString(QStringLiteral("Install"), QStringLiteral("ServerUser"), QStringLiteral("sa"));
        install.writeString(QStringLiteral("Install"), QStringLiteral("ServerPassword"), QString());
        install.save(counterDir.filePath(QStringLiteral("ini/install.ini")));
        TDataModule1::Options options;
        options.computerNo = QStringLiteral("PC-2");
        counter = std::make_unique<TDataModule1>(counterDir.path(), options);
        EXPECT_TRUE(counter->usable()) << counter->startupError().toStdString();
        return *counter;
    }

    // The account settlements a database holds (a table without a key, whose
    // rows a restore into a live database would double), or "none" without it.
    QString settlements(const QString &database) const
    {
        Connection c(params(QStringLiteral("postgres"), QStringLiteral("postgres")));
        if (c.scalar(QStringLiteral("select count(*) from pg_database where datname = ?"), {database}).toInt() == 0)
            return QStringLiteral("none");
        Connection shop(params(database));
        return shop.scalar(QStringLiteral("select coalesce(string_agg(GetAccountNo, ',' order by GetAccountNo), '') "
                                          "from GetAccount"))
            .toString();
    }
    QStringList databases() const
    {
        Connection c(params(QStringLiteral("postgres"), QStringLiteral("postgres")));
        return c.scalar(QStringLiteral("select string_agg(datname, ',' order by datname) from pg_database "
                                       "where datname like 'QUOM%'"))
            .toString()
            .split(QLatin1Char(','));
    }
    static void settle(Connection &db, const char *no)
    {
        db.exec(QStringLiteral("insert into GetAccount(GetAccountNo, CheckAmount) values (?, 10)"),
                {QString::fromLatin1(no)});
    }
    // The restore names its database by the second: the next one starts in another.
    static void nextSecond()
    {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        while (QDateTime::currentSecsSinceEpoch() == now)
            QThread::msleep(20);
    }

    QTemporaryDir serverDir, counterDir, backupDir;
    int port = 0;
    bool started = false;
    std::unique_ptr<TDataModule1> counter;
};

}

TEST_F(ServerRestoreTest, EachFormStopsAtItsFirstFailingStepAndWritesIntoNoLiveDatabase)
{
    const RestoreBlocks readme = readmeBlocks();
    ASSERT_TRUE(readme.restore.contains(QLatin1String("pg_restore"))) << "the README's restore is not found";
    ASSERT_TRUE(readme.connected.contains(QLatin1String("pg_stat_activity")));
    ASSERT_TRUE(readme.swap.contains(QLatin1String("RENAME")));

    // A shop on the server: A1 is in the backup, A2 was settled after it.
    settle(startCounter(QStringLiteral("QUOM")).db(), "A1");
    ASSERT_TRUE(counter->BackupDatabaseTo(backupDir.filePath(QStringLiteral("QUOMBACK.MDB"))));
    settle(counter->db(), "A2");
    Shell shell(backupDir.path(), port);

    auto [status, out] = shell.type(readme.restore);
    ASSERT_EQ(status, 0) << out.toStdString();
    const QRegularExpressionMatch printed = QRegularExpression(QStringLiteral("Initial_Catalog=(QUOM_\\d{8}_\\d{6})\n")).match(out);
    ASSERT_TRUE(printed.hasMatch()) << out.toStdString();
    const QString first = printed.captured(1);
    EXPECT_EQ(settlements(first), QStringLiteral("A1"));

    // Again within the same second: the name is taken, and nothing is
    // restored into the database that has it.
    std::tie(status, out) = shell.type(readme.restore.section(QLatin1Char('\n'), 1));
    EXPECT_NE(status, 0);
    EXPECT_TRUE(out.contains(QLatin1String("already exists"))) << out.toStdString();
    EXPECT_EQ(settlements(first), QStringLiteral("A1"));

    // Again later: a database of its own.
    nextSecond();
    std::tie(status, out) = shell.type(readme.restore);
    ASSERT_EQ(status, 0) << out.toStdString();
    const QString second = QStringLiteral("QUOM_") + out.section(QStringLiteral("Initial_Catalog=QUOM_"), 1).trimmed();
    EXPECT_NE(second, first);
    EXPECT_EQ(settlements(second), QStringLiteral("A1"));

    // A counter still open: it is listed, and the swap renames nothing.
    std::tie(status, out) = shell.type(readme.connected);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(out.contains(QLatin1String("counter-2"))) << out.toStdString();
    std::tie(status, out) = shell.type(readme.swap);
    EXPECT_NE(status, 0);
    EXPECT_TRUE(out.contains(QLatin1String("database \"QUOM\" is being accessed by other users"))) << out.toStdString();
    EXPECT_EQ(settlements(QStringLiteral("QUOM")), QStringLiteral("A1,A2"));
    EXPECT_EQ(settlements(second), QStringLiteral("A1"));

    // Closed, it is listed no more, and the swap goes through, once.
    counter.reset();
    std::tie(status, out) = shell.type(readme.connected);
    EXPECT_FALSE(out.contains(QLatin1String("counter-2"))) << out.toStdString();
    std::tie(status, out) = shell.type(readme.swap);
    ASSERT_EQ(status, 0) << out.toStdString();
    const QString before = second.left(5) + QStringLiteral("before_") + second.mid(5);
    EXPECT_EQ(settlements(QStringLiteral("QUOM")), QStringLiteral("A1"));
    EXPECT_EQ(settlements(before), QStringLiteral("A1,A2"));
    EXPECT_EQ(settlements(second), QStringLiteral("none"));
    std::tie(status, out) = shell.type(readme.swap);
    EXPECT_NE(status, 0);
    EXPECT_EQ(settlements(QStringLiteral("QUOM")), QStringLiteral("A1"));
    EXPECT_EQ(settlements(before), QStringLiteral("A1,A2"));

    // A restore that fails (no archive) leaves its database empty and the
    // swap after it renames nothing.
    ASSERT_TRUE(QFile::rename(backupDir.filePath(QStringLiteral("QUOMBACK.MDB")), backupDir.filePath(QStringLiteral("kept"))));
    nextSecond();
    const QStringList known = databases();
    std::tie(status, out) = shell.type(readme.restore);
    EXPECT_NE(status, 0);
    EXPECT_FALSE(out.contains(QLatin1String("Initial_Catalog"))) << out.toStdString();
    EXPECT_EQ(databases().size(), known.size() + 1);
    std::tie(status, out) = shell.type(readme.swap);
    EXPECT_NE(status, 0);
    EXPECT_EQ(databases().size(), known.size() + 1);
    EXPECT_EQ(settlements(QStringLiteral("QUOM")), QStringLiteral("A1"));

    // The program starts on the restored QUOM.
    EXPECT_EQ(startCounter(QStringLiteral("QUOM")).db().scalar(QStringLiteral("select count(*) from GetAccount")).toInt(), 1);
}
