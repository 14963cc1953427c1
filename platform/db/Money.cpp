#include "Money.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>

namespace {
// A Money in a dataset's cell reads as a number and as its text, as the
// engines' own numbers do.
[[maybe_unused]] const bool convertible = [] {
    QMetaType::registerConverter<Money, double>(&Money::toDouble);
    QMetaType::registerConverter<Money, QString>([](const Money &m) { return m.toString(4); });
    return true;
}();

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
    const qsizetype n = t.size();
    qsizetype i = 0;
    bool negative = false;
    if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    // The digits without the point, and how many of them stand before it.
    QVarLengthArray<char, 64> digits;
    qsizetype point = -1;
    for (; i < n; ++i) {
        const char16_t c = t[i].unicode();
        if (c >= u'0' && c <= u'9')
            digits.append(char(c - u'0'));
        else if (c == u'.' && point < 0)
            point = digits.size();
        else
            break;
    }
    if (digits.isEmpty())
        return false;
    if (point < 0)
        point = digits.size();
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        bool down = false;
        if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
            down = t[i] == QLatin1Char('-');
            ++i;
        }
        qsizetype exponent = 0;
        const qsizetype first = i;
        for (; i < n && t[i].unicode() >= u'0' && t[i].unicode() <= u'9'; ++i)
            exponent = std::min<qsizetype>(exponent * 10 + (t[i].unicode() - u'0'), 100000);
        if (i == first)
            return false;
        point += down ? -exponent : exponent;
    }
    if (i != n)
        return false;
    // The digits down to the fourth decimal make the units; the next one rounds.
    const qsizetype last = point + 4;
    const auto digitAt = [&](qsizetype k) { return k >= 0 && k < digits.size() ? digits[k] : 0; };
    __int128 units = 0;
    for (qsizetype k = 0; k < last; ++k) {
        units = units * 10 + digitAt(k);
        if (units > INT64_MAX)
            return false;
    }
    if (digitAt(last) >= 5)
        ++units;
    if (units > INT64_MAX)
        return false;
    if (out)
        *out = fromUnits(negative ? -int64_t(units) : int64_t(units));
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
    // The type asked once and the engines' numbers read where they lie: a
    // list's footers read every cell of their columns, and Qt's conversions
    // cost more than the sums.
    const QMetaType type = value.metaType();
    if (!type.isValid() || value.isNull())
        return {};
    if (type == QMetaType::fromType<Money>())
        return *static_cast<const Money *>(value.constData());
    switch (type.id()) {
    case QMetaType::Double:
        return fromDouble(*static_cast<const double *>(value.constData()));
    case QMetaType::LongLong:
        return fromUnits(*static_cast<const qlonglong *>(value.constData()) * Scale);
    case QMetaType::Int:
        return fromUnits(int64_t(*static_cast<const int *>(value.constData())) * Scale);
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return {};
        return parse(text);
    }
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
    const double product = toDouble() * factor;
    if (!(std::abs(product) * Scale <= double(Limit)))
        beyondRange(QString::number(product, 'f', 2));
    return fromDouble(product).checked();
}

void Money::beyondRange(const QString &what)
{
    throw std::out_of_range((QStringLiteral("金额超出可记录的范围：") + what).toStdString());
}

Money Money::checked(const QString &what) const
{
    if (!inRange())
        beyondRange(what.isEmpty() ? toString() : what);
    return *this;
}

Money Money::times(Money factor) const
{
    // Both sides hold four decimals, so their product of units needs twice
    // the bits before the scale comes off.
    const __int128 units = __int128(m_units) * factor.m_units / Scale;
    if (units > Limit || units < -Limit) {
        // Shown as the amount it would be, to the cent, though no Money holds it.
        const __int128 cents = (units < 0 ? -units : units) / 100;
        QString digits;
        for (__int128 c = cents; c != 0 || digits.size() < 3; c /= 10)
            digits.prepend(QChar(u'0' + int(c % 10)));
        digits.insert(digits.size() - 2, QLatin1Char('.'));
        beyondRange((units < 0 ? QStringLiteral("-") : QString()) + digits);
    }
    return fromUnits(int64_t(units));
}
