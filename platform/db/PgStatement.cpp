/*
 * Runs SQL on a PostgreSQL session through libpq, on the connection Qt's driver has open, and
 * turns the server's text results into QVariants. run() prepares the text when it has no name yet,
 * or sends it whole when it is planned for its values. The result then stays in memory while
 * next() steps through it and value() or cell() reads the current row. Statements share one
 * PgSession, which hands out names and queues deallocations, so it must outlive them. prepare()
 * and run() both ask refusal() before they send anything.
 */
#include "PgStatement.h"
#include "BoundNull.h"
#include "RowTable.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QDateTime>
#include <QTime>
#include <QUuid>
#include <QVarLengthArray>
#include <charconv>
#include <cmath>
#include <cstring>
#include <libpq-fe.h>
#include <poll.h>

namespace {
// The server's type numbers (pg_type.oid) that Qt's driver tells apart.
enum : Oid {
    // A type not listed here falls to the default branches of columnType() and made() and is read
    // as text. A type added needs a case in both, or a null and a value of one column would differ
    // in type.
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    RegprocOid = 24,
    OidOid = 26,
    XidOid = 28,
    CidOid = 29,
    Float4Oid = 700,
    Float8Oid = 701,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestamptzOid = 1184,
    TimetzOid = 1266,
    NumericOid = 1700,
};

// The shortest digits that read back as the same double, so 0.1 goes out as "0.1" and not with the
// binary remainder behind it.
QByteArray doubleText(double d)
{
    if (std::isnan(d))
        return QByteArrayLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
    return QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
}

// Digits at a fixed place, or -1.
int digits(const char *text, int count)
{
    // The length is not checked here, so callers test it first. "2024" builds up as 2, 20, 202,
    // 2024; -1 for a non-digit keeps a failure apart from a genuine "00".
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

// "YYYY-MM-DD" as the server writes a date in ISO style; other forms
// (years past 9999, "BC", infinity) go through Qt's parser as the driver's did.
QDate isoDate(const char *text, int length)
{
    if (length == 10 && text[4] == '-' && text[7] == '-') {
        const int y = digits(text, 4), m = digits(text + 5, 2), d = digits(text + 8, 2);
        if (y >= 0 && m >= 0 && d >= 0)
            return QDate(y, m, d);
    }
    return QDate::fromString(QString::fromLatin1(text, length), Qt::ISODate);
}

// "hh:mm:ss" and an optional fraction; what else goes through Qt's parser.
QTime isoTime(const char *text, int length)
{
    if (length == 8 && text[2] == ':' && text[5] == ':') {
        const int h = digits(text, 2), m = digits(text + 3, 2), s = digits(text + 6, 2);
        if (h >= 0 && m >= 0 && s >= 0)
            return QTime(h, m, s);
    }
    return QTime::fromString(QString::fromLatin1(text, length), Qt::ISODate);
}

// A text with a zone offset, such as "2024-03-01 08:00:00+00", is longer than 19 characters and
// takes the last line, where the offset is read and the moment turned into local time. The short
// form has no offset and is taken as local time already.
QDateTime isoDateTime(const char *text, int length)
{
    // The second-exact form of the program's timestamp(0) columns.
    if (length == 19 && text[10] == ' ') {
        const QDate day = isoDate(text, 10);
        const QTime time = isoTime(text + 11, 8);
        if (day.isValid() && time.isValid())
            return QDateTime(day, time);
    }
    return QDateTime::fromString(QString::fromLatin1(text, length), Qt::ISODate).toLocalTime();
}
}

// --- the session ---

PGconn *PgSession::handle(const QSqlDatabase &db, bool *server)
{
    const QVariant handle = db.driver()->handle();
    // Qt names the handle's type after libpq's struct, not its typedef.
    const QByteArrayView type = handle.isValid() ? QByteArrayView(handle.typeName()) : QByteArrayView();
    const bool ours = type == "pg_conn*" || type == "PGconn*";
    if (server)
        *server = ours;
    // The variant holds the pointer itself, so its data is a pointer to a PGconn pointer. The
    // connection still belongs to Qt's driver and is not closed here.
    return ours ? *static_cast<PGconn *const *>(handle.constData()) : nullptr;
}

QByteArray PgSession::newName()
{
    // The counter only goes up, giving quom_kept_1, quom_kept_2 and so on, so preparing a text
    // again cannot meet its own older name still waiting in m_waiting.
    return QByteArrayLiteral("quom_kept_") + QByteArray::number(++m_count);
}

void PgSession::release(const QByteArray &name)
{
    // Only queues the name, so a statement can be destroyed in the middle of a transaction. After
    // ended() there is no connection and nothing is queued.
    if (!name.isEmpty() && m_conn)
        m_waiting << name;
}

void PgSession::releaseWaiting()
{
    // PQTRANS_IDLE rules out an open transaction, a failed one and a command still running; in
    // those states the names stay queued for a later call.
    if (m_waiting.isEmpty() || !m_conn || PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        return;
    QByteArray text;
    // PQexec takes several commands in one text, so the whole queue costs one round trip. The
    // names are lower-case letters, digits and underscores and need no quoting.
    for (const QByteArray &name : std::as_const(m_waiting))
        text += "deallocate " + name + ';';
    m_waiting.clear();
    // Outside a transaction a failure harms nothing: the names are gone with
    // the session then, or were never there.
    PQclear(PQexec(m_conn, text.constData()));
}

void PgSession::ended()
{
    // With the pointer null, statements that outlive the connection can still be destroyed: their
    // release() finds no session and sends nothing.
    m_conn = nullptr;
    m_waiting.clear();
}

QString PgSession::refusal() const
{
    if (!m_conn || PQtransactionStatus(m_conn) != PQTRANS_ACTIVE)
        return {};
    // Qt's driver streamed a read. Having handed out its last row it leaves
    // the end of the command unread until its next statement, even past
    // finish(): the session is free once that end is read. Reading input
    // takes no row from the driver; a row it has yet to take keeps the
    // session busy, and a statement of ours would discard it.
    while (PQconsumeInput(m_conn) && PQisBusy(m_conn)) {
        // Waits without a time limit for the server to send more. If the socket is gone or poll
        // fails, the loop ends and the state tested below decides.
        pollfd wait{PQsocket(m_conn), POLLIN, 0};
        if (wait.fd < 0 || poll(&wait, 1, -1) < 0)
            break;
    }
    // A broken connection is no refusal: the statement goes ahead and fails with libpq's own
    // message.
    if (PQstatus(m_conn) != CONNECTION_OK || PQtransactionStatus(m_conn) != PQTRANS_ACTIVE)
        return {};
    return QStringLiteral("程序错误：同一数据库连接上另一条查询的结果尚未读完，不能执行新的语句。");
}

// --- the statement ---

PgStatement::~PgStatement()
{
    finish();
    release();
}

void PgStatement::release()
{
    m_session.release(m_name);
    m_name.clear();
}

bool PgStatement::fail(PGresult *result)
{
    // The server's words and its SQLSTATE, as Qt's driver reported them.
    PGconn *conn = m_session.conn();
    // The texts read from the result belong to it, so they are copied into QStrings before
    // PQclear. A null result, which libpq gives when it could not send or ran out of memory,
    // leaves the connection's message as the only source.
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QString code = QString::fromLatin1(state ? state : "");
    QString words = QString::fromUtf8(result ? PQresultErrorMessage(result) : conn ? PQerrorMessage(conn) : "");
    if (words.isEmpty() && conn)
        words = QString::fromUtf8(PQerrorMessage(conn));
    // A duplicate key, for example, ends in "(23505)", and the bare code is also kept as the
    // error's native code.
    if (!code.isEmpty())
        words += QStringLiteral("(%1)").arg(code);
    m_error = QSqlError(QStringLiteral("QPSQL: Unable to execute statement"), words, QSqlError::StatementError, code);
    PQclear(result);
    return false;
}

QString PgStatement::numberedMarkers(const QString &sql, int *count)
{
    // "a = ? and b = '?'" becomes "a = $1 and b = '?'" with a count of 1. Markers are numbered in
    // order of appearance, so the values must be bound in that order.
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            // A doubled quote closes and opens again: still inside.
            if (c == quote)
                quote = QChar();
            out += c;
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            quote = c;
            out += c;
        } else if (c == u'?') {
            out += QLatin1Char('$') + QString::number(++n);
        } else {
            out += c;
        }
    }
    if (count)
        *count = n;
    return out;
}

bool PgStatement::prepare()
{
    finish();
    // The old name is given up before the new text is accepted. If the server refuses it, m_name
    // stays empty and the next run() that needs a name prepares again.
    release();
    if (m_error.isValid())   // a cleared error is still one allocated
        m_error = {};
    if (const QString refused = m_session.refusal(); !refused.isEmpty()) {
        m_error = QSqlError(QStringLiteral("QPSQL: Unable to prepare statement"), refused, QSqlError::StatementError);
        return false;
    }
    m_session.releaseWaiting();
    const QByteArray name = m_session.newName();
    if (m_numbered.isEmpty())
        m_numbered = numberedMarkers(m_text).toUtf8();
    PGresult *result = PQprepare(m_session.conn(), name.constData(), m_numbered.constData(), 0, nullptr);
    if (!result || PQresultStatus(result) != PGRES_COMMAND_OK)
        return fail(result);
    PQclear(result);
    m_name = name;
    return true;
}

bool PgStatement::valueText(const QVariant &value, QByteArray &text)
{
    // On NULL the text is left as it was; the caller must go by the return value, since an empty
    // string is a value of its own.
    if (isBoundNull(value))
        return false;
    switch (value.typeId()) {
    case QMetaType::Bool:
        text = value.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
        break;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        text = QByteArray::number(value.toLongLong());
        break;
    // Unsigned types are kept apart from the signed ones: 18446744073709551615 read through
    // toLongLong() would be written as -1.
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        text = QByteArray::number(value.toULongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        text = doubleText(value.toDouble());
        break;
    case QMetaType::QString:
        text = static_cast<const QString *>(value.constData())->toUtf8();
        break;
    case QMetaType::QByteArray:
        // The escaped form Qt's driver quoted: bytes for a bytea, that text for a text.
        text = QByteArrayLiteral("\\x") + static_cast<const QByteArray *>(value.constData())->toHex();
        break;
    case QMetaType::QTime:
        text = value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toLatin1();
        break;
    case QMetaType::QDate:
        text = value.toDate().toString(Qt::ISODate).toLatin1();
        break;
    case QMetaType::QDateTime:
        // The moment in UTC, as the driver's TIMESTAMP WITH TIME ZONE literal
        // gave it. The program's own date-times never come here: the dialect
        // binds them as the text of the timestamp(0) columns.
        text = value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzzZ")).toLatin1();
        break;
    default:
        text = value.toString().toUtf8();
        break;
    }
    return true;
}

bool PgStatement::run(const QVariantList &values, bool plannedForTheseValues)
{
    finish();
    if (m_error.isValid())   // a cleared error is still one allocated
        m_error = {};
    if (const QString refused = m_session.refusal(); !refused.isEmpty()) {
        m_error = QSqlError(QStringLiteral("QPSQL: Unable to execute statement"), refused, QSqlError::StatementError);
        return false;
    }
    if (plannedForTheseValues) {
        if (m_numbered.isEmpty())
            m_numbered = numberedMarkers(m_text).toUtf8();
    } else if (m_name.isEmpty() && !prepare()) {
        return false;
    }
    m_session.releaseWaiting();
    const int count = int(values.size());
    // The pointers lead into these byte arrays, which therefore must stay unchanged until libpq
    // has sent them. A null pointer is how libpq is told NULL, while an empty text still has a
    // non-null pointer to its ending NUL.
    QVarLengthArray<QByteArray, 16> texts(count);
    QVarLengthArray<const char *, 16> pointers(count);
    for (int i = 0; i < count; ++i)
        pointers[i] = valueText(values[i], texts[i]) ? texts[i].constData() : nullptr;
    // No parameter types, lengths or formats are given: the server infers the types and the values
    // are NUL-ended text. The last 0 asks for results as text too, the form made() reads.
    PGresult *result =
        plannedForTheseValues
            ? PQexecParams(m_session.conn(), m_numbered.constData(), count, nullptr, pointers.data(), nullptr, nullptr, 0)
            : PQexecPrepared(m_session.conn(), m_name.constData(), count, pointers.data(), nullptr, nullptr, 0);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        return fail(result);
    // From here the statement owns the result until finish(). On failure m_result is still null
    // from the finish() above, so next() just returns false.
    m_result = result;
    m_rows = PQntuples(result);
    m_row = -1;
    const int columns = PQnfields(result);
    m_types.resize(columns);
    for (int c = 0; c < columns; ++c)
        m_types[c] = PQftype(result, c);
    return true;
}

bool PgStatement::next()
{
    if (!m_result || m_row >= m_rows)
        return false;
    // With two rows m_row goes from -1 to 0, 1 and then 2, where it stays, so further calls keep
    // returning false.
    return ++m_row < m_rows;
}

bool PgStatement::reading() const
{
    // Still true while the last row is the current one; it turns false with the next() that finds
    // no more rows.
    return m_result && m_rows > 0 && m_row < m_rows;
}

QMetaType PgStatement::columnType(unsigned oid)
{
    switch (oid) {
    case BoolOid: return QMetaType::fromType<bool>();
    case Int8Oid: return QMetaType::fromType<qlonglong>();
    case Int2Oid:
    case Int4Oid:
    case OidOid:
    case RegprocOid:
    case XidOid:
    case CidOid: return QMetaType::fromType<int>();
    case NumericOid:
    case Float4Oid:
    case Float8Oid: return QMetaType::fromType<double>();
    case DateOid: return QMetaType::fromType<QDate>();
    case TimeOid:
    case TimetzOid: return QMetaType::fromType<QTime>();
    case TimestampOid:
    case TimestamptzOid: return QMetaType::fromType<QDateTime>();
    case ByteaOid: return QMetaType::fromType<QByteArray>();
    default: return QMetaType::fromType<QString>();
    }
}

QVariant PgStatement::cell(int column, RowTable &table) const
{
    const Oid type = m_types[column];
    // A NULL has no bytes to keep, so it becomes a null QVariant of the column's type at once
    // instead of waiting for its first reading.
    if (PQgetisnull(m_result, m_row, column))
        return QVariant(columnType(type));
    const char *text = PQgetvalue(m_result, m_row, column);
    const int length = PQgetlength(m_result, m_row, column);
    if (columnType(type).id() == QMetaType::QString)
        return table.engineText(text, length);
    // The bytes are copied into the table together with made() and the type, so the cell can be
    // converted after finish() has freed the result.
    return table.engineText(text, length, &PgStatement::made, type);
}

QVariant PgStatement::value(int column) const
{
    // Needs a current row, that is, a next() that returned true, and a column below columnCount().
    const Oid type = m_types[column];
    if (PQgetisnull(m_result, m_row, column))
        return QVariant(columnType(type));
    return made(PQgetvalue(m_result, m_row, column), PQgetlength(m_result, m_row, column), type);
}

QVariant PgStatement::made(const char *text, int length, unsigned type)
{
    switch (type) {
    case BoolOid:
        return QVariant(text[0] == 't');
    case Int8Oid: {
        // Qt's driver made a number without a sign unsigned.
        if (text[0] == '-') {
            qlonglong n = 0;
            std::from_chars(text, text + length, n);
            return QVariant(n);
        }
        qulonglong n = 0;
        std::from_chars(text, text + length, n);
        return QVariant(n);
    }
    case Int2Oid:
    case Int4Oid:
    case OidOid:
    case RegprocOid:
    case XidOid:
    case CidOid:
        return QVariant(std::atoi(text));
    case NumericOid:
    case Float4Oid:
    case Float8Oid: {
        double d = 0;
        const auto [end, error] = std::from_chars(text, text + length, d);
        // The whole text must be used up: one that stops halfway and is none of the three special
        // words gives an invalid QVariant, not a partial number.
        if (error != std::errc() || end != text + length) {
            if (qstricmp(text, "NaN") == 0)
                d = qQNaN();
            else if (qstricmp(text, "Infinity") == 0)
                d = qInf();
            else if (qstricmp(text, "-Infinity") == 0)
                d = -qInf();
            else
                return QVariant();
        }
        return QVariant(d);
    }
    case DateOid:
        return QVariant(isoDate(text, length));
    case TimeOid:
    case TimetzOid:
        return QVariant(isoTime(text, length));
    case TimestampOid:
    case TimestamptzOid:
        return QVariant(isoDateTime(text, length));
    case ByteaOid: {
        size_t size = 0;
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
        // The constructor copies the bytes, so libpq's buffer can be freed on the next line, with
        // PQfreemem because libpq allocated it.
        QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return QVariant(out);
    }
    default:
        return QVariant(QString::fromUtf8(text, length));
    }
}

void PgStatement::describe(QStringList &names, QVector<QMetaType> &types) const
{
    // Without a result both lists come back empty, so this has to be asked before finish().
    const int count = m_result ? PQnfields(m_result) : 0;
    names.clear();
    types.clear();
    names.reserve(count);
    types.reserve(count);
    for (int c = 0; c < count; ++c) {
        names << QString::fromUtf8(PQfname(m_result, c));
        types << columnType(m_types[c]);
    }
}

int PgStatement::changes() const
{
    // PQcmdTuples gives an empty text for commands that count no rows, which atoi reads as 0.
    // After finish() the answer is 0 as well.
    return m_result ? std::atoi(PQcmdTuples(m_result)) : 0;
}

void PgStatement::finish()
{
    if (m_result)
        PQclear(m_result);
    // Nulling the pointer makes a second call harmless, and prepare(), run() and the destructor
    // all call this first. m_types is left alone, so columnCount() still answers for the last run.
    m_result = nullptr;
    m_rows = 0;
    m_row = -1;
}
