#pragma once

#include <QString>

namespace ItemNumbers {

// The line number after the last one on a document: "00001", "00002" ...,
// five digits with leading zeros (more when a document outgrows them).
inline QString next(const QString &last)
{
    return QString::number(last.toInt() + 1).rightJustified(5, QLatin1Char('0'));
}

}
