#include "SqliteStatement.h"
#include "BoundNull.h"
#include "RowTable.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QUuid>
#include <sqlite3.h>

SqliteStatement::~SqliteStatement()
{
    finalize();
}

void SqliteStatement::finalize()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_pending = false;
}

bool SqliteStatement::fail(int code)
{
    // The engine's words and its extended code, as the driver reported them.
    const QString words = QString::fromUtf8(sqlite3_errmsg(m_db));
    m_error = QSqlError(QStringLiteral("Unable to execute statement"), words, QSqlError::StatementError,
                        QString::number(code));
    return false;
}

bool SqliteStatement::prepare()
{
    finalize();
    if (m_error.isValid())   // a cleared error is still one allocated
        m_error = {};
    const QByteArray text = m_text.toUtf8();
    const char *tail = nullptr;
    const int code = sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &m_stmt, &tail);
    if (code != SQLITE_OK) {
        finalize();
        return fail(sqlite3_extended_errcode(m_db));
    }
    // One statement a text: what follows it would silently not run.
    for (const char *c = tail; c && *c; ++c) {
        if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r' && *c != ';') {
            finalize();
            m_error = QSqlError(QStringLiteral("Unable to execute multiple statements at a time"), QString(),
                                QSqlError::StatementError, QString::number(SQLITE_MISUSE));
            return false;
        }
    }
    if (!m_stmt) {
        m_error = QSqlError(QStringLiteral("Unable to execute statement"), QStringLiteral("empty statement"),
                            QSqlError::StatementError, QString::number(SQLITE_MISUSE));
        return false;
    }
    return true;
}

bool SqliteStatement::run(const QVariantList &values)
{
    if (m_error.isValid())   // a cleared error is still one allocated
        m_error = {};
    m_pending = false;
    m_hadRow = false;
    if (!m_stmt && !prepare())
        return false;
    sqlite3_reset(m_stmt);
    // Held while the statement runs: the engine reads the bound bytes in place.
    m_values = values;
    m_texts.resize(values.size());
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    if (expected != values.size()) {
        m_error = QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError,
                            QString::number(SQLITE_RANGE));
        return false;
    }
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &value = std::as_const(m_values)[i];
        const int at = int(i) + 1;
        int code = SQLITE_OK;
        if (isBoundNull(value)) {
            code = sqlite3_bind_null(m_stmt, at);
        } else {
            switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::Bool:
                code = sqlite3_bind_int(m_stmt, at, value.toInt());
                break;
            case QMetaType::UInt:
            case QMetaType::LongLong:
                code = sqlite3_bind_int64(m_stmt, at, value.toLongLong());
                break;
            case QMetaType::Double:
                code = sqlite3_bind_double(m_stmt, at, value.toDouble());
                break;
            case QMetaType::QByteArray: {
                const auto *bytes = static_cast<const QByteArray *>(value.constData());
                code = sqlite3_bind_blob(m_stmt, at, bytes->constData(), int(bytes->size()), SQLITE_STATIC);
                break;
            }
            case QMetaType::QDateTime:
                m_texts[i] = value.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
                code = sqlite3_bind_text(m_stmt, at, m_texts[i].constData(), int(m_texts[i].size()), SQLITE_STATIC);
                break;
            case QMetaType::QTime:
                m_texts[i] = value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8();
                code = sqlite3_bind_text(m_stmt, at, m_texts[i].constData(), int(m_texts[i].size()), SQLITE_STATIC);
                break;
            case QMetaType::QString:
                m_texts[i] = static_cast<const QString *>(value.constData())->toUtf8();
                code = sqlite3_bind_text(m_stmt, at, m_texts[i].constData(), int(m_texts[i].size()), SQLITE_STATIC);
                break;
            default:
                m_texts[i] = value.toString().toUtf8();
                code = sqlite3_bind_text(m_stmt, at, m_texts[i].constData(), int(m_texts[i].size()), SQLITE_STATIC);
                break;
            }
        }
        if (code != SQLITE_OK)
            return fail(code);
    }
    const int code = sqlite3_step(m_stmt);
    if (code == SQLITE_ROW) {
        m_pending = m_hadRow = true;
        return true;
    }
    if (code == SQLITE_DONE)
        return true;
    fail(sqlite3_extended_errcode(m_db));
    sqlite3_reset(m_stmt);
    return false;
}

bool SqliteStatement::next()
{
    if (m_pending) {
        m_pending = false;
        return true;
    }
    if (!m_stmt || !m_hadRow)
        return false;
    const int code = sqlite3_step(m_stmt);
    if (code == SQLITE_ROW)
        return true;
    m_hadRow = false;
    if (code != SQLITE_DONE) {
        fail(sqlite3_extended_errcode(m_db));
        sqlite3_reset(m_stmt);
    }
    return false;
}

QVariant SqliteStatement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
        const void *bytes = sqlite3_column_blob(m_stmt, column);
        return QVariant(QByteArray(static_cast<const char *>(bytes), sqlite3_column_bytes(m_stmt, column)));
    }
    default: {
        // The text first, then its length: asked the other way round the
        // engine would measure a value it then converts.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)));
    }
    }
}

QVariant SqliteStatement::cell(int column, RowTable &table) const
{
    if (sqlite3_column_type(m_stmt, column) != SQLITE_TEXT)
        return value(column);
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return table.engineText(text, sqlite3_column_bytes(m_stmt, column));
}

int SqliteStatement::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

QMetaType SqliteStatement::declaredType(const char *declared)
{
    const QByteArray type = QByteArray(declared).toLower();
    if (type == "integer" || type == "int")
        return QMetaType::fromType<int>();
    if (type == "double" || type == "float" || type == "real" || type.startsWith("numeric"))
        return QMetaType::fromType<double>();
    if (type == "blob")
        return QMetaType::fromType<QByteArray>();
    if (type == "boolean" || type == "bool")
        return QMetaType::fromType<bool>();
    return QMetaType::fromType<QString>();
}

void SqliteStatement::describe(QStringList &names, QVector<QMetaType> &types) const
{
    const int count = columnCount();
    names.clear();
    types.clear();
    names.reserve(count);
    types.reserve(count);
    for (int c = 0; c < count; ++c) {
        names << QString::fromUtf8(sqlite3_column_name(m_stmt, c)).remove(QLatin1Char('"'));
        const char *declared = sqlite3_column_decltype(m_stmt, c);
        if (declared && *declared) {
            types << declaredType(declared);
            continue;
        }
        // The value's own type in the row at hand; without a row, none.
        switch (m_pending ? sqlite3_column_type(m_stmt, c) : -1) {
        case SQLITE_INTEGER:
            types << QMetaType::fromType<int>();
            break;
        case SQLITE_FLOAT:
            types << QMetaType::fromType<double>();
            break;
        case SQLITE_BLOB:
            types << QMetaType::fromType<QByteArray>();
            break;
        case SQLITE_TEXT:
            types << QMetaType::fromType<QString>();
            break;
        default:
            types << QMetaType();
            break;
        }
    }
}

int SqliteStatement::changes() const
{
    return sqlite3_changes(m_db);
}

void SqliteStatement::finish()
{
    m_pending = false;
    m_hadRow = false;
    if (m_stmt)
        sqlite3_reset(m_stmt);
}
