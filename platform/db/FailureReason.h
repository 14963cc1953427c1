#pragma once

#include <QString>

class QSqlError;
struct ConnectionParams;

// What the staff are told when the database cannot be opened, reached or
// written for a cause they can mend: one sentence per cause saying what to
// check (no server at the address, a login the server refuses, a database
// the server lacks, a server starting or stopping, a login without rights on
// the shop's tables, a file that is no database, a file or folder the program
// may not write, a full disk), with the engine's own words after it as
// detail. Empty for any other error, which keeps the engine's words alone.
namespace FailureReason {

// systemError: the system's own code of the embedded engine's failed file
// operation (errno), which tells a full disk behind a bare "I/O error".
QString of(const ConnectionParams &params, const QSqlError &error, int systemError = 0);

// Whether the failure is a full disk: nothing was written, and the same work
// goes through once there is room again.
bool diskFull(const ConnectionParams &params, const QSqlError &error, int systemError = 0);

// The server's address as the staff typed it in Data_Source.
QString address(const ConnectionParams &params);

}
