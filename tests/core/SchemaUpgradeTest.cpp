/*
 * Takes a current database back to an earlier version, runs the upgrade over it and checks the
 * columns, menu rows and version that come out. makeVersion does the taking back and restarts the
 * data module; the tests then start the upgrade by showing the login window or by calling
 * SchemaUpgrade::run directly. Results are read both from DataModule1->Version and from the SysSet
 * row, as the two must agree after a success and after a failure.
 */
#include <gtest/gtest.h>

#include "LoginScript.h"
#include "core/SchemaUpgrade.h"
#include "platform/db/Schema.h"

namespace {
class SchemaUpgradeTest : public LoginTestBase
{
protected:
    bool hasColumn(const QString &table, const QString &column)
    {
        // The condition 1 = 0 returns no rows, so the statement only tests whether the names
        // resolve. Whatever exception it raises reads as false, so a missing table gives the same
        // answer as a missing column.
        try {
            db().exec(QStringLiteral("select %1 from %2 where 1 = 0").arg(column, table));
            return true;
        } catch (const std::exception &) {
            return false;
        }
    }
    // A database at the given version, with the data module restarted on it:
    // without the columns that the versions declare.
    void makeVersion(const char *version)
    {
        // Both versions' columns go whatever version is asked for. makeVersion("VS2") therefore
        // also lacks the VS2 columns, which lets a test see whether the first step ran.
        for (const char *later : {"VS2", "VS3"})
            for (const TableColumn &c : Schema::instance().columnsSince(QString::fromLatin1(later))) {
                // An index over the column goes first, as the older database never had it.
                for (const QStringList &index : Schema::instance().table(c.table)->indexes)
                    if (index.contains(c.column.name, Qt::CaseInsensitive))
                        db().exec(QStringLiteral("drop index if exists %1").arg(Schema::indexName(c.table, index)));
                db().exec(QStringLiteral("alter table %1 drop column %2").arg(c.table, c.column.name));
            }
        // With these rows gone, a right found after the upgrade can only have been granted by it.
        db().exec(QStringLiteral("delete from UserObject where ObjNo in ('N7', 'ORDER', 'ORDERXP', 'ORDERTS', 'ORDERKP', "
                                 "'ORDERCHECK', 'ORDERYS', 'ORDERYSCHECK')"));
        db().exec(QStringLiteral("delete from AppObject where ObjParentNo = 'N7' or ObjNo = 'N7'"));
        // The version must be stored before the restart, which is what brings DataModule1->Version
        // into line with it.
        db().exec(QStringLiteral("update SysSet set [Value] = ? where SysNo = 'Version'"), {QString::fromLatin1(version)});
        startDataModule();
        ASSERT_EQ(DataModule1->Version, QString::fromLatin1(version));
    }
    QString storedVersion()
    {
        // Reads the table itself, so a version changed only in memory does not pass for a saved
        // one.
        return db().scalar(QStringLiteral("select [Value] from SysSet where SysNo = 'Version'")).toString();
    }
    const QStringList vs2Customer{QStringLiteral("OICQ"), QStringLiteral("Email"), QStringLiteral("URL"),
                                  QStringLiteral("CustMemo")};
    const QStringList vs3OutStock{QStringLiteral("out_s_TS_No"), QStringLiteral("TSState"), QStringLiteral("XPState"),
                                  QStringLiteral("KPState"), QStringLiteral("DJState"), QStringLiteral("FilePath")};
};
}

TEST_P(SchemaUpgradeTest, NewDatabaseIsCurrent)
{
    EXPECT_EQ(DataModule1->Version, QStringLiteral("VS3"));
    for (const QString &c : vs2Customer)
        EXPECT_TRUE(hasColumn(QStringLiteral("customer_master"), c)) << c.toStdString();
}

TEST_P(SchemaUpgradeTest, FirstVersionIsBroughtToTheCurrentOneAtLogin)
{
    makeVersion("VS1");
    Tlogin_fm login;
    login.show();   // the upgrade runs before the window takes input
    EXPECT_EQ(DataModule1->Version, QStringLiteral("VS3"));
    EXPECT_EQ(storedVersion(), QStringLiteral("VS3"));
    for (const QString &c : vs2Customer)
        EXPECT_TRUE(hasColumn(QStringLiteral("customer_master"), c)) << c.toStdString();
    for (const QString &c : vs3OutStock)
        EXPECT_TRUE(hasColumn(QStringLiteral("out_stock"), c)) << c.toStdString();
    EXPECT_TRUE(hasColumn(QStringLiteral("out_stock_item"), QStringLiteral("unit")));
    // The yes/no columns are the engine's own boolean.
    db().exec(QStringLiteral("update out_stock set TSState = ?"), {true});
    // The five are the entries below N7; N7 itself has a null parent and is not counted.
    EXPECT_EQ(count(QStringLiteral("select count(*) from AppObject where ObjParentNo = 'N7'")), 5);
    EXPECT_EQ(db().scalar(QStringLiteral("select ObjOrder from AppObject where ObjNo = 'N7'")).toInt(), 2);
    EXPECT_TRUE(db().scalar(QStringLiteral("select ObjParentNo from AppObject where ObjNo = 'N7'")).isNull());
    // The new menu entries wait for the rights window: nobody holds them yet.
    EXPECT_EQ(count(QStringLiteral("select count(*) from UserObject where ObjNo = 'ORDERKP'")), 0);

    SchemaUpgrade::run(*DataModule1);   // at the current version nothing happens
    // A repeated step that inserted its entries again would raise the count above 5.
    EXPECT_EQ(count(QStringLiteral("select count(*) from AppObject where ObjParentNo = 'N7'")), 5);
}

TEST_P(SchemaUpgradeTest, SecondVersionRunsOnlyTheSecondStep)
{
    makeVersion("VS2");
    SchemaUpgrade::run(*DataModule1);
    EXPECT_EQ(DataModule1->Version, QStringLiteral("VS3"));
    // makeVersion removed OICQ although the database says VS2, so its absence now shows that the
    // first step was skipped.
    EXPECT_FALSE(hasColumn(QStringLiteral("customer_master"), QStringLiteral("OICQ")));
    EXPECT_TRUE(hasColumn(QStringLiteral("out_stock"), QStringLiteral("FilePath")));
}

TEST_P(SchemaUpgradeTest, FailedUpgradeChangesNothingAndEndsTheLogin)
{
    makeVersion("VS1");
    // The VS3 step adds the unit column to this table, so it fails after the VS2 step has had its
    // turn.
    db().exec(QStringLiteral("drop table out_stock_item"));   // the second step cannot run
    Tlogin_fm login;
    {
        ScriptedDialogs boxes{ExpectedDialog::startingWith(QMessageBox::NoIcon, AppTitle, "错误：")};
        login.show();
        // Delivers events still queued after show(), so that the checks below see the window's
        // final state.
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(login.isVisible());
    EXPECT_FALSE(login.LoginOK);
    EXPECT_EQ(DataModule1->Version, QStringLiteral("VS1"));
    EXPECT_EQ(storedVersion(), QStringLiteral("VS1"));
    // This column belongs to the first step, which has nothing wrong with it: the failure of the
    // second must leave no trace of either.
    EXPECT_FALSE(hasColumn(QStringLiteral("customer_master"), QStringLiteral("OICQ")));
    EXPECT_FALSE(hasColumn(QStringLiteral("out_stock"), QStringLiteral("TSState")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from AppObject where ObjNo = 'N7'")), 0);
}

// TEST_P bodies run only through an instantiation, here with the database engines as the
// parameter.
QUOM_INSTANTIATE_ENGINES(SchemaUpgradeTest);
