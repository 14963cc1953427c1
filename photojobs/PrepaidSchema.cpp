#include "PrepaidSchema.h"

#include "core/CoreSchema.h"
#include "platform/db/Schema.h"

void registerPrepaidSchema()
{
    registerCoreSchema();
    Schema &schema = Schema::instance();
    if (!schema.claim(QStringLiteral("photojobs-prepaid")))
        return;

    // What a prepaid order asks for: one row per line of rolls ("冲卷", numbered
    // "1", "2" ...) and one row for the print goods ("冲洗", number "X"). The
    // sorting and the pick-up build their bills from these rows; the goods
    // follow a changed goods code.
    schema.addTable({QStringLiteral("PrepaidItem"),
                     {textCol("Out_s_no", 50), textCol("ItemNo", 50),
                      follows(QStringLiteral("good_master"), textCol("GoodsNo", 50)), floatCol("Num"),
                      textCol("Type", 50)},
                     {QStringLiteral("Out_s_no"), QStringLiteral("ItemNo")}});
}
