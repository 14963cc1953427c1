#pragma once

#include <QString>
#include <QStringList>

class Connection;

// The checks and the delete of the account-item tree, without widgets.
namespace AccountItemRecord {

// Why the item's code may not change (receipt or issue lines were booked on
// it), or an empty text when it may.
QString codeChangeRefusal(Connection &db, const QString &oldCode);

// Deletes the items, a node and its subtree, in one transaction; throws
// DbError with the refusal when one of them has cost records, and then no
// item is deleted.
void deleteItems(Connection &db, const QStringList &codes);

}
