#pragma once

#include <QString>
#include <optional>

#include "platform/db/Money.h"

class Connection;

namespace MemberPrice {

// The price members of the class pay for the goods; none when the class has
// no price of its own and the line keeps the list price.
std::optional<Money> of(Connection &db, const QString &goodsNo, const QString &customerClass);

}
