#pragma once

#include <QString>

class Connection;

// A consistent copy of the connected database in one file: on the embedded
// engine a database file taken through its online backup (never a raw copy of
// a file in use), on the server a dump of the connected database.
namespace DatabaseBackup {

// Writes the copy to the file, replacing it. The copy is written beside the
// file first, so a failure leaves an earlier file at that path as it was.
// Returns false when no complete copy was written, the reason in *error.
bool write(Connection &db, const QString &file, QString *error = nullptr);

// Whether the file is the embedded database the connection has open, under
// whatever name leads to it. Never true on the server.
bool isDatabaseFile(const Connection &db, const QString &file);

}
