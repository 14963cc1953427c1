#include "Connection.h"
#include "DbError.h"
#include "platform/base/PrivateFile.h"

#include <QAtomicInt>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <libpq-fe.h>

QString errorText(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

namespace {
QAtomicInt connectionCounter;

QString sqlErrorText(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    // The server indents its hint lines with tabs, which a message box shows as a gap.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.trimmed();
    return lines.join(QLatin1Char('\n'));
}
}

Connection::Connection(const ConnectionParams &params)
    : m_params(params), m_dialect(SqlDialect::create(params.engine)),
      m_name(QStringLiteral("quom-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{
    QSqlDatabase db;
    if (params.engine == Engine::Sqlite) {
        // The shop's customers and operators are in the file: SQLite gives
        // its journal files the database file's permissions.
        PrivateFile::create(params.file);
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(params.file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(params.host);
        db.setPort(params.port);
        db.setDatabaseName(params.database);
        db.setUserName(params.user);
        db.setPassword(params.password);
        if (!params.applicationName.isEmpty()) {
            // A quoted value, so that a name with blanks is one option. The
            // driver turns every ";" into a blank, so the name keeps none.
            QString name = params.applicationName;
            name.replace(QLatin1Char(';'), QLatin1Char(' '));
            name.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
            name.replace(QLatin1Char('\''), QStringLiteral("\\'"));
            db.setConnectOptions(QStringLiteral("application_name='%1'").arg(name));
        }
    }
    if (!db.open()) {
        const QString text = sqlErrorText(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw DbError(QStringLiteral("无法打开数据库：%1").arg(text));
    }
    setUpSession();
    if (params.engine == Engine::Sqlite) {
        // Files an earlier build made readable by every account.
        for (const char *suffix : {"", "-wal", "-shm"})
            PrivateFile::restrict(params.file + QLatin1String(suffix));
    }
}

void Connection::setUpSession()
{
    if (m_params.engine == Engine::Sqlite) {
        exec(QStringLiteral("pragma journal_mode = wal"));
        exec(QStringLiteral("pragma synchronous = full"));
        exec(QStringLiteral("pragma foreign_keys = on"));
    } else {
        exec(QStringLiteral("set client_min_messages = warning"));
    }
}

bool Connection::connectionLost() const
{
    if (m_params.engine != Engine::Postgres)
        return false;
    const QVariant handle = database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "PGconn*") != 0)
        return false;
    PGconn *conn = *static_cast<PGconn *const *>(handle.constData());
    return !conn || PQstatus(conn) != CONNECTION_OK;
}

DbError Connection::lostError() const
{
    return DbError(QStringLiteral("与数据库服务器的连接已断开，本次操作没有完成，也没有保存任何内容。请重试。"));
}

void Connection::reconnectIfLost()
{
    if (!m_lost)
        return;
    // A save that met the loss fails to its end; only then a new connection.
    if (m_depth > 0)
        throw lostError();
    QSqlDatabase db = database();
    db.close();
    if (!db.open())
        throw DbError(QStringLiteral("无法重新连接数据库服务器：%1").arg(sqlErrorText(db.lastError())));
    m_lost = false;
    setUpSession();
}

DbError Connection::failure(const QSqlError &error)
{
    // The server ends a session with a message of class 08 or 57P before the
    // client sees the connection closed.
    const QString state = error.nativeErrorCode();
    const bool ended = m_params.engine == Engine::Postgres
        && (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")));
    if (ended || connectionLost()) {
        m_lost = true;
        return lostError();
    }
    return DbError(sqlErrorText(error));
}

Connection::~Connection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool Connection::isOpen() const
{
    return database().isOpen();
}

void Connection::run(QSqlQuery &query, const QString &sql, const QVariantList &params)
{
    reconnectIfLost();
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    const QString text = m_dialect->prepare(sql);
    if (params.isEmpty()) {
        // Nothing to bind: statements the server cannot prepare (set, create) run as they are.
        if (!query.exec(text))
            throw failure(query.lastError());
        return;
    }
    if (!query.prepare(text))
        throw failure(query.lastError());
    for (qsizetype i = 0; i < params.size(); ++i)
        query.bindValue(int(i), m_dialect->bindValue(params[i]));
    if (!query.exec())
        throw failure(query.lastError());
}

int Connection::exec(const QString &sql, const QVariantList &params)
{
    QSqlQuery query(database());
    run(query, sql, params);
    return query.numRowsAffected();
}

QVariant Connection::scalar(const QString &sql, const QVariantList &params)
{
    QSqlQuery query(database());
    run(query, sql, params);
    if (!query.next())
        return {};
    return query.value(0);
}

void Connection::begin()
{
    if (m_depth == 0)
        reconnectIfLost();
    if (m_depth++ > 0)
        return;
    m_failed = false;
    try {
        if (m_params.engine == Engine::Sqlite) {
            // A deferred transaction that has read cannot wait for the write
            // lock: taking it at the start lets the busy timeout apply, so a
            // second program on the file waits instead of failing.
            exec(QStringLiteral("begin immediate"));
        } else if (!database().transaction()) {
            throw failure(database().lastError());
        }
    } catch (...) {
        m_depth = 0;
        throw;
    }
}

void Connection::commit()
{
    if (m_depth == 0)
        throw DbError(QStringLiteral("commit without a transaction"));
    if (--m_depth > 0)
        return;
    if (m_lost)
        throw lostError();   // the server rolled it back when the connection ended
    if (m_failed) {
        database().rollback();
        throw DbError(QStringLiteral("事务已回滚"));
    }
    if (!database().commit()) {
        const DbError error = failure(database().lastError());
        if (!m_lost)
            database().rollback();
        throw error;
    }
}

void Connection::rollback()
{
    if (m_depth == 0)
        return;
    if (--m_depth > 0) {
        // An inner scope failed: the outer save must not commit half of it.
        m_failed = true;
        return;
    }
    m_failed = false;
    if (!m_lost)
        database().rollback();
}

QStringList Connection::tableNames() const
{
    return database().tables(QSql::Tables);
}

bool Connection::hasTable(const QString &name) const
{
    for (const QString &t : tableNames())
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList Connection::columnNames(const QString &table)
{
    QSqlQuery query(database());
    run(query, m_dialect->columnListQuery(), {table});
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

QHash<QString, QString> Connection::columnTypes(const QString &table)
{
    QSqlQuery query(database());
    run(query, m_dialect->columnListQuery(), {table});
    QHash<QString, QString> types;
    while (query.next())
        types.insert(query.value(0).toString().toLower(), query.value(1).toString().toLower());
    return types;
}

QStringList Connection::indexNames()
{
    QSqlQuery query(database());
    run(query, m_dialect->indexListQuery(), {});
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

QDateTime Connection::serverTime()
{
    const QVariant v = scalar(m_dialect->serverTimeQuery());
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    return QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
