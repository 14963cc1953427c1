/*
 * Checks what an operator gets to see of the menu objects in AppObject once the rights in
 * UserObject are applied. The fixture first replaces both tables with a small tree of its own; the
 * tests then grant rights, either as rows or through a tree with check boxes, and compare what
 * DataModule1 builds from them. The object number ties the parts together: it is the object name
 * of a menu action, the key of a side bar item and the Qt::UserRole data of a tree node. Rights
 * travel from the tree through CheckedObjects into SaveUserRights, and come back through
 * FillObjectTree followed by LoadUserRights.
 */
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "LoginScript.h"
#include "core/MenuSchema.h"
#include "platform/ui/GroupBar.h"

namespace {
// A small menu: groups B (1), A (2), C (3) and D (4); B has three items, one
// of them with an item of its own; D's item is granted without D.
class MenuRightsTest : public LoginTestBase
{
protected:
    void SetUp() override
    {
        LoginTestBase::SetUp();
        // Rights are cleared along with the objects, so that no earlier right can match one of the
        // new rows and each test starts with nothing granted.
        db().exec(QStringLiteral("delete from UserObject"));
        db().exec(QStringLiteral("delete from AppObject"));
        // The rows stand neither in the order of their numbers nor in display order. B1, B2 and B3
        // have the orders 3, 1 and 2, so a build that sorts by ObjOrder gives B2, B3, B1, and one
        // that sorts by number is caught.
        const struct { const char *no, *parent, *caption, *shortcut; int order; } rows[] = {
            {"B", nullptr, "业务(&B)", "", 1},  {"A", nullptr, "甲组", "", 2},
            {"C", nullptr, "单项", "", 3},      {"D", nullptr, "丁组", "", 4},
            {"B1", "B", "一号(&O)", "F2", 3},   {"B2", "B", "二号", "", 1},
            {"B3", "B", "三号(&T)", "", 2},     {"B2a", "B2", "二号甲", "", 1},
            {"A1", "A", "甲一", "", 1},         {"D1", "D", "丁一", "", 1},
        };
        // A top object is stored with a NULL parent. Only the captions hold Chinese text and go
        // through fromUtf8; the other strings are plain ASCII.
        for (const auto &r : rows)
            db().exec(QStringLiteral("insert into AppObject(ObjNo, ObjParentNo, ObjCaption, ObjShortCut, ObjOrder, "
                                     "ObjType) values (?, ?, ?, ?, ?, 'MenuItem')"),
                      {QString::fromLatin1(r.no), r.parent ? QVariant(QString::fromLatin1(r.parent)) : QVariant(),
                       QString::fromUtf8(r.caption), QString::fromLatin1(r.shortcut), r.order});
        addEmployee(QStringLiteral("E1"), QStringLiteral("pw"), QStringLiteral("admin"));
    }
    // Keeps the order of the actions, so a comparison with a list checks the sorting as well as
    // the selection.
    QStringList names(const QList<QAction *> &actions)
    {
        QStringList out;
        for (const QAction *a : actions)
            out << a->objectName();
        return out;
    }
    // Searches all levels for an exact match of the number, case included, and gives null when
    // there is none. The callers that use the result at once rely on the node being there.
    QTreeWidgetItem *node(QTreeWidget &tree, const QString &code)
    {
        for (QTreeWidgetItemIterator it(&tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == code)
                return *it;
        return nullptr;
    }
    // Sorted by number, so the result does not depend on the order in which a save wrote the rows.
    QStringList rights(const QString &login)
    {
        QStringList out;
        Dataset q(&db());
        q.open(QStringLiteral("select ObjNo from UserObject where LoginNo = ? order by ObjNo"), {login});
        for (q.first(); !q.eof(); q.next())
            out << q.asString(QStringLiteral("ObjNo"));
        return out;
    }
    // The nodes have to exist before the rights can be ticked on them, hence this order. A tree
    // may be filled a second time; its former nodes must then be gone.
    void fillRights(QTreeWidget &tree, const QString &login)
    {
        DataModule1->FillObjectTree(&tree, QStringLiteral("AppObject"));
        DataModule1->LoadUserRights(&tree, login);
    }
};
}

TEST_P(MenuRightsTest, OperatorSeesExactlyTheGrantedObjects)
{
    // A1 and D1 are granted without A and D on purpose, while B2a is granted together with both
    // objects above it.
    grant(QStringLiteral("E1"), {"B", "B1", "B2", "B3", "B2a", "C", "A1", "D1"});
    QMenuBar menu;
    GroupBar bar;
    QList<QObject *> clicked;
    // Menu and side bar share one handler, so the clicks of both are gathered in one list in the
    // order they happen.
    const auto onClick = [&](QObject *sender) { clicked << sender; };
    DataModule1->BuildMainMenu(&menu, onClick, QStringLiteral("E1"));
    DataModule1->BuildGroupBar(&bar, onClick, QStringLiteral("E1"));

    // A's item and D's item are out: their groups are not granted.
    ASSERT_EQ(names(menu.actions()), (QStringList{"B", "C"}));
    QAction *b = menu.actions()[0];
    QAction *c = menu.actions()[1];
    ASSERT_TRUE(b->menu());
    EXPECT_FALSE(c->menu());   // a top object without children is a clickable top item
    EXPECT_EQ(b->text(), QStringLiteral("业务"));
    const QList<QAction *> items = b->menu()->actions();
    ASSERT_EQ(names(items), (QStringList{"B2", "B3", "B1"}));
    EXPECT_EQ(items[1]->text(), QStringLiteral("三号"));          // the accelerator suffix goes
    EXPECT_EQ(items[2]->text(), QStringLiteral("一号(&O)"));      // an item with a shortcut keeps its caption
    EXPECT_EQ(items[2]->shortcut(), QKeySequence(Qt::Key_F2));
    ASSERT_TRUE(items[0]->menu());
    EXPECT_EQ(names(items[0]->menu()->actions()), (QStringList{"B2a"}));   // the third level is in the menu

    // Only leaves answer a click.
    items[0]->trigger();
    b->trigger();
    items[0]->menu()->actions()[0]->trigger();
    c->trigger();
    // Four actions were triggered but two calls arrive: B2 and B own a submenu and stay silent,
    // B2a and C report themselves.
    ASSERT_EQ(clicked.size(), 2);
    EXPECT_EQ(clicked[0]->objectName(), QStringLiteral("B2a"));
    EXPECT_EQ(clicked[1], c);

    // The side bar: two levels, full captions.
    ASSERT_EQ(bar.groupCount(), 2);
    EXPECT_EQ(bar.group(0)->objectName(), QStringLiteral("RzGroupB"));
    EXPECT_EQ(bar.group(0)->caption(), QStringLiteral("业务(&B)"));
    // B2a is not among the three: the bar ends at the second level, and B2 is an ordinary item
    // there.
    ASSERT_EQ(bar.group(0)->itemCount(), 3);
    EXPECT_EQ(bar.group(0)->item(0)->key(), QStringLiteral("B2"));
    EXPECT_EQ(bar.group(0)->item(1)->caption(), QStringLiteral("三号(&T)"));
    EXPECT_EQ(bar.group(1)->itemCount(), 0);   // C: an empty group
    // Item 2 is B1, which has the highest order. The handler receives the bar's own item as the
    // sender, not the menu action of the same object.
    bar.group(0)->item(2)->click();
    ASSERT_EQ(clicked.size(), 3);
    EXPECT_EQ(clicked[2], bar.group(0)->item(2));

    // Rebuilt from scratch for an operator without rights: nothing at all.
    DataModule1->BuildMainMenu(&menu, onClick, QStringLiteral("admin"));
    DataModule1->BuildGroupBar(&bar, onClick, QStringLiteral("admin"));
    // The login admin has no rows in UserObject here, and its name alone opens nothing. Both
    // builders must also remove what the earlier call for E1 left in the same widgets.
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_EQ(bar.groupCount(), 0);
}

TEST_P(MenuRightsTest, RightsAreSavedWithTheirGroupsAndReadBack)
{
    QTreeWidget tree;
    fillRights(tree, QStringLiteral("E1"));
    // The node text is the number, two spaces and the full caption with its accelerator suffix.
    EXPECT_EQ(node(tree, QStringLiteral("B"))->text(0), QStringLiteral("B  业务(&B)"));
    EXPECT_EQ(node(tree, QStringLiteral("B2a"))->parent(), node(tree, QStringLiteral("B2")));

    // One item of B and every item of A.
    node(tree, QStringLiteral("B3"))->setCheckState(0, Qt::Checked);
    // Check states spread both ways: A hands its state down to A1, and B turns partly checked
    // because one of its three items is ticked.
    node(tree, QStringLiteral("A"))->setCheckState(0, Qt::Checked);
    EXPECT_EQ(node(tree, QStringLiteral("A1"))->checkState(0), Qt::Checked);
    EXPECT_EQ(node(tree, QStringLiteral("B"))->checkState(0), Qt::PartiallyChecked);
    {
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "权限设置成功！"}};
        DataModule1->SaveUserRights(QStringLiteral("E1"), TDataModule1::CheckedObjects(&tree));
    }
    // B is stored although it is only partly checked. Without its row the menu would leave out B3
    // too, since an item shows only under a granted group.
    EXPECT_EQ(rights(QStringLiteral("E1")), (QStringList{"A", "A1", "B", "B3"}));

    QTreeWidget again;
    fillRights(again, QStringLiteral("E1"));
    // The stored row of B must not come back as a full check. That would spread to B1, B2 and B2a,
    // and the next save would grant them all.
    const struct { const char *code; Qt::CheckState state; } expected[] = {
        {"A", Qt::Checked}, {"A1", Qt::Checked}, {"B", Qt::PartiallyChecked}, {"B3", Qt::Checked},
        {"B1", Qt::Unchecked}, {"B2", Qt::Unchecked}, {"B2a", Qt::Unchecked}, {"C", Qt::Unchecked},
    };
    for (const auto &e : expected)
        EXPECT_EQ(node(again, QString::fromLatin1(e.code))->checkState(0), e.state) << e.code;

    // The menu built from them shows B with its one item.
    QMenuBar menu;
    DataModule1->BuildMainMenu(&menu, [](QObject *) {}, QStringLiteral("E1"));
    ASSERT_EQ(names(menu.actions()), (QStringList{"B", "A"}));
    EXPECT_EQ(names(menu.actions()[0]->menu()->actions()), (QStringList{"B3"}));

    // A save that fails half-way keeps the rights as they were.
    auto *broken = new QTreeWidgetItem(&again);
    // The number of 60 characters makes the save fail. The node is added behind the real ones, so
    // valid rights are part of the same save.
    broken->setData(0, Qt::UserRole, QString(60, QLatin1Char('X')));
    broken->setFlags(broken->flags() | Qt::ItemIsUserCheckable);
    broken->setCheckState(0, Qt::Checked);
    {
        ScriptedDialogs boxes{ExpectedDialog::startingWith(QMessageBox::Critical, "错误", "错误描述： ")};
        DataModule1->SaveUserRights(QStringLiteral("E1"), TDataModule1::CheckedObjects(&again));
        ASSERT_EQ(boxes.seen().size(), 1);
        // Only the beginning and the end of the message are compared; the text between them is
        // left open.
        EXPECT_TRUE(boxes.seen()[0].endsWith(QStringLiteral("\n数据库保存出错，请重试！")));
    }
    EXPECT_EQ(rights(QStringLiteral("E1")), (QStringList{"A", "A1", "B", "B3"}));

    // An empty tree takes every right away.
    fillRights(again, QStringLiteral("E1"));
    // Unticking the two groups clears A1 and B3 with them. The success message below also shows
    // that refilling the tree removed the broken node, which would have made this save fail again.
    node(again, QStringLiteral("A"))->setCheckState(0, Qt::Unchecked);
    node(again, QStringLiteral("B"))->setCheckState(0, Qt::Unchecked);
    {
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "权限设置成功！"}};
        DataModule1->SaveUserRights(QStringLiteral("E1"), TDataModule1::CheckedObjects(&again));
    }
    EXPECT_TRUE(rights(QStringLiteral("E1")).isEmpty());
}

TEST_P(MenuRightsTest, StaffTreeFollowsParentCodes)
{
    // The third argument is the parent's number: E2 hangs below E1, which the fixture placed below
    // admin.
    addEmployee(QStringLiteral("E2"), QString(), QStringLiteral("E1"));
    addEmployee(QStringLiteral("E9"), QString(), QStringLiteral("NOBODY"));
    QTreeWidget tree;
    DataModule1->FillObjectTree(&tree, QStringLiteral("employee_master"));
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem *admin = tree.topLevelItem(0);
    EXPECT_EQ(admin->text(0), QStringLiteral("admin  系统管理员"));
    ASSERT_EQ(admin->childCount(), 1);
    EXPECT_EQ(admin->child(0)->data(0, Qt::UserRole).toString(), QStringLiteral("E1"));
    ASSERT_EQ(admin->child(0)->childCount(), 1);
    EXPECT_EQ(admin->child(0)->child(0)->data(0, Qt::UserRole).toString(), QStringLiteral("E2"));
    int all = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        ++all;
    EXPECT_EQ(all, 3);   // E9's parent does not exist: E9 is not shown
}

TEST_P(MenuRightsTest, ParentCodesMatchWithoutRegardToCaseAndCyclesStayOut)
{
    // b4 names its group in small letters; X and Y name each other.
    const struct { const char *no, *parent; } rows[] = {{"b4", "b"}, {"X", "Y"}, {"Y", "X"}};
    // Order 9 puts b4 behind the items B already has.
    for (const auto &r : rows)
        db().exec(QStringLiteral("insert into AppObject(ObjNo, ObjParentNo, ObjCaption, ObjOrder, ObjType) "
                                 "values (?, ?, ?, 9, 'MenuItem')"),
                  {QString::fromLatin1(r.no), QString::fromLatin1(r.parent), QString::fromLatin1(r.no)});
    // X and Y are granted outright, so a missing right cannot be the reason they stay out.
    grant(QStringLiteral("E1"), {"B", "B2", "b4", "X", "Y"});
    QMenuBar menu;
    GroupBar bar;
    DataModule1->BuildMainMenu(&menu, [](QObject *) {}, QStringLiteral("E1"));
    DataModule1->BuildGroupBar(&bar, [](QObject *) {}, QStringLiteral("E1"));
    ASSERT_EQ(names(menu.actions()), (QStringList{"B"}));
    EXPECT_EQ(names(menu.actions()[0]->menu()->actions()), (QStringList{"B2", "b4"}));
    ASSERT_EQ(bar.groupCount(), 1);
    ASSERT_EQ(bar.group(0)->itemCount(), 2);
    EXPECT_EQ(bar.group(0)->item(1)->key(), QStringLiteral("b4"));

    QTreeWidget tree;
    DataModule1->FillObjectTree(&tree, QStringLiteral("AppObject"));
    ASSERT_TRUE(node(tree, QStringLiteral("b4")));
    EXPECT_EQ(node(tree, QStringLiteral("b4"))->parent(), node(tree, QStringLiteral("B")));
    // Each of the two has an existing parent, so neither is a top object, and no path from a top
    // object leads to them. Following their parents upwards would never end.
    EXPECT_FALSE(node(tree, QStringLiteral("X")));
    EXPECT_FALSE(node(tree, QStringLiteral("Y")));
}

TEST_P(MenuRightsTest, NewDatabaseGivesTheAdministratorTheWholeMenu)
{
    // The fixture replaced the menu; a fresh database has the shop's own.
    TestProgramFolder fresh(engine());
    // A second data module with its own folder, so DataModule1 and the fixture's tables are not
    // involved. The folder is declared first and is therefore destroyed after the module that uses
    // it.
    TDataModule1 dm(fresh.path(), TDataModule1::Options{QStringLiteral("FRESH-PC")});
    Connection &fdb = dm.db();
    EXPECT_EQ(fdb.scalar(QStringLiteral("select count(*) from AppObject")).toInt(), int(shopMenuObjects().size()));
    // One right for each menu object: here admin sees the whole menu because of stored rows, not
    // because of the name.
    EXPECT_EQ(fdb.scalar(QStringLiteral("select count(*) from UserObject where LoginNo = 'admin'")).toInt(),
              int(shopMenuObjects().size()));
    const QString stored = fdb.scalar(QStringLiteral("select code from employee_master where empl_no = 'admin'")).toString();
    // The start password is stored as a hash that verifies against it, not as readable text.
    EXPECT_NE(stored, QStringLiteral("admin"));
    EXPECT_TRUE(PasswordHash::verify(stored, QStringLiteral("admin")));
    QMenuBar menu;
    dm.BuildMainMenu(&menu, [](QObject *) {}, QStringLiteral("admin"));
    EXPECT_EQ(menu.actions().size(), 9);
    EXPECT_EQ(menu.actions()[1]->objectName(), QStringLiteral("N7"));
}

QUOM_INSTANTIATE_ENGINES(MenuRightsTest);
