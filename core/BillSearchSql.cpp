#include "BillSearchSql.h"

#include "OutStockSql.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/LikePattern.h"

namespace {
// 本单欠收 listed is what the bill leaves owed, as its window and receipt show it.
const QString ListSelect =
    QStringLiteral(" select o.*, %1 as BillOwed, c.cust_name from out_stock o "
                   " left join customer_master c on c.cust_no = o.out_s_cust_no where 1 = 1 ")
        .arg(OutStockSql::owedExpression(QStringLiteral("o.")));

QString contains(const char *column)
{
    return QLatin1String(column) + QStringLiteral(" like ?") + QLatin1String(LikeEscape);
}
}

QStringList BillSearchSql::kinds(Connection &db)
{
    // One step down the index of kinds per kind, whatever the bills of the years.
    Dataset rows(&db);
    rows.open(distinctDownIndex(QStringLiteral("out_stock"), QStringLiteral("out_s_type"))
              + QStringLiteral(" select item as out_s_type from found where item is not null "));
    QStringList out;
    for (rows.first(); !rows.eof(); rows.next())
        if (const QString kind = rows.asString(QStringLiteral("out_s_type")); !kind.isEmpty())
            out << kind;
    return out;
}

QDateTime BillSearchSql::newestBillTime(Connection &db)
{
    return Dataset::toDateTime(db.scalar(QStringLiteral(" select max(out_s_time) from out_stock ")));
}

QDate BillSearchSql::limitedStart(const QDate &from, const QDateTime &newest)
{
    if (!newest.isValid() || !from.isValid() || newest.addDays(-31) <= from.startOfDay())
        return from;
    return newest.date().addDays(-3);
}

SqlQuery BillSearchSql::search(const Filter &f)
{
    SqlConditions where;
    const QDateTime end = f.to.addDays(1).startOfDay();
    where.add(f.toNextMidnight ? QStringLiteral("out_s_time >= ? and out_s_time <= ?")
                               : QStringLiteral("out_s_time >= ? and out_s_time < ?"),
              {f.from.startOfDay(), end});
    if (f.readyFrom.isValid() && f.readyTo.isValid()) {
        const auto [first, last] = std::minmax(f.readyFrom, f.readyTo);
        where.add(QStringLiteral("out_s_readytime >= ? and out_s_readytime <= ?"),
                  {first.startOfDay(), last.addDays(1).startOfDay()});
    }
    if (!f.number.isEmpty())
        where.add(contains("out_s_no") + QStringLiteral(" or ") + contains("out_s_prepaid_no"),
                  {containsPattern(f.number), containsPattern(f.number)});
    if (!f.customer.isEmpty())
        where.add(contains("out_s_cust_no"), {containsPattern(f.customer)});
    if (!f.operatorCode.isEmpty())
        where.add(contains("out_s_empl_no"), {containsPattern(f.operatorCode)});
    if (!f.kind.isEmpty())
        where.add(QStringLiteral("out_s_type = ?"), {f.kind});
    where.add(f.live ? OutStockSql::liveFilter() : QStringLiteral("[Delete] = 'Offline'"));
    return {ListSelect + where.sql(), where.params()};
}

SqlQuery BillSearchSql::oneBill(const QString &billNo)
{
    return {ListSelect + QStringLiteral(" and o.out_s_no = ? "), {billNo}};
}

SqlQuery BillSearchSql::lines(const QString &billNo)
{
    return {QStringLiteral(" select i.*, g.good_brand, g.good_name, g.good_special, g.good_costprice "
                           " from out_stock_item i left join good_master g on g.good_no = i.out_s_good_no "
                           " where i.out_s_no = ? order by ") + OutStockSql::lineOrder(QStringLiteral("i.")),
            {billNo}};
}
