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
}
