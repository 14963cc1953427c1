#pragma once

#include <QString>

// Typed search text as a bound "contains" pattern: the "%" and "_" the
// operator types are matched as themselves. Use with LikeEscape after the
// bound value: "where name like ? escape '\'".
inline QString containsPattern(const QString &typed)
{
    QString escaped;
    escaped.reserve(typed.size() + 2);
    for (const QChar c : typed) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

inline constexpr const char *LikeEscape = " escape '\\'";
