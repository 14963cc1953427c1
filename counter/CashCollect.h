#pragma once

#include "platform/db/Money.h"

// The bill windows' side of the cash dialog: hands it the amount due and
// tells whether the operator confirmed the payment.
namespace CashCollect {
// received: the amount the dialog shows as received, read back.
bool confirm(Money due, Money *received = nullptr);
}
