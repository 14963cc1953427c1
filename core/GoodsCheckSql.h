#pragma once

#include <QString>

class Connection;

// Statements on the stock counters that more than one folder runs.
namespace GoodsCheckSql {

// Adds a zero counter row at the site for every goods item that has none.
// Counters starting together add the same rows: a row another one added
// meanwhile is no failure, and rows with counts are never touched.
void addMissing(Connection &db, const QString &site);
// The same at every site of the shop's counters.
void addMissingEverywhere(Connection &db);
// A zero counter row for one goods item at every site that has none.
void addSitesOf(Connection &db, const QString &goodNo);

// Removes the counter rows of a goods item that hold nothing; rows with any
// count stay as the item's stock history.
void deleteEmpty(Connection &db, const QString &goodNo);

}
