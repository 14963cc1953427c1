/*
 * Looks a code up in the tables that book on it and turns a hit into a refusal: a text for a code
 * change, an exception for a delete.
 */
#include "AccountItemRecord.h"

#include "MasterRecord.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

namespace {
bool usedIn(Connection &db, const char *table, const QString &code)
{
    return MasterRecord::found(
        db, QStringLiteral(" Select AccountItemNo From %1 Where AccountItemNo = ?").arg(QLatin1String(table)), {code});
}
}

QString AccountItemRecord::codeChangeRefusal(Connection &db, const QString &oldCode)
{
    if (usedIn(db, "InstockItem", oldCode))
        return QStringLiteral("该科目:") + oldCode + QStringLiteral(" 已经发生入库记录，不可以修改该科目信息。");
    if (usedIn(db, "OutStockItem", oldCode))
        return QStringLiteral("该科目:") + oldCode + QStringLiteral(" 已经发生领料记录，不可以修改该科目信息。");
    return {};
}

void AccountItemRecord::deleteItems(Connection &db, const QStringList &codes)
{
    Transaction tx(db);
    // Checks and deletes alternate, so a refusal on the third code comes after two deletes; it
    // leaves before the commit, which keeps those two from lasting.
    for (const QString &code : codes) {
        if (usedIn(db, "CostItem", code))
            throw DbError(QStringLiteral("该科目:") + code + QStringLiteral("已经发生费用记录，不可以删除该科目信息。"));
        db.exec(QStringLiteral(" Delete from AccountItem where AccountItemNo = ?"), {code});
    }
    tx.commit();
}
