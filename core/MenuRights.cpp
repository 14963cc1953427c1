#include "DataModule.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>

#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DrawnMenuStyle.h"
#include "platform/ui/GroupBar.h"

namespace {

const QString grantedTop = QStringLiteral(
    " Select Obj.* from AppObject Obj, UserObject UObj Where Obj.ObjNo = UObj.ObjNo And UObj.LoginNo = ? "
    " And Obj.ObjParentNo Is NULL Order By Obj.ObjOrder ASC ");
const QString grantedChildren = QStringLiteral(
    " Select Obj.* from AppObject Obj, UserObject UObj Where Obj.ObjNo = UObj.ObjNo And UObj.LoginNo = ? "
    " And Obj.ObjParentNo = ? Order By Obj.ObjOrder ASC ");

DrawnMenuStyle *menuStyle()
{
    static DrawnMenuStyle *style = new DrawnMenuStyle;
    return style;
}

QString itemCaption(const Dataset &q, bool nested, const QKeySequence &shortcut)
{
    const QString caption = q.asString(QStringLiteral("ObjCaption"));
    // Nested items with a shortcut show their caption whole, the shortcut right after it.
    if (nested && !shortcut.isEmpty())
        return caption;
    return DrawnMenuStyle::shortened(caption);
}

QAction *newItem(const Dataset &q, QObject *owner, bool nested)
{
    const QKeySequence shortcut = QKeySequence::fromString(q.asString(QStringLiteral("ObjShortCut")));
    auto *item = new QAction(itemCaption(q, nested, shortcut), owner);
    item->setObjectName(q.asString(QStringLiteral("ObjNo")));
    item->setShortcut(shortcut);
    item->setCheckable(false);
    item->setEnabled(true);
    return item;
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

void TDataModule1::BuildMainMenu(QMenuBar *menu, const MenuClickHandler &onClick, const QString &loginNo)
{
    menu->clear();
    // The drop-downs of the previous operator go with their items.
    for (QMenu *dropDown : menu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
        dropDown->deleteLater();
    menu->setStyle(menuStyle());
    // No limit on the number of items: every granted object gets its item.
    QList<QAction *> items;
    OpenQuery(grantedTop, ADOQFree, {loginNo});
    for (ADOQFree->first(); !ADOQFree->eof(); ADOQFree->next()) {
        QAction *item = newItem(*ADOQFree, menu, false);
        menu->addAction(item);
        items << item;
    }
    for (qsizetype j = 0; j < items.size(); ++j) {
        QAction *parent = items[j];
        OpenQuery(grantedChildren, ADOQFree, {loginNo, parent->objectName()});
        for (ADOQFree->first(); !ADOQFree->eof(); ADOQFree->next()) {
            if (!parent->menu()) {
                auto *dropDown = new QMenu(menu);
                dropDown->setStyle(menuStyle());
                parent->setMenu(dropDown);
            }
            QAction *item = newItem(*ADOQFree, parent->menu(), true);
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
    OpenQuery(grantedTop, ADOQFree, {loginNo});
    for (ADOQFree->first(); !ADOQFree->eof(); ADOQFree->next()) {
        GroupBarGroup *group = groupBar->addGroup(QStringLiteral("RzGroup") + ADOQFree->asString(QStringLiteral("ObjNo")),
                                                  ADOQFree->asString(QStringLiteral("ObjCaption")));
        group->setColor(Qt::white);
    }
    for (int i = 0; i < groupBar->groupCount(); ++i) {
        GroupBarGroup *group = groupBar->group(i);
        OpenQuery(grantedChildren, ADOQFree, {loginNo, group->objectName().mid(7)});
        for (ADOQFree->first(); !ADOQFree->eof(); ADOQFree->next()) {
            GroupBarItem *item = group->addItem(ADOQFree->asString(QStringLiteral("ObjCaption")),
                                                ADOQFree->asString(QStringLiteral("ObjNo")));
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

    auto addRows = [&](QTreeWidgetItem *under) {
        for (ADOQFree->first(); !ADOQFree->eof(); ADOQFree->next()) {
            const QString no = ADOQFree->asString(code);
            auto *node = under ? new QTreeWidgetItem(under) : new QTreeWidgetItem(nodes);
            node->setText(0, no + TreeSeparator + ADOQFree->asString(caption));
            node->setData(0, Qt::UserRole, no);
        }
    };
    OpenQuery(QStringLiteral(" select %1, %2 from %3 where %4 is null order by %1 ").arg(code, caption, table, parent),
              ADOQFree);
    addRows(nullptr);
    // Breadth first over a list that grows as children are added; a record in
    // a parent cycle is never reached from a top node, so the walk ends.
    QList<QTreeWidgetItem *> list;
    for (int i = 0; i < nodes->topLevelItemCount(); ++i)
        list << nodes->topLevelItem(i);
    for (qsizetype i = 0; i < list.size(); ++i) {
        QTreeWidgetItem *node = list[i];
        OpenQuery(QStringLiteral(" select %1, %2 from %3 where %4 = ? order by %1 ").arg(code, caption, table, parent),
                  ADOQFree, {node->data(0, Qt::UserRole)});
        addRows(node);
        for (int c = 0; c < node->childCount(); ++c)
            list << node->child(c);
    }
}

void TDataModule1::LoadUserRights(QTreeWidget *tree, const QString &login)
{
    forEachNode(tree, [](QTreeWidgetItem *node) {
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        node->setCheckState(0, Qt::Unchecked);
    });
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

void TDataModule1::SaveUserRights(QTreeWidget *tree, const QString &login)
{
    try {
        Transaction tx(db());
        ExecuteSQL(QStringLiteral(" Delete From UserObject Where LoginNo = ? "), ADOQFree, {login});
        QList<QString> granted;
        forEachNode(tree, [&](QTreeWidgetItem *node) {
            if (node->checkState(0) != Qt::Unchecked)
                granted << node->data(0, Qt::UserRole).toString();
        });
        // A group whose items are partly granted is stored too: the menu shows
        // an item only under a group the login holds.
        for (const QString &no : std::as_const(granted))
            ExecuteSQL(QStringLiteral(" Insert Into UserObject(LoginNo, ObjNo) Values (?, ?) "), ADOQFree, {login, no});
        tx.commit();
    } catch (const std::exception &e) {
        Dialogs::error(QStringLiteral("错误描述： ") + errorText(e) + QStringLiteral("\n数据库保存出错，请重试！"));
        return;
    }
    Dialogs::showMessage(QStringLiteral("权限设置成功！"));
}
