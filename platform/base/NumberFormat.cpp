/*
 * Turns numbers into text by a format, and back. formatNumber finds the first run of placeholders,
 * rounds the absolute value to its decimals, drops optional zeros, adds commas and sign, and puts
 * the result in the run's place. asShownNumber parses that text again.
 */
#include "NumberFormat.h"

#include <cmath>

QString formatNumber(double value, const QString &format)
{
    if (format.isEmpty())
        return QString::number(value, 'g', 15);
    qsizetype start = -1;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        // A dot or comma starts the run only right before a placeholder, so the dot in "No. 0"
        // stays text.
        if (c == QLatin1Char('0') || c == QLatin1Char('#')
            || ((c == QLatin1Char('.') || c == QLatin1Char(',')) && i + 1 < format.size()
                && (format[i + 1] == QLatin1Char('0') || format[i + 1] == QLatin1Char('#')))) {
            start = i;
            break;
        }
    }
    if (start < 0)
        return format;
    qsizetype end = start;
    while (end < format.size()
           && (format[end] == QLatin1Char('0') || format[end] == QLatin1Char('#') || format[end] == QLatin1Char('.')
               || format[end] == QLatin1Char(',')))
        ++end;
    const QString pattern = format.mid(start, end - start);
    const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
    const QString fraction = dot < 0 ? QString() : pattern.mid(dot + 1);
    const int maxDecimals = int(fraction.size());
    const int minDecimals = int(fraction.count(QLatin1Char('0')));
    const bool thousands = pattern.left(dot < 0 ? pattern.size() : dot).contains(QLatin1Char(','));
    // Half away from zero, as a shop expects 0.125 to show 0.13; the nudge
    // keeps binary fractions such as 1.005 from falling just below the half.
    const double scale = std::pow(10.0, maxDecimals);
    const double rounded = std::round(std::abs(value) * scale + 1e-7) / scale;
    QString digits = QString::number(rounded, 'f', maxDecimals);
    // With "#.##", 2.5 goes from "2.50" to "2.5", and 2 from "2.00" to "2", losing the point as
    // well.
    if (maxDecimals > minDecimals) {
        qsizetype keep = digits.size();
        const qsizetype point = digits.indexOf(QLatin1Char('.'));
        while (keep > point + 1 + minDecimals && digits[keep - 1] == QLatin1Char('0'))
            --keep;
        if (keep == point + 1)
            keep = point;
        digits.truncate(keep);
    }
    // Works from the right so that positions further left stay valid: "1234567.50" gets commas at
    // 4, then 1, giving "1,234,567.50".
    if (thousands) {
        const qsizetype point = digits.indexOf(QLatin1Char('.'));
        for (qsizetype i = (point < 0 ? digits.size() : point) - 3; i > 0; i -= 3)
            digits.insert(i, QLatin1Char(','));
    }
    // -0.001 under "0.00" rounds to zero and shows "0.00", without a minus.
    if (value < 0 && rounded != 0)
        digits.prepend(QLatin1Char('-'));
    return format.left(start) + digits + format.mid(end);
}

// 1234.567 under "#,##0.00" comes back as 1234.57; under "共0条" the surrounding text stops the
// parse and the value returns unrounded.
double asShownNumber(double value, const QString &format)
{
    if (!std::isfinite(value))
        return value;
    bool shown = false;
    const double back = formatNumber(value, format).remove(QLatin1Char(',')).toDouble(&shown);
    return shown ? back : value;
}
