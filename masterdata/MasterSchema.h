#pragma once

// The master data tables beyond the core's: the suppliers, the account items
// and the pieces of the customers' names that the customer look-up reads.
void registerMasterdataSchema();
