#pragma once

// Adds the bill tables to the schema of a new database, after the core ones.
// Safe to call more than once.
void registerCounterSchema();
