/*
 * Keeps the outgoing bill of a stock transfer in out_stock and out_stock_item. The header is
 * inserted once and afterwards only its amounts change, while the lines are replaced as a whole
 * and their stock bookings renewed with them. Steps that must stand or fall together share one
 * transaction.
 */
#include "TransferSql.h"

#include "core/BillBooking.h"
#include "platform/db/Connection.h"
#include "platform/db/Schema.h"

namespace {
// Passes an amount through the schema's conversion for its column before it is bound.
QVariant stored(const char *table, const char *column, Money value)
{
    return Schema::instance().stored(QLatin1String(table), QLatin1String(column), QVariant::fromValue(value));
}
}

void TransferSql::insertSendingHalf(Connection &db, const SendingHalf &h)
{
    // Bound twice, as the bill's amount and as what is paid now; with the other payment fields at
    // zero, the bill starts with nothing owed.
    const QVariant amount = stored("out_stock", "out_s_amount", h.amount);
    const QVariant zero = QVariant::fromValue(Money());
    db.exec(QStringLiteral("insert into out_stock(out_s_no, out_s_type, [Position], out_s_time, out_s_readytime, "
                           "out_s_empl_no, out_s_cust_no, out_s_amount, out_s_thispaid, out_s_prepaid, "
                           "out_s_addpaid, out_s_paid, out_s_unpaid, out_s_prepaid_no) "
                           "values (?, '调出', ?, ?, ?, ?, 'XXXX', ?, ?, ?, ?, ?, ?, ?)"),
            {h.billNo, h.site, h.time, h.time, h.operatorCode, amount, amount, zero, zero, zero, zero, h.receiptNo});
}

QString TransferSql::sendingSite(Connection &db, const QString &billNo)
{
    return db.scalar(QStringLiteral("select [Position] from out_stock where out_s_no = ?"), {billNo}).toString();
}

void TransferSql::updateSendingAmounts(Connection &db, const QString &billNo, Money amount, Money thisPaid)
{
    db.exec(QStringLiteral("update out_stock set out_s_amount = ?, out_s_thispaid = ? where out_s_no = ?"),
            {stored("out_stock", "out_s_amount", amount), stored("out_stock", "out_s_thispaid", thisPaid), billNo});
}

void TransferSql::writeAndBookLines(Connection &db, const QString &billNo, const QList<InStockSql::Line> &lines)
{
    Transaction tx(db);
    // The old bookings go before the old lines do, and the new lines are booked once they are all
    // in. The commit comes last, so lines and bookings change together.
    BillBooking::unbook(db, billNo);
    db.exec(QStringLiteral(" delete from out_stock_item where out_s_no = ? "), {billNo});
    for (const InStockSql::Line &l : lines)
        db.exec(QStringLiteral("insert into out_stock_item(out_s_no, out_s_item_no, out_s_good_no, Length, Width, "
                               "out_s_num, out_s_discount, out_s_price, out_s_amount) values (?, ?, ?, 0, 0, ?, ?, ?, ?)"),
                {billNo, l.itemNo, l.goodNo, l.quantity, l.discount, stored("out_stock_item", "out_s_price", l.price),
                 stored("out_stock_item", "out_s_amount", l.amount)});
    BillBooking::book(db, billNo, BookingProfile::Stock);
    tx.commit();
}

void TransferSql::deleteSendingHalf(Connection &db, const QString &billNo, const QString &operatorCode,
                                    const QDateTime &time)
{
    Transaction tx(db);
    // Marking comes first because it throws for a bill that is not live; the bookings are then not
    // taken back a second time.
    InStockSql::markDeleted(db, QStringLiteral("out_stock"), QStringLiteral("out_s_no"), billNo, operatorCode, time);
    BillBooking::unbook(db, billNo);
    tx.commit();
}
