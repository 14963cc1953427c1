#include "CounterSchema.h"

#include "masterdata/MasterSchema.h"
#include "membership/MembershipSchema.h"
#include "platform/db/Schema.h"

void registerCounterSchema()
{
    // The bill windows look customers up through the master data's tables.
    registerMasterdataSchema();
    registerMembershipSchema();
    Schema &schema = Schema::instance();
    if (!schema.claim(QStringLiteral("counter")))
        return;
    // A row while an operator changes a stored gift bill elsewhere; this
    // program only reads it and leaves that bill's lines alone meanwhile.
    // The bill number is as wide as the bill tables hold it.
    schema.addTable({QStringLiteral("temp_out_stock_item"),
                     {textCol("out_s_no", 40), follows(QStringLiteral("employee_master"), textCol("capture_empl_no", 10))},
                     {},
                     {{QStringLiteral("out_s_no")}},
                     QStringLiteral("正在修改的赠送单")});
}
