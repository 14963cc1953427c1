#pragma once

#include "SqlDialect.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class Connection;

struct ColumnDef
{
    QString name;
    ColumnType type = ColumnType::Text;
    int size = 0;               // text: longest value allowed (0: no limit)
    int scale = 4;              // money: decimals kept
    QVariant defaultValue;      // a constant of the program's own, never operator input
    bool notNull = false;
};

struct TableDef
{
    QString name;
    QList<ColumnDef> columns;
    QStringList primaryKey;
    QList<QStringList> indexes;
};

// The tables and seed rows of a new database. Each folder of the program adds
// its own tables once, through its own registration function; a new database
// gets all of them and then the seed rows, in the order they were added.
class Schema
{
public:
    static Schema &instance();

    // True the first time a folder registers, so its function can be called
    // by every folder that needs it.
    bool claim(const QString &folder);
    void addTable(TableDef table);
    void addSeed(std::function<void(Connection &)> seed);

    const QList<TableDef> &tables() const { return m_tables; }
    const TableDef *table(const QString &name) const;
    QStringList createStatements(const SqlDialect &dialect, const TableDef &table) const;
    QString addColumnStatement(const SqlDialect &dialect, const QString &table, const ColumnDef &column) const;

    // Creates every table and runs the seeds, in one transaction.
    void create(Connection &db) const;
    // A database is new when it has no table of the first folder registered.
    bool isCreated(Connection &db) const;

private:
    QString columnSql(const SqlDialect &dialect, const ColumnDef &column) const;
    QStringList m_folders;
    QList<TableDef> m_tables;
    QList<std::function<void(Connection &)>> m_seeds;
};

// Short builders for table definitions.
inline ColumnDef textCol(const QString &name, int size = 0) { return {name, ColumnType::Text, size}; }
inline ColumnDef memoCol(const QString &name) { return {name, ColumnType::Memo}; }
inline ColumnDef intCol(const QString &name) { return {name, ColumnType::Integer}; }
inline ColumnDef floatCol(const QString &name) { return {name, ColumnType::Float}; }
inline ColumnDef moneyCol(const QString &name, int scale = 4) { return {name, ColumnType::Money, 0, scale}; }
inline ColumnDef dateCol(const QString &name) { return {name, ColumnType::DateTime}; }
inline ColumnDef boolCol(const QString &name) { return {name, ColumnType::Bool}; }
inline ColumnDef blobCol(const QString &name) { return {name, ColumnType::Blob}; }
inline ColumnDef autoCol(const QString &name) { return {name, ColumnType::AutoId}; }
inline ColumnDef withDefault(ColumnDef c, QVariant v) { c.defaultValue = std::move(v); return c; }
