#pragma once

#include "DbError.h"
#include "SqlDialect.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVector>
#include <functional>
#include <list>
#include <memory>

struct ConnectionParams
{
    Engine engine = Engine::Sqlite;
    QString file;              // embedded engine: the database file
    QString host;              // server: host name, or a Unix socket folder
    int port = 5432;
    QString database;
    QString user;
    QString password;
    QString applicationName;   // shown in the server's list of sessions
};

// Tells the datasets reading through a connection that it now reads another
// database.
class ConnectionEvents : public QObject
{
    Q_OBJECT
signals:
    void targetSwitched();
};

// The one database connection of the program, with its dialect and its
// transactions. Every statement goes through exec() or a Dataset, with its
// values bound, never pasted into the text.
class Connection
{
public:
    // Opens the connection; throws DbError when it cannot.
    explicit Connection(const ConnectionParams &params);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    const ConnectionParams &params() const { return m_params; }
    Engine engine() const { return m_params.engine; }
    const SqlDialect &dialect() const { return *m_dialect; }
    QSqlDatabase database() const;
    bool isOpen() const;

    // Runs one statement; returns the rows it touched. Throws DbError.
    int exec(const QString &sql, const QVariantList &params = {});
    // First column of the first row, or an invalid QVariant without rows.
    QVariant scalar(const QString &sql, const QVariantList &params = {});

    // How the server plans the statements of a transaction. A save's find
    // their rows by key, and the plan the server comes to keep for each
    // after its first runs on a session serves any values: planned so from
    // the first run, a save plans nothing a save before it on the session
    // planned (or a rehearsal, below). Reads whose plans follow their
    // values are left as they ask outside such a transaction.
    enum class Planning { AsAsked, SharedFromTheFirstRun };

    // Transactions nest: only the outermost scope begins and commits, and a
    // rollback anywhere rolls the whole save back. The outermost scope's
    // planning holds for the inner ones.
    void begin(Planning planning = Planning::AsAsked);
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }

    // Runs work, a save, as one never kept: once per session and kind (a
    // name the caller gives), in a transaction rolled back whatever work
    // does. The engine prepares the save's statements then, with the
    // triggers they fire, and keeps them for the session, instead of at the
    // first save the clerk waits for; the server plans them as a save's and
    // runs its deferred checks before the rollback. It waits for a row
    // another program holds no longer than a tenth of a second, not at all
    // for an upgrade under way or for the embedded file's write lock, and
    // says nothing: what fails is only not rehearsed. The rows it takes it
    // holds until its rollback, as the save would: another counter's save
    // that needs one of them (the number row of the same letter) waits
    // those few milliseconds.
    void rehearse(const QString &kind, const std::function<void()> &work);

    QStringList tableNames() const;
    bool hasTable(const QString &name) const;
    // The names as the engine keeps them (lower case on the server).
    QStringList columnNames(const QString &table);
    // The engine's type of each column, both in lower case, by column name.
    QHash<QString, QString> columnTypes(const QString &table);
    QStringList indexNames();
    // The text the engine keeps of each trigger (SqlDialect::storedTriggerText),
    // by its name in lower case.
    QHash<QString, QString> triggerTexts();
    // The tables whose rows lie in their key's tree (SqlDialect::clusteredTableClause).
    QStringList clusteredTableNames();
    QDateTime serverTime();
    // The day of serverTime(), read without making a local time of it.
    QDate serverDate();

    // Moves this connection to the target's database in place, so whatever
    // holds it (the data module, every window's datasets) reads the new
    // database from now on. The check runs on the new database first; when
    // it throws, the connection stays on its former database and the error
    // passes on. After a switch the datasets that read through the connection
    // are closed, as their rows came from the former database, and the former
    // database is closed. Not inside a transaction: throws DbError then.
    void switchTo(std::unique_ptr<Connection> target, const std::function<void()> &check);
    ConnectionEvents *events() { return &m_events; }

    // Runs a statement on a query: the engine's SQL text with its values bound.
    // Throws DbError.
    void run(class QSqlQuery &query, const QString &sql, const QVariantList &params);

    // Whether a statement kept prepared may run on a plan the engine made
    // for other values: a save's short statements may; a read whose best
    // plan follows its values (a month of ten years, a day of a month) is
    // planned for the values of each run.
    enum class Plan { Shared, ForTheseValues };

    // The rows of a statement that ran: through the engine's own interface
    // for a statement kept prepared, through Qt's driver otherwise.
    class Rows
    {
    public:
        explicit Rows(class QSqlQuery *query) : m_query(query) {}
        // Moves to the next row; false at the end. Throws DbError when the
        // engine fails a row half-way, rather than end the rows short.
        bool next();
        QVariant value(int column) const;
        // The same value as a cell of the table: a text stays the engine's
        // bytes, in the table's store, until the cell is read.
        QVariant cell(int column, class RowTable &table) const;
        int numRowsAffected() const;
        void finish();

    private:
        friend class Connection;
        Rows(Connection *db, class SqliteStatement *native) : m_db(db), m_native(native) {}
        Rows(Connection *db, class PgStatement *server) : m_db(db), m_server(server) {}
        Connection *m_db = nullptr;
        class QSqlQuery *m_query = nullptr;
        class SqliteStatement *m_native = nullptr;
        class PgStatement *m_server = nullptr;
    };

    // Runs a statement with values on a query the connection keeps prepared
    // for its text, so a statement run again is not prepared again. Read its
    // rows before the next statement of the same text runs; statements that
    // change the schema forget every prepared query. Throws DbError.
    Rows &runPrepared(const QString &sql, const QVariantList &params, Plan plan = Plan::Shared);
    // Whether a read without values runs kept prepared too: every select
    // does, so that its rows come through the engine's own interface.
    bool keepsPrepared(const QString &sql) const;

    // The names and types of a select's columns, as the engine reports them.
    struct Columns
    {
        QStringList names;
        QVector<QMetaType> types;
    };
    static Columns describe(const class QSqlQuery &query);
    // Those of the statement runPrepared() just ran for this text, read from
    // the engine once while it stays prepared: a read of a few rows cost as
    // much again in copies of the engine's column descriptions. A column
    // without a declared type takes the type of its first value in that run.
    const Columns &preparedColumns(const QString &sql);

    // Sees each statement as the engine gets it, values converted for binding,
    // and "begin", "commit", "rollback" of the outermost scope: the benchmark
    // replays what the program ran on the bare engine.
    using StatementObserver = std::function<void(const QString &sql, const QVariantList &params)>;
    void setStatementObserver(StatementObserver observer) { m_observer = std::move(observer); }
    // The observer every connection opened from now on starts with.
    static void setNewConnectionObserver(StatementObserver observer);
    // Told (true) before a transaction's start that may wait for another
    // program's write lock on the shop's file, and (false) after it, also
    // when it failed: the windows show a busy cursor meanwhile.
    using WaitIndicator = std::function<void(bool waiting)>;
    static void setWaitIndicator(WaitIndicator indicator);
    // Called on this thread every tenth of a second or so while a statement
    // runs, until set empty: a window the statement would hold still (the
    // start's upgrade computing a kept table of years) is drawn and moved
    // meanwhile. On the server only statements without values are watched,
    // which every statement that computes a table is. Whatever is called
    // runs no statement of its own.
    void setWhileRunning(std::function<void()> tick);

    static WaitIndicator &waitIndicator();
    // How long a save waits for another program's hold on the database (the
    // embedded file's write lock, a row another counter's save holds on the
    // server, an upgrade on the server) before it is refused.
    static constexpr int BusyWaitMs = 10000;
    // How long the server lets a transaction stand without a statement
    // before it ends the session, its locks with it: a program that stopped
    // answering mid-save (a counter PC hung or asleep) holds the other
    // counters no longer. No save pauses so long between its statements;
    // work that rightly does (a copy of every table into a file) lifts it
    // for its transaction with allowLongPauses().
    static constexpr int IdleInSaveMs = 60000;
    // The transaction under way may pause between statements as long as it
    // needs, and wait for a lock as long as another program holds it.
    void allowLongPauses();
    // What every session of the engine runs before its first statement: a
    // bare connection that is to behave as the program's runs the same.
    static QStringList sessionStatements(Engine engine);

private:
    QStringList firstColumn(const QString &sql);
    // Whether a kept statement run with this plan is planned with its values at every run.
    bool plannedEachRun(Plan plan) const;
    void setUpSession();
    // A server connection that ended (server restarted, session terminated)
    // makes the operation that meets it fail with lostError(); the next
    // operation outside a transaction connects again.
    bool connectionLost() const;
    DbError lostError() const;
    void reconnectIfLost();
    void watchSchema();
    bool execWatched(class QSqlQuery &query, bool widens);
    bool runWatched(class SqliteStatement &statement, const QVariantList &values, bool widens);
    bool schemaMoved();
    // Whether a select's result takes every column of a table ("select *",
    // "t.*"): the only reads whose rows widen when another program adds a column.
    static bool readsEveryColumn(const QString &sql);
    static int refuseWhileWatched(void *watch, int, const char *, const char *, const char *, const char *);
    DbError failure(const class QSqlError &error);
    // The server's session the kept statements share, made at the first.
    class PgSession &serverSession();
    // The session ended, or is about to: its statements go without a word to it.
    void endServerSession();
    // The statements of the transaction begun run on plans for any values.
    void sharePlans();
    bool resultChanged(const class QSqlError &error) const;
    // ConnectionTicking.cpp
    static int sqliteProgress(void *connection);
    void tick();
    int execTicking(const QString &text);

    ConnectionParams m_params;
    std::unique_ptr<SqlDialect> m_dialect;
    QString m_name;
    int m_depth = 0;
    bool m_failed = false;
    bool m_lost = false;
    StatementObserver m_observer;
    // Embedded engine: whether a read of every column is running, and
    // whether the engine had to prepare it again meanwhile.
    struct SchemaWatch
    {
        bool running = false;
        bool moved = false;
    };
    std::unique_ptr<SchemaWatch> m_schemaWatch = std::make_unique<SchemaWatch>();
    std::unique_ptr<class PgSession> m_serverSession;
    QSet<QString> m_rehearsed;   // kinds of save, on the session
    // Prepared statements by the program's text, the least recently used
    // first, with the text the engine got.
    struct Prepared
    {
        QString sql, text;
        std::unique_ptr<class PgStatement> server;         // on the server
        std::unique_ptr<class SqliteStatement> native;     // on the embedded engine
        std::unique_ptr<Rows> rows;
        Columns columns;
        int runs = 0;   // since it was last prepared
        bool refused = false;   // by the engine, for its former columns
        bool widens = false;    // reads every column of a table
    };
    std::list<Prepared> m_prepared;
    using PreparedAt = decltype(m_prepared)::iterator;
    QHash<QString, PreparedAt> m_preparedByText;
    // The same statements by the address of their text's characters. A text
    // the program keeps (a literal, or one made once) is found again without
    // hashing it: the kept copy holds those characters, so no other text can
    // have them while it is kept.
    QHash<const QChar *, PreparedAt> m_preparedByAddress;
    PreparedAt findPrepared(const QString &sql);
    void forgetPrepared();
    void swapTarget(Connection &other);
    ConnectionEvents m_events;
    std::function<void()> m_whileRunning;
    qint64 m_tickedAt = 0;   // ms of the monotonic clock
};

// A save: rolls back unless commit() is reached, so an error anywhere in the
// scope leaves nothing behind.
class Transaction
{
public:
    explicit Transaction(Connection &db, Connection::Planning planning = Connection::Planning::AsAsked) : m_db(db)
    {
        m_db.begin(planning);
    }
    ~Transaction()
    {
        if (!m_done) {
            try {
                m_db.rollback();
            } catch (...) {
            }
        }
    }
    void commit()
    {
        m_done = true;
        m_db.commit();
    }

private:
    Connection &m_db;
    bool m_done = false;
};
