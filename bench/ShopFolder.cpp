/*
 * Turns the description of a shop into connection parameters, start-up settings and an empty place
 * for its data. The choice between the embedded file and a Postgres server is made anew in each
 * method from the engine field. Checks and changes on the server go through its "postgres"
 * database, because the shop's own may not exist yet.
 */
#include "ShopFolder.h"

#include <QDir>
#include <QFile>

#include "platform/base/IniFile.h"

namespace {
ConnectionParams server(const ShopFolder &f, const QString &database)
{
    ConnectionParams p;
    p.engine = Engine::Postgres;
    p.host = f.host;
    p.port = f.port;
    p.user = f.user;
    p.password = f.password;
    p.database = database;
    return p;
}

// A database name goes into "create database" as an identifier: keep it plain.
QString plainName(const QString &name)
{
    // The name is put into the statement unquoted and cannot be bound as a value, so anything but
    // ASCII letters, digits and "_" is refused before a statement is sent.
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_')
            throw std::invalid_argument("a database name of letters, digits and _ only");
    return name;
}
}

ConnectionParams ShopFolder::params() const
{
    if (engine == Engine::Postgres)
        return server(*this, database);
    ConnectionParams p;
    p.file = QDir(path).filePath(QStringLiteral("QUOM.mdb"));
    return p;
}

void ShopFolder::writeIni() const
{
    QDir(path).mkpath(QStringLiteral("ini"));
    IniFile boot;
    IniFile install;
    if (engine == Engine::Postgres) {
        boot.writeString(QStringLiteral("LoginInfo"), QStringLiteral("DBType"), QStringLiteral("SQLSERVER"));
        boot.writeString(QStringLiteral("server"), QStringLiteral("Data_Source"), QStringLiteral("%1:%2").arg(host).arg(port));
        boot.writeString(QStringLiteral("server"), QStringLiteral("Initial_Catalog"), database);
        boot.writeString(QStringLiteral("server"), QStringLiteral("workstation_id"), QStringLiteral("quom-bench"));
        install.writeString(QStringLiteral("Install"), QStringLiteral("ServerUser"), user);
        install.writeString(QStringLiteral("Install"), QStringLiteral("ServerPassword"), password);
    } else {
        boot.writeString(QStringLiteral("LoginInfo"), QStringLiteral("DBType"), QStringLiteral("ACCESS"));
    }
    boot.save(QDir(path).filePath(QStringLiteral("ini/boot.ini")));
    // For the embedded file nothing was put into this one, but it is saved all the same.
    install.save(QDir(path).filePath(QStringLiteral("ini/install.ini")));
}

bool ShopFolder::exists() const
{
    if (engine == Engine::Sqlite)
        return QFile::exists(params().file);
    Connection admin(server(*this, QStringLiteral("postgres")));
    return admin.scalar(QStringLiteral("select count(*) from pg_database where datname = ?"), {database}).toInt() > 0;
}

void ShopFolder::recreate() const
{
    QDir(path).mkpath(QStringLiteral("."));
    if (engine == Engine::Sqlite) {
        // The two side files belong to SQLite's write-ahead log; left behind, they would lie
        // beside a new database they do not match. Removing a file that is absent does no harm.
        const QString file = params().file;
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(file + suffix);
        return;
    }
    Connection admin(server(*this, QStringLiteral("postgres")));
    // Postgres cannot drop a database while sessions are connected to it; "force" ends them first.
    // Both statements must run outside a transaction.
    admin.exec(QStringLiteral("drop database if exists %1 with (force)").arg(plainName(database)));
    admin.exec(QStringLiteral("create database %1").arg(plainName(database)));
}
