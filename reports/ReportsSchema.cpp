#include "ReportsSchema.h"

#include "platform/db/Schema.h"

void registerReportsSchema()
{
    Schema &schema = Schema::instance();
    if (!schema.claim(QStringLiteral("reports")))
        return;
    // The tables an import merges from another database, each with the name
    // of its text key column; it comes with the shop's database.
    schema.addTable({QStringLiteral("Contact"),
                     {textCol("TableName", 50), textCol("DeleteIndex", 50)},
                     {QStringLiteral("TableName")}});
}
