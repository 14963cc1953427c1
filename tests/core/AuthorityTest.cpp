/*
 * Drives the rights window against a real store: an employee is picked in one tree, windows are
 * ticked in the other, and a click saves the marks as UserObject rows. Both tests compare what the
 * trees show with what the table holds, so a mark that is only displayed does not count as
 * granted. Picking an employee must come before ticking, because a new pick loads that employee's
 * own marks.
 */
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "LoginScript.h"
#include "core/Authority.h"

namespace {
class AuthorityTest : public LoginTestBase
{
protected:
    // Walks the whole tree, nested items included, and matches the code kept under Qt::UserRole in
    // column 0 rather than the visible text. Callers that dereference the result need a code that
    // is in the tree.
    QTreeWidgetItem *node(QTreeWidget *tree, const QString &code)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == code)
                return *it;
        return nullptr;
    }
    int rights(const QString &login)
    {
        // Counts stored rows, not ticks, so it changes only when a save has reached the database.
        return count(QStringLiteral("select count(*) from UserObject where LoginNo = ?"), {login});
    }
};
}

TEST_P(AuthorityTest, GrantsTheChosenEmployeeTheMarkedWindows)
{
    addEmployee(QStringLiteral("E1"), QStringLiteral("pw"), QStringLiteral("admin"));
    TAuthorityForm w;
    w.show();
    ASSERT_TRUE(node(w.RzCheckTreePP, QStringLiteral("E1")));
    ASSERT_TRUE(node(w.RzCheckTreeObj, QStringLiteral("CUSTOMER")));
    EXPECT_TRUE(w.selectedLogin().isEmpty());
    {
        // Nothing is stored without a chosen employee.
        ScriptedDialogs boxes{{QMessageBox::Information, "提示", "请先在左边选择一个员工！"}};
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    }

    // Choosing the administrator shows every mark; choosing E1 shows none.
    w.RzCheckTreePP->setCurrentItem(node(w.RzCheckTreePP, QStringLiteral("admin")));
    EXPECT_EQ(node(w.RzCheckTreeObj, QStringLiteral("N8"))->checkState(0), Qt::Checked);
    w.RzCheckTreePP->setCurrentItem(node(w.RzCheckTreePP, QStringLiteral("E1")));
    // N8 starts unticked for E1, so the N8 row found after the save must come from ticking the
    // windows below it.
    EXPECT_EQ(node(w.RzCheckTreeObj, QStringLiteral("N8"))->checkState(0), Qt::Unchecked);

    node(w.RzCheckTreeObj, QStringLiteral("CUSTOMER"))->setCheckState(0, Qt::Checked);
    node(w.RzCheckTreeObj, QStringLiteral("GOODS"))->setCheckState(0, Qt::Checked);
    // Minimised and restored, the window keeps the marks not yet stored.
    w.showMinimized();
    w.showNormal();
    EXPECT_EQ(w.selectedLogin(), QStringLiteral("E1"));
    EXPECT_EQ(node(w.RzCheckTreeObj, QStringLiteral("CUSTOMER"))->checkState(0), Qt::Checked);
    {
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "权限设置成功！"}};
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    }
    EXPECT_EQ(rights(QStringLiteral("E1")), 3);   // the two windows and their group
    EXPECT_EQ(count(QStringLiteral("select count(*) from UserObject where LoginNo = 'E1' and ObjNo = 'N8'")), 1);
    // The administrator still holds one row for each AppObject entry, so saving E1 took nothing
    // from another login.
    EXPECT_EQ(rights(QStringLiteral("admin")), count(QStringLiteral("select count(*) from AppObject")));

    // Each showing starts again with no employee chosen.
    w.hide();
    // Unlike minimising, hiding and showing again drops the chosen employee.
    w.show();
    EXPECT_TRUE(w.selectedLogin().isEmpty());
    QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

TEST_P(AuthorityTest, SomeEmployeeAlwaysKeepsTheRightsWindow)
{
    addEmployee(QStringLiteral("E1"), QStringLiteral("pw"), QStringLiteral("admin"));
    TAuthorityForm w;
    w.show();
    const int before = rights(QStringLiteral("admin"));
    w.RzCheckTreePP->setCurrentItem(node(w.RzCheckTreePP, QStringLiteral("admin")));
    node(w.RzCheckTreeObj, QStringLiteral("QXSZ"))->setCheckState(0, Qt::Unchecked);
    // A second mark is removed along with QXSZ so that a save storing part of its changes before
    // refusing would show up as a lower row count.
    node(w.RzCheckTreeObj, QStringLiteral("CUSTOMER"))->setCheckState(0, Qt::Unchecked);
    {
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "至少要有一名员工保留授权设置的权限！"}};
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    }
    EXPECT_EQ(rights(QStringLiteral("admin")), before);   // the refused save took nothing away

    // Once another employee holds the window, the administrator may give it up.
    w.RzCheckTreePP->setCurrentItem(node(w.RzCheckTreePP, QStringLiteral("E1")));
    // QXSZ is the right that must stay with somebody. With E1 holding it, the same untick that was
    // refused above goes through for admin.
    node(w.RzCheckTreeObj, QStringLiteral("QXSZ"))->setCheckState(0, Qt::Checked);
    {
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "权限设置成功！"}};
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    }
    w.RzCheckTreePP->setCurrentItem(node(w.RzCheckTreePP, QStringLiteral("admin")));
    node(w.RzCheckTreeObj, QStringLiteral("QXSZ"))->setCheckState(0, Qt::Unchecked);
    {
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "权限设置成功！"}};
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from UserObject where LoginNo = 'admin' and ObjNo = 'QXSZ'")), 0);
}

QUOM_INSTANTIATE_ENGINES(AuthorityTest);
