#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class Connection;
class SqlDialect;

// How the counter recognises a discount-card number. A range is valid from
// its StartTime to one day after its EndTime, so a range whose dates are
// whole days holds through the whole of its last day. Card numbers and bounds
// compare as text in byte order, the same on every engine.
namespace ScoreCards {

// SQL condition: the range of the row holds the number bound twice after it.
QString holdsNumber(const SqlDialect &dialect);
// The card types there are, as the ranges name them.
QStringList cardTypes(Connection &db);
// The card type of a valid range holding the code; empty when none.
QString typeOfCardInRange(Connection &db, const QString &code, const QDateTime &now);
// The card type of a valid range issued as exactly that one number; empty when none.
QString typeOfSingleCard(Connection &db, const QString &code, const QDateTime &now);

}
