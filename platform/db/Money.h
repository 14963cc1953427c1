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
    // The most an amount, a bill or a member's total may be: 99,999,999,999.9999.
    // Both engines keep it to the last decimal, the embedded one as a double
    // (exact to four decimals only below 2^39), and sums of such amounts still
    // fit the units many times over.
    static constexpr int64_t Limit = 999'999'999'999'999;

    constexpr Money() = default;
    static constexpr Money fromUnits(int64_t units) { Money m; m.m_units = units; return m; }
    static Money fromDouble(double value);
    // Parses decimal text ("12", "-3.5", "0.0001", "1.5e3") digit by digit,
    // rounded half away from zero to four decimals. Returns false on anything
    // else, thousands separators included, and on text beyond what the units
    // hold.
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
    // Whether a bill may hold the amount (see Limit).
    bool inRange() const { return m_units >= -Limit && m_units <= Limit; }
    // The amount, or std::out_of_range with "金额超出可记录的范围：" and `what`
    // (the amount itself when empty) where it is beyond Limit.
    Money checked(const QString &what = QString()) const;
    [[noreturn]] static void beyondRange(const QString &what);

    Money operator+(Money o) const { return fromUnits(m_units + o.m_units); }
    Money operator-(Money o) const { return fromUnits(m_units - o.m_units); }
    Money operator-() const { return fromUnits(-m_units); }
    Money &operator+=(Money o) { m_units += o.m_units; return *this; }
    Money &operator-=(Money o) { m_units -= o.m_units; return *this; }
    // Price times quantity: quantities are floating point (areas, counts).
    // Throws std::out_of_range beyond Limit.
    Money operator*(double factor) const;
    // Exact product of two amounts (a price and a quantity or a discount),
    // cut toward zero at the fourth decimal. Throws std::out_of_range where
    // the product is beyond Limit.
    Money times(Money factor) const;
    auto operator<=>(const Money &) const = default;

private:
    int64_t m_units = 0;
};

Q_DECLARE_METATYPE(Money)
