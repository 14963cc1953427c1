#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QMetaType>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

// The server's side of one session, as the statements kept prepared on it
// share it: their names, and the deallocations that wait until the session
// can run them.
class PgSession
{
public:
    explicit PgSession(PGconn *conn) : m_conn(conn) {}
    PgSession(const PgSession &) = delete;
    PgSession &operator=(const PgSession &) = delete;

    // The libpq handle under Qt's driver; none, with *server false, when
    // the database is not the server's.
    static PGconn *handle(const class QSqlDatabase &db, bool *server = nullptr);
    PGconn *conn() const { return m_conn; }
    // A name no other statement of the session had: Qt's driver names its
    // own "qpsqlpstmt_", and a name let go may still wait for its deallocation.
    QByteArray newName();
    // A statement no longer kept. It is deallocated with the next statement
    // run outside a transaction: a failed transaction refuses a DEALLOCATE,
    // and one that fails inside a save would fail the save.
    void release(const QByteArray &name);
    // Runs the deallocations that wait, when the session is outside a
    // transaction; nothing is lost when they wait longer.
    void releaseWaiting();
    // The session ended: its statements went with it.
    void ended();
    // Why no statement can run now, or empty: while Qt's driver streams a
    // read on the same session, a statement of ours would end it unnoticed.
    QString refusal() const;

private:
    PGconn *m_conn;
    int m_count = 0;
    QByteArrayList m_waiting;
};

// A statement kept prepared on the server's session, run through libpq on
// the connection's own handle. Qt's driver prepared the text too, but ran
// it as "EXECUTE name (literal, ...)", formatting every value into SQL text
// the server parsed again, and handed rows back through caches of its own.
// Here the values travel as parameters, every row is in the one result,
// and each value is made once into the QVariant the driver gave for its
// column's type, so nothing that reads them changes.
class PgStatement
{
public:
    PgStatement(PgSession &session, QString text) : m_session(session), m_text(std::move(text)) {}
    ~PgStatement();
    PgStatement(const PgStatement &) = delete;
    PgStatement &operator=(const PgStatement &) = delete;

    // Prepares the text anew, with the parameters' types left to the server
    // as Qt's PREPARE left them; false with error() set when it is refused.
    bool prepare();
    // Runs the statement with the values (as SqlDialect::bindValue made
    // them) and keeps its rows; false with error() set when it fails.
    // Planned for its values, it runs as the session's unnamed statement,
    // parsed and planned with the values in the one round trip: kept
    // prepared, the server would come to share one plan between runs, and
    // preparing it anew to prevent that cost two round trips more.
    bool run(const QVariantList &values, bool plannedForTheseValues = false);
    // Moves to the next row; false at the end.
    bool next();
    QVariant value(int column) const;
    // value(), but a text as the server's bytes kept in the table.
    QVariant cell(int column, class RowTable &table) const;
    // Names and types of the columns, as Qt's driver reported them. Asked after run().
    void describe(QStringList &names, QVector<QMetaType> &types) const;
    int changes() const;
    // Of the last run's result.
    int columnCount() const { return int(m_types.size()); }
    // Lets the rows go.
    void finish();
    // Between a run that gave rows and its last row or finish().
    bool reading() const;
    const QSqlError &error() const { return m_error; }

    // The text with the program's "?" markers numbered "$1".. as the server
    // takes them; a "?" inside a quoted literal or identifier is no marker.
    static QString numberedMarkers(const QString &sql, int *count = nullptr);
    // The type Qt's driver gave a column of the server's type.
    static QMetaType columnType(unsigned oid);
    // The value of a column of the type in the server's text form, as
    // Qt's driver made it.
    static QVariant made(const char *text, int length, unsigned type);
    // A bound value as the server's text for it, the one Qt's driver wrote
    // as a literal; false for NULL.
    static bool valueText(const QVariant &value, QByteArray &text);

private:
    bool fail(PGresult *result);
    void release();

    PgSession &m_session;
    QString m_text;
    QByteArray m_name;   // empty while not prepared
    QByteArray m_numbered;   // the text as the server takes it, made once
    PGresult *m_result = nullptr;
    QVector<unsigned> m_types;   // of the result's columns
    int m_row = -1;
    int m_rows = 0;
    QSqlError m_error;
};
