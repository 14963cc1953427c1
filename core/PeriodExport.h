#pragma once

#include <QDate>
#include <QString>
#include <memory>

class Connection;

// A copy of the database holding only the bills of a period, for carrying a
// period's business to another place. The copy is always an embedded database
// file, whatever engine the program runs on; every other table is copied whole.
namespace PeriodExport {

// Writes the copy to the file (replacing it) and deletes from it the bills of
// the days before first and after last, and every line whose bill is not
// kept. Returns the open connection on the copy. Throws DbError; the partial
// copy is removed then.
std::unique_ptr<Connection> write(Connection &live, const QString &file, const QDate &first, const QDate &last);

}
