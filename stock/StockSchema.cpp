#include "StockSchema.h"

#include "core/OutStockSql.h"
#include "core/StockKinds.h"
#include "masterdata/MasterSchema.h"
#include "platform/db/Schema.h"

namespace {
// As wide as the bill numbers: a transfer's receipt names its bill's number.
constexpr int DocumentNoWidth = 40;

// The kinds as a list of SQL literals: trigger texts carry no bound values.
QString literals(const QStringList &kinds)
{
    QStringList out;
    for (QString k : kinds)
        out << QLatin1Char('\'') + k.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    return out.join(QStringLiteral(", "));
}

// One kind of document the goods ledger counts, as its tables name things.
struct Documents
{
    const char *source;     // the ledger's Source: "R" receipts, "B" bills
    const char *triggers;   // the triggers are "tr_<table>_<this>_<event>"
    QString header, lines, number, time, goods, quantity, price;
    QString counted;        // what else makes a header count, "%1" its row
    QString received;       // when its lines are received, else issued (empty: always), "%1" its row
};

const Documents Receipts{"R", "ledger", QStringLiteral("in_stock"), QStringLiteral("in_stock_item"),
                         QStringLiteral("in_s_no"), QStringLiteral("in_s_time"), QStringLiteral("in_s_good_no"),
                         QStringLiteral("in_s_num"), QStringLiteral("in_s_price"), QString(), QString()};
// A bill counts as the stock counters count it: workshop output comes in,
// what the other counters count goes out, and any other kind moves nothing.
// The bills' triggers took a new name when they came to count so: an earlier
// build's ledger is computed again at the first start.
const Documents Bills{"B", "moves", QStringLiteral("out_stock"), QStringLiteral("out_stock_item"),
                      QStringLiteral("out_s_no"), QStringLiteral("out_s_time"), QStringLiteral("out_s_good_no"),
                      QStringLiteral("out_s_num"), QStringLiteral("out_s_price"),
                      QStringLiteral(" and %1.out_s_type in (") + literals(StockKinds::moving()) + QLatin1Char(')'),
                      QStringLiteral("%1.out_s_type in (") + literals(StockKinds::kindsOf(StockKinds::workshop()))
                          + QLatin1Char(')')};

// A header counts when it is live, of a counted kind, and has the time and
// site every ledger read asks for.
QString counted(const Documents &d, const QString &row)
{
    return QStringLiteral("%1.%2 and %1.%3 is not null and %1.[Position] is not null").arg(row, OutStockSql::liveFilter(), d.time)
        + (d.counted.isEmpty() ? QString() : d.counted.arg(row));
}

const QString LedgerColumns = QStringLiteral(
    "goods_ledger (Source, InvoiceNo, GoodsNo, OccurTime, [Position], LineCount, InNum, InAmount, OutNum, OutAmount)");

// Adds what the selected rows bring to those already kept.
QString addingTo(const QString &table, const QString &key, const QStringList &columns)
{
    QStringList sets;
    for (const QString &c : columns)
        sets << QStringLiteral("%1 = %2.%1 + excluded.%1").arg(c, table);
    return QStringLiteral(" on conflict (%1) do update set %2").arg(key, sets.join(QStringLiteral(", ")));
}
const QStringList Sums{QStringLiteral("InNum"), QStringLiteral("InAmount"), QStringLiteral("OutNum"),
                       QStringLiteral("OutAmount")};
QString addingToLedger()
{
    return addingTo(QStringLiteral("goods_ledger"), QStringLiteral("Source, InvoiceNo, GoodsNo"),
                    QStringList{QStringLiteral("LineCount")} + Sums);
}

// The four sums of lines of the header row, received or issued, times the sign.
QString moved(const Documents &d, const QString &header, const QString &quantity, const QString &amount,
              const QString &sign)
{
    if (d.received.isEmpty())
        return QStringLiteral("%1%2, %1%3, 0, 0").arg(sign, quantity, amount);
    return QStringLiteral("%1(case when %2 then %3 else 0 end), %1(case when %2 then %4 else 0 end), "
                          "%1(case when %2 then 0 else %3 end), %1(case when %2 then 0 else %4 end)")
        .arg(sign, d.received.arg(header), quantity, amount);
}

// What a header's lines bring to the ledger, added or (sign "-") taken off.
QString headerLines(const Documents &d, const QString &row, const QString &sign)
{
    return QStringLiteral("insert into %1 select '%2', %3.%4, i.%5, %3.%6, %3.[Position], %7count(*), %8 "
                          "from %9 i where i.%4 = %3.%4 and i.%5 is not null and %10 group by i.%5")
               .arg(LedgerColumns, QLatin1String(d.source), row, d.number, d.goods, d.time, sign,
                    moved(d, row, QStringLiteral("sum(coalesce(i.%1, 0))").arg(d.quantity),
                          QStringLiteral("sum(coalesce(i.%1 * i.%2, 0))").arg(d.quantity, d.price), sign),
                    d.lines, counted(d, row))
        + addingToLedger();
}

// What one line brings to the ledger through its header.
QString oneLine(const Documents &d, const QString &row, const QString &sign)
{
    return QStringLiteral("insert into %1 select '%2', h.%3, %4.%5, h.%6, h.[Position], %7 1, %8 "
                          "from %9 h where h.%3 = %4.%3 and %4.%5 is not null and %10")
               .arg(LedgerColumns, QLatin1String(d.source), d.number, row, d.goods, d.time, sign,
                    moved(d, QStringLiteral("h"), QStringLiteral("coalesce(%1.%2, 0)").arg(row, d.quantity),
                          QStringLiteral("coalesce(%1.%2 * %1.%3, 0)").arg(row, d.quantity, d.price), sign),
                    d.header, counted(d, QStringLiteral("h")))
        + addingToLedger();
}

// A document and item without lines left has no ledger row.
QString forgetEmpty(const Documents &d, const QString &row, bool oneGoods)
{
    return QStringLiteral("delete from goods_ledger where Source = '%1' and InvoiceNo = %2.%3 and LineCount <= 0")
               .arg(QLatin1String(d.source), row, d.number)
        + (oneGoods ? QStringLiteral(" and GoodsNo = %1.%2").arg(row, d.goods) : QString());
}

QString ledgerFill(const Documents &d)
{
    return QStringLiteral("insert into %1 select '%2', h.%3, i.%4, h.%5, h.[Position], count(*), %6 "
                          "from %7 h join %8 i on i.%3 = h.%3 where i.%4 is not null and %9 group by h.%3, i.%4")
        .arg(LedgerColumns, QLatin1String(d.source), d.number, d.goods, d.time,
             moved(d, QStringLiteral("h"), QStringLiteral("sum(coalesce(i.%1, 0))").arg(d.quantity),
                   QStringLiteral("sum(coalesce(i.%1 * i.%2, 0))").arg(d.quantity, d.price), QString()),
             d.header, d.lines, counted(d, QStringLiteral("h")));
}

// The first moment of the year of a date-time, as the engine keeps date-times.
QString yearStart(const SqlDialect &dialect, const QString &e)
{
    return dialect.engine() == Engine::Postgres ? QStringLiteral("date_trunc('year', %1)").arg(e)
                                                : QStringLiteral("(substr(%1, 1, 4) || '-01-01 00:00:00')").arg(e);
}

// A level of the ledger's sums per item and site: months, or years.
struct Level
{
    QString table, start;   // the table and its column of the first moment
    QString (*of)(const SqlDialect &, const QString &);   // that moment of a time
    QString caption;   // what the table keeps, in the shop's words
};
const Level Months{QStringLiteral("goods_ledger_month"), QStringLiteral("MonthStart"),
                   [](const SqlDialect &dialect, const QString &e) { return dialect.monthStart(e); },
                   QStringLiteral("商品每月的进出合计")};
const Level Years{QStringLiteral("goods_ledger_year"), QStringLiteral("YearStart"), &yearStart,
                  QStringLiteral("商品每年的进出合计")};

QString sumColumns(const Level &level)
{
    return QStringLiteral("%1 (GoodsNo, [Position], %2, InNum, InAmount, OutNum, OutAmount)").arg(level.table, level.start);
}

// A ledger row's sums added to (sign "-": taken off) its month or year.
QString sumsOf(const SqlDialect &dialect, const Level &level, const QString &row, const QString &sign)
{
    QStringList values{row + QStringLiteral(".GoodsNo"), row + QStringLiteral(".[Position]"),
                       level.of(dialect, row + QStringLiteral(".OccurTime"))};
    for (const QString &c : Sums)
        values << sign + row + QLatin1Char('.') + c;
    return QStringLiteral("insert into %1 values (%2)").arg(sumColumns(level), values.join(QStringLiteral(", ")))
        + addingTo(level.table, QStringLiteral("GoodsNo, %1, [Position]").arg(level.start), Sums);
}

// The table of a level, computed from the ledger rows.
TableDef sumsTable(const Level &level, const QList<ColumnDef> &sums)
{
    // Read whole by one index, or in the key's own order where the rows lie
    // in it: an item has a row per site and month or year.
    TableDef t{level.table,
               QList<ColumnDef>{textCol("GoodsNo", 10), textCol("Position", 50), dateCol(level.start)} + sums,
               {QStringLiteral("GoodsNo"), level.start, QStringLiteral("Position")},
               {{QStringLiteral("GoodsNo"), level.start, QStringLiteral("Position"), QStringLiteral("InNum"),
                 QStringLiteral("InAmount"), QStringLiteral("OutNum"), QStringLiteral("OutAmount")}}};
    t.clustered = true;
    t.caption = level.caption;
    t.fill = [level](const SqlDialect &dialect) {
        const QString start = level.of(dialect, QStringLiteral("OccurTime"));
        return QStringList{QStringLiteral("insert into %1 select GoodsNo, min([Position]), %2, sum(InNum), "
                                          "sum(InAmount), sum(OutNum), sum(OutAmount) from goods_ledger "
                                          "group by GoodsNo, [Position], %2")
                               .arg(sumColumns(level), start)};
    };
    return t;
}

// Only a counted header with lines of goods has ledger rows, and only a
// line of goods under a counted header; a row with none left is deleted at
// once. The others skip the statements, which would still set up their
// grouping and the copy of what they insert (the ledger has triggers of its
// own) to find nothing: a save writes its header before its lines, and the
// shop generator its lines first. A header asks for any line at all, which
// the lines' key answers without reading one.
QString headerHasLines(const Documents &d, const QString &row)
{
    return QStringLiteral("%1 and exists (select 1 from %2 i where i.%3 = %4.%3)")
        .arg(counted(d, row), d.lines, d.number, row);
}

QString lineOfCountedHeader(const Documents &d, const QString &row)
{
    return QStringLiteral("%1.%2 is not null and exists (select 1 from %3 h where h.%4 = %1.%4 and %5)")
        .arg(row, d.goods, d.header, d.number, counted(d, QStringLiteral("h")));
}

void addLedgerTriggers(Schema &schema, const Documents &d)
{
    const QString h = d.header, l = d.lines;
    const QString minus = QStringLiteral("-");
    schema.addRowTriggers(
        QStringLiteral("tr_%1_%2").arg(h, QLatin1String(d.triggers)), h,
        QStringList{d.number, d.time, QStringLiteral("Delete"), QStringLiteral("Position")}
            + (d.counted.isEmpty() ? QStringList() : QStringList{QStringLiteral("out_s_type")}),
        [d, minus](const QString &row) { return QStringList{headerLines(d, row, minus), forgetEmpty(d, row, false)}; },
        [d](const QString &row) { return QStringList{headerLines(d, row, QString())}; },
        [d](const QString &row) { return headerHasLines(d, row); });
    schema.addRowTriggers(
        QStringLiteral("tr_%1_%2").arg(l, QLatin1String(d.triggers)), l, {d.number, d.goods, d.quantity, d.price},
        [d, minus](const QString &row) { return QStringList{oneLine(d, row, minus), forgetEmpty(d, row, true)}; },
        [d](const QString &row) { return QStringList{oneLine(d, row, QString())}; },
        [d](const QString &row) { return lineOfCountedHeader(d, row); });
}

// The goods ledger reads one item's documents of a period and what came
// before it. Lines carry no time, so both would walk the item's whole history
// of lines: these tables, kept by triggers in the transaction of every change
// to the documents, hold one row per counted document and item (with its
// time), and the month and the year sums of those rows per item and site.
void addGoodsLedger(Schema &schema)
{
    const QList<ColumnDef> sums{floatCol(QStringLiteral("InNum")), floatCol(QStringLiteral("InAmount")),
                                floatCol(QStringLiteral("OutNum")), floatCol(QStringLiteral("OutAmount"))};
    TableDef ledger{QStringLiteral("goods_ledger"),
                    QList<ColumnDef>{textCol("Source", 1), textCol("InvoiceNo", DocumentNoWidth),
                                     textCol("GoodsNo", 10), dateCol("OccurTime"), textCol("Position", 50),
                                     intCol("LineCount")}
                        + sums,
                    {QStringLiteral("Source"), QStringLiteral("InvoiceNo"), QStringLiteral("GoodsNo")},
                    {{QStringLiteral("GoodsNo"), QStringLiteral("OccurTime")}}};
    ledger.caption = QStringLiteral("商品进出明细账");
    ledger.fill = [](const SqlDialect &) { return QStringList{ledgerFill(Receipts), ledgerFill(Bills)}; };
    schema.addTable(ledger);
    schema.addTable(sumsTable(Months, sums));
    schema.addTable(sumsTable(Years, sums));
    // As a shop of ten years has them (see the bills' statistics).
    schema.addStatistics(ledger.name, {{QStringLiteral("Source, InvoiceNo, GoodsNo"), QStringLiteral("6200000 6200000 4 1")},
                                       {QStringLiteral("GoodsNo, OccurTime"), QStringLiteral("6200000 1246 1")}});
    schema.addStatistics(Months.table, {{QStringLiteral("GoodsNo, MonthStart, Position"), QStringLiteral("1550000 312 3 1")}});
    schema.addStatistics(Years.table, {{QStringLiteral("GoodsNo, YearStart, Position"), QStringLiteral("259000 52 5 1")}});

    addLedgerTriggers(schema, Receipts);
    addLedgerTriggers(schema, Bills);
    // They counted every live kind but workshop and spoilage as issue.
    schema.retireRowTriggers(QStringLiteral("tr_out_stock_ledger"), QStringLiteral("out_stock"));
    schema.retireRowTriggers(QStringLiteral("tr_out_stock_item_ledger"), QStringLiteral("out_stock_item"));
    // Documents of one site and month share a month row, and of one year a
    // year row. Their changes wait for the commit, in the order the lines
    // were written; by then the booking holds every goods item of the
    // document, taken in goods order (BillBooking::lockInOrder): two saves
    // never wait for each other's month or year rows in turn.
    const QString n = QStringLiteral("new"), o = QStringLiteral("old"), minus = QStringLiteral("-");
    schema.addTrigger({QStringLiteral("tr_goods_ledger_insert"), QStringLiteral("goods_ledger"), TriggerEvent::Insert,
                       {}, [n](const SqlDialect &dialect) {
                           return QStringList{sumsOf(dialect, Months, n, QString()), sumsOf(dialect, Years, n, QString())};
                       },
                       true});
    schema.addTrigger({QStringLiteral("tr_goods_ledger_delete"), QStringLiteral("goods_ledger"), TriggerEvent::Delete,
                       {}, [o, minus](const SqlDialect &dialect) {
                           return QStringList{sumsOf(dialect, Months, o, minus), sumsOf(dialect, Years, o, minus)};
                       },
                       true});
    schema.addTrigger({QStringLiteral("tr_goods_ledger_update"), QStringLiteral("goods_ledger"), TriggerEvent::Update,
                       {}, [n, o, minus](const SqlDialect &dialect) {
                           return QStringList{sumsOf(dialect, Months, o, minus), sumsOf(dialect, Years, o, minus),
                                              sumsOf(dialect, Months, n, QString()), sumsOf(dialect, Years, n, QString())};
                       }, true});
}
}

void registerStockSchema()
{
    registerMasterdataSchema();
    Schema &schema = Schema::instance();
    if (!schema.claim(QStringLiteral("stock")))
        return;

    // A new receipt is live by the column default; no writer sets "Online".
    schema.addTable({QStringLiteral("in_stock"),
                     {textCol("in_s_no", DocumentNoWidth), textCol("in_s_prepaid_no", DocumentNoWidth),
                      dateCol("in_s_time"), textCol("in_s_type", 10), textCol("in_s_memo", 50),
                      textCol("in_s_empl_no", 10), textCol("in_s_supp_no", 10), textCol("in_s_supp_receipt", 10),
                      textCol("in_s_supp_batch", 10), moneyCol("in_s_amount", 2), moneyCol("in_s_paid", 2),
                      moneyCol("in_s_prepaid", 2), moneyCol("in_s_addpaid", 2), moneyCol("in_s_thispaid", 2),
                      moneyCol("in_s_unpaid", 2), textCol("State", 50),
                      withDefault(textCol("Delete", 50), QStringLiteral("Online")), textCol("DeleteOperator", 50),
                      dateCol("DeleteTime"), textCol("Position", 50)},
                     {QStringLiteral("in_s_no")},
                     // The searches and the statistics read receipts by period.
                     {{QStringLiteral("in_s_time")}},
                     QStringLiteral("入库单")});
    // Lines keep the goods code they were received under, as bill lines do.
    schema.addTable({QStringLiteral("in_stock_item"),
                     {textCol("in_s_no", DocumentNoWidth), textCol("in_s_item_no", 5), textCol("in_s_good_no", 10),
                      textCol("in_s_stock", 10), floatCol("in_s_num"), moneyCol("in_s_discount", 2),
                      moneyCol("in_s_price", 3), moneyCol("in_s_amount", 2)},
                     {QStringLiteral("in_s_no"), QStringLiteral("in_s_item_no")},
                     // The ledger and the period sums read one goods item's lines.
                     {{QStringLiteral("in_s_good_no")}},
                     QStringLiteral("入库单明细")});
    addGoodsLedger(schema);
}
