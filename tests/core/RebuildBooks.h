#pragma once

#include "core/BookingRebuild.h"
#include "platform/db/Connection.h"

// The totals rebuild as its window runs it, on a shop where no points were
// spent (the points payments are the membership's table).
inline void rebuildBooks(Connection &db)
{
    Transaction tx(db);
    BookingRebuild::rebook(db);
    BookingRebuild::setStockCounters(db);
    BookingRebuild::setCustomerTotals(db, QStringLiteral("select cust_no as CustomerNo, 0 as PayScore "
                                                         "from customer_master where 1 = 0"));
    tx.commit();
}
