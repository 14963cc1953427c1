#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <memory>

#include "platform/db/Connection.h"

// One statement as the program gave it to the engine: the engine's text and
// the values bound, converted for binding; or "begin", "commit", "rollback".
struct Statement
{
    QString sql;
    QVariantList params;
};
using Script = QList<Statement>;

// The bare engine: statements replayed through the engine's own client
// interface (the sqlite3 C interface, libpq), each text prepared once and
// its values bound, every row and every value fetched in the engine's own
// form. What the program spends beyond it is its own: Qt's SQL classes,
// its datasets, its conversions.
class BareEngine
{
public:
    // A connection of its own, set up as the program's sessions are.
    static std::unique_ptr<BareEngine> open(const ConnectionParams &params);
    // The program's own connection, through its native handle: the same page
    // cache, the same log, the same transaction state. It stays open after.
    static std::unique_ptr<BareEngine> borrow(const QSqlDatabase &open);

    virtual ~BareEngine() = default;
    // Throws DbError with the engine's message and the statement.
    virtual void run(const Script &script) = 0;
    // Rows fetched since the engine was made: a replay that read nothing
    // where the program read rows would time nothing.
    qint64 rowsFetched() const { return m_rows; }

protected:
    qint64 m_rows = 0;
};

