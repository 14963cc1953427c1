#include "SchemaSetup.h"

#include "core/CoreSchema.h"

void registerProgramSchema()
{
    registerCoreSchema();
}
