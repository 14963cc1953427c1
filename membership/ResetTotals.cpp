#include "ResetTotals.h"

#include "core/BookingRebuild.h"
#include "platform/db/Connection.h"

void ResetTotals::run(Connection &db)
{
    Transaction tx(db);
    // Points payments are held too (registered with the points' schema): a
    // payment made meanwhile would be overwritten like a bill.
    BookingRebuild::holdSaves(db);
    BookingRebuild::recount(db);
    tx.commit();
}
