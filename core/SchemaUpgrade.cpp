#include "SchemaUpgrade.h"

#include "DataModule.h"
#include "MenuSchema.h"
#include "platform/db/Schema.h"

namespace {

// The columns the version declares, those the database lacks; one statement
// per column, as the embedded engine adds one column at a time.
void addColumns(TDataModule1 &dm, const QString &version)
{
    for (const QString &statement : Schema::instance().upgradeStatements(dm.db(), version))
        dm.ExecuteSQL(statement, dm.ADOQFree);
}

void setVersion(TDataModule1 &dm, const QString &version)
{
    dm.ExecuteSQL(QStringLiteral(" update sysset set [Value] = ? Where SysNo = 'Version' "), dm.ADOQFree, {version});
}

}

void SchemaUpgrade::run(TDataModule1 &dm)
{
    QString version = dm.Version;
    if (version != QLatin1String("VS1") && version != QLatin1String("VS2"))
        return;
    Transaction tx(dm.db());
    if (version == QLatin1String("VS1")) {
        addColumns(dm, QStringLiteral("VS2"));
        setVersion(dm, QStringLiteral("VS2"));
        version = QStringLiteral("VS2");
    }
    if (version == QLatin1String("VS2")) {
        addColumns(dm, QStringLiteral("VS3"));
        // The order items an old database lacks, as a new database has them.
        const QStringList added{QStringLiteral("N7"),      QStringLiteral("ORDERCHECK"), QStringLiteral("ORDERKP"),
                                QStringLiteral("ORDERXP"), QStringLiteral("ORDERTS"),    QStringLiteral("ORDER")};
        for (const MenuObject &o : shopMenuObjects()) {
            if (!added.contains(o.ObjNo))
                continue;
            const QString &no = o.ObjNo;
            // A menu object the shop already has keeps its row: a second insert
            // of its code would only fail the whole upgrade.
            dm.OpenQuery(QStringLiteral(" Select ObjNo From AppObject Where ObjNo = ? "), dm.ADOQFree, {no});
            if (!dm.ADOQFree->isEmpty())
                continue;
            dm.ExecuteSQL(QStringLiteral(" Insert Into AppObject(ObjNo, ObjParentNo, ObjCaption, ObjShortCut, ObjOrder, "
                                         "ObjType) Values (?, ?, ?, null, ?, 'MenuItem') "),
                          dm.ADOQFree,
                          {no, o.ObjParentNo.isEmpty() ? QVariant() : QVariant(o.ObjParentNo), o.ObjCaption, o.ObjOrder});
        }
        setVersion(dm, QStringLiteral("VS3"));
        version = QStringLiteral("VS3");
    }
    tx.commit();
    dm.Version = version;
}
