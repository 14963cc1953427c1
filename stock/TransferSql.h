#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include "InStockSql.h"
#include "platform/db/Money.h"

class Connection;

// The sending half of a transfer: a "调出" bill at the sending site that
// carries the receiving half's number, with the same lines.
namespace TransferSql {

struct SendingHalf
{
    QString billNo;
    QString receiptNo;
    QString site;
    QDateTime time;
    QString operatorCode;
    Money amount;
};

// Inserts the bill of a transfer's first save.
void insertSendingHalf(Connection &db, const SendingHalf &half);
// The site a transfer's goods left, as its first save stored it.
QString sendingSite(Connection &db, const QString &billNo);
// A modification changes the amounts, never the site or time.
void updateSendingAmounts(Connection &db, const QString &billNo, Money amount, Money thisPaid);
// Replaces the bill's lines by the receipt's and books them on PosNum at the
// bill's site, after taking back what an earlier save booked.
void writeAndBookLines(Connection &db, const QString &billNo, const QList<InStockSql::Line> &lines);
// Marks the live bill deleted as its receipt was and takes back its bookings.
// Throws InStockSql::DeletedDocument when it is not live.
void deleteSendingHalf(Connection &db, const QString &billNo, const QString &operatorCode, const QDateTime &time);

}
