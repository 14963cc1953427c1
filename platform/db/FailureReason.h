#pragma once

#include <QString>

class QSqlError;
struct ConnectionParams;

// What the staff are told when the database cannot be opened, reached or
// written for a cause they can mend: one sentence per cause saying what to
// check (no server at the address, a login the server refuses, a database
// the server lacks, a file that is no database, a file or folder the program
// may not write, a full disk), with the engine's own words after it as
// detail. Empty for any other error, which keeps the engine's words alone.
namespace FailureReason {

QString of(const ConnectionParams &params, const QSqlError &error);

// The server's address as the staff typed it in Data_Source.
QString address(const ConnectionParams &params);

}
