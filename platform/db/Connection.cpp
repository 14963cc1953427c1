#include "Connection.h"
#include "DbError.h"

#include <QAtomicInt>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

QString errorText(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

namespace {
QAtomicInt connectionCounter;
Connection::StatementObserver newConnectionObserver;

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
      m_name(QStringLiteral("quom-%1").arg(connectionCounter.fetchAndAddRelaxed(1))), m_observer(newConnectionObserver)
{
    QSqlDatabase db;
    if (params.engine == Engine::Sqlite) {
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
    if (params.engine == Engine::Sqlite) {
        exec(QStringLiteral("pragma journal_mode = wal"));
        exec(QStringLiteral("pragma synchronous = full"));
        exec(QStringLiteral("pragma foreign_keys = on"));
    } else {
        exec(QStringLiteral("set client_min_messages = warning"));
    }
}

void Connection::setNewConnectionObserver(StatementObserver observer)
{
    newConnectionObserver = std::move(observer);
}

Connection::~Connection()
{
    forgetPrepared();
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

void Connection::run(QSqlQuery &query, const QString &sql, const QVariantList &params) const
{
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    const QString text = m_dialect->prepare(sql);
    if (m_observer) {
        QVariantList bound;
        for (const QVariant &p : params)
            bound << m_dialect->bindValue(p);
        m_observer(text, bound);
    }
    if (params.isEmpty()) {
        // A changed table may change what a prepared "select *" returns.
        if (!text.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive))
            const_cast<Connection *>(this)->forgetPrepared();
        // Nothing to bind: statements the server cannot prepare (set, create) run as they are.
        if (!query.exec(text))
            throw DbError(sqlErrorText(query.lastError()));
        return;
    }
    if (!query.prepare(text))
        throw DbError(sqlErrorText(query.lastError()));
    for (qsizetype i = 0; i < params.size(); ++i)
        query.bindValue(int(i), m_dialect->bindValue(params[i]));
    if (!query.exec())
        throw DbError(sqlErrorText(query.lastError()));
}

int Connection::exec(const QString &sql, const QVariantList &params)
{
    if (!params.isEmpty()) {
        QSqlQuery &query = runPrepared(sql, params);
        const int rows = query.numRowsAffected();
        query.finish();
        return rows;
    }
    QSqlQuery query(database());
    run(query, sql, params);
    return query.numRowsAffected();
}

QVariant Connection::scalar(const QString &sql, const QVariantList &params)
{
    QSqlQuery once(database());
    QSqlQuery *query = &once;
    if (params.isEmpty())
        run(once, sql, params);
    else
        query = &runPrepared(sql, params);
    QVariant value;
    if (query->next())
        value = query->value(0);
    query->finish();
    return value;
}

QSqlQuery &Connection::runPrepared(const QString &sql, const QVariantList &params)
{
    // Enough for every statement of a save and the windows open beside it.
    constexpr int Kept = 96;
    auto found = m_preparedByText.find(sql);
    if (found == m_preparedByText.end()) {
        auto query = std::make_unique<QSqlQuery>(database());
        query->setForwardOnly(true);
        query->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!query->prepare(m_dialect->prepare(sql)))
            throw DbError(sqlErrorText(query->lastError()));
        if (int(m_prepared.size()) >= Kept) {
            m_preparedByText.remove(m_prepared.front().first);
            m_prepared.pop_front();
        }
        m_prepared.emplace_back(sql, std::move(query));
        found = m_preparedByText.insert(sql, std::prev(m_prepared.end()));
    } else {
        m_prepared.splice(m_prepared.end(), m_prepared, found.value());
    }
    QSqlQuery &query = *found.value()->second;
    QVariantList bound;
    for (const QVariant &p : params)
        bound << m_dialect->bindValue(p);
    if (m_observer)
        m_observer(m_dialect->prepare(sql), bound);
    for (qsizetype i = 0; i < bound.size(); ++i)
        query.bindValue(int(i), bound[i]);
    if (!query.exec()) {
        const QString text = sqlErrorText(query.lastError());
        query.finish();
        throw DbError(text);
    }
    return query;
}

void Connection::forgetPrepared()
{
    m_preparedByText.clear();
    m_prepared.clear();
}

void Connection::begin()
{
    if (m_depth++ > 0)
        return;
    m_failed = false;
    if (m_observer)
        m_observer(QStringLiteral("begin"), {});
    if (!database().transaction()) {
        m_depth = 0;
        throw DbError(sqlErrorText(database().lastError()));
    }
}

void Connection::commit()
{
    if (m_depth == 0)
        throw DbError(QStringLiteral("commit without a transaction"));
    if (--m_depth > 0)
        return;
    if (m_observer)
        m_observer(m_failed ? QStringLiteral("rollback") : QStringLiteral("commit"), {});
    if (m_failed) {
        database().rollback();
        throw DbError(QStringLiteral("事务已回滚"));
    }
    if (!database().commit()) {
        const QString text = sqlErrorText(database().lastError());
        database().rollback();
        throw DbError(text);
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
    if (m_observer)
        m_observer(QStringLiteral("rollback"), {});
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
