/*
 * Derives a customer's balance and consumption by summing his live bills up to and including a
 * given time, rather than reading stored totals.
 */
#include "OutStockSql.h"

#include "core/CustomerCodes.h"
#include "platform/db/Connection.h"

namespace {
Money sumUpTo(Connection &db, const char *column, const QString &customer, const QDateTime &time)
{
    // A customer for whom no totals are collected gets zero without a query.
    if (!CustomerCodes::collectsTotals(customer))
        return {};
    return Money::fromVariant(
        db.scalar(QStringLiteral("select sum(%1) from out_stock where out_s_cust_no = ? and %2 and out_s_time <= ?")
                      .arg(QLatin1String(column), OutStockSql::liveFilter()),
                  {customer, time}));
}
}

Money OutStockSql::balanceAsOf(Connection &db, const QString &customer, const QDateTime &time)
{
    // Unpaid amounts count against the customer, hence the sign: bills with 30 and -100 unpaid sum
    // to -70, a balance of 70.
    return -sumUpTo(db, "out_s_unpaid", customer, time);
}

Money OutStockSql::consumptionAsOf(Connection &db, const QString &customer, const QDateTime &time)
{
    return sumUpTo(db, "out_s_amount", customer, time);
}
