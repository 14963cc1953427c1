#include "ResetTotals.h"

#include "core/BookingRebuild.h"
#include "core/OutStockSql.h"
#include "platform/db/Connection.h"

void ResetTotals::run(Connection &db)
{
    Transaction tx(db);
    // Card issues and points payments are held too: a payment made meanwhile
    // would be overwritten like a bill.
    if (const QString lock = db.dialect().lockForWriting(
            {QStringLiteral("out_stock"), QStringLiteral("out_stock_item"), QStringLiteral("out_stock_booking"),
             QStringLiteral("CardPublish"), QStringLiteral("PayScore")});
        !lock.isEmpty())
        db.exec(lock);
    const SqlDialect &d = db.dialect();
    const QString card = d.byteOrder(QStringLiteral("o.ScoreCardNo"));
    BookingRebuild::rebook(
        db, QStringLiteral("select o.out_s_no, cp.CustomerNo as Cust_no from out_stock o join CardPublish cp "
                           "on %1 >= %2 and %1 <= %3 where o.%4")
                .arg(card, d.byteOrder(QStringLiteral("cp.CardStartNo")), d.byteOrder(QStringLiteral("cp.CardEndNo")),
                     OutStockSql::liveFilter()));
    BookingRebuild::setStockCounters(db);
    BookingRebuild::setCustomerTotals(db, QStringLiteral("select CustomerNo, PayScore from PayScore"));
    tx.commit();
}
