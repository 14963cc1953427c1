#include "BookingRebuild.h"

#include <QStringList>
#include <QVariantList>

#include "CustomerCodes.h"
#include "GoodsCheckSql.h"
#include "OutStockSql.h"
#include "StockKinds.h"
#include "platform/db/Connection.h"

namespace {

// The counters the definition sets, in the order the record lists them.
const QStringList StockCounters = StockKinds::counters();
const QStringList MoneyTotals = {QStringLiteral("ConsumeAmount"), QStringLiteral("PaidAmount"),
                                 QStringLiteral("FreeAmount"), QStringLiteral("LeftAmount")};
const QStringList PointTotals = {QStringLiteral("GetScore"), QStringLiteral("LeftScore")};

// The money of a bill each total counts.
QString moneyOf(const QString &total)
{
    if (total == QLatin1String("PaidAmount"))
        return QStringLiteral("o.out_s_thispaid");
    if (total == QLatin1String("FreeAmount"))
        return QStringLiteral("o.out_s_freepaid");
    if (total == QLatin1String("LeftAmount"))
        return QStringLiteral("-o.out_s_unpaid");   // a stored balance is positive
    return QStringLiteral("o.out_s_amount");
}

QString placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

const QString Live = QStringLiteral("o.") + OutStockSql::liveFilter();

struct PointsSpent
{
    QString table;
    QString select = QStringLiteral("select cust_no as CustomerNo, 0 as PayScore from customer_master where 1 = 0");
};
PointsSpent &pointsSpent()
{
    static PointsSpent spent;
    return spent;
}

// The entries' select, columns no, seq, counter, good, site, ord, qty,
// amount, cust (a holder other than the bill's customer), with its values.
struct Entries
{
    QString select;
    QVariantList params;
};
Entries entries(const QString &billCondition, const QVariantList &conditionParams, bool oneBill);

}



namespace {
Entries entries(const QString &billCondition, const QVariantList &conditionParams, bool oneBill)
{
    const QString bills = QStringLiteral("%1 and (%2)").arg(Live, billCondition);
    // One bill's lines look up their counter rows by key, in a plan of its
    // own: taken into the join, the server's planner weighed the goods most
    // common in the lines against those of the counters, pair by pair, at
    // each planning of the save's statement (10 to 15 ms for each counter,
    // the first five saves of a session). Over every bill, a join is the
    // cheaper run and planned once.
    const QString apart = oneBill ? QStringLiteral(" limit 1 offset 0") : QString();
    QStringList selects;
    QVariantList params;
    for (const QString &counter : StockCounters) {
        const QStringList kinds = StockKinds::kindsOf(counter);
        selects << QStringLiteral(
                       "select i.out_s_no as no, 0 as seq, cast(? as varchar(20)) as counter, i.out_s_good_no as good, "
                       "o.[Position] as site, i.out_s_item_no as ord, i.out_s_num as qty, 0 as amount, "
                       "cast(null as varchar(50)) as cust "
                       "from out_stock o join out_stock_item i on i.out_s_no = o.out_s_no "
                       "where %1 and o.out_s_type in (%2) and i.out_s_num <> 0 and exists "
                       "(select 1 from GoodsCheck g where g.Good_no = i.out_s_good_no and g.[Position] = o.[Position]%3)")
                       .arg(bills, placeholders(kinds.size()), apart);
        params << counter << conditionParams;
        params += QVariantList(kinds.cbegin(), kinds.cend());
    }
    // For one bill the member is looked up apart too, as the counter rows
    // are: taken into the join, he cost 0.6 ms of planning in each money and
    // points select.
    const QString member =
        QStringLiteral("%1 <> ? and exists (select 1 from customer_master c where c.cust_no = %1%2)");
    for (int i = 0; i < MoneyTotals.size(); ++i) {
        // Rounded to the totals' decimals, so both engines book the same
        // and a void takes back exactly that.
        selects << QStringLiteral("select o.out_s_no, %1, cast(? as varchar(20)), null, null, null, 0, round(%2, 2), null "
                                  "from out_stock o where %3 and round(%2, 2) <> 0 and %4")
                       .arg(QString::number(1 + i), moneyOf(MoneyTotals[i]), bills,
                            member.arg(QStringLiteral("o.out_s_cust_no"), apart));
        params << MoneyTotals[i] << conditionParams << CustomerCodes::walkIn();
    }
    // A bill's points go to the member it names, once; a walk-in bill's
    // card only chose the formula.
    for (int i = 0; i < PointTotals.size(); ++i) {
        selects << QStringLiteral("select o.out_s_no, %1, cast(? as varchar(20)), null, null, null, p.points, 0, null "
                                  "from out_stock o join (select si.out_s_no as no, sum(si.Score) as points "
                                  "from out_stock o join out_stock_item si on si.out_s_no = o.out_s_no where %2 "
                                  "group by si.out_s_no) p on p.no = o.out_s_no where %2 and p.points <> 0 and %3")
                       .arg(QString::number(10 + i), bills, member.arg(QStringLiteral("o.out_s_cust_no"), apart));
        params << PointTotals[i] << conditionParams << conditionParams << CustomerCodes::walkIn();
    }
    return {selects.join(QStringLiteral(" union all ")), params};
}

}

void BookingRebuild::record(Connection &db, const QString &billCondition, const QVariantList &conditionParams,
                            const QString &profile, bool oneBill)
{
    const Entries all = entries(billCondition, conditionParams, oneBill);
    // Numbered after what the bill's record keeps, in a fixed order.
    db.exec(QStringLiteral("insert into out_stock_booking(out_s_no, BookNo, Profile, Counter, Good_no, [Position], "
                           "Quantity, Amount, Cust_no) "
                           "select e.no, coalesce((select max(k.BookNo) from out_stock_booking k where k.out_s_no = e.no), 0)"
                           " + row_number() over (partition by e.no order by e.seq, e.good, e.site, e.ord), "
                           "cast(? as varchar(20)), e.counter, e.good, e.site, e.qty, e.amount, e.cust from (%1) e")
                .arg(all.select),
            QVariantList{profile} + all.params);
}

void BookingRebuild::addCounterRows(Connection &db, const QString &billCondition,
                                    const QVariantList &conditionParams, bool oneBill)
{
    const QStringList moving = StockKinds::moving();
    GoodsCheckSql::addRows(db,
                           QStringLiteral("select i.out_s_good_no as good, o.[Position] as site from out_stock o "
                                          "join out_stock_item i on i.out_s_no = o.out_s_no where %1 and (%2) "
                                          "and i.out_s_num <> 0 and o.out_s_type in (%3)")
                               .arg(Live, billCondition, placeholders(moving.size())),
                           conditionParams + QVariantList(moving.cbegin(), moving.cend()),
                           oneBill ? GoodsCheckSql::Pairs::Few : GoodsCheckSql::Pairs::Many);
}

void BookingRebuild::rebook(Connection &db)
{
    const QStringList counters = StockCounters + MoneyTotals + PointTotals;
    db.exec(QStringLiteral("delete from out_stock_booking where Counter in (%1) and out_s_no in "
                           "(select o.out_s_no from out_stock o where %2)")
                .arg(placeholders(counters.size()), Live),
            QVariantList(counters.cbegin(), counters.cend()));
    // Every site's bills are counted: a counter row missing where they moved
    // goods is made.
    addCounterRows(db, QStringLiteral("1 = 1"), {});
    record(db, QStringLiteral("1 = 1"), {}, QStringLiteral("Rebuild"));
    // A bill nothing had booked (an older database's) is booked now: a void
    // takes back what it counts for.
    db.exec(QStringLiteral("insert into out_stock_booking(out_s_no, BookNo, Profile, Quantity, Amount) "
                           "select o.out_s_no, 0, ?, 0, 0 from out_stock o where %1 and not exists "
                           "(select 1 from out_stock_booking k where k.out_s_no = o.out_s_no and k.BookNo = 0)")
                .arg(Live),
            {QStringLiteral("Rebuild")});
}

namespace {
// "sum(case when b.Counter = ? then b.<column> else 0 end) as <counter>" for each counter.
QString sums(const QStringList &counters, const char *column, QVariantList &params)
{
    QStringList out;
    for (const QString &c : counters) {
        out << QStringLiteral("sum(case when b.Counter = ? then b.%1 else 0 end) as %2").arg(QLatin1String(column), c);
        params << c;
    }
    return out.join(QStringLiteral(", "));
}

// "<counter> = t.<counter>" for each counter, or "<counter> = 0" without a source.
QString assignments(const QStringList &counters, const QString &source = QString())
{
    QStringList out;
    for (const QString &c : counters)
        out << QStringLiteral("%1 = %2").arg(c, source.isEmpty() ? QStringLiteral("0") : source + QLatin1Char('.') + c);
    return out.join(QStringLiteral(", "));
}
}

// The sums below walk the booking rows and look up each one's bill and
// counter row (or member) by key. Left to choose, the embedded engine walked
// every counter row or member and for each every live bill: a month's shop
// took half an hour. "cross join" holds it to the order written; the server
// plans it as any join.
void BookingRebuild::setStockCounters(Connection &db)
{
    db.exec(QStringLiteral("update GoodsCheck set %1").arg(assignments(StockCounters)));
    QVariantList params;
    const QString columns = sums(StockCounters, "Quantity", params);
    params += QVariantList(StockCounters.cbegin(), StockCounters.cend());
    db.exec(QStringLiteral("update GoodsCheck set %1 from (select g.Good_no as good, g.[Position] as site, %2 "
                           "from out_stock_booking b cross join out_stock o cross join GoodsCheck g "
                           "where o.out_s_no = b.out_s_no and g.Good_no = b.Good_no and g.[Position] = b.[Position] "
                           "and %3 and b.Counter in (%4) group by g.Good_no, g.[Position]) t "
                           "where GoodsCheck.Good_no = t.good and GoodsCheck.[Position] = t.site")
                .arg(assignments(StockCounters, QStringLiteral("t")), columns, Live,
                     placeholders(StockCounters.size())),
            params);
}

void BookingRebuild::setCustomerTotals(Connection &db, const QString &pointsSpent)
{
    const QStringList all = MoneyTotals + QStringList{QStringLiteral("GetScore"), QStringLiteral("PayScore"),
                                                      QStringLiteral("LeftScore")};
    db.exec(QStringLiteral("update customer_master set %1 where cust_no <> ?").arg(assignments(all)),
            {CustomerCodes::walkIn()});

    QVariantList params;
    const QString money = sums(MoneyTotals, "Amount", params);
    const QString points = sums({QStringLiteral("GetScore")}, "Quantity", params);
    const QStringList counted = MoneyTotals + QStringList{QStringLiteral("GetScore")};
    params += QVariantList(counted.cbegin(), counted.cend());
    params << CustomerCodes::walkIn();
    db.exec(QStringLiteral("update customer_master set %1 from (select c.cust_no as cust, %2, %3 "
                           "from out_stock_booking b cross join out_stock o cross join customer_master c "
                           "where o.out_s_no = b.out_s_no and c.cust_no = coalesce(b.Cust_no, o.out_s_cust_no) "
                           "and %4 and b.Counter in (%5) and c.cust_no <> ? group by c.cust_no) t "
                           "where customer_master.cust_no = t.cust")
                .arg(assignments(counted, QStringLiteral("t")), money, points, Live, placeholders(counted.size())),
            params);

    db.exec(QStringLiteral("update customer_master set PayScore = t.spent from (select c.cust_no as cust, "
                           "sum(s.PayScore) as spent from (%1) s join customer_master c on c.cust_no = s.CustomerNo "
                           "where c.cust_no <> ? group by c.cust_no) t where customer_master.cust_no = t.cust")
                .arg(pointsSpent),
            {CustomerCodes::walkIn()});
    db.exec(QStringLiteral("update customer_master set LeftScore = GetScore - PayScore where cust_no <> ?"),
            {CustomerCodes::walkIn()});
}

void BookingRebuild::setPointsSpent(const QString &table, const QString &select)
{
    pointsSpent() = {table, select};
}

void BookingRebuild::holdSaves(Connection &db)
{
    // Every save and void writes the bills or the booking record before it
    // changes a counter or a total; a points payment writes its own row.
    QStringList tables{QStringLiteral("out_stock"), QStringLiteral("out_stock_item"),
                       QStringLiteral("out_stock_booking")};
    if (!pointsSpent().table.isEmpty())
        tables << pointsSpent().table;
    if (const QString lock = db.dialect().lockForWriting(tables); !lock.isEmpty())
        db.exec(lock);
}

void BookingRebuild::recount(Connection &db)
{
    rebook(db);
    setStockCounters(db);
    setCustomerTotals(db, pointsSpent().select);
}
