#pragma once

#include "DbError.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class Connection;

class SchemaProgress;

// How the other programs on a database tell that one of them upgrades it.
// The upgrade runs in one transaction that may take minutes on a database of
// years; a counter whose save meets it waits for it as for any other
// program's hold (Connection::BusyWaitMs), so a short upgrade refuses
// nothing, and is told so when the wait ends first, rather than wait without
// a word or be told of another counter's save.
namespace UpgradeMarker {

// The server's advisory lock: the upgrading program holds it exclusively for
// its transaction, every other transaction shares it for its own.
constexpr qint64 ServerLock = 0x51554f4d;

// What a save is told when it meets another program's upgrade: nothing of it
// was written, and the same save succeeds once the upgrade is done.
DbError saveRefused();

// Called by the connection inside every outermost transaction it begins on
// the server: waits while another program upgrades, under the connection's
// wait indicator and a progress made by the maker set below (told waiting()
// every moment, gone when the wait ends), and throws saveRefused() when the
// upgrade outlasts the wait. The shared lock it takes goes with the
// transaction's end, and keeps an upgrade from starting under a save half done.
void enterSave(Connection &db);
// The same lock asked once, without waiting: false while an upgrade holds it.
bool triedEnterSave(Connection &db);
using WaitShown = std::function<std::unique_ptr<SchemaProgress>()>;
void setWaitShown(WaitShown make);

// Embedded engine: whether another program upgrades the database now, asked
// when the file stayed locked past the wait.
bool underway(const Connection &db);
// Asked by a program that waits to grow the database: whether another
// program's upgrade holds it, rather than a counter's save (or a counter
// stopped inside one).
bool upgradeHolds(Connection &db);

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
    QByteArray m_mark;   // what this program wrote, once it did
};

}
