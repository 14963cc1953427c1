#include "GoodsCheckSql.h"

#include <QStringList>

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

void GoodsCheckSql::addRows(Connection &db, const QString &pairs, const QVariantList &params, Pairs count)
{
    const QString apart = count == Pairs::Few ? QStringLiteral(" limit 1 offset 0") : QString();
    const QString missing =
        QStringLiteral("select distinct p.good, p.site from (%1) p where p.site is not null and p.site <> '' "
                       "and exists (select 1 from good_master g where g.good_no = p.good%2) and not exists "
                       "(select 1 from GoodsCheck c where c.Good_no = p.good and c.[Position] = p.site%2)")
            .arg(pairs, apart);
    // Nearly always every row is there: the record is summed only for a row to make.
    if (db.scalar(QStringLiteral("select count(*) from (%1) m").arg(missing), params).toInt() == 0)
        return;
    const QStringList counters{QStringLiteral("InNum"), QStringLiteral("PosNum"), QStringLiteral("BadNum"),
                               QStringLiteral("WorkShopNum")};
    QStringList sums, starts;
    QVariantList counterParams;
    for (const QString &c : counters) {
        sums << QStringLiteral("sum(case when b.Counter = ? then b.Quantity else 0 end) as %1").arg(c);
        starts << QStringLiteral("coalesce(r.%1, 0)").arg(c);
        counterParams << c;
    }
    // The embedded engine reads "on" after a select without a where as a join's.
    db.exec(QStringLiteral("insert into GoodsCheck(Good_no, [Position], %1) select m.good, m.site, %2 from (%3) m "
                           "left join (select b.Good_no as good, b.[Position] as site, %4 from out_stock_booking b "
                           "group by b.Good_no, b.[Position]) r on r.good = m.good and r.site = m.site where 1 = 1 "
                           "on conflict (Good_no, [Position]) do nothing")
                .arg(counters.join(QStringLiteral(", ")), starts.join(QStringLiteral(", ")), missing,
                     sums.join(QStringLiteral(", "))),
            params + counterParams);
}

void GoodsCheckSql::addRow(Connection &db, const QString &goodNo, const QString &site)
{
    addRows(db, QStringLiteral("select cast(? as varchar(50)) as good, cast(? as varchar(50)) as site"), {goodNo, site});
}

void GoodsCheckSql::addMissing(Connection &db, const QString &site)
{
    addRows(db, QStringLiteral("select good_no as good, cast(? as varchar(50)) as site from good_master"), {site},
            Pairs::Many);
}

void GoodsCheckSql::addMissingEverywhere(Connection &db)
{
    Dataset sites(&db);
    sites.open(QStringLiteral(" Select distinct [Position] From Register "));
    for (sites.first(); !sites.eof(); sites.next())
        addMissing(db, sites.asString(QStringLiteral("Position")));
}

void GoodsCheckSql::addSitesOf(Connection &db, const QString &goodNo)
{
    addRows(db, QStringLiteral("select cast(? as varchar(50)) as good, [Position] as site from Register"), {goodNo});
}

void GoodsCheckSql::deleteEmpty(Connection &db, const QString &goodNo)
{
    db.exec(QStringLiteral("delete from GoodsCheck where Good_no = ? and coalesce(InNum, 0) = 0 and "
                           "coalesce(PosNum, 0) = 0 and coalesce(BadNum, 0) = 0 and coalesce(WorkShopNum, 0) = 0"),
            {goodNo});
}
