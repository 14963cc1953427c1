#include <gtest/gtest.h>

#include "app/WindowTable.h"
#include "core/MenuSchema.h"
#include "core/WindowDispatch.h"

// The menu of a new database and the dispatch name the same keys: a menu
// item nobody dispatches would be dead, a dispatched key nobody can reach lost.
TEST(WindowTable, EveryMenuItemHasItsLineAndEveryLineItsMenuItem)
{
    registerProgramWindows();
    const WindowDispatch &dispatch = WindowDispatch::instance();
    QStringList leaves;
    for (const MenuObject &o : shopMenuObjects())
        if (!o.ObjParentNo.isEmpty())
            leaves << o.ObjNo;
    for (const QString &key : leaves)
        EXPECT_TRUE(dispatch.knows(key)) << key.toStdString();
    for (const QString &key : dispatch.keys())
        EXPECT_TRUE(leaves.contains(key)) << key.toStdString();
    EXPECT_EQ(dispatch.keys().size(), 56);
    EXPECT_TRUE(dispatch.opensSomething(QStringLiteral("QXSZ")));
    EXPECT_TRUE(dispatch.opensSomething(QStringLiteral("CODESET")));
    EXPECT_TRUE(dispatch.opensSomething(QStringLiteral("BFSJK")));
    for (const char *key : {"SCORECARD", "CARDPUBLISH", "FORMULA", "PRICESET", "PAYSCORE", "STATICSCORE", "CARDMANAGE",
                            "SEARCH", "RETURN", "UP", "GETHANDLE", "HANDLECHECK", "HANDLEREMIND"})
        EXPECT_TRUE(dispatch.opensSomething(QString::fromLatin1(key))) << key;
}
