#pragma once

#include <QString>
#include <QVariantList>

class Connection;

// Statements on the stock counters that more than one folder runs.
namespace GoodsCheckSql {

// Makes the counter rows that a select of pairs (columns good, site; its
// values bound) names and that do not exist, for goods the shop has at a named
// site. A row starts at what the booking record holds for it, so that a site's
// counters follow every document booked to it: a row made again after a
// clearing, or made for a site after its first documents, counts them.
// Counters making the same rows together is no failure, and rows that exist
// are never touched.
//
// The pairs of one bill or one goods item are few: each is looked up by its
// keys, in a plan of its own. Taken into a join, the server's planner weighed
// the goods most common among the pairs' lines against those of the goods and
// the counter rows, pair by pair, at each planning of a save's statement (14
// ms at the first save of a session). Many pairs (every goods item at a site,
// every bill) are cheaper joined, and planned once.
enum class Pairs { Few, Many };
void addRows(Connection &db, const QString &pairs, const QVariantList &params, Pairs count = Pairs::Few);
void addRow(Connection &db, const QString &goodNo, const QString &site);
// A counter row at the site for every goods item that has none.
void addMissing(Connection &db, const QString &site);
// The same at every site of the shop's counters.
void addMissingEverywhere(Connection &db);
// A counter row for one goods item at every site that has none.
void addSitesOf(Connection &db, const QString &goodNo);

// Removes the counter rows of a goods item that hold nothing; rows with any
// count stay as the item's stock history.
void deleteEmpty(Connection &db, const QString &goodNo);

}
