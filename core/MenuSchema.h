#pragma once

#include <QList>
#include <QString>

// One row of the shop's menu: a group (no parent) or a window key under it.
struct MenuObject
{
    QString ObjNo;
    QString ObjParentNo;   // empty for a group
    QString ObjCaption;
    QString ObjShortCut;
    int ObjOrder = 0;
};

// The menu a new database starts with: every window key of the program,
// grouped as the counter staff find them.
const QList<MenuObject> &shopMenuObjects();

// Adds AppObject and UserObject to the schema, with the menu and a first
// administrator who holds every right. Called by registerCoreSchema().
void registerMenuSchema();
