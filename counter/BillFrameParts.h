#pragma once

#include <QLabel>
#include <QString>

#include "BillFrameRules.h"

// What the bill frame's own files share, and no member of the frame needs.
namespace BillFrameParts {

inline const QString SavedMode = QStringLiteral("保存");

// A caption on the left of its field.
inline QLabel *label(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// The line grid a window declares, or the counter's shaped by its rules.
QList<LineColumn> lineColumnsOf(const BillRules &rules);

// The quantity an area makes, as its cell shows it: to the four decimals
// the line's amount takes it with (a size itself shows three).
inline const QString AreaQuantityFormat = QStringLiteral("0.####");

// Length, width and unit: the line's sizes, shown only with area pricing.
inline bool isSizeField(const QString &field)
{
    return field == QLatin1String("Length") || field == QLatin1String("Width") || field == QLatin1String("Unit");
}

}
