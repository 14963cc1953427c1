#pragma once

class Connection;

// Recomputes from the live bills the running totals that the saves keep by
// adding and subtracting: the seven money and points totals of every customer
// but the walk-in, and the sale-side stock counters of every goods item and
// site, by the one definition the saves book (core/BookingRebuild.h).
namespace ResetTotals {

// All or nothing, in one transaction that holds off bill saves and voids on
// other counters until it ends, so none is lost between the sums and the
// writes. Every live bill's booking record is rewritten to what the rebuild
// counted for it, so a void afterwards takes back exactly that. Throws
// DbError, with nothing changed.
void run(Connection &db);

}
