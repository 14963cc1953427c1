#pragma once

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <memory>

class Connection;

// Rows of one table written many at a time: one prepared insert of a fixed
// number of rows, executed again and again, and a single-row one for the rest.
// Each value travels bound, converted by the connection's dialect.
class BatchInsert
{
public:
    BatchInsert(Connection &db, const QString &table, const QStringList &columns, int rowsPerStatement = 64);
    ~BatchInsert();

    void add(const QVariantList &row);
    // Writes what is pending; call it before the transaction commits.
    void flush();

private:
    QSqlQuery &prepared(int rows);
    void write(int rows, qsizetype from);

    Connection &m_db;
    QString m_table;
    QStringList m_columns;
    int m_batch;
    QVariantList m_pending;
    std::unique_ptr<QSqlQuery> m_many, m_one;
};
