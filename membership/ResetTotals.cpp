#include "ResetTotals.h"

#include "core/BookingRebuild.h"
#include "platform/db/Connection.h"

void ResetTotals::run(Connection &db)
{
    Transaction tx(db);
    // Points payments are held too: a payment made meanwhile would be
    // overwritten like a bill.
    if (const QString lock = db.dialect().lockForWriting(
            {QStringLiteral("out_stock"), QStringLiteral("out_stock_item"), QStringLiteral("out_stock_booking"),
             QStringLiteral("PayScore")});
        !lock.isEmpty())
        db.exec(lock);
    BookingRebuild::rebook(db);
    BookingRebuild::setStockCounters(db);
    BookingRebuild::setCustomerTotals(db, QStringLiteral("select CustomerNo, PayScore from PayScore"));
    tx.commit();
}
