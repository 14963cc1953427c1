#include "MasterSchema.h"

#include "core/CoreSchema.h"
#include "platform/db/Schema.h"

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
                     {{QStringLiteral("AccountItemParentNo")}}});
    // Receipt lines, issue lines and cost records by account item. The program
    // writes none of them; the account-item window reads them to keep an item
    // that business was booked on.
    for (const char *table : {"InstockItem", "OutStockItem", "CostItem"})
        schema.addTable({QLatin1String(table),
                         {follows(QStringLiteral("AccountItem"), textCol("AccountItemNo", 50))},
                         {},
                         {{QStringLiteral("AccountItemNo")}}});
}
