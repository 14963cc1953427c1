#include "SchemaSetup.h"

#include "core/CoreSchema.h"
#include "masterdata/MasterSchema.h"
#include "membership/MembershipSchema.h"
#include "photojobs/PrepaidSchema.h"

void registerProgramSchema()
{
    registerCoreSchema();
    registerMasterdataSchema();
    registerMembershipSchema();
    registerPrepaidSchema();
}
