#include "SchemaSetup.h"

#include "core/CoreSchema.h"
#include "masterdata/MasterSchema.h"

void registerProgramSchema()
{
    registerCoreSchema();
    registerMasterdataSchema();
}
