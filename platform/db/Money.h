#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>

// A currency amount with four decimals, held exactly as a count of 1/10000.
// Amounts typed by the operator and read from the database become Money, so
// sums of bills never drift the way sums of doubles do.
class Money
{
public:
    static constexpr int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(int64_t units) { Money m; m.m_units = units; return m; }
    static Money fromDouble(double value);
    // Parses plain decimal text ("12", "-3.5", "0.0001"). Returns false on
    // anything else, thousands separators included.
    static bool tryParse(const QString &text, Money *out);
    // As tryParse, but throws std::invalid_argument with the text on failure.
    static Money parse(const QString &text);
    // Null and empty read as zero; numbers and numeric text as themselves.
    static Money fromVariant(const QVariant &value);

    int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / Scale; }
    // "0.00" style: the amount rounded half away from zero to the given decimals.
    QString toString(int decimals = 2) const;
    Money rounded(int decimals) const;
    bool isZero() const { return m_units == 0; }

    Money operator+(Money o) const { return fromUnits(m_units + o.m_units); }
    Money operator-(Money o) const { return fromUnits(m_units - o.m_units); }
    Money operator-() const { return fromUnits(-m_units); }
    Money &operator+=(Money o) { m_units += o.m_units; return *this; }
    Money &operator-=(Money o) { m_units -= o.m_units; return *this; }
    // Price times quantity: quantities are floating point (areas, counts).
    Money operator*(double factor) const;
    // Exact product of two amounts (a price and a quantity or a discount),
    // cut toward zero at the fourth decimal. Throws std::out_of_range where
    // the product passes what the units hold.
    Money times(Money factor) const;
    auto operator<=>(const Money &) const = default;

private:
    int64_t m_units = 0;
};

Q_DECLARE_METATYPE(Money)
