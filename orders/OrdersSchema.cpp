#include "OrdersSchema.h"

#include "core/CoreSchema.h"
#include "platform/db/Schema.h"

void registerOrdersSchema()
{
    registerCoreSchema();
    Schema &schema = Schema::instance();
    if (!schema.claim(QStringLiteral("orders")))
        return;

    // One row per customer and goods item: what slips ever put on account
    // and what is still open. Slips add to a row in place, so the pair is
    // the key; the codes follow their customer and goods item as the
    // slips' booking records do, so a void still finds the row.
    schema.addTable({QStringLiteral("CustomerSign"),
                     {follows(QStringLiteral("customer_master"), textCol("CustomerNo", 50)),
                      follows(QStringLiteral("good_master"), textCol("GoodsNo", 50)), floatCol("SignNum"),
                      floatCol("CheckSignNum"), floatCol("UnCheckSignNum")},
                     {QStringLiteral("CustomerNo"), QStringLiteral("GoodsNo")}});
}
