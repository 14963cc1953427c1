/*
 * Looks up a customer class's price for goods in PriceSet; with several matches, the lowest SeqNo
 * wins.
 */
#include "MemberPrice.h"

#include "platform/db/Connection.h"

namespace MemberPrice {

std::optional<Money> of(Connection &db, const QString &goodsNo, const QString &customerClass)
{
    const QVariant price = db.scalar(
        db.dialect().firstRowOnly(
            QStringLiteral(" Select price From PriceSet Where GoodsNo = ? And CustomerClass = ? order by SeqNo")),
        {goodsNo, customerClass});
    // A row with a null price counts as no price.
    if (!price.isValid() || price.isNull())
        return std::nullopt;
    return Money::fromVariant(price);
}

}
