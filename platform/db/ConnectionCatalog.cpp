// What the connection reads of the database itself: its tables, columns,
// indexes and triggers, and the server's clock.
#include "Connection.h"
#include "Dataset.h"
#include "SqlDialect.h"

#include <QScopeGuard>
#include <QSqlQuery>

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

// Kept prepared: every start reads the columns of every table, twice on
// the server, and a query of its own cost Qt's driver a preparation, a run
// and a deallocation each time.
QStringList Connection::columnNames(const QString &table)
{
    Rows &rows = runPrepared(m_dialect->columnListQuery(), {table});
    const auto done = qScopeGuard([&rows] { rows.finish(); });
    QStringList names;
    while (rows.next())
        names << rows.value(0).toString();
    return names;
}

QHash<QString, QString> Connection::columnTypes(const QString &table)
{
    Rows &rows = runPrepared(m_dialect->columnListQuery(), {table});
    const auto done = qScopeGuard([&rows] { rows.finish(); });
    QHash<QString, QString> types;
    while (rows.next())
        types.insert(rows.value(0).toString().toLower(), rows.value(1).toString().toLower());
    return types;
}

QStringList Connection::firstColumn(const QString &sql)
{
    QSqlQuery query(database());
    run(query, sql, {});
    QStringList values;
    while (query.next())
        values << query.value(0).toString();
    return values;
}

QStringList Connection::indexNames()
{
    return firstColumn(m_dialect->indexListQuery());
}

QHash<QString, QString> Connection::triggerTexts()
{
    QSqlQuery query(database());
    run(query, m_dialect->triggerTextListQuery(), {});
    QHash<QString, QString> texts;
    while (query.next())
        texts.insert(query.value(0).toString().toLower(), query.value(1).toString());
    return texts;
}

QStringList Connection::clusteredTableNames()
{
    const QString query = m_dialect->clusteredTableListQuery();
    return query.isEmpty() ? QStringList() : firstColumn(query);
}

QDateTime Connection::serverTime()
{
    // Bills and their searches ask the time at every step: the embedded
    // engine would only read this machine's clock through a statement.
    const QString query = m_dialect->serverTimeQuery();
    if (query.isEmpty())
        return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    return Dataset::toDateTime(scalar(query));
}

QDate Connection::serverDate()
{
    return serverTime().date();
}
