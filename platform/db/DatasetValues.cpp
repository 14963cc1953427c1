#include "Dataset.h"
#include "DbError.h"

// The dataset's values read as text, numbers, money and times: the one
// place a stored value becomes what the windows and reports compute with.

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

namespace {
// The numbers of text of the shape ("d" a digit, anything else itself), or
// false when the text has another shape.
template <qsizetype N>
bool readShape(const QString &text, const char (&shape)[N], int (&n)[6])
{
    if (text.size() != N - 1)
        return false;
    int field = 0;
    n[0] = 0;
    for (qsizetype i = 0; i < N - 1; ++i) {
        const char16_t c = text[i].unicode();
        if (shape[i] != 'd') {
            if (c != char16_t(shape[i]))
                return false;
            n[++field] = 0;
        } else if (c >= u'0' && c <= u'9') {
            n[field] = n[field] * 10 + (c - u'0');
        } else {
            return false;
        }
    }
    return true;
}

// The one form the embedded engine stores times in, read without Qt's
// format parser, which costs more than the statement that read the value.
// Anything else, an impossible date or a local time the clock skips
// included, is left to the parser.
QDateTime storedTime(const QString &text)
{
    int n[6];
    if (!readShape(text, "dddd-dd-dd dd:dd:dd", n))
        return {};
    const QDate date(n[0], n[1], n[2]);
    const QTime time(n[3], n[4], n[5]);
    if (!date.isValid() || !time.isValid())
        return {};
    QDateTime dt(date, time);
    if (dt.date() != date || dt.time() != time)
        return {};
    return dt;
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
    if (const QDateTime stored = storedTime(text); stored.isValid())
        return stored;
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm",
                               "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(format));
        if (dt.isValid())
            return dt;
    }
    throw DbError(QStringLiteral("'%1' 不是有效的日期时间").arg(text));
}

QDate Dataset::toDate(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    // A stored time's day needs no local time made of it.
    const QString text = value.toString().trimmed();
    int n[6];
    if (readShape(text, "dddd-dd-dd dd:dd:dd", n) && QTime::isValid(n[3], n[4], n[5]))
        if (const QDate day(n[0], n[1], n[2]); day.isValid())
            return day;
    return toDateTime(value).date();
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
    return floatOf(value(field));
}

double Dataset::floatOf(const QVariant &v)
{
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
    return moneyAt(m_current, requireField(field));
}

Money Dataset::moneyAt(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return {};
    if (isCalculated(column))
        return toMoney(valueAt(row, column));
    // Read where it lies: the footers of a long list read every cell of
    // their columns, and a copy of each cost more than the sum.
    return toMoney(m_rows[row][column]);
}

Money Dataset::toMoney(const QVariant &v)
{
    try {
        return Money::fromVariant(v);
    } catch (const std::invalid_argument &) {
        throw DbError(QStringLiteral("'%1' 不是有效的货币值").arg(v.toString()));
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

QMetaType Dataset::fieldType(int column) const
{
    return m_types.value(column);
}

bool Dataset::isNumberType(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return type == QMetaType::fromType<Money>();
    }
}
