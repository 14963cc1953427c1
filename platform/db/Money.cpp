#include "Money.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>

namespace {
int64_t roundToUnits(double value)
{
    // Round half away from zero, after a nudge that absorbs binary noise
    // (1.005 is stored as 1.00499999...).
    const double scaled = value * Money::Scale;
    const double nudged = scaled + (scaled >= 0 ? 1e-7 : -1e-7);
    return static_cast<int64_t>(std::llround(nudged));
}

// Just below the largest count of units, so that rounding cannot pass it.
constexpr double UnitsLimit = 9.2e18;

[[noreturn]] void beyondUnits(double value)
{
    throw std::out_of_range(QStringLiteral("金额超出可记录的范围：%1").arg(value, 0, 'g', 15).toStdString());
}
}

Money Money::fromDouble(double value)
{
    // A product of a scanned bar code taken for a quantity and a price can
    // pass what the units hold; it would wrap round into an amount that
    // looks right.
    const double scaled = value * Scale;
    if (!std::isfinite(scaled) || std::abs(scaled) >= UnitsLimit)
        beyondUnits(value);
    return fromUnits(roundToUnits(value));
}

bool Money::tryParse(const QString &text, Money *out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    int i = 0;
    bool negative = false;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        negative = t[0] == QLatin1Char('-');
        ++i;
    }
    int64_t whole = 0;
    int digits = 0;
    for (; i < t.size() && t[i].isDigit(); ++i, ++digits) {
        whole = whole * 10 + t[i].digitValue();
        if (whole > INT64_MAX / Scale / 10)
            return false;
    }
    int64_t frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        for (; i < t.size() && t[i].isDigit(); ++i) {
            if (fracDigits < 4) {
                frac = frac * 10 + t[i].digitValue();
                ++fracDigits;
            } else if (fracDigits == 4) {
                roundUp = t[i].digitValue() >= 5;
                ++fracDigits;
            }
            ++digits;
        }
    }
    if (i != t.size() || digits == 0)
        return false;
    for (int k = std::min(fracDigits, 4); k < 4; ++k)
        frac *= 10;
    int64_t units = whole * Scale + frac + (roundUp ? 1 : 0);
    if (out)
        *out = fromUnits(negative ? -units : units);
    return true;
}

Money Money::parse(const QString &text)
{
    Money m;
    if (!tryParse(text, &m))
        throw std::invalid_argument(("'" + text + "' is not a valid currency value").toStdString());
    return m;
}

Money Money::fromVariant(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>();
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return {};
        Money m;
        if (tryParse(text, &m))
            return m;
        bool ok = false;
        const double d = text.toDouble(&ok);   // exponent forms from the engines
        if (ok)
            return fromDouble(d);
        return parse(text);
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return fromUnits(value.toLongLong() * Scale);
    default:
        return fromDouble(value.toDouble());
    }
}

Money Money::rounded(int decimals) const
{
    if (decimals >= 4)
        return *this;
    int64_t step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    const int64_t half = step / 2;
    const int64_t q = m_units >= 0 ? (m_units + half) / step : -((-m_units + half) / step);
    return fromUnits(q * step);
}

QString Money::toString(int decimals) const
{
    // Every money box of a bill is written again at each change of its
    // values: digit by digit here, not through Qt's number formatting.
    const Money r = rounded(decimals);
    const uint64_t abs = r.m_units < 0 ? uint64_t(0) - uint64_t(r.m_units) : uint64_t(r.m_units);
    const int kept = std::clamp(decimals, 0, 4);
    char16_t text[32];   // a sign, 19 digits, the point and 4 decimals
    char16_t *const end = text + std::size(text);
    char16_t *p = end;
    uint64_t fraction = abs % Scale;
    for (int i = kept; i < 4; ++i)
        fraction /= 10;
    for (int i = 0; i < kept; ++i, fraction /= 10)
        *--p = char16_t(u'0' + fraction % 10);
    if (decimals > 0)
        *--p = u'.';
    uint64_t whole = abs / Scale;
    do {
        *--p = char16_t(u'0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (r.m_units < 0)
        *--p = u'-';
    QString out(reinterpret_cast<const QChar *>(p), end - p);
    if (decimals > 4)
        out.append(QString(decimals - 4, QLatin1Char('0')));
    return out;
}

Money Money::operator*(double factor) const
{
    return fromDouble(toDouble() * factor);
}

Money Money::times(Money factor) const
{
    // Both sides hold four decimals, so their product of units needs twice
    // the bits before the scale comes off.
    const __int128 units = __int128(m_units) * factor.m_units / Scale;
    if (units >= __int128(UnitsLimit) || units <= -__int128(UnitsLimit))
        beyondUnits(toDouble() * factor.toDouble());
    return fromUnits(int64_t(units));
}
