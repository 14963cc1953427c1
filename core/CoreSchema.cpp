#include "CoreSchema.h"

#include "platform/db/Connection.h"
#include "platform/db/Schema.h"

namespace {

void seedCore(Connection &db)
{
    // Document kinds and tree tables. The letters are the shop's own choice;
    // bills are "G" so every bill number shows it, workshop bills "GC".
    const struct { const char *table, *key, *head, *no, *caption, *parent; } rows[] = {
        {"Out_Stock", "out_s_no", "G", "", "", ""},
        {"WORKSHOP", "out_s_no", "GC", "", "", ""},
        {"In_Stock", "in_s_no", "R", "", "", ""},
        {"CardChange", "Card_Change_No", "K", "", "", ""},
        {"Employee_Master", "empl_no", "", "empl_no", "empl_name", "ParentNo"},
        {"AppObject", "ObjNo", "", "ObjNo", "ObjCaption", "ObjParentNo"},
        {"AccountItem", "AccountItemNo", "", "AccountItemNo", "Name", "AccountItemParentNo"},
    };
    for (const auto &r : rows) {
        db.exec(QStringLiteral("insert into TableInfo(TableName, PrimaryKey, Head, ObjNo, ObjCaption, ObjParentNo) "
                               "values (?, ?, ?, ?, ?, ?)"),
                {QString::fromLatin1(r.table), QString::fromLatin1(r.key), QString::fromLatin1(r.head),
                 QString::fromLatin1(r.no), QString::fromLatin1(r.caption), QString::fromLatin1(r.parent)});
    }
    // A new database already has every column of the latest schema.
    db.exec(QStringLiteral("insert into SysSet(SysNo, [Value]) values ('Version', 'VS3')"));
}

}

void registerCoreSchema()
{
    Schema &schema = Schema::instance();
    if (!schema.claim(QStringLiteral("core")))
        return;
    schema.addTable({QStringLiteral("TableInfo"),
                     {textCol("TableName", 50), textCol("PrimaryKey", 50), textCol("Head", 10), textCol("ObjNo", 50),
                      textCol("ObjCaption", 50), textCol("ObjParentNo", 50)},
                     {QStringLiteral("TableName")}});
    schema.addTable({QStringLiteral("SysSet"), {textCol("SysNo", 50), memoCol("Value")}, {QStringLiteral("SysNo")}});
    schema.addTable({QStringLiteral("Register"),
                     {textCol("ComputerNo", 50), textCol("Head", 10), textCol("Position", 50)},
                     {QStringLiteral("ComputerNo")}});
    schema.addTable({QStringLiteral("good_master"),
                     {textCol("good_no", 10), textCol("good_name", 24), textCol("good_tm", 13), textCol("good_brand", 12),
                      textCol("good_special", 16), textCol("good_unit", 4), floatCol("good_costprice"),
                      floatCol("good_saleprice"), moneyCol("good_use", 2), intCol("good_stock_st"),
                      intCol("good_stock"), textCol("good_type", 50)},
                     {QStringLiteral("good_no")}});
    // The operators are employees: login, rights and every document's operator
    // code rest on this table. "code" holds a salted hash, hence its width.
    schema.addTable({QStringLiteral("employee_master"),
                     {textCol("empl_no", 10), textCol("empl_name", 10), textCol("empl_id", 20),
                      textCol("empl_mender", 10), dateCol("empl_birthday"), textCol("empl_address", 40),
                      textCol("empl_phone", 15), textCol("empl_mobile", 15), textCol("ParentNo", 50),
                      textCol("code", 128)},
                     {QStringLiteral("empl_no")}});
    schema.addTable({QStringLiteral("GoodsCheck"),
                     {textCol("Good_no", 10), textCol("Position", 50), floatCol("InNum"), floatCol("PosNum"),
                      floatCol("BadNum"), floatCol("WorkShopNum")},
                     {QStringLiteral("Good_no"), QStringLiteral("Position")}});
    schema.addSeed(seedCore);
}
