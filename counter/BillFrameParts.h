#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>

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

// What finishing an entry changed of the lines the clerk sees, in one
// sentence: the first line that changed by its place in the grid and its
// goods code, and what of it (goods looked up, the quantity taken as its cell
// shows it or worked out, the price, the amount). `fields` are the grid's
// shown columns in order; the lines are BillFrameGrid::shownLines before and
// after. Empty when no line changed.
QString lineChangeTold(const QStringList &fields, const QList<QStringList> &before, const QList<QStringList> &after,
                       const QString &quantityFormat);

// Length, width and unit: the line's sizes, shown only with area pricing.
inline bool isSizeField(const QString &field)
{
    return field == QLatin1String("Length") || field == QLatin1String("Width") || field == QLatin1String("Unit");
}

}
