#pragma once

#include <QString>

#include "counter/BillFrameGrid.h"

// What the stock bill frame's own files share.
namespace StockBillParts {

inline const QString ModifyMode = QStringLiteral("修改");
inline const QString SavedMode = QStringLiteral("保存");
// The counter's bills tell this alike.
inline const QString &UnknownGoods = BillFrameGrid::UnknownGoods;
// Told when a save found lines priced or summed other than the screen showed:
// they are worked out, shown, and saved as seen by the next save.
inline const QString Repriced = QStringLiteral("明细的实际单价和小计已按定价、折扣和数量重新计算，请核对后再保存！");
// Told for a discount left empty: what the cell says of any text it does not take.
inline const QString EmptyDiscount = QStringLiteral("'' 不是有效的数值");

}
