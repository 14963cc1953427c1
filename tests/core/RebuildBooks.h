#pragma once

#include "core/BookingRebuild.h"
#include "platform/db/Connection.h"

// The totals rebuild as its window runs it (the points spent are the
// membership's: none here).
inline void rebuildBooks(Connection &db)
{
    Transaction tx(db);
    BookingRebuild::holdSaves(db);
    BookingRebuild::recount(db);
    tx.commit();
}
