#include "BillSchema.h"

#include "CustomerCodes.h"
#include "OutStockSql.h"
#include "platform/db/Schema.h"

namespace {
// The longest number the numbering issues is a workstation letter and a kind
// prefix of up to ten characters each, eight date digits and three sequence
// digits; a follow-up bill adds a letter and a void six characters.
constexpr int BillNoWidth = 40;
const QString VS3 = QStringLiteral("VS3");

// The production desks select on "= false": a step not done is never null.
ColumnDef stepFlag(const char *name)
{
    ColumnDef c = withDefault(boolCol(QLatin1String(name)), false);
    c.notNull = true;
    return since(VS3, c);
}

// A customer's bills counted in his sums: those of a member with a time
// that are live. The walk-in is left out: every anonymous sale would wait on
// his one row, and nothing reads it.
QString countedForCustomer(const QString &row)
{
    return QStringLiteral("%1.out_s_cust_no is not null and %1.out_s_cust_no <> '%2' and %1.out_s_time is not null "
                          "and %1.%3")
        .arg(row, CustomerCodes::walkIn(), OutStockSql::liveFilter());
}

// Sums of an earlier build over each member's whole history: his month sums
// below hold the same and more, and a save no longer books both.
void retireCustomerSums(Schema &schema)
{
    schema.retireRowTriggers(QStringLiteral("tr_out_stock_sums"), QStringLiteral("out_stock"));
    schema.retireTable(QStringLiteral("customer_bill_sums"));
}

// A customer's balance and spending as of a bill are sums over his bills up
// to its time. Summed from his first bill on, they would cost more with every
// year he stays; this table keeps them per customer and month of the bill's
// time, with what he paid: a balance as of a bill is his months before its
// month and his bills of its month up to it, and his payments are his months'
// sums, so neither costs more for a member of many years than for a new one.
// Each sum is rounded to the four decimals money keeps: the embedded engine
// adds floating values, and a total changed a million times must not drift
// away from the sum of its bills.
const QString MonthSums = QStringLiteral("customer_month_sums");

QString addToMonth(const SqlDialect &dialect, const QString &row, const QString &sign)
{
    return QStringLiteral("insert into %1 (Cust_no, MonthStart, Unpaid, Amount, Paid) select %2.out_s_cust_no, %5, "
                          "%3coalesce(%2.out_s_unpaid, 0), %3coalesce(%2.out_s_amount, 0), "
                          "%3coalesce(%2.out_s_thispaid, 0) where %4 "
                          "on conflict (Cust_no, MonthStart) do update set Unpaid = round(%1.Unpaid + excluded.Unpaid, 4), "
                          "Amount = round(%1.Amount + excluded.Amount, 4), Paid = round(%1.Paid + excluded.Paid, 4)")
        .arg(MonthSums, row, sign, countedForCustomer(row), dialect.monthStart(row + QStringLiteral(".out_s_time")));
}

void addCustomerMonthSums(Schema &schema)
{
    TableDef sums{MonthSums,
                  {textCol("Cust_no", 50), dateCol("MonthStart"), moneyCol("Unpaid"), moneyCol("Amount"),
                   moneyCol("Paid")},
                  {QStringLiteral("Cust_no"), QStringLiteral("MonthStart")}};
    sums.clustered = true;
    sums.caption = QStringLiteral("顾客每月的消费和欠款合计");
    sums.fill = [](const SqlDialect &dialect) {
        const QString month = dialect.monthStart(QStringLiteral("o.out_s_time"));
        return QStringList{QStringLiteral("insert into %1 (Cust_no, MonthStart, Unpaid, Amount, Paid) "
                                          "select o.out_s_cust_no, %3, round(sum(coalesce(o.out_s_unpaid, 0)), 4), "
                                          "round(sum(coalesce(o.out_s_amount, 0)), 4), "
                                          "round(sum(coalesce(o.out_s_thispaid, 0)), 4) from out_stock o where %2 "
                                          "group by o.out_s_cust_no, %3")
                               .arg(MonthSums, countedForCustomer(QStringLiteral("o")), month)};
    };
    schema.addTable(sums);
    // At the commit, like the goods ledger's month rows: by then a save's
    // booking holds its customer (BillBooking::lockInOrder), so two counters
    // saving for one member queue there and never wait for each other's sums
    // row in turn. Only rows of the bill's own customer (an update that moves
    // a bill: of both customers).
    schema.addDialectRowTriggers(
        QStringLiteral("tr_out_stock_month_sums"), QStringLiteral("out_stock"),
        {QStringLiteral("out_s_cust_no"), QStringLiteral("out_s_time"), QStringLiteral("Delete"),
         QStringLiteral("out_s_unpaid"), QStringLiteral("out_s_amount"), QStringLiteral("out_s_thispaid")},
        [](const SqlDialect &dialect, const QString &row) {
            return QStringList{addToMonth(dialect, row, QStringLiteral("-"))};
        },
        [](const SqlDialect &dialect, const QString &row) { return QStringList{addToMonth(dialect, row, QString())}; },
        countedForCustomer, true);
}

// The prepaid orders no live bill continues yet, kept so that the sorting
// reminder reads the few open orders rather than every order of the years.
// A changed bill may open or close the order it is and the order it
// continues: both are looked at again.
const QString OpenOrders = QStringLiteral("open_prepaid_orders");

// One statement per number, not one for both: a list of two keys costs the
// embedded engine a table of its own at every bill. A missing (null) number
// finds nothing.
QStringList reopen(const QString &row)
{
    QStringList statements;
    for (const char *column : {"out_s_no", "out_s_prepaid_no"})
        statements << QStringLiteral("delete from %1 where OrderNo = %2.%3").arg(OpenOrders, row, QLatin1String(column));
    for (const char *column : {"out_s_no", "out_s_prepaid_no"})
        statements << QStringLiteral("insert into %1 (OrderNo) select out_stock.out_s_no from out_stock "
                                     "where out_stock.out_s_no = %2.%3 and %4 on conflict (OrderNo) do nothing")
                          .arg(OpenOrders, row, QLatin1String(column), OutStockSql::openOrderCondition());
    return statements;
}

// Only a prepaid order is ever open, and a bill closes or opens no other
// order than the one it continues: the rest of the bills leave the list alone.
QString maybeOpensOrCloses(const QString &row)
{
    return QStringLiteral("%1.out_s_type = '预收' or %1.out_s_prepaid_no is not null").arg(row);
}

// A shop of ten years: 2,000,000 bills of a few kinds, 50,000 members, three
// lines a bill. What matters to the planner is the shape: a kind or a mark
// holds a third of the bills, a time a bill or two, a member some forty.
void addBillStatistics(Schema &schema)
{
    schema.addStatistics(
        QStringLiteral("out_stock"),
        {{QStringLiteral("out_s_no"), QStringLiteral("2000000 1")},
         {QStringLiteral("out_s_cust_no, out_s_time, Delete, out_s_unpaid, out_s_amount, out_s_thispaid"),
          QStringLiteral("2000000 43 1 1 1 1 1")},
         {QStringLiteral("out_s_time"), QStringLiteral("2000000 1")},
         {QStringLiteral("HandleTime"), QStringLiteral("2000000 1")},
         {QStringLiteral("out_s_prepaid_no"), QStringLiteral("2000000 7")},
         {QStringLiteral("DJState, out_s_time"), QStringLiteral("2000000 2000000 1")},
         {QStringLiteral("out_s_type, out_s_memo"), QStringLiteral("2000000 333334 333334")},
         {QStringLiteral("Sended, Delete"), QStringLiteral("2000000 666667 400000")}});
    schema.addStatistics(QStringLiteral("out_stock_item"),
                         {{QStringLiteral("out_s_no, out_s_item_no"), QStringLiteral("6300000 4 1")},
                          {QStringLiteral("out_s_good_no"), QStringLiteral("6300000 1260")}});
    schema.addStatistics(QStringLiteral("out_stock_booking"),
                         {{QStringLiteral("out_s_no, BookNo"), QStringLiteral("13000000 7 1")},
                          {QStringLiteral("Good_no, Position"), QStringLiteral("13000000 2600 1300")}});
    schema.addStatistics(MonthSums, {{QStringLiteral("Cust_no, MonthStart"), QStringLiteral("757000 16 1")}});
    schema.addStatistics(OpenOrders, {{QStringLiteral("OrderNo"), QStringLiteral("42 1")}});
}

void addOpenOrders(Schema &schema)
{
    TableDef open{OpenOrders, {textCol("OrderNo", BillNoWidth)}, {QStringLiteral("OrderNo")}};
    open.caption = QStringLiteral("未取件的预收单列表");
    open.fill = [](const SqlDialect &) {
        return QStringList{QStringLiteral("insert into %1 (OrderNo) select out_stock.out_s_no from out_stock where %2")
                               .arg(OpenOrders, OutStockSql::openOrderCondition())};
    };
    schema.addTable(open);
    schema.addRowTriggers(QStringLiteral("tr_out_stock_open"), QStringLiteral("out_stock"),
                          {QStringLiteral("out_s_no"), QStringLiteral("out_s_prepaid_no"), QStringLiteral("out_s_type"),
                           QStringLiteral("Delete")},
                          reopen, reopen, maybeOpensOrCloses);
}
}

void registerBillSchema()
{
    Schema &schema = Schema::instance();
    if (!schema.claim(QStringLiteral("core-bills")))
        return;

    // Every document the shop issues: one header row per bill. A new row is
    // live by the column default; no writer ever sets "Online" itself.
    // The customer column is as wide as the customer code it names, and a
    // customer whose code changes takes his bills along. The order columns
    // came with the third schema version.
    schema.addTable({QStringLiteral("out_stock"),
                     {textCol("out_s_no", BillNoWidth), textCol("out_s_prepaid_no", BillNoWidth),
                      dateCol("out_s_time"), follows(QStringLiteral("customer_master"), textCol("out_s_cust_no", 50)),
                      moneyCol("out_s_amount", 2),
                      moneyCol("out_s_prepaid", 2), moneyCol("out_s_addpaid", 2), moneyCol("out_s_paid", 2),
                      dateCol("out_s_readytime"), textCol("out_s_empl_no", 10), textCol("out_s_memo", 200),
                      textCol("out_s_type", 10), moneyCol("out_s_thispaid", 2), moneyCol("out_s_unpaid", 2),
                      textCol("out_s_handle_No", 50), textCol("State", 50),
                      withDefault(textCol("Delete", 50), QStringLiteral("Online")), textCol("DeleteOperator", 50),
                      dateCol("DeleteTime"), textCol("out_s_SY_No", 50), textCol("out_s_XP_No", 50),
                      textCol("out_s_KP_No", 50), textCol("Position", 50), dateCol("GetTime"),
                      dateCol("HandleTime"), moneyCol("out_s_freepaid", 2), intCol("Sended"),
                      textCol("ScoreCardNo", 50), since(VS3, textCol("out_s_TS_No", 50)),
                      stepFlag("TSState"), stepFlag("XPState"), stepFlag("KPState"),
                      since(VS3, textCol("DJState", 50)), since(VS3, textCol("FilePath", 200))},
                     {QStringLiteral("out_s_no")},
                     // A customer's bills after a time, and his payments, read from
                     // this index alone, never the bill rows.
                     {{QStringLiteral("out_s_cust_no"), QStringLiteral("out_s_time"), QStringLiteral("Delete"),
                       QStringLiteral("out_s_unpaid"), QStringLiteral("out_s_amount"), QStringLiteral("out_s_thispaid")},
                      {QStringLiteral("out_s_time")},
                      // The print counts read a range of work times.
                      {QStringLiteral("HandleTime")},
                      {QStringLiteral("out_s_prepaid_no")},
                      // The production desks and the settlements list the open
                      // orders of a period.
                      {QStringLiteral("DJState"), QStringLiteral("out_s_time")},
                      // The memo lists and the kinds of the search windows step
                      // through the distinct values here, one seek each.
                      {QStringLiteral("out_s_type"), QStringLiteral("out_s_memo")},
                      // The orders not collected yet, live or void: the void
                      // ones of the years are passed over inside the index.
                      {QStringLiteral("Sended"), QStringLiteral("Delete")}},
                     QStringLiteral("业务单据")});
    // Lines keep the goods code they were sold under: a changed goods code
    // does not rewrite history.
    schema.addTable({QStringLiteral("out_stock_item"),
                     {textCol("out_s_no", BillNoWidth), textCol("out_s_item_no", 10), textCol("out_s_good_no", 10),
                      moneyCol("out_s_discount", 2), floatCol("Length"), floatCol("Width"), floatCol("out_s_num"),
                      moneyCol("out_s_price", 3), moneyCol("out_s_amount", 2), intCol("Score"),
                      since(VS3, textCol("Unit", 50))},
                     {QStringLiteral("out_s_no"), QStringLiteral("out_s_item_no")},
                     {{QStringLiteral("out_s_good_no")}},
                     QStringLiteral("业务单据明细")});
    // What each bill's save booked on the stock counters and the customer's
    // totals, one row per change, so that a void takes back exactly that and
    // nothing the save did not book. Entry 0 names the profile the save applied.
    // The goods code follows the item like its counters do, so a void after a
    // code change finds them; the customer is the one the bill names now,
    // unless the entry names another (the holder of the card the bill's points
    // went to, as the totals rebuild counts them).
    schema.addTable({QStringLiteral("out_stock_booking"),
                     {textCol("out_s_no", BillNoWidth), intCol("BookNo"), textCol("Profile", 20),
                      textCol("Counter", 20), follows(QStringLiteral("good_master"), textCol("Good_no", 10)),
                      textCol("Position", 50), floatCol("Quantity"),
                      moneyCol("Amount"), follows(QStringLiteral("customer_master"), textCol("Cust_no", 50))},
                     {QStringLiteral("out_s_no"), QStringLiteral("BookNo")},
                     // A counter row made again starts from what the record
                     // booked on it: its entries are found by goods and site.
                     {{QStringLiteral("Good_no"), QStringLiteral("Position")}},
                     QStringLiteral("单据记帐记录")});
    retireCustomerSums(schema);
    addCustomerMonthSums(schema);
    addOpenOrders(schema);
    addBillStatistics(schema);
}
