#include "MasterRecord.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"

namespace MasterRecord {

bool found(Connection &db, const QString &select, const QVariantList &params)
{
    return db.scalar(select, params).isValid();
}

void repoint(Connection &db, const QString &table, const QString &oldKey, const QString &newKey)
{
    if (oldKey == newKey)
        return;
    Transaction tx(db);
    for (const TableColumn &f : Schema::instance().followers(table)) {
        db.exec(QStringLiteral("update %1 set %2 = ? where %2 = ?")
                    .arg(db.dialect().quoteIdentifier(f.table), db.dialect().quoteIdentifier(f.column.name)),
                {newKey, oldKey});
    }
    tx.commit();
}

void save(Connection &db, Dataset &entry, const QString &table, const QString &keyField)
{
    Transaction tx(db);
    if (entry.state() == Dataset::State::Edit) {
        const QString oldKey = Dataset::toText(entry.originalValue(keyField));
        const QString newKey = entry.asString(keyField);
        repoint(db, table, oldKey, newKey);
    }
    const Dataset::EditBuffer typed = entry.editBuffer();
    entry.post();
    try {
        tx.commit();
    } catch (...) {
        // The row was posted in memory but the database kept nothing of it:
        // the operator gets his typing back, still in edit, to mend and save again.
        entry.resumeEdit(typed);
        throw;
    }
}

}
