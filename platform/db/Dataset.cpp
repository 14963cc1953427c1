#include "Dataset.h"
#include "Connection.h"
#include "DbError.h"
#include "Schema.h"

#include <QScopeGuard>
#include <QSqlError>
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
            const QVariant *row = rows.appendRowOf([&query, count](int c) { return c < count ? query.value(c) : QVariant(); });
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

void Dataset::forEachRow(Connection &db, const QString &sql, const QVariantList &params,
                         const std::function<void(QVariant *row)> &row)
{
    // Rows worked out for a report: planned for their values. Qt's server
    // driver ends a read it streams as soon as another statement runs on the
    // connection, so there the rows are all read before the first is handed
    // on: a row's work may then look things up without cutting the read short.
    const bool streams = db.engine() == Engine::Sqlite;
    QVector<QVector<QVariant>> read;
    runSelect(db, sql, params, Connection::Plan::ForTheseValues,
              [&row, &read, streams](Connection::Rows &query, const Connection::Columns &columns) {
                  // One row's values at a time, in cells the next row's take over.
                  QVector<QVariant> values(columns.names.size());
                  QVariant *cells = values.data();
                  while (query.next()) {
                      if (!streams) {
                          QVector<QVariant> &kept = read.emplace_back(values.size());
                          for (int i = 0; i < values.size(); ++i)
                              kept[i] = query.value(i);
                          continue;
                      }
                      for (int i = 0; i < values.size(); ++i)
                          cells[i] = query.value(i);
                      row(cells);
                  }
              });
    for (QVector<QVariant> &values : read)
        row(values.data());
}

QStringList Dataset::firstColumn(Connection &db, const QString &sql, const QVariantList &params)
{
    QStringList out;
    forEachRow(db, sql, params, [&out](QVariant *row) { out << toText(row[0]); });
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
    m_fieldColumnsKnown = false;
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
    m_fieldColumnsKnown = false;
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

void Dataset::addCalculatedField(const QString &name, QMetaType type, Calculation calculate)
{
    m_calculated.append({name, type, std::move(calculate)});
    if (m_open) {
        m_fields << name;
        m_fieldColumnsKnown = false;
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

void Dataset::emitCalculatedChanged(int row)
{
    for (int c = tableFieldCount(); c < m_fields.size(); ++c)
        emit valueChanged(row, c);
}

int Dataset::fieldIndex(const QString &name, int occurrence) const
{
    if (occurrence == 0) {
        if (!m_fieldColumnsKnown) {
            m_fieldColumns.clear();
            // Backwards, so that a name held twice keeps its first column.
            for (int i = int(m_fields.size()) - 1; i >= 0; --i)
                m_fieldColumns.insert(m_fields[i].toCaseFolded(), i);
            m_fieldColumnsKnown = true;
        }
        return m_fieldColumns.value(name.toCaseFolded(), -1);
    }
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0 && occurrence-- == 0)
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

QString Dataset::toText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Double: {
        return QString::number(value.toDouble(), 'g', 15);
    }
    default:
        if (value.metaType() == QMetaType::fromType<Money>())
            return value.value<Money>().toString(4);
        return value.toString();
    }
}

namespace {
// The numbers of text of the shape ("d" a digit, anything else itself), or
// false when the text has another shape.
template <qsizetype N>
bool readShape(const QString &text, const char (&shape)[N], int (&n)[6])
{
    if (text.size() != N - 1)
        return false;
    int field = 0;
    n[0] = 0;
    for (qsizetype i = 0; i < N - 1; ++i) {
        const char16_t c = text[i].unicode();
        if (shape[i] != 'd') {
            if (c != char16_t(shape[i]))
                return false;
            n[++field] = 0;
        } else if (c >= u'0' && c <= u'9') {
            n[field] = n[field] * 10 + (c - u'0');
        } else {
            return false;
        }
    }
    return true;
}

// The one form the embedded engine stores times in, read without Qt's
// format parser, which costs more than the statement that read the value.
// Anything else, an impossible date or a local time the clock skips
// included, is left to the parser.
QDateTime storedTime(const QString &text)
{
    int n[6];
    if (!readShape(text, "dddd-dd-dd dd:dd:dd", n))
        return {};
    const QDate date(n[0], n[1], n[2]);
    const QTime time(n[3], n[4], n[5]);
    if (!date.isValid() || !time.isValid())
        return {};
    QDateTime dt(date, time);
    if (dt.date() != date || dt.time() != time)
        return {};
    return dt;
}
}

QDateTime Dataset::toDateTime(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString().trimmed();
    if (const QDateTime stored = storedTime(text); stored.isValid())
        return stored;
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm",
                               "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(format));
        if (dt.isValid())
            return dt;
    }
    throw DbError(QStringLiteral("'%1' 不是有效的日期时间").arg(text));
}

QDate Dataset::toDate(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    // A stored time's day needs no local time made of it.
    const QString text = value.toString().trimmed();
    int n[6];
    if (readShape(text, "dddd-dd-dd dd:dd:dd", n) && QTime::isValid(n[3], n[4], n[5]))
        if (const QDate day(n[0], n[1], n[2]); day.isValid())
            return day;
    return toDateTime(value).date();
}

QString Dataset::asString(const QString &field) const
{
    return toText(value(field));
}

int Dataset::asInteger(const QString &field) const
{
    const QVariant v = value(field);
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    int n = 0;
    if (v.typeId() == QMetaType::QString) {
        n = v.toString().trimmed().toInt(&ok);
    } else if (v.typeId() == QMetaType::Double) {
        n = int(v.toDouble());
        ok = true;
    } else {
        n = v.toInt(&ok);
    }
    if (!ok)
        throw DbError(QStringLiteral("'%1' 不是有效的整数").arg(v.toString()));
    return n;
}

double Dataset::asFloat(const QString &field) const
{
    const QVariant v = value(field);
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    if (!ok)
        throw DbError(QStringLiteral("'%1' 不是有效的浮点数").arg(v.toString()));
    return d;
}

Money Dataset::asMoney(const QString &field) const
{
    return moneyAt(m_current, requireField(field));
}

Money Dataset::moneyAt(int row, int column) const
{
    return toMoney(valueAt(row, column));
}

Money Dataset::toMoney(const QVariant &v)
{
    try {
        return Money::fromVariant(v);
    } catch (const std::invalid_argument &) {
        throw DbError(QStringLiteral("'%1' 不是有效的货币值").arg(v.toString()));
    }
}

QDateTime Dataset::asDateTime(const QString &field) const
{
    return toDateTime(value(field));
}

bool Dataset::asBool(const QString &field) const
{
    const QVariant v = value(field);
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toLower();
        return !(t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("f"));
    }
    return v.toBool() || v.toDouble() != 0;
}

QMetaType Dataset::fieldType(int column) const
{
    return m_types.value(column);
}

bool Dataset::isNumberType(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return type == QMetaType::fromType<Money>();
    }
}

void Dataset::setUpdateTable(const QString &table, const QStringList &keyFields)
{
    m_table = table;
    m_keyFields = keyFields;
    m_amountScales.clear();
}

Dataset::State Dataset::state() const
{
    return m_state;
}

void Dataset::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void Dataset::append()
{
    if (!m_open)
        throw DbError(QStringLiteral("数据集未打开"));
    if (isEditing())
        cancel();
    m_rows.appendRow();
    m_original.clear();
    m_current = recordCount() - 1;
    m_eof = m_bof = false;
    setState(State::Insert);
    emit rowsChanged();
    emit newRecord();
    emit currentChanged(m_current);
}

void Dataset::edit()
{
    if (!m_open || m_current < 0 || isEditing())
        return;
    m_original = m_rows[m_current];
    setState(State::Edit);
}

void Dataset::cancel()
{
    if (m_state == State::Insert) {
        m_rows.removeAt(m_current);
        m_current = m_rows.isEmpty() ? -1 : recordCount() - 1;
        m_eof = m_bof = m_rows.isEmpty();
        setState(State::Browse);
        emit rowsChanged();
        emit currentChanged(m_current);
    } else if (m_state == State::Edit) {
        m_rows[m_current] = m_original;
        m_original.clear();
        setState(State::Browse);
        emit valueChanged(m_current, -1);
        emit currentChanged(m_current);
    }
}

void Dataset::post()
{
    if (!isEditing())
        return;
    write();
    setPosted();
}

void Dataset::setPosted()
{
    if (!isEditing())
        return;
    m_original.clear();
    setState(State::Browse);
}

void Dataset::write()
{
    if (!isEditing() || m_cached)
        return;
    if (m_table.isEmpty() || m_keyFields.isEmpty())
        throw DbError(QStringLiteral("数据集没有可写的表"));
    emit beforePost();
    // The row in place, not a copy of it: a header is dozens of fields.
    const auto row = std::as_const(m_rows)[m_current];
    QStringList columns;
    QVariantList values;
    // Amounts go in rounded to their column's decimals, so both engines store
    // the same; the row then shows what was stored.
    QVector<QVariant> stored(m_fields.size());
    QList<std::pair<int, QVariant>> rounded;
    if (m_amountScales.size() != m_fields.size()) {
        m_amountScales.resize(m_fields.size());
        for (int i = 0; i < m_fields.size(); ++i)
            m_amountScales[i] = Schema::instance().amountScale(m_table, m_fields[i]);
    }
    for (int i = 0; i < m_fields.size(); ++i) {
        stored[i] = Schema::storedAmount(m_amountScales[i], row[i]);
        if (stored[i].metaType() != QMetaType::fromType<Money>() || stored[i] == row[i])
            continue;
        const Money amount = stored[i].value<Money>();
        if (row[i].metaType() == QMetaType::fromType<Money>())
            rounded.append({i, stored[i]});
        else if (row[i].typeId() == QMetaType::Double && row[i].toDouble() != amount.toDouble())
            rounded.append({i, amount.toDouble()});
    }
    if (m_state == State::Insert) {
        for (int i = 0; i < tableFieldCount(); ++i) {
            if (row[i].isNull())
                continue;
            columns << QLatin1Char('[') + m_fields[i] + QLatin1Char(']');
            values << stored[i];
        }
        if (columns.isEmpty())
            throw DbError(QStringLiteral("空记录不能保存"));
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        const QString insert = QStringLiteral("insert into %1(%2) values (%3)")
                                   .arg(m_table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        const int keyColumn = m_keyGenerated && m_keyFields.size() == 1 ? requireField(m_keyFields.first()) : -1;
        if (keyColumn >= 0 && row[keyColumn].isNull()) {
            const QVariant key = m_db->scalar(insert + QStringLiteral(" returning [%1]").arg(m_keyFields.first()), values);
            m_rows[m_current][keyColumn] = key;
            emit valueChanged(m_current, keyColumn);
        } else {
            m_db->exec(insert, values);
        }
    } else {
        // Only what the operator changed: the running totals that bill saves
        // keep on the same row must not be written back from a stale copy.
        for (int i = 0; i < tableFieldCount(); ++i) {
            const QVariant &was = m_original[i];
            if (row[i].isNull() == was.isNull() && (row[i].isNull() || row[i] == was))
                continue;
            columns << QLatin1Char('[') + m_fields[i] + QStringLiteral("] = ?");
            values << stored[i];
        }
        if (!columns.isEmpty()) {
            QStringList where;
            for (const QString &key : m_keyFields) {
                where << QLatin1Char('[') + key + QStringLiteral("] = ?");
                values << m_original[requireField(key)];
            }
            m_db->exec(QStringLiteral("update %1 set %2 where %3")
                           .arg(m_table, columns.join(QStringLiteral(", ")), where.join(QStringLiteral(" and "))),
                       values);
        }
    }
    for (const auto &[column, value] : rounded) {
        m_rows[m_current][column] = value;
        emit valueChanged(m_current, column);
    }
}

Dataset::EditBuffer Dataset::editBuffer() const
{
    if (!isEditing() || m_current < 0)
        return {};
    return {m_state, m_current, m_rows[m_current], m_original};
}

void Dataset::resumeEdit(const EditBuffer &buffer)
{
    if (buffer.state != State::Edit && buffer.state != State::Insert)
        return;
    if (buffer.row < 0 || buffer.row >= m_rows.size())
        return;
    m_current = buffer.row;
    m_rows[m_current] = buffer.values;
    m_original = buffer.original;
    m_eof = m_bof = false;
    setState(buffer.state);
    emit valueChanged(m_current, -1);
    emit currentChanged(m_current);
}

void Dataset::deleteRecord()
{
    if (!m_open || m_current < 0)
        return;
    if (isEditing())
        cancel();
    if (m_current < 0)
        return;
    if (!m_cached) {
        if (m_table.isEmpty() || m_keyFields.isEmpty())
            throw DbError(QStringLiteral("数据集没有可写的表"));
        QStringList where;
        QVariantList values;
        for (const QString &key : m_keyFields) {
            where << QLatin1Char('[') + key + QStringLiteral("] = ?");
            values << m_rows[m_current][requireField(key)];
        }
        m_db->exec(QStringLiteral("delete from %1 where %2").arg(m_table, where.join(QStringLiteral(" and "))), values);
    }
    m_rows.removeAt(m_current);
    m_current = qMin(m_current, recordCount() - 1);
    m_eof = m_bof = m_rows.isEmpty();
    emit rowsChanged();
    emit currentChanged(m_current);
}

QVariant Dataset::convertForField(int column, const QVariant &value) const
{
    if (value.typeId() != QMetaType::QString)
        return value;
    const QString text = value.toString();
    if (text.isEmpty())
        return QVariant(m_types.value(column).isValid() ? m_types[column] : QMetaType::fromType<QString>());
    const QMetaType type = m_types.value(column);
    if (isNumberType(type)) {
        if (type.id() == QMetaType::Double || type.id() == QMetaType::Float || type == QMetaType::fromType<Money>()) {
            bool ok = false;
            const double d = text.trimmed().toDouble(&ok);
            if (!ok)
                throw DbError(QStringLiteral("'%1' 不是有效的数值").arg(text));
            // An amount no amount holds is refused as it is typed, like a
            // text that is no number, rather than at the next sum.
            if (type == QMetaType::fromType<Money>()) {
                try {
                    Money::fromDouble(d);
                } catch (const std::out_of_range &e) {
                    throw DbError(QString::fromUtf8(e.what()));
                }
            }
            return d;
        }
        bool ok = false;
        const qlonglong n = text.trimmed().toLongLong(&ok);
        if (!ok)
            throw DbError(QStringLiteral("'%1' 不是有效的整数").arg(text));
        return n;
    }
    if (type.id() == QMetaType::QDateTime || type.id() == QMetaType::QDate)
        return toDateTime(text);
    return text;
}

void Dataset::setValue(const QString &field, const QVariant &value)
{
    const int column = requireField(field);
    if (!isEditing())
        throw DbError(QStringLiteral("数据集不在编辑状态"));
    if (isCalculated(column))
        throw DbError(QStringLiteral("字段 %1 是计算字段，不能修改").arg(field));
    const QVariant converted = convertForField(column, value);
    QVariant &cell = m_rows[m_current][column];
    if (cell.isNull() == converted.isNull() && (cell.isNull() || cell == converted)
        && cell.metaType() == converted.metaType())
        return;
    cell = converted;
    emit valueChanged(m_current, column);
    emitCalculatedChanged(m_current);
}

QVariant Dataset::originalValue(const QString &field) const
{
    const int column = requireField(field);
    if (m_state == State::Edit)
        return m_original.value(column);
    if (m_state == State::Insert)
        return {};
    return value(field);
}
