#pragma once

#include <QString>

// A number written by a display format such as "0.00", "#.##", "#,##0.00" or
// "共0条": "0" a digit always shown, "#" a digit shown when it counts, ","
// thousands; text around the digits stays as written. An empty format gives
// the number as it is.
QString formatNumber(double value, const QString &format);

// The number as the format shows it, read back: what a cell showing it holds.
// A number the format cannot show as a number (no digits in it) stays.
double asShownNumber(double value, const QString &format);
