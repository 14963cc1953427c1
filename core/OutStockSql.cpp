#include "OutStockSql.h"

#include "BillBooking.h"
#include "CustomerCodes.h"
#include "OrderSql.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlConditions.h"

#include <QHash>

namespace {
// The sum of a column over the customer's live bills up to the time: his
// kept sums of the months before the time's month, and his bills of that
// month up to the time, so the cost is a month's bills whatever his years.
Money sumUpTo(Connection &db, const char *kept, const char *column, const QString &customer, const QDateTime &time)
{
    if (CustomerCodes::isWalkIn(customer) || !time.isValid())
        return {};
    const QDateTime month(QDate(time.date().year(), time.date().month(), 1), QTime(0, 0));
    return Money::fromVariant(db.scalar(
        QStringLiteral("select round(coalesce((select sum(%1) from customer_month_sums where Cust_no = ? and "
                       "MonthStart < ?), 0) + coalesce((select sum(%2) from out_stock where out_s_cust_no = ? and %3 "
                       "and out_s_time >= ? and out_s_time <= ?), 0), 4)")
            .arg(QLatin1String(kept), QLatin1String(column), OutStockSql::liveFilter()),
        {customer, month, customer, month, time}));
}
}

QString OutStockSql::cardPointsBetween(const SqlDialect &dialect, const QString &startExpression,
                                       const QString &endExpression)
{
    return QStringLiteral("(select sum(OSI.Score) from out_stock OSK join out_stock_item OSI on OSI.out_s_no = OSK.out_s_no"
                          " where %1 >= %2 and %1 <= %3 and OSK.%4 and OSK.out_s_time >= ? and OSK.out_s_time < ?)")
        .arg(dialect.byteOrder(QStringLiteral("OSK.ScoreCardNo")), dialect.byteOrder(startExpression),
             dialect.byteOrder(endExpression), liveFilter());
}

// Asked of the continuations of this one order through their index rather
// than of every bill that continues one.
QString OutStockSql::openOrderCondition()
{
    return QStringLiteral(" out_stock.out_s_type = '预收' and out_stock.%1 "
                          " and not exists (select 1 from out_stock OSC where OSC.out_s_prepaid_no = out_stock.out_s_no "
                          " and OSC.%1) ")
        .arg(OutStockSql::liveFilter());
}

QString OutStockSql::openPrepaidOrder()
{
    return QStringLiteral(" select * from out_stock where out_s_no = ? and ") + openOrderCondition();
}

QString OutStockSql::unsortedPrepaidOrdersBefore()
{
    // Through the kept list of open orders: a shop's years of collected
    // orders are never looked at. A cross join keeps the embedded engine
    // from starting at the bills without a sorting time instead, which
    // without statistics it takes for few and which are nearly all.
    return QStringLiteral(" select out_stock.*, (select cust_name from customer_master where cust_no = out_stock.out_s_cust_no) "
                          " as CustName from open_prepaid_orders k cross join out_stock where out_stock.out_s_no = k.OrderNo "
                          " and out_stock.HandleTime is null and out_stock.out_s_readytime < ? and ")
        + openOrderCondition() + QStringLiteral(" order by out_stock.out_s_no ");
}

bool OutStockSql::prepaidOrderContinued(Connection &db, const QString &orderNo, const QString &self)
{
    return db.scalar(QStringLiteral("select count(*) from out_stock where out_s_prepaid_no = ? and out_s_no <> ? and %1")
                         .arg(liveFilter()),
                     {orderNo, self})
               .toInt()
        > 0;
}

void OutStockSql::holdBill(Connection &db, const QString &billNo)
{
    // A column no trigger watches, written as it stands: the server takes the
    // row's lock as for any update, and nothing the books count moves.
    db.exec(QStringLiteral(" update out_stock set Sended = Sended where out_s_no = ? "), {billNo});
}

QStringList OutStockSql::memos(Connection &db, const QString &kind, bool blankToo)
{
    // The bills of a kind lie in the index of kinds and memos in memo order:
    // each memo is found from the one before it in a step down that index,
    // so the list costs the memos it shows, not the bills of the years.
    QString sql = distinctDownIndex(QStringLiteral("out_stock"), QStringLiteral("out_s_memo"),
                                    QStringLiteral("out_s_type = ?"))
        + QStringLiteral(" select item as Out_s_Memo from found where item is not null ");
    QVariantList values{kind, kind};
    if (blankToo) {
        // A bill without a memo offers a blank one, as its empty memo does.
        sql += QStringLiteral(" union all select null as Out_s_Memo where exists (select 1 from out_stock "
                              " where out_s_type = ? and out_s_memo is null) ");
        values << kind;
    } else {
        sql += QStringLiteral(" and length(trim(item)) <> 0 ");
    }
    Dataset rows(&db);
    rows.open(sql, values);
    QStringList out;
    for (rows.first(); !rows.eof(); rows.next())
        out << rows.asString(QStringLiteral("Out_s_Memo"));
    return out;
}

Money OutStockSql::balanceAsOf(Connection &db, const QString &customer, const QDateTime &time)
{
    return -sumUpTo(db, "Unpaid", "out_s_unpaid", customer, time);
}

Money OutStockSql::consumptionAsOf(Connection &db, const QString &customer, const QDateTime &time)
{
    return sumUpTo(db, "Amount", "out_s_amount", customer, time);
}

Money OutStockSql::paidInAll(Connection &db, const QString &customer)
{
    if (CustomerCodes::isWalkIn(customer))
        return {};
    // The months keep the bills with a time; one without is asked for apart,
    // at the head of his bills in the index.
    static const QString sql =
        QStringLiteral("select round(coalesce((select sum(Paid) from customer_month_sums where Cust_no = ?), 0) + "
                       "coalesce((select sum(out_s_thispaid) from out_stock where out_s_cust_no = ? and "
                       "out_s_time is null and %1), 0), 4)")
            .arg(liveFilter());
    return Money::fromVariant(db.scalar(sql, {customer, customer}));
}

Money OutStockSql::heldDeposits(Connection &db, const QString &customer)
{
    if (CustomerCodes::isWalkIn(customer))
        return {};
    // A sorted order is continued by its sorting bill, and still waits for
    // its pick-up: only a pick-up uses a deposit up.
    static const QString sql =
        QStringLiteral("select coalesce(sum(-out_stock.out_s_unpaid), 0) from out_stock where out_stock.out_s_cust_no = ? "
                       "and out_stock.out_s_type = ? and out_stock.%1 and out_stock.out_s_unpaid < 0 and not exists "
                       "(select 1 from out_stock OSC where OSC.out_s_prepaid_no = out_stock.out_s_no "
                       "and OSC.out_s_type = ? and OSC.%1)")
            .arg(liveFilter());
    return Money::fromVariant(db.scalar(sql, {customer, QStringLiteral("预收"), QStringLiteral("取件")})).rounded(2);
}

bool OutStockSql::namesCustomer(Connection &db, const QString &customer)
{
    return db.scalar(QStringLiteral(" Select out_s_cust_no From Out_Stock Where out_s_cust_no = ? limit 1"), {customer})
        .isValid();
}

bool OutStockSql::namesEmployee(Connection &db, const QString &employee)
{
    return db.scalar(QStringLiteral(" Select out_s_empl_no From Out_Stock Where out_s_empl_no = ? limit 1"), {employee})
        .isValid();
}

bool OutStockSql::namesGoods(Connection &db, const QString &goods)
{
    return db.scalar(QStringLiteral(" Select out_s_good_no From Out_Stock_Item Where out_s_good_no = ? limit 1"), {goods})
        .isValid();
}

QString OutStockSql::voidedNumber(const QString &billNo, const QDateTime &serverTime)
{
    return billNo + QLatin1Char('\\') + serverTime.toString(QStringLiteral("mm:ss"));
}

QString OutStockSql::voidBill(Connection &db, const QString &billNo, const QString &operatorCode,
                              const QDateTime &serverTime)
{
    Transaction tx(db);
    // A settled order goes with its settlement, which takes back the money
    // taken for it and opens it again first.
    if (const QString settlement = OrderSql::settlementOf(db, billNo); !settlement.isEmpty())
        if (voidBill(db, settlement, operatorCode, serverTime).isEmpty())
            return {};
    // Only the counter that turns the bill void takes its bookings back.
    if (db.exec(QStringLiteral("update out_stock set [Delete] = 'Offline', DeleteOperator = ?, DeleteTime = ? "
                               "where out_s_no = ? and %1")
                    .arg(liveFilter()),
                {operatorCode, serverTime, billNo})
        == 0) {
        tx.commit();   // nothing changed; a caller's own transaction goes on
        return {};
    }
    Dataset bill(&db);
    bill.open(QStringLiteral("select out_s_type, out_s_prepaid_no from out_stock where out_s_no = ?"), {billNo});
    // The pick-up that settled an order returns the order to where it stood;
    // any other pick-up leaves the bill it continued open again.
    if (bill.asString(QStringLiteral("out_s_type")) == QStringLiteral("取件") && !OrderSql::reopenSettled(db, billNo))
        db.exec(QStringLiteral("update out_stock set Sended = 1 where out_s_no = ?"),
                {bill.asString(QStringLiteral("out_s_prepaid_no"))});
    // A bill of an older database that nothing has booked has nothing to
    // take back that the program could know: the totals rebuild books it.
    if (!BillBooking::unbook(db, billNo))
        throw DbError(QStringLiteral("单据 %1 没有记帐记录，不能退单。\n请先在“重新处理合计信息”中重算合计，再退单。")
                          .arg(billNo));
    // The number may have been given out again and its first holder voided
    // at the same minute and second: a later void takes the next free name.
    const QString first = voidedNumber(billNo, serverTime);
    QString voided = first;
    for (int n = 2; db.scalar(QStringLiteral("select count(*) from out_stock where out_s_no = ?"), {voided}).toInt() > 0
                    || db.scalar(QStringLiteral("select count(*) from out_stock_item where out_s_no = ?"), {voided}).toInt() > 0;
         ++n)
        voided = first + QLatin1Char('-') + QString::number(n);
    db.exec(QStringLiteral("update out_stock set out_s_no = ? where out_s_no = ?"), {voided, billNo});
    db.exec(QStringLiteral("update out_stock_item set out_s_no = ? where out_s_no = ?"), {voided, billNo});
    tx.commit();
    return voided;
}

QString OutStockSql::owedExpression(const QString &alias)
{
    // Part of every list's text, made at each refresh: made once per alias.
    thread_local QHash<QString, QString> made;
    if (const auto found = made.constFind(alias); found != made.cend())
        return found.value();
    // BillMoney::owedOf: a deposit is used at most up to what the bill puts
    // on the account, so a sorting bill, which books nothing, owes nothing,
    // and a pick-up smaller than its deposit owes 0, not the rest as credit.
    const QString expression =
        QStringLiteral("(case when coalesce(%1out_s_unpaid, 0) <= 0 or coalesce(%1out_s_paid, 0) <= 0 "
                       "then coalesce(%1out_s_unpaid, 0) when coalesce(%1out_s_unpaid, 0) <= %1out_s_paid then 0 "
                       "else coalesce(%1out_s_unpaid, 0) - %1out_s_paid end)")
            .arg(alias);
    made.insert(alias, expression);
    return expression;
}

QString OutStockSql::depositUsedExpression(const QString &alias)
{
    return QStringLiteral("(coalesce(%1out_s_unpaid, 0) - %2)").arg(alias, owedExpression(alias));
}
