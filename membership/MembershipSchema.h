#pragma once

// The membership tables: discount-card ranges and their holders, points
// formulas and member prices. Safe to call more than once.
void registerMembershipSchema();
