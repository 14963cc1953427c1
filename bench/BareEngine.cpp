/*
 * Replays scripts of statements straight on sqlite3 or libpq, through one private subclass of
 * BareEngine for each engine. open makes a connection that the object owns and sends the session
 * statements through run; borrow takes the native handle out of a Qt connection and leaves the
 * closing to Qt. Within run, a prepared text is kept in a map under its SQL and used again with
 * new values. Fetched rows are counted in m_rows, and something of each value that is not null
 * goes into m_sink. A failing statement ends the script with a DbError.
 */
#include "BareEngine.h"

#include <QByteArrayView>
#include <QSqlDriver>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/DbError.h"
#include "platform/db/PgStatement.h"

namespace {

// The cast from the variant's raw data checks nothing, so the type name is compared with the
// accepted names first. An invalid handle leaves the type name empty, matches none of them and
// ends in the throw.
template <class Handle>
Handle nativeHandle(const QSqlDatabase &db, std::initializer_list<QByteArrayView> names)
{
    const QVariant handle = db.driver()->handle();
    const QByteArrayView type = handle.isValid() ? QByteArrayView(handle.typeName()) : QByteArrayView();
    for (QByteArrayView name : names)
        if (type == name)
            return *static_cast<Handle const *>(handle.constData());
    throw DbError(QStringLiteral("the connection has no handle of the engine's own interface"));
}

// --- the embedded engine ---

class SqliteBare : public BareEngine
{
public:
    // The owned flag decides only whether the destructor closes the connection; the statements
    // prepared here are finalized either way.
    SqliteBare(sqlite3 *db, bool owned) : m_db(db), m_owned(owned) {}
    ~SqliteBare() override
    {
        // Finalized before any close. On a borrowed connection, statements left open would stay
        // behind and keep sqlite3_close from closing it later.
        for (auto &[text, stmt] : m_statements)
            sqlite3_finalize(stmt);
        if (m_owned)
            sqlite3_close_v2(m_db);
    }

    void run(const Script &script) override
    {
        // The first failure leaves by exception, so later statements are not run, and run adds no
        // rollback of its own.
        for (const Statement &s : script) {
            if (s.sql == QLatin1String("begin")) {
                // The write lock at the start, as the program's transactions take it.
                plain("begin immediate");
                continue;
            }
            // The comparison is case-sensitive: only these lower-case words take the direct path,
            // and other texts go through the prepared statements below.
            if (s.sql == QLatin1String("commit") || s.sql == QLatin1String("rollback")) {
                plain(s.sql.toLatin1().constData());
                continue;
            }
            sqlite3_stmt *stmt = prepared(s.sql);
            // SQLite numbers its parameters from 1 while the list starts at 0, so params[0] is
            // bound at position 1.
            for (qsizetype i = 0; i < s.params.size(); ++i)
                bind(stmt, int(i) + 1, s.params[i], s.sql);
            const int columns = sqlite3_column_count(stmt);
            int rc;
            // A statement without a result, such as an insert, gives SQLITE_DONE at the first step
            // and adds no rows.
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                ++m_rows;
                for (int c = 0; c < columns; ++c)
                    read(stmt, c);
            }
            // Done before the result is checked, because the statement stays in the map after a
            // failure too. Without the reset SQLite would refuse new bindings, and without the
            // clearing a later run with fewer values would keep old ones.
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            if (rc != SQLITE_DONE)
                throw failure(s.sql);
        }
    }

private:
    // Reads the connection's latest error, so it has to be called before another call on m_db
    // replaces that message.
    DbError failure(const QString &sql) const
    {
        return DbError(QStringLiteral("%1: %2").arg(sql, QString::fromUtf8(sqlite3_errmsg(m_db))));
    }
    void plain(const char *sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw failure(QString::fromLatin1(sql));
    }
    sqlite3_stmt *prepared(const QString &sql)
    {
        auto found = m_statements.find(sql);
        if (found != m_statements.end())
            return found->second;
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        // The persistent flag tells SQLite that the statement will be kept for long. A text that
        // fails to prepare is not stored, so the next use tries it again.
        if (sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr)
            != SQLITE_OK)
            throw failure(sql);
        m_statements.emplace(sql, stmt);
        return stmt;
    }
    void bind(sqlite3_stmt *stmt, int at, const QVariant &v, const QString &sql)
    {
        int rc;
        // Tested before the type, because a null variant can still carry one: a null Int would
        // otherwise be bound as 0.
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(stmt, at);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(stmt, at, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt, at, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite take its own copy; the local bytes are gone before
                // the statement is stepped. The same holds for the text below.
                rc = sqlite3_bind_blob64(stmt, at, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text64(stmt, at, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
            }
            }
        }
        if (rc != SQLITE_OK)
            throw failure(sql);
    }
    // Each value in the engine's own form, as a client of the C interface reads it.
    void read(sqlite3_stmt *stmt, int c)
    {
        // Numbers add their value, and a text or blob adds its length and the lowest bit of its
        // address, so the pointer is fetched but the content is not scanned. A null adds nothing.
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER: m_sink += sqlite3_column_int64(stmt, c); break;
        case SQLITE_FLOAT: m_sink += qint64(sqlite3_column_double(stmt, c)); break;
        case SQLITE_TEXT:
            m_sink += qint64(reinterpret_cast<quintptr>(sqlite3_column_text(stmt, c)) & 1) + sqlite3_column_bytes(stmt, c);
            break;
        case SQLITE_BLOB:
            m_sink += qint64(reinterpret_cast<quintptr>(sqlite3_column_blob(stmt, c)) & 1) + sqlite3_column_bytes(stmt, c);
            break;
        default: break;
        }
    }

    sqlite3 *m_db;
    bool m_owned;
    std::unordered_map<QString, sqlite3_stmt *> m_statements;
    qint64 m_sink = 0;
};

// --- the server ---

class PostgresBare : public BareEngine
{
public:
    PostgresBare(PGconn *conn, bool owned) : m_conn(conn), m_owned(owned) {}
    ~PostgresBare() override
    {
        // Closing the session drops its prepared statements with it, so there is nothing to
        // deallocate one by one.
        if (m_owned) {
            PQfinish(m_conn);
            return;
        }
        // The program's connection goes on: its session keeps none of ours.
        for (const auto &[text, p] : m_statements)
            PQclear(PQexec(m_conn, ("deallocate " + p.name).c_str()));
    }

    void run(const Script &script) override
    {
        for (const Statement &s : script) {
            if (s.params.isEmpty()) {
                // As the program runs them: begin, commit, and texts without values unprepared.
                check(PQexec(m_conn, s.sql.toUtf8().constData()), s.sql);
                continue;
            }
            const Prepared &p = prepared(s);
            // texts owns the bytes and values only points into them, so both must live until
            // PQexecPrepared returns.
            std::vector<QByteArray> texts(size_t(s.params.size()));
            std::vector<const char *> values(texts.size());
            for (size_t i = 0; i < texts.size(); ++i) {
                const QVariant &v = s.params[qsizetype(i)];
                if (!v.isValid() || v.isNull()) {
                    // libpq takes a null pointer as SQL NULL; an empty text keeps a valid pointer
                    // and stays an empty string.
                    values[i] = nullptr;
                    continue;
                }
                texts[i] = v.typeId() == QMetaType::Bool ? QByteArray(v.toBool() ? "true" : "false")
                                                          : v.toString().toUtf8();
                values[i] = texts[i].constData();
            }
            // With null for lengths and formats the values travel as zero-terminated text, and the
            // final 0 asks for the results as text too.
            check(PQexecPrepared(m_conn, p.name.c_str(), int(values.size()), values.data(), nullptr, nullptr, 0), s.sql);
        }
    }

private:
    struct Prepared
    {
        std::string name;
    };

    // Takes over the result and clears it on both paths. The error text lives inside the result,
    // so it is copied before PQclear.
    void check(PGresult *result, const QString &sql)
    {
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const QString message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
            PQclear(result);
            throw DbError(QStringLiteral("%1: %2").arg(sql, message));
        }
        const int rows = PQntuples(result), columns = PQnfields(result);
        m_rows += rows;
        // The value "17" adds 2 for its length and 1 for the low bit of '1', 3 in all. A null
        // comes as an empty string, whose terminating zero can still be read and adds 0.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                m_sink += PQgetlength(result, r, c) + (PQgetvalue(result, r, c)[0] & 1);
        PQclear(result);
    }

    // Prepared once with its values' types left to the server, as the
    // literals of the program's statements are; a text the server cannot
    // type so is prepared with the types of the values given.
    const Prepared &prepared(const Statement &s)
    {
        // Looked up by the text alone: types chosen from the first values given stay in force for
        // later values of the same text.
        auto found = m_statements.find(s.sql);
        if (found != m_statements.end())
            return found->second;
        int count = 0;
        const QByteArray text = PgStatement::numberedMarkers(s.sql, &count).toUtf8();
        // The counter is shared by all objects, so two engines on one borrowed connection get
        // different names, such as quom_bare_1 and quom_bare_2, where a repeated name would be
        // refused.
        Prepared p{"quom_bare_" + std::to_string(++s_count)};
        PGresult *result = PQprepare(m_conn, p.name.c_str(), text.constData(), count, nullptr);
        if (PQresultStatus(result) != PGRES_COMMAND_OK) {
            PQclear(result);
            std::vector<Oid> types;
            for (const QVariant &v : s.params)
                switch (v.typeId()) {
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong: types.push_back(20); break;    // int8
                case QMetaType::Double:
                case QMetaType::Float: types.push_back(1700); break;     // numeric
                case QMetaType::Bool: types.push_back(16); break;        // bool
                default: types.push_back(25);                            // text
                }
            // The type list must be as long as the marker count: with three markers and two values
            // the third is typed as text, and surplus types are cut off.
            types.resize(size_t(count), 25);
            result = PQprepare(m_conn, p.name.c_str(), text.constData(), count, types.data());
            if (PQresultStatus(result) != PGRES_COMMAND_OK) {
                const QString message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
                PQclear(result);
                throw DbError(QStringLiteral("%1: %2").arg(s.sql, message));
            }
        }
        PQclear(result);
        // The reference stays valid while the map grows, since an unordered_map does not move its
        // elements when it rehashes.
        return m_statements.emplace(s.sql, std::move(p)).first->second;
    }

    PGconn *m_conn;
    bool m_owned;
    std::unordered_map<QString, Prepared> m_statements;
    qint64 m_sink = 0;
    static inline int s_count = 0;
};

}

std::unique_ptr<BareEngine> BareEngine::open(const ConnectionParams &p)
{
    if (p.engine == Engine::Sqlite) {
        sqlite3 *db = nullptr;
        // Opened without the create flag, so a wrong path is an error and does not leave a new
        // empty database.
        if (sqlite3_open_v2(p.file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(db));
            // SQLite can hand back a handle even when opening fails; it is closed here, after its
            // message has been copied.
            sqlite3_close_v2(db);
            throw DbError(message);
        }
        // Waits up to 10000 ms, ten seconds, for a lock held by another connection before a
        // statement fails as busy.
        sqlite3_busy_timeout(db, 10000);
        // From here the object owns the handle, so a session statement that throws still closes
        // it.
        auto bare = std::make_unique<SqliteBare>(db, true);
        Script session;
        for (const QString &statement : Connection::sessionStatements(p.engine))
            session << Statement{statement, {}};
        bare->run(session);
        return bare;
    }
    // Named variables, because the array below holds only pointers into them.
    const QByteArray host = p.host.toUtf8(), port = QByteArray::number(p.port), database = p.database.toUtf8(),
                     user = p.user.toUtf8(), password = p.password.toUtf8();
    const char *keys[] = {"host", "port", "dbname", "user", "password", nullptr};
    // An empty password is passed as null, which libpq treats as not given. The last null in both
    // arrays ends the list.
    const char *values[] = {host.constData(), port.constData(), database.constData(), user.constData(),
                            password.isEmpty() ? nullptr : password.constData(), nullptr};
    PGconn *conn = PQconnectdbParams(keys, values, 0);
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        throw DbError(message);
    }
    auto bare = std::make_unique<PostgresBare>(conn, true);
    Script session;
    for (const QString &statement : Connection::sessionStatements(p.engine))
        session << Statement{statement, {}};
    bare->run(session);
    return bare;
}

// The result must be destroyed while the Qt connection is still open, since its destructor works
// on that connection. A driver other than QSQLITE is taken as PostgreSQL, and nativeHandle throws
// if the handle's type does not agree.
std::unique_ptr<BareEngine> BareEngine::borrow(const QSqlDatabase &open)
{
    if (open.driverName() == QLatin1String("QSQLITE"))
        return std::make_unique<SqliteBare>(nativeHandle<sqlite3 *>(open, {"sqlite3*"}), false);
    // Qt names the handle's type after libpq's struct, not its typedef.
    return std::make_unique<PostgresBare>(nativeHandle<PGconn *>(open, {"pg_conn*", "PGconn*"}), false);
}
