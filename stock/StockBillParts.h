#pragma once

#include <QString>

// What the stock bill frame's own files share.
namespace StockBillParts {

inline const QString ModifyMode = QStringLiteral("修改");
inline const QString SavedMode = QStringLiteral("保存");
inline const QString UnknownGoods = QStringLiteral("没有此编码的商品，请重新输入编码！");
// Told when the save found lines priced or summed other than the screen showed.
// Told for a discount left empty: what the cell says of any text it does not take.
inline const QString EmptyDiscount = QStringLiteral("'' 不是有效的数值");
inline const QString Repriced = QStringLiteral("明细的实际单价和小计已按定价、折扣和数量重新计算，请核对后再保存！");

}
