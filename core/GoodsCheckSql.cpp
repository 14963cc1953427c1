#include "GoodsCheckSql.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

void GoodsCheckSql::addMissing(Connection &db, const QString &site)
{
    db.exec(QStringLiteral(" insert into GoodsCheck(Good_no, [Position], InNum, PosNum, BadNum, WorkShopNum) "
                           " Select good_no, ?, 0, 0, 0, 0 From good_master "
                           " Where good_no not in (Select Good_no From GoodsCheck Where [Position] = ?) "
                           " on conflict (Good_no, [Position]) do nothing "),
            {site, site});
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
    db.exec(QStringLiteral(" insert into GoodsCheck(Good_no, [Position], InNum, PosNum, BadNum, WorkShopNum) "
                           " Select ?, s.[Position], 0, 0, 0, 0 "
                           " From (Select distinct [Position] From Register Where [Position] is not null) s "
                           // The embedded engine reads "on" after a select without a where as a join's.
                           " Where 1 = 1 "
                           " on conflict (Good_no, [Position]) do nothing "),
            {goodNo});
}

void GoodsCheckSql::deleteEmpty(Connection &db, const QString &goodNo)
{
    db.exec(QStringLiteral("delete from GoodsCheck where Good_no = ? and coalesce(InNum, 0) = 0 and "
                           "coalesce(PosNum, 0) = 0 and coalesce(BadNum, 0) = 0 and coalesce(WorkShopNum, 0) = 0"),
            {goodNo});
}
