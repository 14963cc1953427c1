#include "MasterRecord.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

namespace MasterRecord {

bool found(Connection &db, const QString &select, const QVariantList &params)
{
    return db.scalar(select, params).isValid();
}

void repoint(Connection &db, const QList<KeyReference> &references, const QString &oldKey, const QString &newKey)
{
    if (oldKey == newKey)
        return;
    Transaction tx(db);
    for (const KeyReference &r : references) {
        if (!db.hasTable(r.table))
            continue;
        db.exec(QStringLiteral("update %1 set [%2] = ? where [%2] = ?").arg(r.table, r.column), {newKey, oldKey});
    }
    tx.commit();
}

void save(Connection &db, Dataset &entry, const QString &keyField, const QList<KeyReference> &references)
{
    Transaction tx(db);
    if (entry.state() == Dataset::State::Edit) {
        const QString oldKey = Dataset::toText(entry.originalValue(keyField));
        const QString newKey = entry.asString(keyField);
        repoint(db, references, oldKey, newKey);
    }
    entry.post();
    try {
        tx.commit();
    } catch (...) {
        // The row was posted in memory but the database kept nothing of it.
        entry.refresh();
        throw;
    }
}

QList<KeyReference> customerReferences()
{
    return {{QStringLiteral("out_stock"), QStringLiteral("out_s_cust_no")},
            {QStringLiteral("CardPublish"), QStringLiteral("CustomerNo")},
            {QStringLiteral("PayScore"), QStringLiteral("CustomerNo")},
            {QStringLiteral("Formula"), QStringLiteral("CustomerNo")},
            {QStringLiteral("GetAccount"), QStringLiteral("CustomerNo")}};
}

QList<KeyReference> goodsReferences()
{
    return {{QStringLiteral("GoodsCheck"), QStringLiteral("Good_no")},
            {QStringLiteral("PriceSet"), QStringLiteral("GoodsNo")},
            {QStringLiteral("Formula"), QStringLiteral("GoodsNo")}};
}

QList<KeyReference> employeeReferences()
{
    return {{QStringLiteral("UserObject"), QStringLiteral("LoginNo")},
            {QStringLiteral("employee_master"), QStringLiteral("ParentNo")}};
}

}
