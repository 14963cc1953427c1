#pragma once

#include <QString>

// The customer account rows (table GetAccount): written by no window of the
// program, read by the account receipt, and carried along when a customer's
// number changes.
namespace CustomerAccount {

void registerSchema();

// The account receipt's data: every account row with the customer's name,
// the names of the employees who handled and entered it, and LastUnPaid, the
// customer's live earlier rows summed (0.00 when there are none).
QString dataQuery();

}
