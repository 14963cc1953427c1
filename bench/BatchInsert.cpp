/*
 * Collects rows value by value and writes them to one table with prepared inserts. add and the
 * typed calls append to the pending values, endRow writes a batch once enough rows are there, and
 * flush writes the remaining rows singly. The pending values lie in m_bound and m_texts when
 * SQLite's own handle is used, and in m_pending when QSqlQuery does the work. The destructor
 * writes nothing, so the last rows depend on flush.
 */
#include "BatchInsert.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QStringEncoder>
#include <sqlite3.h>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

namespace {
// Null means that the Qt driver has to be used: either the engine is not SQLite, or the driver's
// handle is not of the expected type.
sqlite3 *engineHandle(Connection &db)
{
    if (db.engine() != Engine::Sqlite)
        return nullptr;
    const QVariant handle = db.database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}
}

// The route is fixed here for the object's life, so values never end up split between the two
// stores. The connection is held by reference and must outlive this object.
BatchInsert::BatchInsert(Connection &db, const QString &table, const QStringList &columns, int rowsPerStatement)
    : m_db(db), m_table(table), m_columns(columns), m_batch(rowsPerStatement), m_onEngine(engineHandle(db) != nullptr)
{
}

BatchInsert::~BatchInsert()
{
    // Finalizing a null statement does nothing, so a statement that was never prepared needs no
    // test.
    sqlite3_finalize(m_many.engine);
    sqlite3_finalize(m_one.engine);
}

void BatchInsert::add(const QVariantList &row)
{
    Q_ASSERT(row.size() == m_columns.size());
    for (const QVariant &v : row)
        pushVariant(m_db.dialect().bindValue(v));
    endRow();
}

// Kept as the driver binds them: numbers as numbers, the rest as text.
void BatchInsert::pushVariant(const QVariant &v)
{
    if (!m_onEngine) {
        m_pending << v;
        return;
    }
    // Has to come before the switch: a null Int still reports its type and would be written as 0.
    if (v.isNull()) {
        null();
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        number(v.toLongLong());
        break;
    case QMetaType::Double:
        real(v.toDouble());
        break;
    default:
        text(v.toString());
        break;
    }
}

BatchInsert &BatchInsert::null()
{
    if (m_onEngine)
        m_bound.push_back({Bound::Null});
    else
        m_pending << QVariant();
    return *this;
}

BatchInsert &BatchInsert::text(QStringView value)
{
    if (!m_onEngine) {
        m_pending << value.toString();
        return *this;
    }
    Bound b{Bound::Text};
    // Encoded straight into the row's buffer: no byte array per value.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    // Kept as an offset, because m_texts may move as it grows. The buffer is first enlarged to the
    // encoder's upper bound and then cut to the real end: with 5 bytes present, 数码 gets at 5 and
    // size 6, and the buffer ends at 11.
    b.at = m_texts.size();
    m_texts.resize(b.at + size_t(utf8.requiredSpace(value.size())));
    char *end = utf8.appendToBuffer(m_texts.data() + b.at, value);
    m_texts.resize(size_t(end - m_texts.data()));
    b.size = m_texts.size() - b.at;
    m_bound.push_back(b);
    return *this;
}

BatchInsert &BatchInsert::number(qint64 value)
{
    if (!m_onEngine) {
        m_pending << value;
        return *this;
    }
    Bound b{Bound::Number};
    b.number = value;
    m_bound.push_back(b);
    return *this;
}

BatchInsert &BatchInsert::real(double value)
{
    if (!m_onEngine) {
        m_pending << value;
        return *this;
    }
    Bound b{Bound::Real};
    b.real = value;
    m_bound.push_back(b);
    return *this;
}

BatchInsert &BatchInsert::money(Money value)
{
    // On SQLite's own interface an amount is bound as a double; on the other route the dialect
    // chooses its form.
    if (m_onEngine)
        return real(value.toDouble());
    m_pending << m_db.dialect().bindValue(QVariant::fromValue(value));
    return *this;
}

qsizetype BatchInsert::pendingValues() const
{
    return m_onEngine ? qsizetype(m_bound.size()) : m_pending.size();
}

void BatchInsert::clearPending()
{
    m_pending.clear();
    m_bound.clear();
    m_texts.clear();
}

void BatchInsert::endRow()
{
    Q_ASSERT(pendingValues() % m_columns.size() == 0);
    // With 3 columns and 64 rows per statement, the write happens when 192 values are pending, and
    // the store is then emptied, so a batch starts at offset 0.
    if (pendingValues() >= m_batch * m_columns.size()) {
        write(m_batch, 0);
        clearPending();
    }
}

void BatchInsert::flush()
{
    const qsizetype rows = pendingValues() / m_columns.size();
    // The offset counts values, not rows: with 3 columns the third row starts at 6. With nothing
    // pending the loop does not run.
    for (qsizetype r = 0; r < rows; ++r)
        write(1, r * m_columns.size());
    clearPending();
}

BatchInsert::Statement &BatchInsert::prepared(int rows)
{
    // Two statements are enough, since write is called with either 1 or m_batch rows. With a batch
    // of 1 both cases share m_one.
    Statement &statement = rows == 1 ? m_one : m_many;
    if (statement.query || statement.engine)
        return statement;
    QStringList names;
    for (const QString &c : m_columns)
        names << m_db.dialect().quoteIdentifier(c);
    // For 2 columns and 3 rows the values part becomes (?,?),(?,?),(?,?), one marker for each
    // value in row order.
    const QString one =
        QStringLiteral("(") + QStringList(m_columns.size(), QStringLiteral("?")).join(u',') + QStringLiteral(")");
    const QString sql = QStringLiteral("insert into %1 (%2) values %3")
                            .arg(m_db.dialect().quoteIdentifier(m_table), names.join(u','), QStringList(rows, one).join(u','));
    if (sqlite3 *engine = engineHandle(m_db)) {
        if (sqlite3_prepare_v2(engine, sql.toUtf8().constData(), -1, &statement.engine, nullptr) != SQLITE_OK) {
            const QString error = QString::fromUtf8(sqlite3_errmsg(engine));
            sqlite3_finalize(statement.engine);
            statement.engine = nullptr;
            throw DbError(QStringLiteral("%1: %2").arg(m_table, error));
        }
        return statement;
    }
    statement.query = std::make_unique<QSqlQuery>(m_db.database());
    if (!statement.query->prepare(sql))
        throw DbError(statement.query->lastError().text());
    return statement;
}

void BatchInsert::write(int rows, qsizetype from)
{
    Statement &statement = prepared(rows);
    const qsizetype count = qsizetype(rows) * m_columns.size();
    if (statement.engine)
        return writeOnEngine(statement.engine, from, count);
    QSqlQuery &query = *statement.query;
    // Qt counts positions from 0, whereas writeOnEngine counts them from 1.
    for (qsizetype i = 0; i < count; ++i)
        query.bindValue(int(i), m_pending[from + i]);
    if (!query.exec())
        throw DbError(QStringLiteral("%1: %2").arg(m_table, query.lastError().text()));
}

void BatchInsert::writeOnEngine(sqlite3_stmt *statement, qsizetype from, qsizetype count)
{
    // The texts stay put until the statement is reset: the engine need not copy them.
    for (qsizetype i = 0; i < count; ++i) {
        const Bound &b = m_bound[size_t(from + i)];
        const int at = int(i) + 1;
        int rc = SQLITE_OK;
        switch (b.kind) {
        case Bound::Null: rc = sqlite3_bind_null(statement, at); break;
        case Bound::Number: rc = sqlite3_bind_int64(statement, at, b.number); break;
        case Bound::Real: rc = sqlite3_bind_double(statement, at, b.real); break;
        case Bound::Text:
            // m_texts must not change between this binding and the reset; clearPending runs only
            // after write has returned.
            rc = sqlite3_bind_text(statement, at, m_texts.data() + b.at, int(b.size), SQLITE_STATIC);
            break;
        }
        if (rc != SQLITE_OK)
            throw DbError(QStringLiteral("%1: %2").arg(m_table, QString::fromUtf8(sqlite3_errstr(rc))));
    }
    const int rc = sqlite3_step(statement);
    // An insert returns no rows, so SQLITE_DONE is the one good outcome. The message is copied
    // before the reset.
    if (rc != SQLITE_DONE) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement)));
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        throw DbError(QStringLiteral("%1: %2").arg(m_table, error));
    }
    // The bindings may stay, because the next write binds every marker again before it steps.
    sqlite3_reset(statement);
}
