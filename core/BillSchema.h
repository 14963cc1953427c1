#pragma once

// Adds the bill tables to the schema: the headers, the lines and what each
// save booked. Every folder that writes or reads bills sits above this one.
// Called by registerCoreSchema().
void registerBillSchema();
