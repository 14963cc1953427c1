#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>

struct sqlite3;
struct sqlite3_stmt;

// A statement of the embedded engine run through its own interface on the
// connection's handle, prepared once and kept. Qt's driver fetched each
// text as UTF-16 into a row cache of its own, described the columns again
// at every run and bound each value through a QVariant; here a value is
// made once, in the caller's cell, from the engine's own bytes. The values
// and column types are those the driver gave, so nothing that reads them
// changes.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3 *db, QString text) : m_db(db), m_text(std::move(text)) {}
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Prepares the text anew; false with error() set when the engine refuses it.
    bool prepare();
    // Binds the values, held until the next bind, and runs the statement to
    // its first row; false with error() set when the engine fails it.
    bool run(const QVariantList &values);
    // Moves to the next row: the one run() reached first, then each after.
    // False at the end, or on a failure, with error() set then.
    bool next();
    QVariant value(int column) const;
    // value(), but a text as the engine's bytes kept in the table.
    QVariant cell(int column, class RowTable &table) const;
    int columnCount() const;
    // Names and types as the driver gave them: the declared type decides,
    // and a column without one (an expression) takes the type of its value
    // in the first row, none when there is no row. Asked after run().
    void describe(QStringList &names, QVector<QMetaType> &types) const;
    // Rows the last write changed.
    int changes() const;
    // Ends the run, so the engine's read lock is let go.
    void finish();
    // Between a run that reached a row and its last row or finish().
    bool reading() const { return m_hadRow; }
    bool failed() const { return m_error.isValid(); }
    const QSqlError &error() const { return m_error; }

    static QMetaType declaredType(const char *declared);

private:
    bool fail(int code);
    void finalize();

    sqlite3 *m_db;
    QString m_text;
    sqlite3_stmt *m_stmt = nullptr;
    QVariantList m_values;
    QVector<QByteArray> m_texts;   // bound text, kept while the statement runs
    bool m_pending = false;        // run() reached a row next() has not handed out
    bool m_hadRow = false;         // this run reached a row
    QSqlError m_error;
};
