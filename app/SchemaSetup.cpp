/*
 * Calls the table registration of each program area in turn, core first and reports last; main
 * runs it once, before it builds the data module.
 */
#include "SchemaSetup.h"

#include "core/CoreSchema.h"
#include "counter/CounterSchema.h"
#include "masterdata/MasterSchema.h"
#include "membership/MembershipSchema.h"
#include "orders/OrdersSchema.h"
#include "stock/StockSchema.h"
#include "photojobs/PrepaidSchema.h"
#include "reports/ReportsSchema.h"

void registerProgramSchema()
{
    registerCoreSchema();
    registerMasterdataSchema();
    registerMembershipSchema();
    registerCounterSchema();
    registerStockSchema();
    registerOrdersSchema();
    registerPrepaidSchema();
    registerReportsSchema();
}
