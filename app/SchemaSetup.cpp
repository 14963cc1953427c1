#include "SchemaSetup.h"

#include "core/CoreSchema.h"
#include "counter/CounterSchema.h"
#include "masterdata/MasterSchema.h"
#include "membership/MembershipSchema.h"
#include "reports/ReportsSchema.h"

void registerProgramSchema()
{
    registerCoreSchema();
    registerMasterdataSchema();
    registerMembershipSchema();
    registerCounterSchema();
    registerReportsSchema();
}
