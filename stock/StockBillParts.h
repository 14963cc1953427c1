#pragma once

#include <QString>

// What the stock bill frame's own files share.
namespace StockBillParts {

inline const QString ModifyMode = QStringLiteral("修改");
inline const QString SavedMode = QStringLiteral("保存");
inline const QString UnknownGoods = QStringLiteral("没有此编码的商品，请重新输入编码！");

}
