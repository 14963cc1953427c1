#pragma once

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <memory>

class Connection;
struct sqlite3_stmt;

// Rows of one table written many at a time: one prepared insert of a fixed
// number of rows, executed again and again, and a single-row one for the rest.
// Each value travels bound, converted by the connection's dialect.
class BatchInsert
{
public:
    BatchInsert(Connection &db, const QString &table, const QStringList &columns, int rowsPerStatement = 64);
    ~BatchInsert();
    BatchInsert(const BatchInsert &) = delete;
    BatchInsert &operator=(const BatchInsert &) = delete;

    void add(const QVariantList &row);
    // Writes what is pending; call it before the transaction commits.
    void flush();

private:
    // On the embedded engine the statement is the engine's own: binding
    // through the driver cost a sixth of a year's generation (a name built
    // and looked up for every value).
    struct Statement
    {
        std::unique_ptr<QSqlQuery> query;
        sqlite3_stmt *engine = nullptr;
    };
    Statement &prepared(int rows);
    void write(int rows, qsizetype from);
    void writeOnEngine(sqlite3_stmt *statement, qsizetype from, qsizetype count);

    Connection &m_db;
    QString m_table;
    QStringList m_columns;
    int m_batch;
    QVariantList m_pending;
    Statement m_many, m_one;
};
