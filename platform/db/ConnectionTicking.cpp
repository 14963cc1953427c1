#include "Connection.h"
#include "PgStatement.h"
#include "SqliteHandle.h"

#include <QDeadlineTimer>
#include <QSqlError>
#include <cerrno>
#include <libpq-fe.h>
#include <poll.h>
#include <sqlite3.h>

namespace {
constexpr qint64 TickMs = 100;
// Engine steps between two looks at the clock: a few hundred microseconds.
constexpr int SqliteSteps = 10000;

qint64 nowMs()
{
    return QDeadlineTimer::current().deadline();
}
}

void Connection::setWhileRunning(std::function<void()> tick)
{
    m_whileRunning = std::move(tick);
    m_tickedAt = nowMs();
    if (m_params.engine != Engine::Sqlite)
        return;
    // The engine's own statements and those through Qt's driver run on this handle.
    if (sqlite3 *engine = sqliteHandle(database()))
        sqlite3_progress_handler(engine, m_whileRunning ? SqliteSteps : 0,
                                 m_whileRunning ? &Connection::sqliteProgress : nullptr, this);
}

int Connection::sqliteProgress(void *connection)
{
    static_cast<Connection *>(connection)->tick();
    return 0;   // go on
}

void Connection::tick()
{
    const qint64 now = nowMs();
    if (!m_whileRunning || now - m_tickedAt < TickMs)
        return;
    m_tickedAt = now;
    m_whileRunning();
}

// The statement is sent, and the answer awaited a tenth of a second at a
// time: Qt's driver would wait for it in one call.
int Connection::execTicking(const QString &sql)
{
    reconnectIfLost();
    const QString text = m_dialect->prepare(sql);
    if (m_observer)
        m_observer(text, {});
    if (!text.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive))
        forgetPrepared();
    PgSession &session = serverSession();
    PGconn *conn = session.conn();
    const auto failed = [&](const QString &message, const QString &state) {
        return failure(QSqlError(QStringLiteral("QPSQL: Unable to execute statement"), message,
                                 QSqlError::StatementError, state));
    };
    if (const QString refused = session.refusal(); !refused.isEmpty())
        throw failed(refused, QString());
    if (!PQsendQuery(conn, text.toUtf8().constData()))
        throw failed(QString::fromUtf8(PQerrorMessage(conn)), QString());
    while (PQisBusy(conn)) {
        pollfd wait{PQsocket(conn), POLLIN, 0};
        if (wait.fd < 0 || (poll(&wait, 1, int(TickMs)) < 0 && errno != EINTR) || !PQconsumeInput(conn))
            break;   // what is left is read in one wait
        tick();
    }
    int rows = 0;
    QString error, state;
    while (PGresult *result = PQgetResult(conn)) {
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            rows = QByteArray(PQcmdTuples(result)).toInt();
        } else if (error.isEmpty()) {
            error = QString::fromUtf8(PQresultErrorMessage(result));
            state = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
        }
        PQclear(result);
    }
    if (error.isEmpty() && PQstatus(conn) != CONNECTION_OK)
        error = QString::fromUtf8(PQerrorMessage(conn));
    if (!error.isEmpty())
        throw failed(error, state);
    return rows;
}
