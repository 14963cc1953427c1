#include "SchemaSetup.h"

#include "core/CoreSchema.h"
#include "counter/CounterSchema.h"
#include "masterdata/MasterSchema.h"

void registerProgramSchema()
{
    registerCoreSchema();
    registerMasterdataSchema();
    registerCounterSchema();
}
