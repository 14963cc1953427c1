#include "DataClearing.h"

#include "platform/db/Connection.h"

void DataClearing::clearTables(Connection &db, const QStringList &tables, const QString &loginNo)
{
    Transaction transaction(db);
    for (const QString &table : tables) {
        // Quoted by the dialect: a name holding a blank, and the server's
        // lower-case names, are both addressed as listed.
        const QString quoted = db.dialect().quoteIdentifier(table);
        if (table.compare(QLatin1String("employee_master"), Qt::CaseInsensitive) == 0)
            db.exec(QStringLiteral("delete from %1 where empl_no <> ?").arg(quoted), {loginNo});
        else if (table.compare(QLatin1String("UserObject"), Qt::CaseInsensitive) == 0)
            db.exec(QStringLiteral("delete from %1 where LoginNo <> ?").arg(quoted), {loginNo});
        else
            db.exec(QStringLiteral("delete from %1").arg(quoted));
    }
    transaction.commit();
}
