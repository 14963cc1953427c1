#include "BillSearchSql.h"

#include "OutStockSql.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/LikePattern.h"

namespace {
// The money the list shows of a bill, and sums under it. A transfer's half
// is listed with its goods, but it took no money and sold nothing: what it
// carries is the goods' value moved between the shop's own sites, and its
// money columns read empty. The engine tells the kind once per row; worked
// out in the list, each cell looked it up again.
QString listedMoney()
{
    const struct { const char *stored, *listed; } columns[] = {
        {"out_s_amount", "ListAmount"}, {"out_s_prepaid", "ListPrepaid"}, {"out_s_paid", "ListPaid"},
        {"out_s_addpaid", "ListAddPaid"}, {"out_s_thispaid", "ListThisPaid"},
    };
    QString sql;
    for (const auto &c : columns)
        sql += QStringLiteral(", case when trim(o.out_s_type) = '调出' then null else o.%1 end as %2")
                   .arg(QLatin1String(c.stored), QLatin1String(c.listed));
    return sql;
}

// 本单欠收 listed is what the bill leaves owed, as its window and receipt show it.
const QString ListSelect =
    QStringLiteral(" select o.*, %1 as BillOwed%2, c.cust_name from out_stock o "
                   " left join customer_master c on c.cust_no = o.out_s_cust_no where 1 = 1 ")
        .arg(OutStockSql::owedExpression(QStringLiteral("o.")), listedMoney());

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
