#include "SchemaSetup.h"

#include "core/CoreSchema.h"
#include "counter/CounterSchema.h"
#include "masterdata/MasterSchema.h"
#include "membership/MembershipSchema.h"

void registerProgramSchema()
{
    registerCoreSchema();
    registerMasterdataSchema();
    registerMembershipSchema();
    registerCounterSchema();
}
