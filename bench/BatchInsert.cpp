#include "BatchInsert.h"

#include <QSqlError>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

BatchInsert::BatchInsert(Connection &db, const QString &table, const QStringList &columns, int rowsPerStatement)
    : m_db(db), m_table(table), m_columns(columns), m_batch(rowsPerStatement)
{
}

BatchInsert::~BatchInsert() = default;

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

QSqlQuery &BatchInsert::prepared(int rows)
{
    std::unique_ptr<QSqlQuery> &query = rows == 1 ? m_one : m_many;
    if (!query) {
        QStringList names;
        for (const QString &c : m_columns)
            names << m_db.dialect().quoteIdentifier(c);
        const QString one = QStringLiteral("(") + QStringList(m_columns.size(), QStringLiteral("?")).join(u',')
            + QStringLiteral(")");
        const QString sql = QStringLiteral("insert into %1 (%2) values %3")
                                .arg(m_db.dialect().quoteIdentifier(m_table), names.join(u','),
                                     QStringList(rows, one).join(u','));
        query = std::make_unique<QSqlQuery>(m_db.database());
        if (!query->prepare(sql))
            throw DbError(query->lastError().text());
    }
    return *query;
}

void BatchInsert::write(int rows, qsizetype from)
{
    QSqlQuery &query = prepared(rows);
    const qsizetype count = qsizetype(rows) * m_columns.size();
    for (qsizetype i = 0; i < count; ++i)
        query.bindValue(int(i), m_pending[from + i]);
    if (!query.exec())
        throw DbError(QStringLiteral("%1: %2").arg(m_table, query.lastError().text()));
}
