#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/db/DbError.h"

class Connection;

// A copy of the database holding only the bills of a period, for carrying a
// period's business to another place. The copy is always an embedded database
// file, whatever engine the program runs on; every other table is copied whole.
namespace PeriodExport {

// The copy could not be written (folder missing or not writable, disk full,
// the live database chosen as the copy); the text is the engine's own.
class CopyFailed : public DbError
{
public:
    using DbError::DbError;
};

// Writes the copy to the file (replacing it) and deletes from it the bills of
// the days before first and after last, and every line whose bill is not
// kept. Returns the open connection on the copy. Throws CopyFailed when the
// file cannot be written at all, DbError for a later failure; the partial
// copy is removed either way.
std::unique_ptr<Connection> write(Connection &live, const QString &file, const QDate &first, const QDate &last);
// The same, keeping only the bills of the customers listed (none: no bill).
std::unique_ptr<Connection> write(Connection &live, const QString &file, const QDate &first, const QDate &last,
                                  const QStringList &customers);

// The bills a copy keeps, as a select of their numbers with its values.
struct Kept
{
    QString select;
    QVariantList params;
};
Kept kept(const QDate &first, const QDate &last, const std::optional<QStringList> &customers);

}
