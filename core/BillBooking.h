#pragma once

#include <QList>
#include <QString>

#include "platform/db/DbError.h"
#include "platform/db/Money.h"

class Connection;

// What a bill's save books: its share of the one definition of stock and
// totals (BookingRebuild: its lines on the stock counters by its kind, its
// money on its member's totals, its points on its card's holders), whatever
// window saves it, and besides that what its profile names:
//
//   PointOfSale     good_stock of good_master - quantity per line and
//                   cust_accounts + the unpaid amount, walk-in included
//   Slip            the customer's open slip quantities (SignNum,
//                   UnCheckSignNum of CustomerSign) + quantity per line
//   SlipSettlement  what is settled moves per line from the open to the
//                   settled slip quantity (UnCheckSignNum to CheckSignNum)
//   Received        received counter InNum + quantity per line, at a site:
//                   stock receipts "购入" and "调入" (bookLines() only)
//   the others      nothing besides; the name tells the record's reader
//                   which window booked the bill
enum class BookingProfile { Nothing, Sale, Totals, MoneyIn, Stock, Slip, SlipSettlement, Spoiled, Workshop, PointOfSale, Received };

// One line handed to bookLines(): what moved, and how much.
struct BookedLine
{
    QString goodNo;
    double quantity = 0;
};

namespace BillBooking {

// A booking that would leave a slip's goods less than nothing open: a
// settlement beyond what the customer's slips leave open, or the void of a
// slip whose goods were settled since. A refusal the staff read as it is;
// nothing is changed.
class Refused : public DbError
{
public:
    using DbError::DbError;
};

// The refusal to take back a slip whose goods were settled since: the open
// quantity left is less than the slip's. Its message is the void's; another
// caller (a move-out) words its own from the facts.
class SlipSettled : public Refused
{
public:
    SlipSettled(const QString &slip, const QString &good, double open, double taken);
    QString slip;
    QString good;
    double open = 0;
    double taken = 0;
};

QString profileName(BookingProfile profile);
BookingProfile profileOf(const QString &name);

// Books the stored bill (its header and lines already written, the lines'
// points among them) and records every change made, in one transaction with
// the caller's save. Counters change in place ("counter = counter +
// quantity"), so two counters selling the same goods never lose a booking,
// and in one fixed order (the customers, then the goods by code and line),
// so two saves or voids never deadlock whatever the order of their lines.
// A goods item's counter row missing at the site is made first (see
// GoodsCheckSql::addRows). Throws DbError, also when the bill is missing or
// already booked; Refused for a credit settlement beyond what is open.
void book(Connection &db, const QString &billNo, BookingProfile profile);

// Books again a stored bill whose row changed since it was booked (a
// settlement's payment, a sorting bill turned into its pick-up): takes back
// what it booked and books what it counts for now, under the same profile.
// Throws DbError when the bill was never booked.
void rebook(Connection &db, const QString &billNo);

// Takes back exactly what book() recorded for the bill and forgets the record.
// Customer changes go to the customer the bill names now (or the one the entry
// names, for a card holder's points), so a customer whose code was changed
// keeps his totals right. Call it while the bill still has the number it was
// booked under (before a void renames it). Returns false when nothing was
// recorded: the bill was never booked or is already taken back. A row a
// booking changed that is gone since (a customer, goods item or counter row
// cleared) has nothing to take back: a counter row made again starts from the
// record. Throws DbError; Refused, with nothing taken back, for a slip whose
// goods were settled since.
bool unbook(Connection &db, const QString &billNo);
// The same without refusing: the clearing empties the documents whole, the
// settlements with their slips.
bool forget(Connection &db, const QString &billNo);

// The rows of the table are about to go (a clearing empties it): the record
// forgets what the documents booked on them, so that a row entered again
// under the same code (a member, a goods item, a member's slip quantities)
// is never charged with it when those documents are taken back; the
// rebuild, which counts only rows that exist, agrees. The walk-in customer
// stays, and so do his entries. Stock counter rows keep theirs: a counter
// row made again starts from the record (GoodsCheckSql::addRows). Tables no
// booking changes: nothing.
void forgetBookedOn(Connection &db, const QString &table);

// Books lines that are not bill lines (a stock receipt's) on the site's
// counters, by the profile (Received only), on the same record as book(),
// so unbook() takes them back. The document's number is the record's key: a
// number a bill already has is refused, as is one already booked. Same order
// and in-place rule as book(). Throws DbError.
void bookLines(Connection &db, const QString &docNo, BookingProfile profile, const QString &site,
               const QList<BookedLine> &lines);

// Books a line added to a stored bill (a negative quantity: a line taken off
// it) on the goods counter the profile books lines on, at the bill's site, and
// records it with the bill's bookings, so that a void takes back what the bill
// holds now. Profiles that book no lines change nothing; a slip, whose
// quantities go with the slip alone, is refused. Throws DbError when
// the bill is missing.
void bookLine(Connection &db, const QString &billNo, BookingProfile profile, const QString &goodNo, double quantity);

// Holds what the bill's booking and its goods ledger rows touch, in the one
// order of every save: the customers by code (those its record changes and
// the one it names, the walk-in only where its row changes), then the goods
// by code (its lines', its record's and these). The book and take-back
// functions do it themselves; a save that books several changes of one bill
// calls it first with all their goods, so that none is held out of order.
// The kept sums that change at the commit are then the save's alone.
void lockInOrder(Connection &db, const QString &billNo, const QStringList &moreGoods = {});

// The name of the profile the bill was booked with; empty when it is not booked.
QString bookedProfile(Connection &db, const QString &billNo);

}
