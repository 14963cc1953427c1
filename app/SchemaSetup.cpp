#include "SchemaSetup.h"

#include "core/CoreSchema.h"
#include "masterdata/MasterSchema.h"
#include "membership/MembershipSchema.h"
#include "stock/StockSchema.h"

void registerProgramSchema()
{
    registerCoreSchema();
    registerMasterdataSchema();
    registerMembershipSchema();
    registerStockSchema();
}
