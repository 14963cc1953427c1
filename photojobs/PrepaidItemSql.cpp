/*
 * Writes and reads the PrepaidItem rows of one order. replace stores the roll lines and the print
 * row under different [Type] values, and rolls and printCode select by those same values, so the
 * literals must stay equal in all three.
 */
#include "PrepaidItemSql.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

void PrepaidItemSql::replace(Connection &db, const QString &orderNo, const QList<Roll> &rolls,
                             const QString &printCode)
{
    // The order number and ItemNo form the table's key, so old rows would clash with the new "1",
    // and a list cut from three rolls to one would keep "2" and "3".
    db.exec(QStringLiteral(" delete from PrepaidItem where Out_s_no = ? "), {orderNo});
    int position = 0;
    for (const Roll &roll : rolls)
        db.exec(QStringLiteral("insert into PrepaidItem(Out_s_no, ItemNo, GoodsNo, Num, [Type]) values (?, ?, ?, ?, ?)"),
                {orderNo, QString::number(++position), roll.goodsNo, roll.num, QStringLiteral("冲卷")});
    // "X" can't collide with a roll's number. The row is written even when the print code is
    // empty.
    db.exec(QStringLiteral("insert into PrepaidItem(Out_s_no, ItemNo, GoodsNo, Num, [Type]) values (?, ?, ?, ?, ?)"),
            {orderNo, QStringLiteral("X"), printCode, 0.0, QStringLiteral("冲洗")});
}

QList<PrepaidItemSql::Roll> PrepaidItemSql::rolls(Connection &db, const QString &orderNo)
{
    Dataset rows(&db);
    // "10" after "9": the numbers are text.
    rows.open(QStringLiteral(" select GoodsNo, Num from PrepaidItem where Out_s_no = ? and [Type] = '冲卷' "
                             " order by length(ItemNo), ItemNo "),
              {orderNo});
    QList<Roll> out;
    for (rows.first(); !rows.eof(); rows.next())
        out << Roll{rows.asString(QStringLiteral("GoodsNo")),
                    rows.isNull(QStringLiteral("Num")) ? 0.0 : rows.asFloat(QStringLiteral("Num"))};
    return out;
}

std::optional<QString> PrepaidItemSql::printCode(Connection &db, const QString &orderNo)
{
    Dataset rows(&db);
    rows.open(QStringLiteral(" select GoodsNo from PrepaidItem where Out_s_no = ? and [Type] = '冲洗' "
                             " order by length(ItemNo), ItemNo "),
              {orderNo});
    // No print row at all is told apart from a row whose goods code is empty.
    if (rows.isEmpty())
        return std::nullopt;
    return rows.asString(QStringLiteral("GoodsNo"));
}
