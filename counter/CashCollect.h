#pragma once

#include "platform/db/Money.h"

// The bill windows' side of the cash dialog: hands it the amount due and
// tells whether the operator confirmed the payment; the drawer opens apart,
// once the bill that took the cash is stored.
namespace CashCollect {
// received: the amount the dialog shows as received, read back.
bool confirm(Money due, Money *received = nullptr);
// Starts the drawer program (TCashForm::startDrawer), after the commit of
// the bill whose cash confirm() took.
void openDrawer();
}
