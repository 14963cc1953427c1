#pragma once

// The tables of prepaid print orders: PrepaidItem, the rolls and the print
// goods of each order.
void registerPrepaidSchema();
