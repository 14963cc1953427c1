#include "Dataset.h"
#include "Connection.h"
#include "DbError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

Dataset::Dataset(Connection *db, QObject *parent) : QObject(parent), m_db(db) {}

void Dataset::open(const QString &sql, const QVariantList &params)
{
    close();
    if (!m_db)
        throw DbError(QStringLiteral("dataset without a connection"));
    QSqlQuery query(m_db->database());
    m_db->run(query, sql, params);
    const QSqlRecord record = query.record();
    QStringList fields;
    for (int i = 0; i < record.count(); ++i)
        fields << record.fieldName(i);
    QVector<QVector<QVariant>> rows;
    while (query.next()) {
        QVector<QVariant> r(record.count());
        for (int i = 0; i < record.count(); ++i)
            r[i] = query.value(i);
        rows.append(std::move(r));
    }
    m_sql = sql;
    m_params = params;
    setRows(std::move(fields), std::move(rows));
}

void Dataset::setRows(QStringList fields, QVector<QVector<QVariant>> rows)
{
    m_fields = std::move(fields);
    m_rows = std::move(rows);
    m_open = true;
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    emit opened();
    emit rowsChanged();
    emit currentChanged(m_current);
}

void Dataset::exec(const QString &sql, const QVariantList &params)
{
    close();
    if (!m_db)
        throw DbError(QStringLiteral("dataset without a connection"));
    m_db->exec(sql, params);
}

void Dataset::close()
{
    const bool wasOpen = m_open;
    m_open = false;
    m_fields.clear();
    m_rows.clear();
    m_current = -1;
    m_eof = m_bof = true;
    if (wasOpen) {
        emit closed();
        emit rowsChanged();
    }
}

void Dataset::refresh()
{
    const int at = m_current;
    const QString sql = m_sql;
    const QVariantList params = m_params;
    open(sql, params);
    if (at >= 0 && !m_rows.isEmpty())
        setRecNo(qMin(at, recordCount() - 1));
}

int Dataset::fieldIndex(const QString &name, int occurrence) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0 && occurrence-- == 0)
            return i;
    }
    return -1;
}

void Dataset::setRecNo(int row)
{
    if (m_rows.isEmpty())
        return;
    row = qBound(0, row, recordCount() - 1);
    m_eof = m_bof = false;
    if (row != m_current) {
        m_current = row;
        emit currentChanged(m_current);
    }
}

void Dataset::first()
{
    setRecNo(0);
    m_bof = true;
    m_eof = m_rows.isEmpty();
}

void Dataset::last()
{
    setRecNo(recordCount() - 1);
    m_eof = true;
    m_bof = m_rows.isEmpty();
}

void Dataset::next()
{
    if (m_current + 1 >= recordCount()) {
        m_eof = true;
        return;
    }
    setRecNo(m_current + 1);
}

void Dataset::prior()
{
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    setRecNo(m_current - 1);
}

int Dataset::requireField(const QString &field) const
{
    const int i = fieldIndex(field);
    if (i < 0)
        throw DbError(QStringLiteral("字段 %1 不存在").arg(field));
    return i;
}

QVariant Dataset::value(const QString &field) const
{
    const int column = requireField(field);
    if (m_current < 0 || m_current >= m_rows.size())
        return {};
    return m_rows[m_current][column];
}

QVariant Dataset::valueAt(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return {};
    return m_rows[row][column];
}

bool Dataset::isNull(const QString &field) const
{
    const QVariant v = value(field);
    return !v.isValid() || v.isNull();
}

QString Dataset::toText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Double: {
        return QString::number(value.toDouble(), 'g', 15);
    }
    default:
        if (value.metaType() == QMetaType::fromType<Money>())
            return value.value<Money>().toString(4);
        return value.toString();
    }
}

QDateTime Dataset::toDateTime(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString().trimmed();
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm",
                               "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(format));
        if (dt.isValid())
            return dt;
    }
    throw DbError(QStringLiteral("'%1' 不是有效的日期时间").arg(text));
}

QString Dataset::asString(const QString &field) const
{
    return toText(value(field));
}

int Dataset::asInteger(const QString &field) const
{
    const QVariant v = value(field);
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    int n = 0;
    if (v.typeId() == QMetaType::QString) {
        n = v.toString().trimmed().toInt(&ok);
    } else if (v.typeId() == QMetaType::Double) {
        n = int(v.toDouble());
        ok = true;
    } else {
        n = v.toInt(&ok);
    }
    if (!ok)
        throw DbError(QStringLiteral("'%1' 不是有效的整数").arg(v.toString()));
    return n;
}

double Dataset::asFloat(const QString &field) const
{
    const QVariant v = value(field);
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    if (!ok)
        throw DbError(QStringLiteral("'%1' 不是有效的浮点数").arg(v.toString()));
    return d;
}

Money Dataset::asMoney(const QString &field) const
{
    try {
        return Money::fromVariant(value(field));
    } catch (const std::invalid_argument &) {
        throw DbError(QStringLiteral("'%1' 不是有效的货币值").arg(value(field).toString()));
    }
}

QDateTime Dataset::asDateTime(const QString &field) const
{
    return toDateTime(value(field));
}

bool Dataset::asBool(const QString &field) const
{
    const QVariant v = value(field);
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toLower();
        return !(t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("f"));
    }
    return v.toBool() || v.toDouble() != 0;
}
