#pragma once

#include <QString>

// The receipt data: one row per line of one bill with the bill's own columns
// beside it, or one row with empty line columns for a bill without lines.
// The bill number is the one bound value.
struct ReceiptQuery
{
    // Some receipts name the line amount "xj"; the others leave it unnamed, so
    // that the result holds both the bill's and the line's "out_s_amount".
    bool namedLineAmount = true;
    bool area = false;     // the line's length and width, for bills priced by area
    bool score = false;    // the line's points

    QString sql() const;

    static ReceiptQuery named(bool area = false) { return {true, area, false}; }
    static ReceiptQuery unnamed(bool area = false) { return {false, area, false}; }
    // The form the receipt printer holds when nobody has opened a bill yet.
    static ReceiptQuery design() { return {false, true, true}; }
};
