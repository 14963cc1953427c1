#include "CoreSchema.h"
#include "BillSchema.h"
#include "CustomerAccount.h"
#include "CustomerClass.h"
#include "CustomerCodes.h"
#include "MenuSchema.h"
#include "SettingsSchema.h"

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
    // The walk-in customer: every anonymous sale names it; it never gets totals.
    db.exec(QStringLiteral("insert into customer_master(cust_no, cust_name, card_no, card_state, rate, "
                           "cust_accounts_st, cust_accounts, ConsumeAmount, PaidAmount, FreeAmount, LeftAmount, "
                           "GetScore, PayScore, LeftScore) values (?, '散客', ?, '正常', "
                           "0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"),
            {CustomerCodes::walkIn(), CustomerCodes::walkIn()});
    // A new database already has every column of the latest schema.
    db.exec(QStringLiteral("insert into SysSet(SysNo, [Value]) values ('Version', 'VS3')"));
}

}

void registerCoreSchema()
{
    const QString VS2 = QStringLiteral("VS2");
    Schema &schema = Schema::instance();
    if (!schema.claim(QStringLiteral("core")))
        return;
    schema.addTable({QStringLiteral("TableInfo"),
                     {textCol("TableName", 50), textCol("PrimaryKey", 50), textCol("Head", 10), textCol("ObjNo", 50),
                      textCol("ObjCaption", 50), textCol("ObjParentNo", 50)},
                     {QStringLiteral("TableName")}});
    // One row per document prefix: a save takes its number under this row's
    // lock, so counters sharing a letter number their bills one after the
    // other.
    schema.addTable({QStringLiteral("NumberLock"), {textCol("Prefix", 30)}, {QStringLiteral("Prefix")}});
    schema.addTable({QStringLiteral("SysSet"), {textCol("SysNo", 50), memoCol("Value")}, {QStringLiteral("SysNo")}});
    schema.addTable({QStringLiteral("Register"),
                     {textCol("ComputerNo", 50), textCol("Head", 10), textCol("Position", 50)},
                     {QStringLiteral("ComputerNo")}});
    // good_stock is lowered by the quantities sold at the point of sale,
    // which may be fractions (areas), so it holds them like the counters do.
    schema.addTable({QStringLiteral("good_master"),
                     {textCol("good_no", 10), textCol("good_name", 24), textCol("good_tm", 13), textCol("good_brand", 12),
                      textCol("good_special", 16), textCol("good_unit", 4), floatCol("good_costprice"),
                      floatCol("good_saleprice"), moneyCol("good_use", 2), intCol("good_stock_st"),
                      floatCol("good_stock"), textCol("good_type", 50)},
                     {QStringLiteral("good_no")},
                     // the goods look-up reads its list a page at a time in this order
                     {{QStringLiteral("good_type"), QStringLiteral("good_no")}},
                     QStringLiteral("商品资料")});
    // The operators are employees: login, rights and every document's operator
    // code rest on this table. "code" holds a salted hash, hence its width.
    schema.addTable({QStringLiteral("employee_master"),
                     {textCol("empl_no", 10), textCol("empl_name", 10), textCol("empl_id", 20),
                      textCol("empl_mender", 10), dateCol("empl_birthday"), textCol("empl_address", 40),
                      textCol("empl_phone", 15), textCol("empl_mobile", 15),
                      follows(QStringLiteral("employee_master"), textCol("ParentNo", 50)),
                      textCol("code", 128)},
                     {QStringLiteral("empl_no")}});
    // The customer record is the whole system's: every bill names it, the
    // bill saves keep its totals and the settings window its member classes.
    // Card_Code holds a salted hash, hence its width. The contact columns came
    // with the second schema version.
    schema.addTable({QStringLiteral("customer_master"),
                     {textCol("cust_no", 50), textCol("cust_name", 50), textCol("cust_id", 20),
                      textCol("cust_mender", 10), dateCol("cust_birthday"), textCol("cust_address", 40),
                      textCol("cust_phone", 50), textCol("cust_mobile", 15), textCol("cust_club_name", 20),
                      textCol("cust_firm_no", 30), textCol("cust_bank", 30), textCol("cust_bank_no", 30),
                      moneyCol("cust_accounts_st", 2), moneyCol("cust_accounts", 2), moneyCol("rate"),
                      textCol("card_no", 50), textCol("card_type", 50), textCol("card_state", 50),
                      textCol("Card_Code", 128), blobCol("Photo"), since(VS2, textCol("OICQ", 50)),
                      since(VS2, textCol("EMAIL", 50)), since(VS2, textCol("URL", 50)),
                      since(VS2, textCol("CustMemo", 100)), moneyCol("ConsumeAmount"),
                      moneyCol("PaidAmount"), moneyCol("FreeAmount"), moneyCol("LeftAmount"), floatCol("GetScore"),
                      floatCol("PayScore"), floatCol("LeftScore")},
                     {QStringLiteral("cust_no")},
                     // the customer look-up reads its list a page at a time in name order;
                     // the settings window steps through the classes members hold; the
                     // bill lists name the member of each bill from beside his code,
                     // not from his row, which lies among 50,000 on a shop of years
                     {{QStringLiteral("card_no")},
                      {QStringLiteral("cust_name"), QStringLiteral("cust_no")},
                      {QStringLiteral("cust_club_name")},
                      {QStringLiteral("cust_no"), QStringLiteral("cust_name")}},
                     QStringLiteral("客户资料")});
    schema.addTable({QStringLiteral("Club_master"),
                     {textCol("club_name", CustomerClass::LongestName), withDefault(boolCol("PrintPrice"), true)},
                     {QStringLiteral("club_name")}});
    schema.addTable({QStringLiteral("GoodsCheck"),
                     {follows(QStringLiteral("good_master"), textCol("Good_no", 10)), textCol("Position", 50),
                      floatCol("InNum"), floatCol("PosNum"),
                      floatCol("BadNum"), floatCol("WorkShopNum")},
                     {QStringLiteral("Good_no"), QStringLiteral("Position")}});
    // As a shop of ten years has them (see the bills' statistics).
    schema.addStatistics(QStringLiteral("customer_master"),
                         {{QStringLiteral("cust_no"), QStringLiteral("50000 1")},
                          {QStringLiteral("card_no"), QStringLiteral("50000 1")},
                          {QStringLiteral("cust_name, cust_no"), QStringLiteral("50000 112 1")},
                          {QStringLiteral("cust_club_name"), QStringLiteral("50000 10000")},
                          {QStringLiteral("cust_no, cust_name"), QStringLiteral("50000 1 1")}});
    schema.addStatistics(QStringLiteral("good_master"), {{QStringLiteral("good_no"), QStringLiteral("5000 1")},
                                                         {QStringLiteral("good_type, good_no"), QStringLiteral("5000 125 1")}});
    schema.addStatistics(QStringLiteral("GoodsCheck"), {{QStringLiteral("Good_no, Position"), QStringLiteral("25000 5 1")}});
    schema.addSeed(seedCore);
    registerMenuSchema();
    registerSettingsSchema();
    registerBillSchema();
    CustomerAccount::registerSchema();
}
