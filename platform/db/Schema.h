#pragma once

#include "SqlDialect.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class Connection;
class Transaction;

// Told how the growing of a database goes, for a window that shows it.
class SchemaProgress
{
public:
    virtual ~SchemaProgress() = default;
    // What the database is held by while a program waits for it.
    enum class Holder
    {
        Upgrade,   // another program grows it
        Counter,   // another program's save, or one stopped inside it: no upgrade runs
    };
    // Called every moment while this program waits for another one.
    virtual void waiting(Holder holder) = 0;
    // Work that takes a while on a database of years is about to start: the
    // step-th (from 0) of `steps`, and what it builds. Called once more with
    // step == steps and no text when all is done.
    virtual void step(const QString &what, int step, int steps) = 0;
    // Called every tenth of a second or so while the step's statements run.
    virtual void working() {}
};

struct ColumnDef
{
    QString name;
    ColumnType type = ColumnType::Text;
    int size = 0;               // text: longest value allowed (0: no limit)
    int scale = 4;              // money: decimals kept
    QVariant defaultValue;      // a constant of the program's own, never operator input
    bool notNull = false;
    // The schema version that added the column to an older database. Such a
    // column comes with its table when the table is created, and otherwise
    // only through that version's upgrade step, never by growing.
    QString since;
    // The table whose key this column holds a copy of: when that key changes,
    // the column follows it (see Schema::followers()).
    QString follows;
};

// A column of a declared table, named by both.
struct TableColumn
{
    QString table;
    ColumnDef column;
};

struct TableDef
{
    QString name;
    QList<ColumnDef> columns;
    QStringList primaryKey;
    QList<QStringList> indexes;
    // What the table holds, in the shop's words: the upgrade's window names
    // its steps on the table by it ("计算", "整理" or "建立…的查询索引"), so a
    // table with indexes, kept rows or rows in its key's tree has one.
    QString caption;
    // A table kept by triggers from other tables: the statements that compute
    // its rows from theirs, for a database that had rows before the triggers.
    std::function<QStringList(const SqlDialect &)> fill;
    // Rows kept in the tree of the primary key where the engine can: a row
    // found and changed by its key then costs one tree, not the key's and the
    // rows' own, and an index that begins with the whole key, which only
    // carried the row along with the key, is not made there.
    bool clustered = false;
};

// Keeps a table that TableDef::fill computes in step with a change of the
// rows of `table`: the statements run after each changed row, "new." and
// "old." naming it, in the transaction that changed it.
struct TriggerDef
{
    QString name;
    QString table;
    TriggerEvent event = TriggerEvent::Insert;
    QStringList columns;    // an update fires only when one of them is set (none: any)
    std::function<QStringList(const SqlDialect &)> statements;
    bool deferred = false;  // see SqlDialect::createTriggerStatements
    // The rows the statements can change anything for (empty: every row):
    // the others skip them whole, which is cheaper than statements that find
    // nothing to do.
    QString condition;
};

// The tables and seed rows of the program. Each folder of the program declares
// its own tables once, through its own registration function. At every start
// the database is grown to the declarations; a new database also gets the
// seed rows, in the order they were added.
class Schema
{
public:
    static Schema &instance();

    // True the first time a folder registers, so its function can be called
    // by every folder that needs it.
    bool claim(const QString &folder);
    void addTable(TableDef table);
    void addSeed(std::function<void(Connection &)> seed);

    // What the planner is told of an index of a shop of years where the
    // engine plans on statistics but never gathers them: the embedded file is
    // never analysed, and on the engine's default guesses a condition on a
    // kind or a mark, which holds a third of the bills, would be read through
    // its index rather than a month's time. In the engine's own form: the
    // table's rows, then for each leading run of the index's columns the
    // rows one value of them holds. `columns` are the index's, or the key's
    // for the key's own tree, as "a, b". Growing gives every such index of
    // the file that has none its statistics; those the file has stay.
    struct IndexStatistics
    {
        QString columns;
        QString rows;
    };
    void addStatistics(const QString &table, const QList<IndexStatistics> &indexes);
    void addTrigger(TriggerDef trigger);
    // What a row of a kept table's source puts in or takes out, given "new"
    // or "old" as the row's name.
    using RowStatements = std::function<QStringList(const QString &row)>;
    // SQL that is true for the row (named as for RowStatements) when it can
    // change the kept table.
    using RowCondition = std::function<QString(const QString &row)>;
    // The triggers "<prefix>_insert", "_delete" and "_update" on `table`: an
    // inserted row adds, a deleted one takes away, and an update of one of
    // the columns takes the old row away and adds the new one. With a
    // condition, only rows that meet it run them (an update: the old or the
    // new one).
    void addRowTriggers(const QString &prefix, const QString &table, const QStringList &updateColumns,
                        const RowStatements &takeAway, const RowStatements &add, const RowCondition &concerns = {},
                        bool deferred = false);

    // RowStatements whose text depends on the engine (its date functions).
    using DialectRowStatements = std::function<QStringList(const SqlDialect &, const QString &row)>;
    void addDialectRowTriggers(const QString &prefix, const QString &table, const QStringList &updateColumns,
                               const DialectRowStatements &takeAway, const DialectRowStatements &add,
                               const RowCondition &concerns = {}, bool deferred = false);

    // The row triggers "<prefix>_insert", "_delete" and "_update" on `table`
    // that an earlier build made and this one no longer does (one that books
    // differently has taken a new name): a database that still has them loses
    // them at its next start, before the tables they kept are computed again.
    void retireRowTriggers(const QString &prefix, const QString &table);
    // A kept table an earlier build made and this one no longer reads: a
    // database that still has it loses it at its next start (its triggers
    // retired with retireRowTriggers), rather than keeping sums nobody updates.
    void retireTable(const QString &name);

    const QList<TableDef> &tables() const { return m_tables; }
    const QList<TriggerDef> &triggers() const { return m_triggers; }
    const TableDef *table(const QString &name) const;
    // True for a table kept by triggers (TableDef::fill): its rows are computed,
    // never entered.
    bool isKept(const QString &name) const;
    QStringList createStatements(const SqlDialect &dialect, const TableDef &table) const;
    QString addColumnStatement(const SqlDialect &dialect, const QString &table, const ColumnDef &column) const;
    // Named after its table and columns, so that a database lacking it can be told.
    static QString indexName(const QString &table, const QStringList &columns);

    // Creates what the database lacks, in one transaction and never touching
    // a row (on the server the columns of tables not kept by triggers come
    // first, in a short transaction of their own, so that the other counters
    // read their tables while the rest is computed): missing tables, columns
    // without a version, indexes, triggers, and
    // whole number columns widened where they are now declared floating. A
    // database without any declared table is new: it gets every table whole
    // and then the seed rows. Tables kept by triggers are the exception: one
    // that is new to the database, lacks a column, or is written by a trigger
    // the database lacks (or by a retired one it still has) is computed
    // afresh from its sources, and so is every kept table computed from it;
    // the other kept tables are left alone. A trigger whose text the database
    // keeps otherwise than declared is made again, its kept table left as it
    // is (see grow's body). A second program growing the same database at the
    // same time waits for the first to finish (and tells the progress so),
    // then finds nothing left to do. Meanwhile the other programs' saves wait
    // for it, and are refused with a message that says so when it outlasts
    // their wait (UpgradeMarker). A database found as declared is only read:
    // no transaction, no lock. Throws DbError; nothing of the transaction
    // that failed is kept then.
    void grow(Connection &db, SchemaProgress *progress = nullptr) const;

    // The columns declared with the version, in declaration order.
    QList<TableColumn> columnsSince(const QString &version) const;
    // The statements that add the columns of the version that the database
    // lacks. A table that is missing altogether still gets its statements,
    // which then fail: a version step never half succeeds.
    QStringList upgradeStatements(Connection &db, const QString &version) const;
    // The value as the column of a declared table keeps it: an amount rounded
    // half away from zero to the column's decimals, as a Money value, so both
    // engines store the same. Anything else, and columns not declared, as given.
    QVariant stored(const QString &table, const QString &column, const QVariant &value) const;
    // The decimals an amount column keeps; -1 for any other column, and for
    // columns not declared. With storedAmount(), what stored() does for a
    // writer that looks each column up once, not at every row.
    int amountScale(const QString &table, const QString &column) const;
    static QVariant storedAmount(int scale, const QVariant &value);
    // The columns that follow the key of the table when it changes.
    QList<TableColumn> followers(const QString &keyTable) const;

private:
    // Where growing changes the database: each statement runs, or, while
    // only looking whether the database is as declared, is noted as due.
    class Changes;
    void beginGrowing(Connection &db, std::optional<Transaction> &tx, SchemaProgress *progress) const;
    void alterFirst(Connection &db, SchemaProgress *progress) const;
    // What grow() changes inside its transaction; while looking, nothing
    // but whether there is anything to change (true), without a lock.
    bool growTo(Connection &db, SchemaProgress *progress, Changes &changes) const;
    // Adds the columns of the table the database lacks and widens those
    // declared floating; true when a column was added.
    bool alterColumns(Changes &changes, const TableDef &table, const QHash<QString, QString> &columns) const;
    QString columnSql(const SqlDialect &dialect, const ColumnDef &column) const;
    QString createIndexStatement(const SqlDialect &dialect, const TableDef &table, const QStringList &index) const;
    static bool isClustered(const SqlDialect &dialect, const TableDef &table);
    static bool makesIndex(const SqlDialect &dialect, const TableDef &table, const QStringList &index);
    void recluster(Connection &db, const TableDef &table, const QHash<QString, QString> &columns) const;
    void writeStatistics(Connection &db, Changes &changes) const;
    QStringList m_folders;
    QList<TableDef> m_tables;
    QList<std::function<void(Connection &)>> m_seeds;
    QList<TriggerDef> m_triggers;
    QList<std::pair<QString, QString>> m_retired;   // trigger name, table
    QStringList m_retiredTables;
    QList<std::pair<QString, IndexStatistics>> m_statistics;   // table, index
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
inline ColumnDef since(QString version, ColumnDef c) { c.since = std::move(version); return c; }
inline ColumnDef follows(QString keyTable, ColumnDef c) { c.follows = std::move(keyTable); return c; }
