#pragma once

#include <QString>

class Connection;

namespace CustomerClass {

// The longest class the price settings (Club_master) hold; a longer one
// would never get its row there, so its receipts could not hide prices.
constexpr int LongestName = 10;

// Whether receipts of the customer show unit prices: his member class says
// so, or says nothing (no class, a class without a row, an empty setting).
bool printsPrices(Connection &db, const QString &custNo);

}
