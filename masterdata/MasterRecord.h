#pragma once

#include <QString>
#include <QVariantList>

class Connection;
class Dataset;

// The deciding and writing shared by the master data windows, without widgets.
namespace MasterRecord {

// True when the select returns a row.
bool found(Connection &db, const QString &select, const QVariantList &params);

// Points every column declared to follow the table's key from the old code
// to the new one. Which columns follow is each table owner's declaration:
// documents that record history keep the code they were written with.
void repoint(Connection &db, const QString &table, const QString &oldKey, const QString &newKey);

// Writes the entry row of the table in one transaction: when an existing
// record's key changed, the columns that follow it go first. Throws DbError;
// nothing is written then, and the entry is still in edit with what was typed.
void save(Connection &db, Dataset &entry, const QString &table, const QString &keyField);

}
