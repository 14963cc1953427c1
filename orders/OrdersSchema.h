#pragma once

// The tables of the credit windows: CustomerSign, a customer's quantities on
// credit slips per goods item.
void registerOrdersSchema();
