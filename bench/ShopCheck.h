#pragma once

#include <QStringList>

class Connection;

// Whether the stored counters and totals are what the live bills booked:
// every customer's totals and points and his kept sums of bills, every stock
// counter and goods stock, against the sums over the bills by the profile each
// bill was booked with, and every live bill booked once, no void booked at
// all. Returns one text per difference; empty when everything agrees.
namespace ShopCheck {
QStringList mismatches(Connection &db);
}
