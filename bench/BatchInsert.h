#pragma once

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Money.h"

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
    // A row given value by value, in the order of the columns, closed by
    // endRow(): the bills' rows come by the million, and a list of variants
    // for each cost a tenth of a year's generation. Each value is bound as
    // add() binds the same value given as a variant.
    BatchInsert &null();
    BatchInsert &text(QStringView value);
    BatchInsert &number(qint64 value);
    BatchInsert &real(double value);
    BatchInsert &money(Money value);
    void endRow();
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
    // A value waiting for the engine; a text lies in m_texts, as UTF-8.
    struct Bound
    {
        enum Kind : quint8 { Null, Number, Real, Text } kind;
        qint64 number = 0;
        double real = 0;
        size_t at = 0, size = 0;
    };
    Statement &prepared(int rows);
    void pushVariant(const QVariant &value);
    void write(int rows, qsizetype from);
    void writeOnEngine(sqlite3_stmt *statement, qsizetype from, qsizetype count);
    qsizetype pendingValues() const;
    void clearPending();

    Connection &m_db;
    QString m_table;
    QStringList m_columns;
    int m_batch;
    bool m_onEngine;
    QVariantList m_pending;
    std::vector<Bound> m_bound;
    std::string m_texts;
    Statement m_many, m_one;
};
