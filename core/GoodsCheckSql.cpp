/*
 * Makes and removes the stock counter rows of GoodsCheck. The add functions word a select of goods
 * and site pairs and hand it to addRows, which counts the absent rows first and inserts them, with
 * opening counts summed from out_stock_booking, when there are any. addMissingEverywhere runs
 * addMissing once per site found in Register. deleteEmpty takes away the rows of one goods item
 * that hold no count.
 */
#include "GoodsCheckSql.h"

#include <QStringList>

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlDialect.h"

void GoodsCheckSql::addRows(Connection &db, const QString &pairs, const QVariantList &params, Pairs count)
{
    // The limit changes no answer, since exists asks for one row at most; it keeps the planner
    // from turning the lookup into a join.
    const QString apart = count == Pairs::Few ? QStringLiteral(" limit 1 offset 0") : QString();
    const QString missing =
        QStringLiteral("select distinct p.good, p.site from (%1) p where p.site is not null and p.site <> '' "
                       "and exists (select 1 from good_master g where g.good_no = p.good%2) and not exists "
                       "(select 1 from GoodsCheck c where c.Good_no = p.good and c.[Position] = p.site%2)")
            .arg(pairs, apart);
    // Nearly always every row is there: the record is summed only for a row to make.
    if (db.scalar(QStringLiteral("select count(*) from (%1) m").arg(missing), params).toInt() == 0)
        return;
    // What the record booked on each row to make, found by its goods and site
    // (a row cleared and made again counts the bills still booked on it).
    QStringList starts;
    // Placeholders are bound by position: the four counter names stand in the select list, ahead
    // of the pairs' own values in the from part, so they come first when the lists are joined.
    // Bookings of 5 and -2 under InNum start the row with InNum 3; a counter without bookings
    // starts at 0.
    QVariantList counterParams;
    for (const char *c : {"InNum", "PosNum", "BadNum", "WorkShopNum"}) {
        starts << QStringLiteral("(select coalesce(sum(b.Quantity), 0) from out_stock_booking b where b.Good_no = m.good "
                                 "and b.[Position] = m.site and b.Counter = ?)");
        counterParams << QString::fromLatin1(c);
    }
    // The embedded engine reads "on" after a select without a where as a join's.
    db.exec(QStringLiteral("insert into GoodsCheck(Good_no, [Position], InNum, PosNum, BadNum, WorkShopNum) "
                           "select m.good, m.site, %1 from (%2) m where 1 = 1 "
                           "on conflict (Good_no, [Position]) do nothing")
                .arg(starts.join(QStringLiteral(", ")), missing),
            counterParams + params);
}

void GoodsCheckSql::addRow(Connection &db, const QString &goodNo, const QString &site)
{
    // The text is put in twice, giving two placeholders: the goods code binds first, then the
    // site.
    const QString value = db.dialect().asColumnText(QStringLiteral("?"));
    addRows(db, QStringLiteral("select %1 as good, %1 as site").arg(value), {goodNo, site});
}

void GoodsCheckSql::addMissing(Connection &db, const QString &site)
{
    addRows(db,
            QStringLiteral("select good_no as good, %1 as site from good_master")
                .arg(db.dialect().asColumnText(QStringLiteral("?"))),
            {site},
            Pairs::Many);
}

void GoodsCheckSql::addMissingEverywhere(Connection &db)
{
    Dataset sites(&db);
    // A null or empty Position makes no row, as addRows drops such pairs.
    sites.open(QStringLiteral(" Select distinct [Position] From Register "));
    for (sites.first(); !sites.eof(); sites.next())
        addMissing(db, sites.asString(QStringLiteral("Position")));
}

void GoodsCheckSql::addSitesOf(Connection &db, const QString &goodNo)
{
    // A site that Register lists more than once is no trouble: addRows takes the pairs distinct.
    addRows(db,
            QStringLiteral("select %1 as good, [Position] as site from Register")
                .arg(db.dialect().asColumnText(QStringLiteral("?"))),
            {goodNo});
}

void GoodsCheckSql::deleteEmpty(Connection &db, const QString &goodNo)
{
    // Null counts as zero, and the counters are tested one by one, not as a sum: a row with InNum
    // 5 and PosNum -5 stays.
    db.exec(QStringLiteral("delete from GoodsCheck where Good_no = ? and coalesce(InNum, 0) = 0 and "
                           "coalesce(PosNum, 0) = 0 and coalesce(BadNum, 0) = 0 and coalesce(WorkShopNum, 0) = 0"),
            {goodNo});
}
