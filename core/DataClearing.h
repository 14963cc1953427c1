#pragma once

#include <QStringList>

class Connection;

// Empties whole tables, for the test data a shop enters while it learns the
// program. The names are the tables' real names, as the engine lists them.
namespace DataClearing {

// Deletes every row of each table in one transaction; throws DbError and
// leaves every table as it was when a delete is refused. The operator's own
// employee row and rights rows survive a clearing of their tables, so the
// program can still be logged into afterwards.
void clearTables(Connection &db, const QStringList &tables, const QString &loginNo);

}
