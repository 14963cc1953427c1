#include "ScoreCards.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlConditions.h"

namespace ScoreCards {

namespace {
// With two ranges holding the same number, the older range decides, on
// both engines alike.
QString firstTypeSql(const SqlDialect &d, const QString &condition)
{
    return d.firstRowOnly(QStringLiteral(" Select CardType From ScoreCard Where ") + condition
                          + QStringLiteral(" And (StartTime <= ? And EndTime >= ?) order by ID"));
}

QString firstType(Connection &db, const QString &sql, QVariantList values, const QDateTime &now)
{
    values << now << now.addDays(-1);
    return Dataset::toText(db.scalar(sql, values));
}
}

QStringList cardTypes(Connection &db)
{
    // One step down the index of types per type, whatever the cards issued
    // over the years.
    Dataset types(&db);
    types.open(distinctDownIndex(QStringLiteral("ScoreCard"), QStringLiteral("CardType"))
               + QStringLiteral(" select item as CardType from found where item is not null "));
    QStringList names;
    for (types.first(); !types.eof(); types.next())
        if (!types.isNull(QStringLiteral("CardType")))
            names << types.asString(QStringLiteral("CardType"));
    return names;
}

QString holdsNumber(const SqlDialect &d)
{
    return QStringLiteral("%1 <= ? And %2 >= ?")
        .arg(d.byteOrder(QStringLiteral("CardStartNo")), d.byteOrder(QStringLiteral("CardEndNo")));
}

QString typeOfCardInRange(Connection &db, const QString &code, const QDateTime &now)
{
    const QString &sql = madeOnce(db.dialect(), [](const SqlDialect &d) { return firstTypeSql(d, holdsNumber(d)); });
    return firstType(db, sql, {code, code}, now);
}

QString typeOfSingleCard(Connection &db, const QString &code, const QDateTime &now)
{
    // The plain equalities find the row through the index; the byte-order
    // ones keep "a1" from passing for "A1".
    const QString &sql = madeOnce(db.dialect(), [](const SqlDialect &d) {
        return firstTypeSql(d, QStringLiteral("CardStartNo = ? And CardEndNo = ? And %1 = ? And %2 = ?")
                                   .arg(d.byteOrder(QStringLiteral("CardStartNo")), d.byteOrder(QStringLiteral("CardEndNo"))));
    });
    return firstType(db, sql, {code, code, code, code}, now);
}

}
