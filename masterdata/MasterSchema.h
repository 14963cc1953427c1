#pragma once

// The master data tables beyond the core's: the suppliers and the account items.
void registerMasterdataSchema();
