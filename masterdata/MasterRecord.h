#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

class Connection;
class Dataset;

// A column of another table that names a master record by its code.
struct KeyReference
{
    QString table;
    QString column;
};

// The deciding and writing shared by the master data windows, without widgets.
namespace MasterRecord {

// True when the select returns a row.
bool found(Connection &db, const QString &select, const QVariantList &params);

// Points every existing reference from the old code to the new one. Tables
// that this database does not have yet are skipped.
void repoint(Connection &db, const QList<KeyReference> &references, const QString &oldKey, const QString &newKey);

// Writes the entry row in one transaction: when an existing record's key
// changed, its references follow first. Throws DbError; nothing is written then.
void save(Connection &db, Dataset &entry, const QString &keyField, const QList<KeyReference> &references);

// Everything that names a customer, a goods item or an employee by code and
// must follow a changed code. Documents that record history keep the code
// they were written with, except the bills of a customer.
QList<KeyReference> customerReferences();
QList<KeyReference> goodsReferences();
QList<KeyReference> employeeReferences();

}
