#pragma once

// The master data tables beyond the core's: the suppliers.
void registerMasterdataSchema();
