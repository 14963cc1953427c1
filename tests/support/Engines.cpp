/*
 * Decides from the environment which engines are tested and builds a program folder for one of
 * them. A Postgres folder gets its own database, created and dropped through a shared admin
 * connection, with the server's address and login written to the two ini files. An Sqlite folder
 * needs just the engine type in its boot file. The tests' own connections go to the folder's
 * database, not through the admin connection.
 */
#include "Engines.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>

#include "platform/base/IniFile.h"

namespace {
QAtomicInt databaseCounter;

QString env(const char *name, const char *fallback)
{
    // A variable set to the empty string counts as unset and yields the fallback.
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString::fromLatin1(fallback) : v;
}

ConnectionParams serverParams(const QString &database)
{
    ConnectionParams p;
    p.engine = Engine::Postgres;
    p.host = env("QUOM_TEST_PGHOST", "127.0.0.1");
    p.port = env("QUOM_TEST_PGPORT", "5432").toInt();
    p.user = env("QUOM_TEST_PGUSER", "postgres");
    p.password = qEnvironmentVariable("QUOM_TEST_PGPASSWORD");
    p.database = database;
    return p;
}

Connection &adminConnection()
{
    // Opened on first use, so a run without Postgres tests needs no server. It sits on the
    // "postgres" database because a server cannot drop the database a session is connected to.
    static std::unique_ptr<Connection> admin = std::make_unique<Connection>(serverParams(QStringLiteral("postgres")));
    return *admin;
}
}

bool engineRequested(Engine engine, QString *error)
{
    bool requested = false;
    const QStringList words = env("QUOM_TEST_ENGINES", "sqlite").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &word : words) {
        const QString w = word.trimmed();
        if (w == QLatin1String("postgres"))
            requested |= engine == Engine::Postgres;
        else if (w == QLatin1String("sqlite"))
            requested |= engine == Engine::Sqlite;
        else
            *error = QStringLiteral("QUOM_TEST_ENGINES names an unknown engine: %1").arg(w);
    }
    return requested;
}

std::string engineName(const testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::Postgres ? "Postgres" : "Sqlite";
}

void PrintTo(Engine engine, std::ostream *os)
{
    *os << (engine == Engine::Postgres ? "Postgres" : "Sqlite");
}

TestProgramFolder::TestProgramFolder(Engine engine) : m_engine(engine)
{
    QDir(m_dir.path()).mkpath(QStringLiteral("ini"));
    IniFile boot;
    IniFile install;
    if (engine == Engine::Postgres) {
        // The process id keeps parallel test programs apart and the counter keeps folders within
        // one apart: process 4711 creates quom_t4711_0, then quom_t4711_1.
        m_database = QStringLiteral("quom_t%1_%2").arg(QCoreApplication::applicationPid()).arg(databaseCounter.fetchAndAddRelaxed(1));
        adminConnection().exec(QStringLiteral("create database %1").arg(m_database));
        const ConnectionParams p = serverParams(m_database);
        boot.writeString(QStringLiteral("LoginInfo"), QStringLiteral("DBType"), QStringLiteral("SQLSERVER"));
        boot.writeString(QStringLiteral("server"), QStringLiteral("Data_Source"), QStringLiteral("%1:%2").arg(p.host).arg(p.port));
        boot.writeString(QStringLiteral("server"), QStringLiteral("Initial_Catalog"), m_database);
        boot.writeString(QStringLiteral("server"), QStringLiteral("workstation_id"), QStringLiteral("quom-test"));
        install.writeString(QStringLiteral("Install"), QStringLiteral("ServerUser"), p.user);
        install.writeString(QStringLiteral("Install"), QStringLiteral("ServerPassword"), p.password);
    } else {
        boot.writeString(QStringLiteral("LoginInfo"), QStringLiteral("DBType"), QStringLiteral("ACCESS"));
    }
    boot.save(file(QStringLiteral("ini/boot.ini")));
    install.save(file(QStringLiteral("ini/install.ini")));
}

TestProgramFolder::~TestProgramFolder()
{
    // Empty for Sqlite, whose file goes away with the temporary directory.
    if (!m_database.isEmpty()) {
        try {
            // Force ends sessions still open on the database, which would otherwise make the drop
            // fail. An exception leaving a destructor would end the whole test run, so a failed
            // drop is swallowed.
            adminConnection().exec(QStringLiteral("drop database if exists %1 with (force)").arg(m_database));
        } catch (...) {
        }
    }
}

ConnectionParams TestProgramFolder::params() const
{
    if (m_engine == Engine::Postgres)
        return serverParams(m_database);
    ConnectionParams p;
    p.file = file(QStringLiteral("QUOM.mdb"));
    return p;
}

void TestProgramFolder::setBootKey(const QString &section, const QString &key, const QString &value)
{
    IniFile boot(file(QStringLiteral("ini/boot.ini")));
    boot.writeString(section, key, value);
    boot.save(file(QStringLiteral("ini/boot.ini")));
}
