#pragma once

#include <QString>

class Connection;

namespace CustomerClass {

// Whether receipts of the customer show unit prices: his member class says
// so, or says nothing (no class, a class without a row, an empty setting).
bool printsPrices(Connection &db, const QString &custNo);

}
