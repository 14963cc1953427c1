#pragma once

// Registers the tables of every folder the program is built from, so that a
// new database gets the full schema.
void registerProgramSchema();
