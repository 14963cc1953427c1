#include "DataModule.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>

#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DrawnMenuStyle.h"
#include "platform/ui/GroupBar.h"

namespace {
// The menu key of the rights window.
const QString RightsWindowKey = QStringLiteral("QXSZ");
}

namespace {

DrawnMenuStyle *menuStyle()
{
    static DrawnMenuStyle *style = new DrawnMenuStyle;
    return style;
}

QString itemCaption(const QString &caption, bool nested, const QKeySequence &shortcut)
{
    // Nested items with a shortcut show their caption whole, the shortcut right after it.
    if (nested && !shortcut.isEmpty())
        return caption;
    return DrawnMenuStyle::shortened(caption);
}

QAction *newItem(const QString &no, const QString &caption, const QString &shortcutText, QObject *owner, bool nested)
{
    const QKeySequence shortcut = QKeySequence::fromString(shortcutText);
    auto *item = new QAction(itemCaption(caption, nested, shortcut), owner);
    item->setObjectName(no);
    item->setShortcut(shortcut);
    item->setCheckable(false);
    item->setEnabled(true);
    return item;
}

// Codes are text keys, compared without regard to case as the database does.
QString codeKey(const QString &code)
{
    return code.toUpper();
}

void forEachNode(QTreeWidget *tree, const std::function<void(QTreeWidgetItem *)> &visit)
{
    QList<QTreeWidgetItem *> pending;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        pending << tree->topLevelItem(i);
    // Depth first, in the order the tree shows: parents before their children.
    while (!pending.isEmpty()) {
        QTreeWidgetItem *node = pending.takeFirst();
        visit(node);
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.prepend(node->child(i));
    }
}

}

TDataModule1::GrantedObjects TDataModule1::grantedObjects(const QString &loginNo)
{
    GrantedObjects granted;
    OpenQuery(QStringLiteral(" Select Obj.* from AppObject Obj, UserObject UObj Where Obj.ObjNo = UObj.ObjNo "
                             " And UObj.LoginNo = ? Order By Obj.ObjOrder ASC "),
              ADOQFree, {loginNo});
    for (ADOQFree->first(); !ADOQFree->eof(); ADOQFree->next()) {
        const GrantedObject object{ADOQFree->asString(QStringLiteral("ObjNo")),
                                   ADOQFree->asString(QStringLiteral("ObjCaption")),
                                   ADOQFree->asString(QStringLiteral("ObjShortCut"))};
        // Only a missing parent makes a group; a parent code nobody holds hides the object.
        if (ADOQFree->isNull(QStringLiteral("ObjParentNo")))
            granted.top << object;
        else
            granted.children[codeKey(ADOQFree->asString(QStringLiteral("ObjParentNo")))] << object;
    }
    return granted;
}

void TDataModule1::BuildMainMenu(QMenuBar *menu, const MenuClickHandler &onClick, const QString &loginNo)
{
    menu->clear();
    // The drop-downs of the previous operator go with their items.
    for (QMenu *dropDown : menu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
        dropDown->deleteLater();
    menu->setStyle(menuStyle());
    const GrantedObjects granted = grantedObjects(loginNo);
    // No limit on the number of items: every granted object gets its item.
    QList<QAction *> items;
    for (const GrantedObject &o : granted.top) {
        QAction *item = newItem(o.ObjNo, o.ObjCaption, o.ObjShortCut, menu, false);
        menu->addAction(item);
        items << item;
    }
    // Each object has one parent code, so the walk reaches it once at most,
    // and an object in a parent cycle not at all.
    for (qsizetype j = 0; j < items.size(); ++j) {
        QAction *parent = items[j];
        for (const GrantedObject &o : granted.children.value(codeKey(parent->objectName()))) {
            if (!parent->menu()) {
                auto *dropDown = new QMenu(menu);
                dropDown->setStyle(menuStyle());
                parent->setMenu(dropDown);
            }
            QAction *item = newItem(o.ObjNo, o.ObjCaption, o.ObjShortCut, parent->menu(), true);
            parent->menu()->addAction(item);
            items << item;
        }
    }
    for (QAction *item : std::as_const(items)) {
        if (!item->menu())
            QObject::connect(item, &QAction::triggered, item, [item, onClick] { onClick(item); });
    }
}

void TDataModule1::BuildGroupBar(GroupBar *groupBar, const MenuClickHandler &onClick, const QString &loginNo)
{
    for (int i = groupBar->groupCount() - 1; i >= 0; --i)
        groupBar->removeGroup(i);
    const GrantedObjects granted = grantedObjects(loginNo);
    for (const GrantedObject &g : granted.top) {
        GroupBarGroup *group = groupBar->addGroup(QStringLiteral("RzGroup") + g.ObjNo, g.ObjCaption);
        group->setColor(Qt::white);
        for (const GrantedObject &o : granted.children.value(codeKey(g.ObjNo))) {
            GroupBarItem *item = group->addItem(o.ObjCaption, o.ObjNo);
            QObject::connect(item, &GroupBarItem::clicked, item, [item, onClick] { onClick(item); });
        }
    }
}

void TDataModule1::FillObjectTree(QTreeWidget *nodes, const QString &key)
{
    nodes->clear();
    const TableInfoStruct *info = FindTableInfo(key);
    if (!info)
        throw DbError(QStringLiteral("编号表 TableInfo 中没有 %1 的树形定义").arg(key));
    const QString invalid = QStringLiteral("编号表 TableInfo 中 %1 的树形定义无效").arg(key);
    const QString table = plainIdentifier(key, invalid);
    const QString code = plainIdentifier(info->ObjNo, invalid);
    const QString caption = plainIdentifier(info->ObjCaption, invalid);
    const QString parent = plainIdentifier(info->ObjParentNo, invalid);
    nodes->setSortingEnabled(false);

    struct Row { QString no, text; bool attached = false; };
    QList<Row> rows;
    QList<qsizetype> top;
    QHash<QString, QList<qsizetype>> children;   // by parent code
    OpenQuery(QStringLiteral(" select %1, %2, %4 from %3 order by %1 ").arg(code, caption, table, parent), ADOQFree);
    for (ADOQFree->first(); !ADOQFree->eof(); ADOQFree->next()) {
        const QString no = ADOQFree->asString(code);
        if (ADOQFree->isNull(parent))
            top << rows.size();
        else
            children[codeKey(ADOQFree->asString(parent))] << rows.size();
        rows.append({no, no + TreeSeparator + ADOQFree->asString(caption)});
    }
    const auto attach = [&](qsizetype r, QTreeWidgetItem *under) {
        rows[r].attached = true;
        auto *node = under ? new QTreeWidgetItem(under) : new QTreeWidgetItem(nodes);
        node->setText(0, rows[r].text);
        node->setData(0, Qt::UserRole, rows[r].no);
        return node;
    };
    // Breadth first from the top nodes; a record in a parent cycle is never
    // reached from them, and no record is attached twice, so the walk ends.
    QList<QTreeWidgetItem *> list;
    for (const qsizetype r : std::as_const(top))
        list << attach(r, nullptr);
    for (qsizetype i = 0; i < list.size(); ++i) {
        QTreeWidgetItem *node = list[i];
        for (const qsizetype r : children.value(codeKey(node->data(0, Qt::UserRole).toString()))) {
            if (!rows[r].attached)
                list << attach(r, node);
        }
    }
}

void TDataModule1::LoadUserRights(QTreeWidget *tree, const QString &login)
{
    forEachNode(tree, [](QTreeWidgetItem *node) {
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        node->setCheckState(0, Qt::Unchecked);
    });
    // No login chosen yet: the marks are only cleared.
    if (login.isEmpty())
        return;
    OpenQuery(QStringLiteral(" Select * from UserObject Where LoginNo = ? "), ADOQFree, {login});
    QSet<QString> granted;
    for (ADOQFree->first(); !ADOQFree->eof(); ADOQFree->next())
        granted.insert(ADOQFree->asString(QStringLiteral("ObjNo")).toUpper());
    // Leaves are checked; a group shows the state of its items.
    forEachNode(tree, [&](QTreeWidgetItem *node) {
        if (node->childCount() == 0 && granted.contains(node->data(0, Qt::UserRole).toString().toUpper()))
            node->setCheckState(0, Qt::Checked);
    });
}

void TDataModule1::SaveUserRights(const QString &login, const QStringList &objects)
{
    try {
        Transaction tx(db());
        ExecuteSQL(QStringLiteral(" Delete From UserObject Where LoginNo = ? "), ADOQFree, {login});
        for (const QString &no : objects)
            ExecuteSQL(QStringLiteral(" Insert Into UserObject(LoginNo, ObjNo) Values (?, ?) "), ADOQFree, {login, no});
        // Nobody could give the rights back once no employee may open this window.
        const bool inMenu =
            db().scalar(QStringLiteral("select count(*) from AppObject where ObjNo = ?"), {RightsWindowKey}).toInt() > 0;
        if (inMenu && RightsKeyHolders() == 0) {
            Dialogs::showMessage(QStringLiteral("至少要有一名员工保留授权设置的权限！"));
            return;
        }
        tx.commit();
    } catch (const std::exception &e) {
        Dialogs::error(QStringLiteral("错误描述： ") + errorText(e) + QStringLiteral("\n数据库保存出错，请重试！"));
        return;
    }
    Dialogs::showMessage(QStringLiteral("权限设置成功！"));
}

int TDataModule1::RightsKeyHolders(const QString &besides)
{
    return db().scalar(QStringLiteral("select count(distinct e.empl_no) from UserObject u "
                                      "join employee_master e on e.empl_no = u.LoginNo "
                                      "where u.ObjNo = ? and e.empl_no <> ?"),
                       // Empty, not null: "<> null" would hold for nobody.
                       {RightsWindowKey, besides.isNull() ? QStringLiteral("") : besides})
        .toInt();
}

QStringList TDataModule1::CheckedObjects(QTreeWidget *tree)
{
    QStringList granted;
    // A group whose items are partly granted is stored too: the menu shows
    // an item only under a group the login holds.
    forEachNode(tree, [&](QTreeWidgetItem *node) {
        if (node->checkState(0) != Qt::Unchecked)
            granted << node->data(0, Qt::UserRole).toString();
    });
    return granted;
}
