#include "ScoreCards.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

namespace ScoreCards {

namespace {
QString firstType(Connection &db, const QString &condition, const QVariantList &params, const QDateTime &now)
{
    // With two ranges holding the same number, the older range decides, on
    // both engines alike.
    const QString sql = QStringLiteral(" Select CardType From ScoreCard Where ") + condition
        + QStringLiteral(" And (StartTime <= ? And EndTime >= ?) order by ID");
    QVariantList values = params;
    values << now << now.addDays(-1);
    return Dataset::toText(db.scalar(db.dialect().firstRowOnly(sql), values));
}
}

QStringList cardTypes(Connection &db)
{
    // One step down the index of types per type, whatever the cards issued
    // over the years: each type is the first one after the one before it.
    Dataset types(&db);
    types.open(QStringLiteral(" with recursive found(kind) as (select min(CardType) from ScoreCard "
                              " union all select (select min(CardType) from ScoreCard where CardType > found.kind) "
                              " from found where found.kind is not null) "
                              " select kind as CardType from found where kind is not null "));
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
    return firstType(db, holdsNumber(db.dialect()), {code, code}, now);
}

QString typeOfSingleCard(Connection &db, const QString &code, const QDateTime &now)
{
    const SqlDialect &d = db.dialect();
    // The plain equalities find the row through the index; the byte-order
    // ones keep "a1" from passing for "A1".
    return firstType(db,
                     QStringLiteral("CardStartNo = ? And CardEndNo = ? And %1 = ? And %2 = ?")
                         .arg(d.byteOrder(QStringLiteral("CardStartNo")), d.byteOrder(QStringLiteral("CardEndNo"))),
                     {code, code, code, code}, now);
}

}
