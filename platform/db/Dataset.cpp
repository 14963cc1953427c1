#include "Dataset.h"
#include "Connection.h"
#include "DbError.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <QVarLengthArray>
#include <optional>
#include <utility>

Dataset::Dataset(Connection *db, QObject *parent) : QObject(parent)
{
    setConnection(db);
}

void Dataset::setConnection(Connection *db)
{
    if (db == m_db && m_switchLink)
        return;
    // Through the link only: the former connection may be gone already.
    disconnect(m_switchLink);
    m_switchLink = {};
    m_db = db;
    if (db)
        m_switchLink = connect(db->events(), &ConnectionEvents::targetSwitched, this, &Dataset::close);
}

namespace {
// Runs a select and hands the query, at its first row to come, and its
// columns to `read`; the query is done with however `read` ends.
template <typename Read>
void runSelect(Connection &db, const QString &sql, const QVariantList &params, Connection::Plan plan, Read &&read)
{
    std::optional<QSqlQuery> once;
    std::optional<Connection::Rows> onceRows;
    if (params.isEmpty() && !db.keepsPrepared(sql)) {
        once.emplace(db.database());
        db.run(*once, sql, params);
        onceRows.emplace(&*once);
    }
    Connection::Rows &rows = once ? *onceRows : db.runPrepared(sql, params, plan);
    // A kept statement left active would hold the embedded engine's read lock.
    const auto done = qScopeGuard([&rows] { rows.finish(); });
    read(rows, once ? Connection::describe(*once) : db.preparedColumns(sql));
}

Connection::Plan planOf(bool shared)
{
    return shared ? Connection::Plan::Shared : Connection::Plan::ForTheseValues;
}

// Runs a select and reads its rows, each with room for `extra` cells after
// its columns; the types are the engine's, or on the embedded engine, where
// money and computed columns come as text, the ones their values tell.
RowTable selectRows(Connection &db, const QString &sql, const QVariantList &params, Connection::Plan plan, int extra,
                    QStringList &fields, QVector<QMetaType> &types)
{
    RowTable rows;
    runSelect(db, sql, params, plan, [&](Connection::Rows &query, const Connection::Columns &columns) {
        fields = columns.names;
        types = columns.types;
        const int count = int(fields.size());
        rows = RowTable(count + extra);
        // The text columns' values are looked at as each row is read, while
        // its cells are at hand: a column is done with at its first value
        // that is no number; one of numbers only takes their type.
        struct Watched
        {
            int column;
            QMetaType seen;
        };
        QVarLengthArray<Watched, 32> watched;
        for (int c = 0; c < count; ++c)
            if (types[c].id() == QMetaType::QString)
                watched.append({c, {}});
        while (query.next()) {
            const QVariant *row =
                rows.appendRowOf([&query, &rows, count](int c) { return c < count ? query.cell(c, rows) : QVariant(); });
            for (qsizetype w = 0; w < watched.size();) {
                const QVariant &v = row[watched[w].column];
                if (!v.isNull()) {
                    if (!Dataset::isNumberType(v.metaType())) {
                        watched.remove(w);
                        continue;
                    }
                    QMetaType &seen = watched[w].seen;
                    if (!seen.isValid() || seen.id() == QMetaType::LongLong || seen.id() == QMetaType::Int)
                        seen = v.metaType();
                }
                ++w;
            }
        }
        for (const Watched &w : watched)
            if (w.seen.isValid())
                types[w.column] = w.seen;
    });
    return rows;
}
}

RowTable Dataset::rowsOf(Connection &db, const QString &sql, const QVariantList &params, int extra)
{
    // Rows worked out for a report: planned for their values.
    QStringList fields;
    QVector<QMetaType> types;
    return selectRows(db, sql, params, Connection::Plan::ForTheseValues, extra, fields, types);
}

QStringList Dataset::firstColumn(Connection &db, const QString &sql, const QVariantList &params)
{
    const RowTable rows = rowsOf(db, sql, params);
    QStringList out;
    out.reserve(rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r)
        out << toText(rows[r][0]);
    return out;
}

void Dataset::open(const QString &sql, const QVariantList &params)
{
    close();
    if (!m_db)
        throw DbError(QStringLiteral("dataset without a connection"));
    QStringList fields;
    QVector<QMetaType> types;
    RowTable rows = selectRows(*m_db, sql, params, planOf(m_planShared), int(m_calculated.size()), fields, types);
    m_types = std::move(types);
    m_sql = sql;
    m_params = params;
    setRows(std::move(fields), std::move(rows));
}

void Dataset::appendRows(const QString &sql, const QVariantList &params)
{
    if (!m_open)
        throw DbError(QStringLiteral("rows appended to a closed dataset"));
    QStringList fields;
    QVector<QMetaType> types;
    RowTable rows = selectRows(*m_db, sql, params, planOf(m_planShared), int(m_calculated.size()), fields, types);
    if (fields.size() != tableFieldCount())
        throw DbError(QStringLiteral("appended rows do not have the dataset's fields"));
    if (rows.isEmpty())
        return;
    const int first = recordCount();
    const int last = first + int(rows.size()) - 1;
    emit rowsAboutToBeAppended(first, last);
    m_rows.append(std::move(rows));
    const bool wasEmpty = m_current < 0;
    if (wasEmpty) {
        m_current = 0;
        m_bof = true;
        m_eof = false;
    }
    emit rowsAppended(first, last);
    if (wasEmpty)
        emit currentChanged(m_current);
}

void Dataset::setPageSource(PageSource next)
{
    m_pageSource = std::move(next);
}

void Dataset::fetchMore()
{
    if (!canFetchMore())
        return;
    // Cleared while it runs: a view asking again during the fetch gets nothing.
    PageSource next = std::move(m_pageSource);
    m_pageSource = {};
    if (next())
        m_pageSource = std::move(next);
}

void Dataset::load(QStringList fields, QVector<QMetaType> types, QVector<QVector<QVariant>> rows)
{
    const int width = int(fields.size() + m_calculated.size());
    load(std::move(fields), std::move(types), RowTable(std::move(rows), width));
}

void Dataset::load(QStringList fields, QVector<QMetaType> types, RowTable rows)
{
    close();
    types.resize(fields.size());
    m_types = std::move(types);
    m_sql.clear();
    m_params.clear();
    // With room for the calculated fields after the given ones.
    rows.setWidth(int(fields.size() + m_calculated.size()));
    setRows(std::move(fields), std::move(rows));
}

void Dataset::setRows(QStringList fields, RowTable rows)
{
    m_fields = std::move(fields);
    fieldsMoved();
    m_amountScales.clear();
    m_rows = std::move(rows);
    if (m_types.size() != m_fields.size())
        m_types = QVector<QMetaType>(m_fields.size());
    for (const CalculatedField &c : m_calculated) {
        m_fields << c.name;
        m_types << c.type;
    }
    // Rows come with room for the calculated fields already.
    m_rows.setWidth(int(m_fields.size()));
    applyDeclaredTypes();
    m_open = true;
    m_original.clear();
    setState(State::Browse);
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    emit opened();
    emit rowsChanged();
    emit currentChanged(m_current);
}

void Dataset::exec(const QString &sql, const QVariantList &params)
{
    close();
    if (!m_db)
        throw DbError(QStringLiteral("dataset without a connection"));
    m_db->exec(sql, params);
}

void Dataset::close()
{
    const bool wasOpen = m_open;
    m_open = false;
    m_pageSource = {};
    m_fields.clear();
    fieldsMoved();
    m_types.clear();
    m_rows.clear();
    m_original.clear();
    setState(State::Inactive);
    m_current = -1;
    m_eof = m_bof = true;
    if (wasOpen) {
        emit closed();
        emit rowsChanged();
    }
}

void Dataset::refresh()
{
    const int at = m_current;
    const QString sql = m_sql;
    const QVariantList params = m_params;
    open(sql, params);
    if (at >= 0 && !m_rows.isEmpty())
        setRecNo(qMin(at, recordCount() - 1));
}

void Dataset::addCalculatedField(const QString &name, QMetaType type, Calculation calculate, QStringList reads)
{
    m_calculated.append({name, type, std::move(calculate), std::move(reads)});
    if (m_open) {
        m_fields << name;
        fieldsMoved();
        m_types << type;
        m_rows.setWidth(int(m_fields.size()));
        emit rowsChanged();
    }
}

void Dataset::setFieldType(const QString &name, QMetaType type)
{
    m_declaredTypes.insert(name.toLower(), type);
    applyDeclaredTypes();
}

void Dataset::applyDeclaredTypes()
{
    // Most datasets declare nothing, and every open would lower-case each name.
    if (m_declaredTypes.isEmpty())
        return;
    for (int i = 0; i < tableFieldCount(); ++i) {
        const auto it = m_declaredTypes.constFind(m_fields[i].toLower());
        if (it != m_declaredTypes.constEnd())
            m_types[i] = *it;
    }
}

void Dataset::emitCalculatedChanged(int row, int changed)
{
    const int first = tableFieldCount();
    for (int c = first; c < m_fields.size(); ++c) {
        const QStringList &reads = m_calculated[c - first].reads;
        if (changed < 0 || reads.isEmpty() || reads.contains(m_fields[changed], Qt::CaseInsensitive))
            emit valueChanged(row, c);
    }
}

void Dataset::fieldsMoved()
{
    m_fieldColumnsKnown = false;
    ++m_fieldsVersion;
}

int Dataset::fieldIndex(const QString &name, int occurrence) const
{
    // A long read's first columns are found through a table of its names; a
    // short read's few, sooner than such a table is made, and a name's later
    // columns, along them.
    if (occurrence == 0 && m_fields.size() > 8) {
        if (!m_fieldColumnsKnown) {
            m_fieldColumns.clear();
            // Backwards, so that a name held twice keeps its first column.
            for (int i = int(m_fields.size()) - 1; i >= 0; --i)
                m_fieldColumns.insert({m_fields[i]}, i);
            m_fieldColumnsKnown = true;
        }
        return m_fieldColumns.value({name}, -1);
    }
    for (int i = 0; i < m_fields.size(); ++i) {
        if (FieldName::same(m_fields[i], name) && occurrence-- == 0)
            return i;
    }
    return -1;
}

void Dataset::setRecNo(int row)
{
    if (m_rows.isEmpty())
        return;
    row = qBound(0, row, recordCount() - 1);
    m_eof = m_bof = false;
    if (row != m_current) {
        m_current = row;
        emit currentChanged(m_current);
    }
}

void Dataset::first()
{
    setRecNo(0);
    m_bof = true;
    m_eof = m_rows.isEmpty();
}

void Dataset::last()
{
    setRecNo(recordCount() - 1);
    m_eof = true;
    m_bof = m_rows.isEmpty();
}

void Dataset::next()
{
    if (m_current + 1 >= recordCount()) {
        m_eof = true;
        return;
    }
    setRecNo(m_current + 1);
}

void Dataset::prior()
{
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    setRecNo(m_current - 1);
}

int Dataset::requireField(const QString &field) const
{
    const int i = fieldIndex(field);
    if (i < 0)
        throw DbError(QStringLiteral("字段 %1 不存在").arg(field));
    return i;
}

QVariant Dataset::value(const QString &field) const
{
    const int column = requireField(field);
    return valueAt(m_current, column);
}

QVariant Dataset::valueAt(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return {};
    if (isCalculated(column))
        return m_calculated[column - tableFieldCount()].calculate(*this, row);
    return m_rows[row][column];
}

bool Dataset::isNull(const QString &field) const
{
    const QVariant v = value(field);
    return !v.isValid() || v.isNull();
}
