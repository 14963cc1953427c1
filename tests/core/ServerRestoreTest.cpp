#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "core/DataModule.h"
#include "platform/base/IniFile.h"
#include "platform/db/Connection.h"
#include "tests/support/Engines.h"

// The README's restore of a server backup, typed as written into a shell:
// with sudo, and in a shell of the postgres user as the README says for a
// machine without sudo. It runs on a server the test starts for itself: the
// databases the README names (QUOM among them) may be a shop's own on the
// server of the others.
namespace {

// What the README's lines print when they did what they say, and when not.
const QLatin1String Restored("Initial_Catalog="), RestoreFailed("RESTORE FAILED: nothing was restored"),
    Renamed("RENAMED: QUOM is the restore"), NotRenamed("NOT RENAMED: QUOM is as it was");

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

// Who types the README's server lines.
enum class ServerShell {
    Sudo,           // as written, sudo -u postgres before the server's tools
    PostgresUser,   // in a shell of the postgres user, without sudo -u postgres
};

bool asRoot()
{
    return ::geteuid() == 0;
}

// Whether sudo runs a command as the postgres user here without asking for
// a password; the machines of the tests may have no sudo at all.
bool sudoWorks()
{
    QProcess p;
    p.start(QStringLiteral("sudo"), {QStringLiteral("-n"), QStringLiteral("-u"), QStringLiteral("postgres"),
                                     QStringLiteral("true")});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A shell a person types into, with the README's server lines as the form
// says. The postgres user is the system's own where the test may become it
// (as root, or through sudo); otherwise the account of the test stands for
// it, logging in to the server as its postgres role.
class Shell
{
public:
    Shell(ServerShell form, const QString &folder, int port, const QString &socket)
        : m_form(form), m_port(port), m_socket(socket)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &name : env.keys())
            if (name.startsWith(QLatin1String("PG")))
                env.remove(name);
        // A line the test would fail to point at its server reaches it all
        // the same where the environment is kept, never a server of the machine.
        env.insert(QStringLiteral("PGHOST"), QStringLiteral("127.0.0.1"));
        env.insert(QStringLiteral("PGPORT"), QString::number(port));
        QString program = QStringLiteral("bash");
        QStringList args{QStringLiteral("--norc"), QStringLiteral("--noprofile")};
        QByteArray prelude;
        if (form == ServerShell::PostgresUser) {
            if (asRoot()) {
                m_how = QStringLiteral("su - postgres");
                program = QStringLiteral("su");
                args = QStringList{QStringLiteral("-s"), QStringLiteral("/bin/bash"), QStringLiteral("postgres"),
                                   QStringLiteral("-c"), QStringLiteral("exec bash --norc --noprofile")};
            } else {
                m_how = QStringLiteral("the test's account as the postgres user");
                env.insert(QStringLiteral("PGUSER"), QStringLiteral("postgres"));
            }
        } else if (sudoWorks()) {
            m_how = QStringLiteral("sudo");
        } else if (asRoot()) {
            // No sudo here: su does what sudo -u would.
            m_how = QStringLiteral("su for sudo");
            prelude = "sudo() { [ \"$1\" = -u ] || { \"$@\"; return; }; u=$2; shift 2; "
                      "su -s /bin/sh \"$u\" -c 'exec \"$0\" \"$@\"' -- \"$@\"; }\n";
        } else {
            m_how = QStringLiteral("the test's account for sudo");
            prelude = "sudo() { [ \"$1\" = -u ] && shift 2; PGUSER=postgres \"$@\"; }\n";
        }
        m_bash.setProcessEnvironment(env);
        m_bash.setWorkingDirectory(folder);
        m_bash.setProcessChannelMode(QProcess::MergedChannels);
        m_bash.start(program, args);
        m_bash.waitForStarted();
        m_bash.write(prelude);
    }
    ~Shell()
    {
        m_bash.closeWriteChannel();
        m_bash.waitForFinished();
    }
    // How the postgres user's commands run, for the messages of a failure.
    const QString &how() const { return m_how; }

    // What the README's lines printed, and the last one's status.
    std::pair<int, QString> type(const QString &readmeLines)
    {
        m_bash.write((typed(readmeLines) + QStringLiteral("echo \"@@ $?\"\n")).toUtf8());
        static const QRegularExpression end(QStringLiteral("@@ (\\d+)\n$"));
        QString out;
        QRegularExpressionMatch m;
        while (!(m = end.match(out)).hasMatch() && m_bash.waitForReadyRead(60000))
            out += QString::fromUtf8(m_bash.readAll());
        return {m.hasMatch() ? m.captured(1).toInt() : -1, out.left(out.size() - m.capturedLength())};
    }

private:
    // The lines as the README tells this form to type them, on a server off
    // the default socket: -h with its socket's folder and -p with its port
    // for the postgres user's tools, -p for pg_restore, which names its host.
    QString typed(QString lines) const
    {
        if (m_form == ServerShell::PostgresUser)
            lines.remove(QStringLiteral("sudo -u postgres "));
        static const QRegularExpression tools(QStringLiteral("\\b(createdb|dropdb|psql) "));
        lines.replace(tools, QStringLiteral("\\1 -h %1 -p %2 ").arg(m_socket).arg(m_port));
        lines.replace(QStringLiteral("pg_restore -h 127.0.0.1 "),
                      QStringLiteral("pg_restore -h 127.0.0.1 -p %1 ").arg(m_port));
        return lines;
    }

    ServerShell m_form;
    int m_port;
    QString m_socket;
    QString m_how;
    QProcess m_bash;
};

// A run that did not do what it says: it says so, and prints nothing that
// reads as done (psql's line for a rename made, quoted statements aside).
void expectFailed(const std::pair<int, QString> &run, QLatin1String saying)
{
    const auto &[status, out] = run;
    EXPECT_NE(status, 0) << out.toStdString();
    EXPECT_TRUE(out.contains(saying)) << out.toStdString();
    EXPECT_FALSE(out.contains(Restored)) << out.toStdString();
    EXPECT_FALSE(out.contains(Renamed)) << out.toStdString();
    static const QRegularExpression renameDone(QStringLiteral("(^|\n)ALTER DATABASE\n"));
    EXPECT_FALSE(out.contains(renameDone)) << out.toStdString();
}

class ServerRestoreTest : public testing::TestWithParam<ServerShell>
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

// Nothing a failed step prints reads as done, and it leaves QUOM as it was.
TEST_P(ServerRestoreTest, EachFormStopsAtItsFirstFailingStepSaysSoAndWritesIntoNoLiveDatabase)
{
    const RestoreBlocks readme = readmeBlocks();
    ASSERT_TRUE(readme.restore.contains(QLatin1String("pg_restore -h 127.0.0.1 "))) << "the README's restore is not found";
    ASSERT_TRUE(readme.connected.contains(QLatin1String("pg_stat_activity")));
    ASSERT_TRUE(readme.swap.contains(QLatin1String("RENAME")));

    // A shop on the server: A1 is in the backup, A2 was settled after it.
    settle(startCounter(QStringLiteral("QUOM")).db(), "A1");
    const QString archive = backupDir.filePath(QStringLiteral("QUOMBACK.MDB"));
    ASSERT_TRUE(counter->BackupDatabaseTo(archive));
    settle(counter->db(), "A2");
    // The archive copied into the postgres user's folder, as the README
    // says for that user's shell, where the test may hand it over.
    if (GetParam() == ServerShell::PostgresUser && asRoot()) {
        const passwd *postgres = ::getpwnam("postgres");
        ASSERT_NE(postgres, nullptr);
        for (const QString &path : {backupDir.path(), archive})
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), postgres->pw_uid, postgres->pw_gid), 0);
    }
    Shell shell(GetParam(), backupDir.path(), port, serverDir.path());
    SCOPED_TRACE(shell.how().toStdString());

    auto [status, out] = shell.type(readme.restore);
    ASSERT_EQ(status, 0) << out.toStdString();
    const QRegularExpressionMatch printed = QRegularExpression(QStringLiteral("Initial_Catalog=(QUOM_\\d{8}_\\d{6})\n")).match(out);
    ASSERT_TRUE(printed.hasMatch()) << out.toStdString();
    EXPECT_FALSE(out.contains(QLatin1String("FAILED"))) << out.toStdString();
    const QString first = printed.captured(1);
    EXPECT_EQ(settlements(first), QStringLiteral("A1"));

    // Again within the same second: the name is taken, and nothing is
    // restored into the database that has it.
    std::tie(status, out) = shell.type(readme.restore.section(QLatin1Char('\n'), 1));
    expectFailed({status, out}, RestoreFailed);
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
    expectFailed({status, out}, NotRenamed);
    EXPECT_TRUE(out.contains(QLatin1String("database \"QUOM\" is being accessed by other users"))) << out.toStdString();
    EXPECT_EQ(settlements(QStringLiteral("QUOM")), QStringLiteral("A1,A2"));
    EXPECT_EQ(settlements(second), QStringLiteral("A1"));

    // Closed, it is listed no more, and the swap goes through, once, saying
    // so and nothing else.
    counter.reset();
    std::tie(status, out) = shell.type(readme.connected);
    EXPECT_FALSE(out.contains(QLatin1String("counter-2"))) << out.toStdString();
    std::tie(status, out) = shell.type(readme.swap);
    ASSERT_EQ(status, 0) << out.toStdString();
    const QString before = second.left(5) + QStringLiteral("before_") + second.mid(5);
    EXPECT_TRUE(out.contains(QStringLiteral("RENAMED: QUOM is the restore, %1 what it held\n").arg(before))
                && !out.contains(QLatin1String("ALTER DATABASE")))
        << out.toStdString();
    EXPECT_EQ(settlements(QStringLiteral("QUOM")), QStringLiteral("A1"));
    EXPECT_EQ(settlements(before), QStringLiteral("A1,A2"));
    EXPECT_EQ(settlements(second), QStringLiteral("none"));
    std::tie(status, out) = shell.type(readme.swap);
    expectFailed({status, out}, NotRenamed);
    EXPECT_EQ(settlements(QStringLiteral("QUOM")), QStringLiteral("A1"));
    EXPECT_EQ(settlements(before), QStringLiteral("A1,A2"));

    // A restore that fails (no archive) says so and leaves its database
    // empty; the swap after it, whose first rename the server would make,
    // says it renamed nothing, and renames nothing.
    ASSERT_TRUE(QFile::rename(archive, backupDir.filePath(QStringLiteral("kept"))));
    nextSecond();
    const QStringList known = databases();
    std::tie(status, out) = shell.type(readme.restore);
    expectFailed({status, out}, RestoreFailed);
    EXPECT_EQ(databases().size(), known.size() + 1);
    std::tie(status, out) = shell.type(readme.swap);
    expectFailed({status, out}, NotRenamed);
    EXPECT_EQ(databases().size(), known.size() + 1);
    EXPECT_EQ(settlements(QStringLiteral("QUOM")), QStringLiteral("A1"));

    // The program starts on the restored QUOM.
    EXPECT_EQ(startCounter(QStringLiteral("QUOM")).db().scalar(QStringLiteral("select count(*) from GetAccount")).toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Shells, ServerRestoreTest, testing::Values(ServerShell::Sudo, ServerShell::PostgresUser),
                         [](const testing::TestParamInfo<ServerShell> &info) {
                             return info.param == ServerShell::Sudo ? "WithSudo" : "AsThePostgresUser";
                         });
