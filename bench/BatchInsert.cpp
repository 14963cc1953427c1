#include "BatchInsert.h"

#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

namespace {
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

BatchInsert::BatchInsert(Connection &db, const QString &table, const QStringList &columns, int rowsPerStatement)
    : m_db(db), m_table(table), m_columns(columns), m_batch(rowsPerStatement)
{
}

BatchInsert::~BatchInsert()
{
    sqlite3_finalize(m_many.engine);
    sqlite3_finalize(m_one.engine);
}

void BatchInsert::add(const QVariantList &row)
{
    Q_ASSERT(row.size() == m_columns.size());
    for (const QVariant &v : row)
        m_pending << m_db.dialect().bindValue(v);
    if (m_pending.size() >= m_batch * m_columns.size()) {
        write(m_batch, 0);
        m_pending.clear();
    }
}

void BatchInsert::flush()
{
    const qsizetype rows = m_pending.size() / m_columns.size();
    for (qsizetype r = 0; r < rows; ++r)
        write(1, r * m_columns.size());
    m_pending.clear();
}

BatchInsert::Statement &BatchInsert::prepared(int rows)
{
    Statement &statement = rows == 1 ? m_one : m_many;
    if (statement.query || statement.engine)
        return statement;
    QStringList names;
    for (const QString &c : m_columns)
        names << m_db.dialect().quoteIdentifier(c);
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
    for (qsizetype i = 0; i < count; ++i)
        query.bindValue(int(i), m_pending[from + i]);
    if (!query.exec())
        throw DbError(QStringLiteral("%1: %2").arg(m_table, query.lastError().text()));
}

void BatchInsert::writeOnEngine(sqlite3_stmt *statement, qsizetype from, qsizetype count)
{
    // Bound as the driver binds them: numbers as numbers, the rest as text.
    for (qsizetype i = 0; i < count; ++i) {
        const QVariant &v = m_pending[from + i];
        const int at = int(i) + 1;
        int rc;
        if (v.isNull()) {
            rc = sqlite3_bind_null(statement, at);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(statement, at, v.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(statement, at, v.toDouble());
                break;
            default: {
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text(statement, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            throw DbError(QStringLiteral("%1: %2").arg(m_table, QString::fromUtf8(sqlite3_errstr(rc))));
    }
    if (sqlite3_step(statement) != SQLITE_DONE) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement)));
        sqlite3_reset(statement);
        throw DbError(QStringLiteral("%1: %2").arg(m_table, error));
    }
    sqlite3_reset(statement);
}
