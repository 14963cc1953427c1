#include "BillReportRows.h"

#include <QStringList>

#include "core/OutStockSql.h"
#include "platform/db/SqlDialect.h"

namespace {

// Kinds that are no business of the day: workshop output, bonus credit,
// spoiled prints, transfers out and sorted prepaid work.
const QStringList excludedKinds{QStringLiteral("车间"), QStringLiteral("优惠"), QStringLiteral("废片"),
                                QStringLiteral("调出"), QStringLiteral("待取")};

const char *const billColumns[] = {"out_s_amount", "out_s_prepaid", "out_s_addpaid", "out_s_paid",
                                   "out_s_thispaid", "out_s_unpaid"};

QString marks(qsizetype n)
{
    QStringList m;
    for (qsizetype i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QLatin1Char(','));
}

// The filter of the bills: live, in the range, not of an excluded kind, owing
// or credited as asked, of the operator when one is given.
SqlConditions billConditions(const BillReportRows::Filter &f)
{
    SqlConditions where;
    where.add(QStringLiteral("o.") + OutStockSql::liveFilter());
    where.add(f.fromExclusive ? QStringLiteral("o.out_s_time > ? and o.out_s_time <= ?")
                              : QStringLiteral("o.out_s_time >= ? and o.out_s_time <= ?"),
              {f.from, f.to});
    QVariantList kinds;
    for (const QString &k : excludedKinds)
        kinds << k;
    where.add(QStringLiteral("o.out_s_type not in (%1)").arg(marks(kinds.size())), kinds);
    // Owing and credit are what each bill leaves owed, the 欠收 its row shows.
    if (f.owing == BillReportRows::Owing::Owed)
        where.add(OutStockSql::owedExpression(QStringLiteral("o.")) + QStringLiteral(" > 0"));
    else if (f.owing == BillReportRows::Owing::Credited)
        where.add(OutStockSql::owedExpression(QStringLiteral("o.")) + QStringLiteral(" < 0"));
    if (!f.operatorCode.isEmpty())
        where.add(QStringLiteral("o.out_s_empl_no = ?"), {f.operatorCode});
    return where;
}

// The report row's select; extra columns go after OperatorNo. The groups are
// conditional sums over the bill's lines, so each bill is read once.
SqlQuery rowSelect(const BillReportRows::Filter &f, const QString &extraColumns, const QVariantList &extraParams)
{
    QStringList columns{QStringLiteral("o.out_s_no"), QStringLiteral("o.out_s_prepaid_no"),
                        QStringLiteral("o.out_s_cust_no"), QStringLiteral("o.out_s_type"),
                        QStringLiteral("max(c.cust_name) as out_s_cust_name")};
    QVariantList params;
    const QStringList groups = BillReportRows::groups();
    for (int g = 0; g < groups.size(); ++g) {
        columns << QStringLiteral("sum(case when gm.good_type = ? then i.out_s_num end) as num%1").arg(g + 1);
        params << groups[g];
    }
    for (int g = 0; g < groups.size(); ++g) {
        columns << QStringLiteral("sum(case when gm.good_type = ? then i.out_s_amount end) as amount%1").arg(g + 1);
        params << groups[g];
    }
    columns << QStringLiteral("sum(i.out_s_num) as num");
    QStringList grouped{QStringLiteral("o.out_s_no"), QStringLiteral("o.out_s_prepaid_no"),
                        QStringLiteral("o.out_s_cust_no"), QStringLiteral("o.out_s_type")};
    for (const char *c : billColumns) {
        const QString column = QLatin1String(c);
        // The row's 欠收 is what the bill leaves owed, not its share of the account.
        columns << (column == QLatin1String("out_s_unpaid")
                        ? OutStockSql::owedExpression(QStringLiteral("o.")) + QStringLiteral(" as out_s_unpaid")
                        : QStringLiteral("o.") + column);
        grouped << QStringLiteral("o.") + column;
    }
    grouped << QStringLiteral("o.out_s_freepaid") << QStringLiteral("o.DJState");
    columns << QStringLiteral("o.out_s_time") << QStringLiteral("o.out_s_empl_no as OperatorNo");
    grouped << QStringLiteral("o.out_s_time") << QStringLiteral("o.out_s_empl_no");
    if (!extraColumns.isEmpty())
        columns << extraColumns;
    params << extraParams;
    const SqlConditions where = billConditions(f);
    params << where.params();
    const QString sql =
        QStringLiteral("select %1 from out_stock o "
                       "left join out_stock_item i on i.out_s_no = o.out_s_no "
                       "left join good_master gm on gm.good_no = i.out_s_good_no "
                       "left join customer_master c on c.cust_no = o.out_s_cust_no "
                       "where 1 = 1 %2 group by %3")
            .arg(columns.join(QStringLiteral(", ")), where.sql(), grouped.join(QStringLiteral(", ")));
    return {sql, params};
}

// The business day: the date of the time less the hand-over and one second,
// plus one day, i.e. the date of the time moved by a day less the hand-over
// and that second.
QString businessDay(const SqlDialect &dialect, const QString &time)
{
    return dialect.shiftedDateText(time);
}
int businessDayShift(const QTime &handOver)
{
    return 86400 - 1 - handOver.msecsSinceStartOfDay() / 1000;
}

}

QStringList BillReportRows::groups()
{
    return {QStringLiteral("数码冲印"), QStringLiteral("传统冲印"), QStringLiteral("照相"), QStringLiteral("器材"),
            QStringLiteral("服务")};
}

SqlQuery BillReportRows::dayRows(const Filter &filter)
{
    SqlQuery q = rowSelect(filter, QString(), {});
    q.sql += QStringLiteral(" order by o.out_s_no");
    return q;
}

SqlQuery BillReportRows::businessDayRows(const SqlDialect &dialect, const Filter &filter, const QTime &handOver)
{
    SqlQuery q = rowSelect(filter, businessDay(dialect, QStringLiteral("o.out_s_time")) + QStringLiteral(" as GroupColumn"),
                           {businessDayShift(handOver)});
    // The day is grouped on too: on the server every selected column must be.
    q.sql.replace(QStringLiteral(" group by "), QStringLiteral(" group by GroupColumn, "));
    q.sql += QStringLiteral(" order by GroupColumn, o.out_s_no");
    return q;
}

SqlQuery BillReportRows::businessDaySums(const SqlDialect &dialect, const Filter &filter, const QTime &handOver)
{
    const SqlQuery rows = businessDayRows(dialect, filter, handOver);
    QStringList sums{QStringLiteral("T.GroupColumn")};
    // A day without goods of a group sums nothing: it prints 0 like the
    // totals under it, not a blank cell.
    for (int g = 1; g <= 5; ++g)
        sums << QStringLiteral("coalesce(sum(T.num%1), 0) as Snum%1").arg(g);
    for (int g = 1; g <= 5; ++g)
        sums << QStringLiteral("coalesce(sum(T.amount%1), 0) as Samount%1").arg(g);
    sums << QStringLiteral("coalesce(sum(T.num), 0) as SNum");
    for (const char *c : billColumns)
        sums << QStringLiteral("sum(T.%1) as S%1").arg(QLatin1String(c));
    QString inner = rows.sql;
    inner.truncate(inner.lastIndexOf(QStringLiteral(" order by ")));
    return {QStringLiteral("select %1 from (%2) T group by T.GroupColumn order by T.GroupColumn")
                .arg(sums.join(QStringLiteral(", ")), inner),
            rows.params};
}

SqlQuery BillReportRows::equipmentLines(const Filter &filter)
{
    SqlConditions where = billConditions(filter);
    // The equipment list ends before the end time, unlike the daily report.
    QString conditions = where.sql();
    conditions.replace(QStringLiteral("o.out_s_time <= ?"), QStringLiteral("o.out_s_time < ?"));
    QVariantList params{QStringLiteral("器材")};
    params << where.params();
    return {QStringLiteral("select o.out_s_no, o.out_s_amount, i.out_s_good_no, gm.good_name, gm.good_special, "
                           "i.out_s_num, i.out_s_price, i.out_s_amount from out_stock o "
                           "join out_stock_item i on i.out_s_no = o.out_s_no "
                           "join good_master gm on gm.good_no = i.out_s_good_no and gm.good_type = ? "
                           "where 1 = 1 %1 order by o.out_s_no, %2")
                .arg(conditions, OutStockSql::lineOrder(QStringLiteral("i."))),
            params};
}

SqlQuery BillReportRows::openPrepaid()
{
    // Through the index of the flag and the void mark: the orders still
    // marked open, not every year's bills. (The kept list of open orders
    // would drop an order sorted but not yet collected, which this lists.)
    // Sorted by an expression of the number: the embedded engine's average
    // counts most bills of a shop of years as marked (picked up), and it
    // would rather read them all in number order than sort the few found.
    return {QStringLiteral("select m.* from out_stock m where m.%1 and m.Sended = 1 order by m.out_s_no || ''")
                .arg(OutStockSql::liveFilter()),
            {}};
}

QDateTime BillReportRows::businessDayStart(const QDate &firstDay, const QTime &handOver)
{
    return QDateTime(firstDay.addDays(-1), handOver);
}

QDateTime BillReportRows::businessDayEnd(const QDate &lastDay, const QTime &handOver)
{
    return QDateTime(lastDay, handOver);
}
