#include "MasterSchema.h"

#include "core/CoreSchema.h"
#include "platform/db/Schema.h"

#include <functional>

namespace {
// The customer look-up finds a name fragment typed anywhere in a name. In
// name order, the engine would read names until a page of matches is full:
// thousands on a shop of years. This table holds each distinct piece of one
// and of two characters of every name, in the form "like" compares it (the
// columns compare without regard to case, as the names do), keyed so that
// the names holding a piece come out in name order. Any fragment typed holds
// such a piece, so its matches are all among that piece's rows.
const QString NamePieces = QStringLiteral("customer_name_piece");

// Positions 1..longest as a table. The embedded engine forbids "with" in a
// trigger's statements, so the rows are spelled out.
QString positions(int longest)
{
    QStringList rows;
    for (int n = 1; n <= longest; ++n)
        rows << QStringLiteral("select %1%2").arg(n).arg(n == 1 ? QStringLiteral(" as n") : QString());
    return QLatin1Char('(') + rows.join(QStringLiteral(" union all ")) + QLatin1Char(')');
}

// The pieces of the names of `row`; `from` names the customers' table when
// the row is not a trigger's.
QString piecesOf(const QString &row, const QString &from, int longest)
{
    return QStringLiteral("insert into %1 (Piece, cust_name, cust_no) "
                          "select distinct lower(substr(%2.cust_name, p.n, w.n)), %2.cust_name, %2.cust_no "
                          "from %3%4 p, (select 1 as n union all select 2) w "
                          "where p.n + w.n - 1 <= length(%2.cust_name)")
        .arg(NamePieces, row, from, positions(longest));
}

int longestOf(Schema &schema, const char *column)
{
    for (const ColumnDef &c : schema.table(QStringLiteral("customer_master"))->columns)
        if (c.name == QLatin1String(column))
            return c.size;
    return 0;
}

// The rows a customer's row puts in a table kept from it, as an insert;
// `from` names the customers' table when the row is not a trigger's.
using CustomerRows = std::function<QString(const QString &row, const QString &from)>;

// A table kept from the customers' names and codes. A name changes rarely,
// a code more rarely: its rows go by the code, and are made again when
// either changes.
void addCustomerRows(Schema &schema, TableDef table, const QString &caption,
                     const QList<Schema::IndexStatistics> &statistics, const QString &triggers,
                     const CustomerRows &rowsOf)
{
    const QString name = table.name;
    table.caption = caption;
    table.fill = [rowsOf](const SqlDialect &) {
        return QStringList{rowsOf(QStringLiteral("c"), QStringLiteral("customer_master c, "))};
    };
    schema.addTable(table);
    schema.addStatistics(name, statistics);
    schema.addRowTriggers(
        triggers, QStringLiteral("customer_master"), {QStringLiteral("cust_name"), QStringLiteral("cust_no")},
        [name](const QString &row) {
            return QStringList{QStringLiteral("delete from %1 where cust_no = %2.cust_no").arg(name, row)};
        },
        [rowsOf](const QString &row) { return QStringList{rowsOf(row, QString())}; });
}

void addCustomerNamePieces(Schema &schema)
{
    const int longest = longestOf(schema, "cust_name");
    // As a shop of ten years has them (see the bills' statistics).
    addCustomerRows(schema,
                    {NamePieces,
                     {textCol("Piece", 2), textCol("cust_name", longest), textCol("cust_no", 50)},
                     {QStringLiteral("Piece"), QStringLiteral("cust_name"), QStringLiteral("cust_no")},
                     {{QStringLiteral("cust_no")}}},
                    QStringLiteral("按顾客姓名查找的索引"),
                    {{QStringLiteral("Piece, cust_name, cust_no"), QStringLiteral("175000 346 112 1")},
                     {QStringLiteral("cust_no"), QStringLiteral("175000 4")}},
                    QStringLiteral("tr_customer_master_pieces"),
                    [longest](const QString &row, const QString &from) { return piecesOf(row, from, longest); });
}

// The look-up finds a code fragment typed anywhere in a code too. A code's
// pieces of two characters are digits that every tenth code holds: this
// table holds every ending of every code instead, lower-cased and ordered by
// its bytes, so the codes holding a fragment are those whose endings begin
// with it, one stretch of the key whatever the shop's size or language.
const QString CodeEndings = QStringLiteral("customer_code_ending");

QString endingsOf(const QString &row, const QString &from, int longest)
{
    return QStringLiteral("insert into %1 (Ending, cust_name, cust_no) "
                          "select lower(substr(%2.cust_no, p.n)), %2.cust_name, %2.cust_no "
                          "from %3%4 p where p.n <= length(%2.cust_no)")
        .arg(CodeEndings, row, from, positions(longest));
}

void addCustomerCodeEndings(Schema &schema)
{
    const int longest = longestOf(schema, "cust_no");
    // Codes of eight characters: the endings of one or two are shared.
    addCustomerRows(schema,
                    {CodeEndings,
                     {{QStringLiteral("Ending"), ColumnType::ByteText, longest},
                      textCol("cust_name", longestOf(schema, "cust_name")), textCol("cust_no", longest)},
                     {QStringLiteral("Ending"), QStringLiteral("cust_no")},
                     {{QStringLiteral("cust_no")}}},
                    QStringLiteral("按顾客编号查找的索引"),
                    {{QStringLiteral("Ending, cust_no"), QStringLiteral("400000 2 1")},
                     {QStringLiteral("cust_no"), QStringLiteral("400000 8")}},
                    QStringLiteral("tr_customer_master_endings"),
                    [longest](const QString &row, const QString &from) { return endingsOf(row, from, longest); });
}
}

void registerMasterdataSchema()
{
    registerCoreSchema();
    Schema &schema = Schema::instance();
    if (!schema.claim(QStringLiteral("masterdata")))
        return;
    schema.addTable({QStringLiteral("supply_master"),
                     {textCol("supp_no", 10), textCol("supp_name", 10), textCol("supp_linker", 10),
                      textCol("supp_address", 40), textCol("supp_phone", 15), textCol("supp_fax", 15),
                      textCol("supp_mobile", 15), textCol("supp_firm_no", 30), textCol("supp_bank", 30),
                      textCol("supp_bank_no", 30), moneyCol("supp_accounts_st", 2), moneyCol("supp_accounts", 2)},
                     {QStringLiteral("supp_no")}});
    // The tree of account items: a top-level item has no parent, and children
    // follow a changed code of their parent, so they stay in the tree.
    schema.addTable({QStringLiteral("AccountItem"),
                     {textCol("AccountItemNo", 50),
                      follows(QStringLiteral("AccountItem"), textCol("AccountItemParentNo", 50)),
                      textCol("Name", 100), textCol("Memo", 200)},
                     {QStringLiteral("AccountItemNo")},
                     {{QStringLiteral("AccountItemParentNo")}},
                     QStringLiteral("收支项目")});
    // Receipt lines, issue lines and cost records by account item. The program
    // writes none of them; the account-item window reads them to keep an item
    // that business was booked on.
    const struct { const char *table, *caption; } booked[] = {
        {"InstockItem", "入库的收支项目明细"}, {"OutStockItem", "出库的收支项目明细"}, {"CostItem", "费用的收支项目明细"}};
    for (const auto &t : booked)
        schema.addTable({QLatin1String(t.table),
                         {follows(QStringLiteral("AccountItem"), textCol("AccountItemNo", 50))},
                         {},
                         {{QStringLiteral("AccountItemNo")}},
                         QString::fromUtf8(t.caption)});
    addCustomerNamePieces(schema);
    addCustomerCodeEndings(schema);
}
