#pragma once

// The stock receipt tables: one header row per receipt ("购入" from a
// supplier, "调入" the receiving half of a transfer) and its lines. Safe to
// call more than once.
void registerStockSchema();
