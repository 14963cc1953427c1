#pragma once

// Adds the tables of the reports folder to the schema. Safe to call more than once.
void registerReportsSchema();
