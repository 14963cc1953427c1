#include "Connection.h"
#include "Dataset.h"
#include "DbError.h"
#include "FailureReason.h"
#include "PgStatement.h"
#include "SqliteHandle.h"
#include "SqliteStatement.h"
#include "UpgradeMarker.h"
#include "platform/base/PrivateFile.h"

#include <QAtomicInt>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <algorithm>
#include <utility>

QString errorText(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

namespace {
QAtomicInt connectionCounter;
// How long a statement waits for another program holding the shop's file or
// the rows a save needs on the server.
constexpr int busyWait = Connection::BusyWaitMs;
// The server's checks that the computer at the other end of a session is
// still there: one after a quiet half minute, then every ten seconds, and
// after three unanswered the session ends. A counter PC switched off, asleep
// or cut from the network gives back the rows it held within a minute or so.
constexpr int KeepaliveIdleS = 30;
constexpr int KeepaliveIntervalS = 10;
constexpr int KeepaliveCount = 3;
Connection::StatementObserver newConnectionObserver;

QString sqlErrorText(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    // The server indents its hint lines with tabs, which a message box shows as a gap.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.trimmed();
    return lines.join(QLatin1Char('\n'));
}

// The staff's words for a cause they can mend, else the engine's own.
QString reasonText(const ConnectionParams &params, const QSqlError &error, int systemError = 0)
{
    const QString reason = FailureReason::of(params, error, systemError);
    return reason.isEmpty() ? sqlErrorText(error) : reason;
}
}

bool Connection::readsEveryColumn(const QString &sql)
{
    if (!sql.contains(QLatin1Char('*')))
        return false;
    static const QRegularExpression star(QStringLiteral(R"((\bselect\s+(distinct\s+)?|,\s*)([\w\[\]"]+\.)?\*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return star.match(sql).hasMatch();
}

Connection::Connection(const ConnectionParams &params)
    : m_params(params), m_dialect(SqlDialect::create(params.engine)),
      m_name(QStringLiteral("quom-%1").arg(connectionCounter.fetchAndAddRelaxed(1))), m_observer(newConnectionObserver)
{
    QSqlDatabase db;
    if (params.engine == Engine::Sqlite) {
        // The shop's customers and operators are in the file: SQLite gives
        // its journal files the database file's permissions.
        PrivateFile::create(params.file);
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(params.file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyWait));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(params.host);
        db.setPort(params.port);
        db.setDatabaseName(params.database);
        db.setUserName(params.user);
        db.setPassword(params.password);
        // This end's checks that the server is still there, so a save on a
        // cut cable ends instead of waiting for an answer that never comes.
        QStringList options{QStringLiteral("keepalives=1"), QStringLiteral("keepalives_idle=%1").arg(KeepaliveIdleS),
                            QStringLiteral("keepalives_interval=%1").arg(KeepaliveIntervalS),
                            QStringLiteral("keepalives_count=%1").arg(KeepaliveCount)};
        if (!params.applicationName.isEmpty()) {
            // A quoted value, so that a name with blanks is one option. The
            // driver turns every ";" into a blank, so the name keeps none.
            QString name = params.applicationName;
            name.replace(QLatin1Char(';'), QLatin1Char(' '));
            name.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
            name.replace(QLatin1Char('\''), QStringLiteral("\\'"));
            options << QStringLiteral("application_name='%1'").arg(name);
        }
        db.setConnectOptions(options.join(QLatin1Char(';')));
    }
    if (!db.open()) {
        const QString text = reasonText(params, db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw DbError(QStringLiteral("无法打开数据库：%1").arg(text));
    }
    try {
        // A file that is no database opens, and fails at its first statement.
        watchSchema();
        setUpSession();
    } catch (const DbError &e) {
        endServerSession();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw DbError(QStringLiteral("无法打开数据库：%1").arg(e.message()));
    }
    if (params.engine == Engine::Sqlite) {
        // Files an earlier build made readable by every account.
        for (const char *suffix : {"", "-wal", "-shm"})
            PrivateFile::restrict(params.file + QLatin1String(suffix));
    }
}

QStringList Connection::sessionStatements(Engine engine)
{
    if (engine == Engine::Sqlite)
        return {QStringLiteral("pragma journal_mode = wal"), QStringLiteral("pragma synchronous = full"),
                QStringLiteral("pragma foreign_keys = on"),
                // The engine's default page cache of 2 MB holds little of a file of
                // years: the index pages a save walks and the rows a look-up shows
                // were read again from the file at every turn.
                QStringLiteral("pragma cache_size = -65536"),
                // A file of years is larger than any page cache: a save's index
                // pages come from the system's file cache, and through a
                // mapping of the file they cost no system call and no copy
                // each (the engine maps at most its own limit, 2 GB here).
                QStringLiteral("pragma mmap_size = 4294967296")};
    return {QStringLiteral("set client_min_messages = warning"),
            // The server's defaults suppose a disk that seeks: a month's report on
            // ten years of bills then reads every bill line of the ten years
            // instead of the month's lines through their key. A shop's database
            // is served from memory or SSD, where reading by index costs about
            // as much as reading in order. Compiling statements pays only for
            // long analytic queries; ours are short, and lose the compile time.
            QStringLiteral("set random_page_cost = 1.1"), QStringLiteral("set jit = off"),
            // A row another program holds (a counter that froze mid-save) is
            // waited for as long as the embedded file's write lock, then the
            // save is refused with the same words and kept in its window;
            // the frozen program's transaction is ended by the server.
            QStringLiteral("set lock_timeout = %1").arg(busyWait),
            QStringLiteral("set idle_in_transaction_session_timeout = %1").arg(IdleInSaveMs),
            QStringLiteral("set tcp_keepalives_idle = %1").arg(KeepaliveIdleS),
            QStringLiteral("set tcp_keepalives_interval = %1").arg(KeepaliveIntervalS),
            QStringLiteral("set tcp_keepalives_count = %1").arg(KeepaliveCount)};
}

void Connection::allowLongPauses()
{
    if (m_params.engine != Engine::Postgres || m_depth == 0)
        return;
    scalar(QStringLiteral("select set_config('idle_in_transaction_session_timeout', '0', true), "
                          "set_config('lock_timeout', '0', true)"));
}

void Connection::setUpSession()
{
    // Switching a new file to its journal takes the file alone, and the engine
    // refuses that at once, without its busy wait, while another program
    // starting at the same moment holds it: wait for it here instead.
    QDeadlineTimer deadline(busyWait);
    for (const QString &statement : sessionStatements(m_params.engine)) {
        for (;;) {
            try {
                exec(statement);
                break;
            } catch (const DbError &e) {
                if (m_params.engine != Engine::Sqlite || !e.passing() || deadline.hasExpired())
                    throw;
                QThread::msleep(20);
            }
        }
    }
}

bool Connection::connectionLost() const
{
    if (m_params.engine != Engine::Postgres)
        return false;
    bool server = false;
    PGconn *conn = PgSession::handle(database(), &server);
    return server && (!conn || PQstatus(conn) != CONNECTION_OK);
}

PgSession &Connection::serverSession()
{
    if (!m_serverSession)
        m_serverSession = std::make_unique<PgSession>(PgSession::handle(database()));
    return *m_serverSession;
}

void Connection::endServerSession()
{
    if (m_serverSession)
        m_serverSession->ended();
    forgetPrepared();
    m_serverSession.reset();
    m_rehearsed.clear();
}

DbError Connection::lostError() const
{
    return DbError(QStringLiteral("与数据库服务器的连接已断开，本次操作没有完成，也没有保存任何内容。请重试。"), true);
}

void Connection::reconnectIfLost()
{
    if (!m_lost)
        return;
    // A save that met the loss fails to its end; only then a new connection.
    if (m_depth > 0)
        throw lostError();
    // Statements prepared on the ended session are gone with it.
    endServerSession();
    QSqlDatabase db = database();
    db.close();
    if (!db.open()) {
        throw DbError(QStringLiteral("无法重新连接数据库服务器：%1").arg(reasonText(m_params, db.lastError())), true);
    }
    m_lost = false;
    setUpSession();
}

int Connection::refuseWhileWatched(void *watch, int, const char *, const char *, const char *, const char *)
{
    auto *w = static_cast<SchemaWatch *>(watch);
    if (!w->running)
        return SQLITE_OK;
    w->moved = true;
    return SQLITE_DENY;
}

void Connection::watchSchema()
{
    // The engine notices a changed schema at a statement's run and prepares
    // it again then, while the driver has already sized the row for the
    // former columns: when another program added a column, the driver wrote
    // the new ones past the row's end. Asked while a read of every column
    // runs, the engine is refused that preparation; the statement fails at
    // once, with the new schema loaded, and is prepared again through the
    // driver, then runs unwatched: the engine also prepares a statement
    // again for the values bound to a "like", on a schema that no longer
    // moves under it. Other statements keep their width whatever is added.
    if (m_params.engine != Engine::Sqlite)
        return;
    if (sqlite3 *engine = sqliteHandle(database()))
        sqlite3_set_authorizer(engine, refuseWhileWatched, m_schemaWatch.get());
}

bool Connection::execWatched(QSqlQuery &query, bool widens)
{
    if (!widens || m_params.engine != Engine::Sqlite)
        return query.exec();
    m_schemaWatch->running = true;
    m_schemaWatch->moved = false;
    const bool done = query.exec();
    m_schemaWatch->running = false;
    return done;
}

bool Connection::schemaMoved()
{
    return std::exchange(m_schemaWatch->moved, false);
}

bool Connection::resultChanged(const QSqlError &error) const
{
    // The server runs a kept statement only with the result columns it was
    // prepared with: after another program changed a table the statement
    // reads, it refuses the statement until it is prepared anew.
    return m_params.engine == Engine::Postgres && error.nativeErrorCode() == QLatin1String("0A000");
}

DbError Connection::failure(const QSqlError &error)
{
    // The server ends a session with a message of class 08 or 57P before the
    // client sees the connection closed.
    const QString state = error.nativeErrorCode();
    const bool ended = m_params.engine == Engine::Postgres
        && (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")));
    if (ended || connectionLost()) {
        m_lost = true;
        return lostError();
    }
    // The file stayed locked by another program past the busy timeout; the
    // engine's own words for it would mean nothing to the staff.
    // So too a row another counter holds on the server past the same wait.
    const int primary = state.toInt() & 0xff;
    const bool server = m_params.engine == Engine::Postgres;
    if ((!server && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED))
        || (server && state == QLatin1String("55P03")))
        return DbError(QStringLiteral("数据库正被其他程序占用，本次操作没有完成，也没有保存任何内容。请稍候重试。"), true);
    // The server gave way to another counter's work on the same rows: nothing
    // was kept, and the same work goes through at once when tried again.
    if (server && (state == QLatin1String("40P01") || state == QLatin1String("40001")))
        return DbError(QStringLiteral("保存失败：其他收银台正在同时保存相同的内容，本次没有保存任何内容，请重新保存。\n")
                           + sqlErrorText(error),
                       true);
    const int extended = state.toInt();
    if ((server && state == QLatin1String("23505"))
        || (!server && (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY)))
        return DbError(QStringLiteral("保存失败：编号或代码已被其他记录使用，本次没有保存任何内容。\n") + sqlErrorText(error));
    sqlite3 *handle = server ? nullptr : sqliteHandle(database());
    const int systemError = handle ? sqlite3_system_errno(handle) : 0;
    if (FailureReason::diskFull(m_params, error, systemError))
        return DbError::noRoom(reasonText(m_params, error, systemError));
    return DbError(reasonText(m_params, error, systemError));
}

Connection::WaitIndicator &Connection::waitIndicator()
{
    static WaitIndicator indicator;
    return indicator;
}

void Connection::setWaitIndicator(WaitIndicator indicator)
{
    waitIndicator() = std::move(indicator);
}

void Connection::setNewConnectionObserver(StatementObserver observer)
{
    newConnectionObserver = std::move(observer);
}

Connection::~Connection()
{
    // Closing the session deallocates its statements.
    endServerSession();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool Connection::isOpen() const
{
    return database().isOpen();
}

void Connection::run(QSqlQuery &query, const QString &sql, const QVariantList &params)
{
    reconnectIfLost();
    const bool widens = m_params.engine == Engine::Sqlite && readsEveryColumn(sql);
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    const QString text = m_dialect->prepare(sql);
    QVariantList bound;
    bound.reserve(params.size());
    for (const QVariant &p : params)
        bound << m_dialect->bindValue(p);
    if (m_observer)
        m_observer(text, bound);
    if (params.isEmpty() && !widens) {
        // A changed table may change what a prepared "select *" returns.
        if (!text.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive))
            forgetPrepared();
        // Nothing to bind: statements the server cannot prepare (set, create) run as they are.
        if (!query.exec(text))
            throw failure(query.lastError());
        return;
    }
    for (bool again = false;; again = true) {
        if (!query.prepare(text))
            throw failure(query.lastError());
        for (qsizetype i = 0; i < bound.size(); ++i)
            query.bindValue(int(i), std::as_const(bound)[i]);
        if (execWatched(query, widens && !again))
            return;
        const QSqlError error = query.lastError();
        query.finish();
        if (!schemaMoved() || again)
            throw failure(error);
    }
}

int Connection::exec(const QString &sql, const QVariantList &params)
{
    if (!params.isEmpty()) {
        Rows &query = runPrepared(sql, params);
        const int rows = query.numRowsAffected();
        query.finish();
        return rows;
    }
    if (m_whileRunning && m_params.engine == Engine::Postgres)
        return execTicking(sql);
    QSqlQuery query(database());
    run(query, sql, params);
    return query.numRowsAffected();
}

QVariant Connection::scalar(const QString &sql, const QVariantList &params)
{
    auto first = [](Rows &rows) {
        const auto done = qScopeGuard([&rows] { rows.finish(); });
        return rows.next() ? rows.value(0) : QVariant();
    };
    if (!params.isEmpty() || keepsPrepared(sql))
        return first(runPrepared(sql, params));
    QSqlQuery once(database());
    run(once, sql, params);
    Rows rows(&once);
    return first(rows);
}


void Connection::begin(Planning planning)
{
    if (m_depth == 0)
        reconnectIfLost();
    if (m_depth++ > 0)
        return;
    m_failed = false;
    if (m_observer)
        m_observer(QStringLiteral("begin"), {});
    try {
        if (m_params.engine == Engine::Sqlite) {
            // A deferred transaction that has read cannot wait for the write
            // lock: taking it at the start lets the busy timeout apply, so a
            // second program on the file waits instead of failing.
            const WaitIndicator &indicator = waitIndicator();
            if (indicator)
                indicator(true);
            const auto waited = qScopeGuard([&indicator] {
                if (indicator)
                    indicator(false);
            });
            QSqlQuery begin(database());
            if (!begin.exec(QStringLiteral("begin immediate"))) {
                const DbError error = failure(begin.lastError());
                throw error.passing() && UpgradeMarker::underway(*this) ? UpgradeMarker::saveRefused() : error;
            }
        } else if (!database().transaction()) {
            throw failure(database().lastError());
        } else {
            try {
                UpgradeMarker::enterSave(*this);
                if (planning == Planning::SharedFromTheFirstRun)
                    sharePlans();
            } catch (...) {
                database().rollback();
                throw;
            }
        }
    } catch (...) {
        m_depth = 0;
        throw;
    }
}

void Connection::commit()
{
    if (m_depth == 0)
        throw DbError(QStringLiteral("commit without a transaction"));
    if (--m_depth > 0)
        return;
    if (m_observer)
        m_observer(m_failed ? QStringLiteral("rollback") : QStringLiteral("commit"), {});
    if (m_lost)
        throw lostError();   // the server rolled it back when the connection ended
    if (m_failed) {
        database().rollback();
        throw DbError(QStringLiteral("事务已回滚"));
    }
    // The driver's own commit on the embedded file drops the engine's code
    // of a failure (a disk without room for the journal), which says its cause.
    QSqlError refused;
    if (m_params.engine == Engine::Sqlite) {
        QSqlQuery commit(database());
        if (!commit.exec(QStringLiteral("commit")))
            refused = commit.lastError();
    } else if (!database().commit()) {
        refused = database().lastError();
    }
    if (refused.isValid()) {
        const DbError error = failure(refused);
        if (!m_lost)
            database().rollback();
        throw error;
    }
}

void Connection::rollback()
{
    if (m_depth == 0)
        return;
    if (--m_depth > 0) {
        // An inner scope failed: the outer save must not commit half of it.
        m_failed = true;
        return;
    }
    m_failed = false;
    if (m_observer)
        m_observer(QStringLiteral("rollback"), {});
    if (!m_lost)
        database().rollback();
}


void Connection::sharePlans()
{
    // Till the transaction's end: the reads outside it keep their own plans.
    scalar(QStringLiteral("select set_config('plan_cache_mode', 'force_generic_plan', true)"));
}

void Connection::rehearse(const QString &kind, const std::function<void()> &work)
{
    if (m_depth > 0 || m_rehearsed.contains(kind))
        return;
    const bool server = m_params.engine == Engine::Postgres;
    try {
        reconnectIfLost();
        if (server) {
            if (!database().transaction())
                return;
        } else {
            // The file's write lock only if no other program has it now.
            sqlite3 *handle = sqliteHandle(database());
            if (!handle)
                return;
            sqlite3_busy_timeout(handle, 0);
            QSqlQuery begin(database());
            const bool begun = begin.exec(QStringLiteral("begin immediate"));
            sqlite3_busy_timeout(handle, busyWait);
            if (!begun)
                return;
        }
    } catch (...) {
        return;   // the next operation says what is wrong
    }
    m_rehearsed.insert(kind);
    m_depth = 1;
    m_failed = false;
    if (m_observer)
        m_observer(QStringLiteral("begin"), {});
    try {
        if (!server) {
            work();
        } else if (UpgradeMarker::triedEnterSave(*this)) {
            sharePlans();
            // A row another program holds longer than a save does (a clearing,
            // a rebuild) ends the rehearsal instead of holding the window.
            scalar(QStringLiteral("select set_config('lock_timeout', '100ms', true)"));
            work();
            // The checks a commit would run, without the commit.
            PQclear(PQexec(serverSession().conn(), "set constraints all immediate"));
        }
    } catch (...) {
    }
    m_depth = 1;
    rollback();
}

void Connection::swapTarget(Connection &other)
{
    // The observer and the datasets' link stay with the object, not the target.
    std::swap(m_params, other.m_params);
    std::swap(m_dialect, other.m_dialect);
    std::swap(m_name, other.m_name);
    std::swap(m_failed, other.m_failed);
    std::swap(m_lost, other.m_lost);
    std::swap(m_serverSession, other.m_serverSession);
    std::swap(m_rehearsed, other.m_rehearsed);
    std::swap(m_prepared, other.m_prepared);
    std::swap(m_preparedByText, other.m_preparedByText);
    std::swap(m_preparedByAddress, other.m_preparedByAddress);
    std::swap(m_schemaWatch, other.m_schemaWatch);
}

void Connection::switchTo(std::unique_ptr<Connection> target, const std::function<void()> &check)
{
    if (m_depth > 0 || target->m_depth > 0)
        throw DbError(QStringLiteral("保存尚未完成，不能切换数据库。"));
    swapTarget(*target);
    try {
        check();
    } catch (...) {
        swapTarget(*target);
        throw;
    }
    emit m_events.targetSwitched();
    target.reset();
}
