#pragma once

#include "DbError.h"

#include <QString>
#include <memory>

class Connection;
class QLockFile;

// How the other programs on a database tell that one of them upgrades it.
// The upgrade runs in one transaction that may take minutes on a database of
// years; a counter whose save meets it is told so, at once on the server and
// once its wait for the file ends on the embedded engine, rather than wait
// without a word or be told of another counter's save.
namespace UpgradeMarker {

// The server's advisory lock: the upgrading program holds it exclusively for
// its transaction, every other transaction shares it for its own.
constexpr qint64 ServerLock = 0x51554f4d;

// What a save is told when it meets another program's upgrade: nothing of it
// was written, and the same save succeeds once the upgrade is done.
DbError saveRefused();

// Called by the connection inside every outermost transaction it begins on
// the server: throws saveRefused() while another program upgrades. The shared
// lock it takes goes with the transaction's end, and keeps an upgrade from
// starting under a save half done.
void enterSave(Connection &db);

// Embedded engine: whether another program upgrades the database now, asked
// when the file stayed locked past the wait.
bool underway(const Connection &db);

// Held by the program that grows the database, from before its transaction
// begins until it ends: its own transaction is the upgrade, not a save.
class Growing
{
public:
    explicit Growing(Connection &db);
    ~Growing();
    Growing(const Growing &) = delete;
    Growing &operator=(const Growing &) = delete;
    // Embedded engine: once the upgrade holds the file's write lock, the
    // mark the other programs see.
    void markUnderway();

private:
    Connection &m_db;
    const Connection *m_outer;
    std::unique_ptr<QLockFile> m_mark;
};

}
