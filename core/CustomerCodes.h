#pragma once

#include <QString>

// Customer codes that name no member. The walk-in customer has a row of its
// own so the customer entry finds it, but every anonymous sale shares that
// row: totals, balances and cumulative spending never count it. The
// placeholders stand on stock bills that have no customer at all.
namespace CustomerCodes {

inline QString walkIn() { return QStringLiteral("999999999"); }
inline bool isWalkIn(const QString &code) { return code == walkIn(); }

// "XXXXXXXXX" spoiled-print and workshop bills, "XXXX" transfers out, "XX"
// the pick-up row of a prepaid-order settlement.
inline bool isPlaceholder(const QString &code)
{
    return code.compare(QLatin1String("XXXXXXXXX"), Qt::CaseInsensitive) == 0
        || code.compare(QLatin1String("XXXX"), Qt::CaseInsensitive) == 0
        || code.compare(QLatin1String("XX"), Qt::CaseInsensitive) == 0;
}

// Whether bills of this code are booked on a customer's running totals.
inline bool collectsTotals(const QString &code)
{
    return !code.isEmpty() && !isWalkIn(code) && !isPlaceholder(code);
}

}
