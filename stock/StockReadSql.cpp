/*
 * Reads stock quantities, goods lists and ledger figures with SQL. Functions without a Connection
 * only build a SqlQuery, text plus values, for the caller to run; those given one run the
 * statement themselves and return the results. Values are bound to question marks, so each value
 * list must follow the order of the marks in its text, while column names and fixed filters are
 * spliced in. The period sums and the ledger reads share one test, a GoodsCheck row for the item
 * at the document's site.
 */
#include "StockReadSql.h"

#include "core/OutStockSql.h"
#include "core/StockKinds.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/LikePattern.h"

namespace {

// The statement must name its columns good_no and total and group by goods code: a second row for
// a code would replace the first, not add to it. Codes without rows are missing from the hash, and
// a null total becomes 0.
QHash<QString, double> sums(Connection &db, const QString &sql, const QVariantList &params)
{
    Dataset rows(&db);
    rows.open(sql, params);
    QHash<QString, double> out;
    for (rows.first(); !rows.eof(); rows.next())
        out.insert(rows.asString(QStringLiteral("good_no")),
                   rows.isNull(QStringLiteral("total")) ? 0.0 : rows.asFloat(QStringLiteral("total")));
    return out;
}

// A document moves an item's stock only at a site where the item has its
// counters, as its save books it: elsewhere it counts nowhere.
QString counted(const QString &goods, const QString &site)
{
    // Both arguments are column expressions of the outer query, not values. An exists test, unlike
    // a join, cannot repeat a line and so inflate its sum.
    return QStringLiteral(" exists (select 1 from GoodsCheck k where k.Good_no = %1 and k.[Position] = %2) ")
        .arg(goods, site);
}

// Makes one mark per bound value: 3 gives "?, ?, ?", and 0 gives an empty text.
QString marks(qsizetype n)
{
    QStringList out;
    for (qsizetype i = 0; i < n; ++i)
        out << QStringLiteral("?");
    return out.join(QStringLiteral(", "));
}

// The alias goes in front of the filter text, so the query using it must call in_stock "s", and
// for billLive out_stock "o".
QString receiptLive() { return QStringLiteral(" s.") + OutStockSql::liveFilter(); }
QString billLive() { return QStringLiteral(" o.") + OutStockSql::liveFilter(); }

}

SqlQuery StockReadSql::allTime(const QString &sitePattern)
{
    // GoodsCheck is summed before the join, giving one row per code. The left join keeps codes
    // that good_master lacks, with null goods columns.
    return {QStringLiteral(" select c.good_no, c.TInNum, c.TPosNum, c.TBadNum, c.TWorkShopNum, g.good_brand, "
                           " g.good_name, g.good_special, g.good_costprice, g.good_type from ( "
                           " select good_no, sum(InNum) as TInNum, sum(PosNum) as TPosNum, sum(BadNum) as TBadNum, "
                           " sum(WorkShopNum) as TWorkShopNum from GoodsCheck where [Position] like ? group by good_no "
                           " ) c left join good_master g on g.good_no = c.good_no "),
            {sitePattern}};
}

StockReadSql::PeriodSums StockReadSql::periodSums(Connection &db, const QString &site, const QDateTime &first,
                                                  const QDateTime &last)
{
    // Each sum counts the bills its counter counts.
    const auto bills = [&](const QString &counter) {
        const QStringList kinds = StockKinds::kindsOf(counter);
        // The kinds come last because their marks stand last in the text: two kinds make five
        // values, site, first, last and then both kinds.
        QVariantList params{site, first, last};
        params += QVariantList(kinds.cbegin(), kinds.cend());
        return sums(db,
                    QStringLiteral(" select i.out_s_good_no as good_no, sum(i.out_s_num) as total from out_stock o "
                                   " join out_stock_item i on i.out_s_no = o.out_s_no "
                                   " where o.[Position] like ? and %1 and o.out_s_time >= ? and o.out_s_time <= ? "
                                   " and o.out_s_type in (%2) and %3 group by i.out_s_good_no ")
                        .arg(billLive(), marks(kinds.size()),
                             counted(QStringLiteral("i.out_s_good_no"), QStringLiteral("o.[Position]"))),
                    params);
    };
    PeriodSums p;
    // Workshop output is stored as bills too, so it goes through the same query as the sale-side
    // counters and differs only in its kinds.
    p.workshop = bills(StockKinds::workshop());
    // Receipts have no condition on their type, so the three values are all this text binds.
    p.received = sums(db,
                      QStringLiteral(" select i.in_s_good_no as good_no, sum(i.in_s_num) as total from in_stock s "
                                     " join in_stock_item i on i.in_s_no = s.in_s_no "
                                     " where s.[Position] like ? and %1 and s.in_s_time >= ? and s.in_s_time <= ? "
                                     " and %2 group by i.in_s_good_no ")
                          .arg(receiptLive(), counted(QStringLiteral("i.in_s_good_no"), QStringLiteral("s.[Position]"))),
                      {site, first, last});
    p.issued = bills(StockKinds::sold());
    p.spoiled = bills(StockKinds::spoiled());
    return p;
}

SqlQuery StockReadSql::goods(const QString &code, const QString &name, const QString &type)
{
    // Each condition is added together with its value, so marks and values stay in step whichever
    // texts are empty.
    SqlConditions where;
    if (!code.isEmpty())
        where.add(QStringLiteral("good_no like ?") + QLatin1String(LikeEscape), {containsPattern(code)});
    if (!type.isEmpty())
        where.add(QStringLiteral("good_type like ?") + QLatin1String(LikeEscape), {containsPattern(type)});
    if (!name.isEmpty())
        where.add(QStringLiteral("good_name like ?") + QLatin1String(LikeEscape), {containsPattern(name)});
    // The "1 = 1" keeps the where clause valid when no condition was added.
    return {QStringLiteral(" select * from good_master g where 1 = 1 ") + where.sql(), where.params()};
}

SqlQuery StockReadSql::ledger(const QString &goodsNo, const QString &site, const QDateTime &start, const QDateTime &end)
{
    // No live filter is needed, as the triggers keep only counted documents in goods_ledger. The
    // start is included, so totalsBefore taken at the same moment and these rows together count a
    // document exactly once. Documents with equal times come in no fixed order.
    return {QStringLiteral(" select GT.InvoiceNo, GT.GoodsNo, g.good_name as Name, g.good_special as Special, "
                           " GT.OccurTime, GT.InNum as ThisInNum, GT.InAmount as ThisInAmount, GT.OutNum as ThisOutNum, "
                           " GT.OutAmount as ThisOutAmount, g.good_costprice as AvgPrice, GT.Source "
                           " from goods_ledger GT left join good_master g on g.good_no = GT.GoodsNo "
                           " where GT.GoodsNo = ? and GT.OccurTime >= ? and GT.OccurTime < ? and GT.[Position] like ? "
                           " and %1 order by GT.OccurTime ")
                .arg(counted(QStringLiteral("GT.GoodsNo"), QStringLiteral("GT.[Position]"))),
            {goodsNo, start, end, site}};
}

StockReadSql::Totals StockReadSql::totalsBefore(Connection &db, const QString &goodsNo, const QString &site,
                                                const QDateTime &time)
{
    // Whole years from their sums, then the whole months of the time's year,
    // then the rest of the time's month row by row.
    const QDateTime year(QDate(time.date().year(), 1, 1), QTime(0, 0));
    // For 15 March 2024 10:00, the year table gives the years before 2024, the month table January
    // and February, and the ledger the rows from 1 March up to but excluding 10:00. In January
    // both bounds are equal and the month part is empty.
    const QDateTime month(QDate(time.date().year(), time.date().month(), 1), QTime(0, 0));
    Dataset rows(&db);
    // All three tables take the alias x, so this one text fits each part of the union.
    const QString kept = counted(QStringLiteral("x.GoodsNo"), QStringLiteral("x.[Position]"));
    // It must be "union all": a plain union would merge parts with equal figures and lose their
    // amounts.
    rows.open(QStringLiteral(" select sum(InNum) as InNum, sum(InAmount) as InAmount, sum(OutNum) as OutNum, "
                             " sum(OutAmount) as OutAmount from ( "
                             " select x.InNum, x.InAmount, x.OutNum, x.OutAmount from goods_ledger_year x "
                             " where x.GoodsNo = ? and x.YearStart < ? and x.[Position] like ? and %1 "
                             " union all "
                             " select x.InNum, x.InAmount, x.OutNum, x.OutAmount from goods_ledger_month x "
                             " where x.GoodsNo = ? and x.MonthStart >= ? and x.MonthStart < ? and x.[Position] like ? "
                             " and %1 "
                             " union all "
                             " select x.InNum, x.InAmount, x.OutNum, x.OutAmount from goods_ledger x "
                             " where x.GoodsNo = ? and x.OccurTime >= ? and x.OccurTime < ? and x.[Position] like ? "
                             " and %1 ) t ")
                  .arg(kept),
              {goodsNo, year, site, goodsNo, year, month, site, goodsNo, month, time, site});
    // A sum without grouping still returns one row when nothing matches, with null in its columns;
    // here that counts as 0.
    const auto number = [&rows](const char *field) {
        return rows.isNull(QLatin1String(field)) ? 0.0 : rows.asFloat(QLatin1String(field));
    };
    Totals t;
    t.inNum = number("InNum");
    t.inAmount = Money::fromVariant(rows.value(QStringLiteral("InAmount")));
    t.outNum = number("OutNum");
    t.outAmount = Money::fromVariant(rows.value(QStringLiteral("OutAmount")));
    return t;
}

// Goods with an empty type add no entry, and the query sets no order for the list.
QStringList StockReadSql::goodsTypes(Connection &db)
{
    Dataset rows(&db);
    rows.open(QStringLiteral(" select distinct good_type from good_master "));
    QStringList out;
    for (rows.first(); !rows.eof(); rows.next())
        if (const QString type = rows.asString(QStringLiteral("good_type")); !type.isEmpty())
            out << type;
    return out;
}
