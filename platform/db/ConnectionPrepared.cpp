// The connection's kept statements: prepared once on the engine's own
// interface, run with each call's values, their rows read in place.
#include "Connection.h"
#include "DbError.h"
#include "PgStatement.h"
#include "SqliteStatement.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <sqlite3.h>

bool Connection::keepsPrepared(const QString &sql) const
{
    return QStringView(sql).trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive);
}

bool Connection::runWatched(SqliteStatement &statement, const QVariantList &values, bool widens)
{
    if (!widens)
        return statement.run(values);
    m_schemaWatch->running = true;
    m_schemaWatch->moved = false;
    const bool done = statement.run(values);
    m_schemaWatch->running = false;
    return done;
}

Connection::Rows &Connection::runPrepared(const QString &sql, const QVariantList &params, Plan plan)
{
    reconnectIfLost();
    // Enough for every statement of a save and the windows open beside it.
    constexpr int Kept = 96;
    const bool native = m_params.engine == Engine::Sqlite;
    PreparedAt found = findPrepared(sql);
    const bool widens = found != m_prepared.end() ? found->widens : native && readsEveryColumn(sql);
    if (found == m_prepared.end()) {
        Prepared made{sql, m_dialect->prepare(sql)};
        if (native) {
            // The handle is read while the driver's QVariant holding it lives.
            const QVariant handle = database().driver()->handle();
            made.native = std::make_unique<SqliteStatement>(*static_cast<sqlite3 *const *>(handle.constData()), made.text);
            if (!made.native->prepare())
                throw failure(made.native->error());
            made.rows.reset(new Rows(this, made.native.get()));
        } else {
            made.server = std::make_unique<PgStatement>(serverSession(), made.text);
            if (!plannedEachRun(plan) && !made.server->prepare())
                throw failure(made.server->error());
            made.rows.reset(new Rows(this, made.server.get()));
        }
        if (int(m_prepared.size()) >= Kept) {
            // The oldest not still being read: a report reading its rows may
            // run other statements for each of them.
            auto oldest = std::find_if(m_prepared.begin(), m_prepared.end(),
                                       [](const Prepared &p) { return !(p.native ? p.native->reading() : p.server->reading()); });
            if (oldest == m_prepared.end())
                oldest = m_prepared.begin();
            m_preparedByText.remove(oldest->sql);
            m_preparedByAddress.remove(oldest->sql.constData());
            m_prepared.erase(oldest);
        }
        made.widens = widens;
        m_prepared.push_back(std::move(made));
        found = std::prev(m_prepared.end());
        m_preparedByText.insert(found->sql, found);
        m_preparedByAddress.insert(found->sql.constData(), found);
    } else {
        m_prepared.splice(m_prepared.end(), m_prepared, found);
    }
    Prepared &prepared = *found;
    prepared.rows->m_db = this;
    QVariantList bound;
    bound.reserve(params.size());
    for (const QVariant &p : params)
        bound << m_dialect->bindValue(p);
    if (native) {
        SqliteStatement &statement = *prepared.native;
        if (m_observer)
            m_observer(prepared.text, bound);
        for (bool again = false;; again = true) {
            ++prepared.runs;
            if (runWatched(statement, bound, widens && !again))
                return *prepared.rows;
            const QSqlError error = statement.error();
            statement.finish();
            if (!schemaMoved() || again)
                throw failure(error);
            // Refused for its former columns: prepared on the schema the
            // engine loaded meanwhile, and described anew.
            prepared.columns = {};
            prepared.runs = 0;
            if (!statement.prepare())
                throw failure(statement.error());
        }
    }
    PgStatement &statement = *prepared.server;
    const auto prepareAgain = [&] {
        prepared.runs = 0;
        prepared.refused = false;
        if (!statement.prepare())
            throw failure(statement.error());
    };
    // A read planned for its values is never kept with a plan on the
    // server (PgStatement::run).
    const bool eachRun = plannedEachRun(plan);
    if (prepared.refused && !eachRun)
        prepareAgain();
    if (m_observer)
        m_observer(prepared.text, bound);
    for (bool again = false;; again = true) {
        ++prepared.runs;
        if (statement.run(bound, eachRun)) {
            // Planned anew at each run, or prepared only now after runs that
            // were, it follows a table another program widened without being
            // refused: its columns are read again.
            if (prepared.columns.names.size() != statement.columnCount())
                prepared.columns = {};
            return *prepared.rows;
        }
        const QSqlError error = statement.error();
        if (!resultChanged(error) || again)
            throw failure(error);
        prepared.columns = {};
        prepared.refused = true;
        // The refusal failed the transaction: the save fails, and the
        // next run prepares the statement anew.
        if (m_depth > 0)
            throw failure(error);
        prepareAgain();
    }
}

bool Connection::plannedEachRun(Plan plan) const
{
    return m_params.engine == Engine::Postgres && plan == Plan::ForTheseValues
        && m_dialect->runsPlannedForTheirValues() > 0;
}

bool Connection::Rows::next()
{
    if (m_query)
        return m_query->next();
    if (m_server)
        return m_server->next();
    if (m_native->next())
        return true;
    if (m_native->failed())
        throw m_db->failure(m_native->error());
    return false;
}

QVariant Connection::Rows::value(int column) const
{
    if (m_server)
        return m_server->value(column);
    return m_query ? m_query->value(column) : m_native->value(column);
}

QVariant Connection::Rows::cell(int column, RowTable &table) const
{
    if (m_server)
        return m_server->cell(column, table);
    return m_query ? m_query->value(column) : m_native->cell(column, table);
}

int Connection::Rows::numRowsAffected() const
{
    if (m_server)
        return m_server->changes();
    return m_query ? m_query->numRowsAffected() : m_native->changes();
}

void Connection::Rows::finish()
{
    if (m_query)
        m_query->finish();
    else if (m_server)
        m_server->finish();
    else
        m_native->finish();
}

Connection::Columns Connection::describe(const QSqlQuery &query)
{
    const QSqlRecord record = query.record();
    const int count = record.count();
    Columns columns;
    columns.names.reserve(count);
    columns.types.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Each call copies the field: once per column, not once per property.
        const QSqlField field = record.field(i);
        columns.names << field.name();
        columns.types << field.metaType();
    }
    return columns;
}

const Connection::Columns &Connection::preparedColumns(const QString &sql)
{
    const PreparedAt found = findPrepared(sql);
    if (found == m_prepared.end())
        throw DbError(QStringLiteral("columns asked of a statement not prepared: %1").arg(sql));
    Prepared &prepared = *found;
    if (prepared.columns.names.isEmpty()) {
        if (prepared.native)
            prepared.native->describe(prepared.columns.names, prepared.columns.types);
        else
            prepared.server->describe(prepared.columns.names, prepared.columns.types);
    }
    return prepared.columns;
}

Connection::PreparedAt Connection::findPrepared(const QString &sql)
{
    const auto byAddress = m_preparedByAddress.constFind(sql.constData());
    if (byAddress != m_preparedByAddress.constEnd() && byAddress.value()->sql.size() == sql.size())
        return byAddress.value();
    const auto byText = m_preparedByText.constFind(sql);
    return byText == m_preparedByText.constEnd() ? m_prepared.end() : byText.value();
}

void Connection::forgetPrepared()
{
    m_preparedByText.clear();
    m_preparedByAddress.clear();
    m_prepared.clear();
}
