#pragma once

#include <QString>

#include "counter/BillFrameGrid.h"

// What the stock bill frame's own files share.
namespace StockBillParts {

inline const QString ModifyMode = QStringLiteral("修改");
inline const QString SavedMode = QStringLiteral("保存");
// The counter's bills tell these alike.
inline const QString &UnknownGoods = BillFrameGrid::UnknownGoods;
inline const QString &Repriced = BillFrameGrid::Repriced;
// Told for a discount left empty: what the cell says of any text it does not take.
inline const QString EmptyDiscount = QStringLiteral("'' 不是有效的数值");

}
