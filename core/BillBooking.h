#pragma once

#include <QList>
#include <QString>

#include "platform/db/Money.h"

class Connection;

// What a bill's save books besides the bill itself. The same kind is booked
// differently by different windows (a point-of-sale "正常" bill books other
// things than a direct pick-up "正常" bill), so each save names its profile:
//
//   Sale         sold counter PosNum + quantity per line; customer totals,
//                with the points the window computed (0 where a window keeps
//                points unchanged): direct pick-up, order and prepaid-order
//                "正常"/"预收", prepaid pick-up and sorted pick-up "取件" (the
//                sorted one books its stock, totals and points as the direct
//                one does, so that its void and the totals rebuild agree with
//                it), film job and film pick-up "冲片"/"冲片取件", the quick
//                film ticket's "冲片"
//   Totals       customer totals without points: credit settlement "签单结帐"
//   MoneyIn      PaidAmount and LeftAmount + the cash: "收款", "优惠" and the
//                prepaid window's "预收"
//   Stock        PosNum + quantity per line: "赠送", "调出"
//   Slip         PosNum + quantity per line, and the customer's open slip
//                quantities (SignNum, UnCheckSignNum of CustomerSign), the
//                walk-in included: the credit slip "签单"
//   Spoiled      BadNum + quantity per line: "废片"
//   Workshop     WorkShopNum + quantity per line: "车间"
//   PointOfSale  good_stock of good_master - quantity per line and
//                cust_accounts + the unpaid amount, walk-in included
//   Received     received counter InNum + quantity per line, at a site:
//                stock receipts "购入" and "调入" (bookLines())
//   Nothing      credit-slip money "正常", "预收已取", "待取", the sorted and
//                the settlement "取件"
enum class BookingProfile { Nothing, Sale, Totals, MoneyIn, Stock, Slip, Spoiled, Workshop, PointOfSale, Received };

// One line handed to bookLines(): what moved, and how much.
struct BookedLine
{
    QString goodNo;
    double quantity = 0;
};

namespace BillBooking {

QString profileName(BookingProfile profile);

// Books the stored bill (its header and lines already written) by the profile
// and records every change made, in one transaction with the caller's save.
// Counters change in place ("counter = counter + quantity"), so two counters
// selling the same goods never lose a booking, and in one fixed order (goods
// code, then line, then the customer), so two saves or voids that share goods
// never deadlock whatever the order of their lines. A goods item without a counter
// row at the bill's site, or a customer without a record, changes nothing and
// records nothing. Throws DbError, also when the bill is missing or already booked.
void book(Connection &db, const QString &billNo, BookingProfile profile, double points = 0);

// Books on the bill's customer what a settlement changed in the stored bill's
// money: PaidAmount and FreeAmount by the change of the paid and the waived
// amounts, LeftAmount by minus the change of the unpaid amount; never the
// consumption again. Recorded with the bill's own booking, so that a void
// takes it back with the rest. Nothing for the walk-in. Throws DbError.
void bookSettlement(Connection &db, const QString &billNo, Money paid, Money waived, Money unpaid);

// Takes back exactly what book() recorded for the bill and forgets the record.
// Customer changes go to the customer the bill names now (or the one the entry
// names, for points a rebuild gave a card holder), so a customer whose code was
// changed keeps his totals right. Call it while the bill still has the
// number it was booked under (before a void renames it). Returns false when
// nothing was recorded: the bill was never booked or is already taken back.
// Throws DbError when a row a booking changed is gone (a counter row or a
// customer deleted since): nothing is taken back then.
bool unbook(Connection &db, const QString &billNo);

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

// The name of the profile the bill was booked with; empty when it is not booked.
QString bookedProfile(Connection &db, const QString &billNo);

}
