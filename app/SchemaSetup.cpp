#include "SchemaSetup.h"

#include "core/CoreSchema.h"
#include "counter/CounterSchema.h"

void registerProgramSchema()
{
    registerCoreSchema();
    registerCounterSchema();
}
