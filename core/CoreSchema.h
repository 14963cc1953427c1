#pragma once

// Adds the core tables and their seed rows to the schema of a new database.
// Safe to call more than once.
void registerCoreSchema();
