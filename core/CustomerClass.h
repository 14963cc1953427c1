#pragma once

#include <QString>

class Connection;

namespace CustomerClass {

// The longest class the price settings (Club_master) hold; a longer one
// would never get its row there, so its receipts could not hide prices.
constexpr int LongestName = 10;

// Whether the price settings can hold the class. Its characters are counted
// as the column counts them on both engines, by code point: a character
// outside the Basic Multilingual Plane is one, though Qt keeps it as two.
bool fits(const QString &name);

// Whether receipts of the customer show unit prices: his member class says
// so, or says nothing (no class, a class without a row, an empty setting).
bool printsPrices(Connection &db, const QString &custNo);

}
