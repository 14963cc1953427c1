#include "Schema.h"

#include "Connection.h"
#include "Dataset.h"
#include "DbError.h"
#include "Money.h"
#include "UpgradeMarker.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <stdexcept>

class Schema::Changes
{
public:
    Changes(Connection &db, bool looking) : m_db(db), m_looking(looking) {}
    bool looking() const { return m_looking; }
    bool due() const { return m_due; }
    const SqlDialect &dialect() const { return m_db.dialect(); }
    void exec(const QString &sql, const QVariantList &params = {})
    {
        m_due = true;
        if (!m_looking)
            m_db.exec(sql, params);
    }

private:
    Connection &m_db;
    const bool m_looking;
    bool m_due = false;
};

Schema &Schema::instance()
{
    static Schema schema;
    return schema;
}

bool Schema::claim(const QString &folder)
{
    if (m_folders.contains(folder))
        return false;
    m_folders << folder;
    return true;
}

void Schema::addTable(TableDef table)
{
    for (const TableDef &t : m_tables)
        if (t.name.compare(table.name, Qt::CaseInsensitive) == 0)
            throw DbError(QStringLiteral("table %1 defined twice").arg(table.name));
    m_tables << std::move(table);
}

void Schema::addSeed(std::function<void(Connection &)> seed)
{
    m_seeds << std::move(seed);
}

void Schema::addStatistics(const QString &table, const QList<IndexStatistics> &indexes)
{
    for (const IndexStatistics &index : indexes)
        m_statistics.append({table, index});
}

void Schema::writeStatistics(Connection &db, Changes &changes) const
{
    if (db.engine() != Engine::Sqlite || m_statistics.isEmpty())
        return;
    // The engine makes its table of statistics at its first analysis: of
    // its own catalogue here, a few rows, never of a shop's bills.
    if (db.scalar(QStringLiteral("select count(*) from sqlite_master where name = 'sqlite_stat1'")).toInt() == 0) {
        changes.exec(QStringLiteral("analyze sqlite_schema"));
        if (changes.looking())
            return;
    }
    QSet<QString> held;
    for (const QString &index : Dataset::firstColumn(db, QStringLiteral("select lower(tbl || '.' || idx) from sqlite_stat1 "
                                                                          "where idx is not null")))
        held.insert(index);
    bool written = false;
    for (const auto &[tableName, index] : m_statistics) {
        const TableDef *t = table(tableName);
        if (!t)
            throw DbError(QStringLiteral("statistics of the undeclared table %1").arg(tableName));
        const QStringList columns = index.columns.split(QStringLiteral(", "));
        const bool key = columns == t->primaryKey;
        if (!key && !t->indexes.contains(columns))
            throw DbError(QStringLiteral("statistics of an undeclared index of %1: %2").arg(tableName, index.columns));
        if (!key && !makesIndex(db.dialect(), *t, columns))
            continue;
        // The key's own tree: the table itself where its rows lie in it,
        // else the index the engine made for the key.
        const QString name = !key ? indexName(t->name, columns)
            : isClustered(db.dialect(), *t) ? t->name
                                              : QStringLiteral("sqlite_autoindex_%1_1").arg(t->name);
        if (held.contains((t->name + QLatin1Char('.') + name).toLower()))
            continue;
        changes.exec(QStringLiteral("insert into sqlite_stat1 (tbl, idx, stat) values (?, ?, ?)"),
                     {t->name, name, index.rows});
        written = true;
    }
    // Read again by the engine, which otherwise keeps what it read at the start.
    if (written)
        changes.exec(QStringLiteral("analyze sqlite_schema"));
}

void Schema::addTrigger(TriggerDef trigger)
{
    m_triggers << std::move(trigger);
}

void Schema::addRowTriggers(const QString &prefix, const QString &table, const QStringList &updateColumns,
                            const RowStatements &takeAway, const RowStatements &add, const RowCondition &concerns,
                            bool deferred)
{
    addDialectRowTriggers(
        prefix, table, updateColumns, [takeAway](const SqlDialect &, const QString &row) { return takeAway(row); },
        [add](const SqlDialect &, const QString &row) { return add(row); }, concerns, deferred);
}

void Schema::addDialectRowTriggers(const QString &prefix, const QString &table, const QStringList &updateColumns,
                                   const DialectRowStatements &takeAway, const DialectRowStatements &add,
                                   const RowCondition &concerns, bool deferred)
{
    const QString n = QStringLiteral("new"), o = QStringLiteral("old");
    const auto condition = [&concerns](const QString &row) {
        return concerns ? QStringLiteral("(%1)").arg(concerns(row)) : QString();
    };
    const QString either = concerns ? QStringLiteral("(%1 or %2)").arg(condition(o), condition(n)) : QString();
    addTrigger({prefix + QStringLiteral("_insert"), table, TriggerEvent::Insert, {},
                [add, n](const SqlDialect &d) { return add(d, n); }, deferred, condition(n)});
    addTrigger({prefix + QStringLiteral("_delete"), table, TriggerEvent::Delete, {},
                [takeAway, o](const SqlDialect &d) { return takeAway(d, o); }, deferred, condition(o)});
    addTrigger({prefix + QStringLiteral("_update"), table, TriggerEvent::Update, updateColumns,
                [takeAway, add, n, o](const SqlDialect &d) { return takeAway(d, o) + add(d, n); }, deferred,
                either});
}

void Schema::retireRowTriggers(const QString &prefix, const QString &table)
{
    for (const char *event : {"_insert", "_delete", "_update"})
        m_retired.append({prefix + QLatin1String(event), table});
}

void Schema::retireTable(const QString &name)
{
    m_retiredTables << name;
}

const TableDef *Schema::table(const QString &name) const
{
    for (const TableDef &t : m_tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

bool Schema::isKept(const QString &name) const
{
    const TableDef *t = table(name);
    return t && t->fill;
}

QString Schema::columnSql(const SqlDialect &dialect, const ColumnDef &c) const
{
    const QString name = dialect.quoteIdentifier(c.name);
    QString sql = name + QLatin1Char(' ') + dialect.columnType(c.type, c.size, c.scale);
    if (c.notNull)
        sql += QStringLiteral(" not null");
    if (c.defaultValue.isValid()) {
        QString literal;
        if (c.type == ColumnType::Bool)
            literal = dialect.boolLiteral(c.defaultValue.toBool());
        else if (c.defaultValue.typeId() == QMetaType::QString)
            literal = QLatin1Char('\'') + c.defaultValue.toString().replace(QLatin1Char('\''), QStringLiteral("''"))
                + QLatin1Char('\'');
        else
            literal = c.defaultValue.toString();
        sql += QStringLiteral(" default ") + literal;
    }
    if ((c.type == ColumnType::Text) && c.size > 0)
        sql += QStringLiteral(" check (length(%1) <= %2)").arg(name).arg(c.size);
    return sql;
}

QString Schema::indexName(const QString &table, const QStringList &columns)
{
    // The server keeps names in lower case and cuts them at 63 characters.
    return (QStringLiteral("ix_") + table + QLatin1Char('_') + columns.join(QLatin1Char('_'))).toLower().left(63);
}

QString Schema::createIndexStatement(const SqlDialect &dialect, const TableDef &table, const QStringList &index) const
{
    QStringList cols;
    for (const QString &k : index)
        cols << dialect.quoteIdentifier(k);
    return QStringLiteral("create index %1 on %2 (%3)")
        .arg(dialect.quoteIdentifier(indexName(table.name, index)), dialect.quoteIdentifier(table.name),
             cols.join(QStringLiteral(", ")));
}

bool Schema::isClustered(const SqlDialect &dialect, const TableDef &table)
{
    return table.clustered && !table.primaryKey.isEmpty() && !dialect.clusteredTableClause().isEmpty();
}

bool Schema::makesIndex(const SqlDialect &dialect, const TableDef &table, const QStringList &index)
{
    if (!isClustered(dialect, table) || index.size() < table.primaryKey.size())
        return true;
    for (int i = 0; i < table.primaryKey.size(); ++i)
        if (index[i].compare(table.primaryKey[i], Qt::CaseInsensitive) != 0)
            return true;
    return false;
}

QStringList Schema::createStatements(const SqlDialect &dialect, const TableDef &table) const
{
    QStringList parts;
    for (const ColumnDef &c : table.columns)
        parts << columnSql(dialect, c);
    if (!table.primaryKey.isEmpty()) {
        QStringList keys;
        for (const QString &k : table.primaryKey)
            keys << dialect.quoteIdentifier(k);
        parts << QStringLiteral("primary key (%1)").arg(keys.join(QStringLiteral(", ")));
    }
    QStringList statements;
    statements << QStringLiteral("create table %1 (%2)")
                          .arg(dialect.quoteIdentifier(table.name), parts.join(QStringLiteral(", ")))
            + (isClustered(dialect, table) ? dialect.clusteredTableClause() : QString());
    for (const QStringList &index : table.indexes)
        if (makesIndex(dialect, table, index))
            statements << createIndexStatement(dialect, table, index);
    return statements;
}

// A table an earlier build kept apart from its key: its rows move, as they
// are, into the key's tree, in key order. Its old indexes go with the old
// table; the triggers of other tables name it and find the new one.
void Schema::recluster(Connection &db, const TableDef &table, const QHash<QString, QString> &columns) const
{
    const SqlDialect &dialect = db.dialect();
    QStringList kept, key;
    for (const ColumnDef &c : table.columns)
        if (columns.contains(c.name.toLower()))
            kept << dialect.quoteIdentifier(c.name);
    for (const QString &k : table.primaryKey)
        key << dialect.quoteIdentifier(k);
    const QString name = dialect.quoteIdentifier(table.name), list = kept.join(QStringLiteral(", "));
    const QString copy = QStringLiteral("temp.quom_reclustered");
    db.exec(QStringLiteral("create table %1 as select %2 from %3 order by %4")
                .arg(copy, list, name, key.join(QStringLiteral(", "))));
    db.exec(QStringLiteral("drop table %1").arg(name));
    for (const QString &statement : createStatements(dialect, table))
        db.exec(statement);
    db.exec(QStringLiteral("insert into %1 (%2) select %2 from %3").arg(name, list, copy));
    db.exec(QStringLiteral("drop table %1").arg(copy));
}

QString Schema::addColumnStatement(const SqlDialect &dialect, const QString &table, const ColumnDef &column) const
{
    return QStringLiteral("alter table %1 add column %2").arg(dialect.quoteIdentifier(table), columnSql(dialect, column));
}

namespace {
bool containsName(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

bool isWholeNumberType(const QString &type)
{
    return type == QLatin1String("integer") || type == QLatin1String("smallint") || type == QLatin1String("bigint");
}
}

namespace {
// The kept tables a text of SQL names after one of the words (a pattern of
// alternatives): the tables a trigger writes ("into", "update", "delete
// from"), or that a fill reads ("from", "join"). A name read where it is only
// written counts too: a table computed once more than needed is still right.
QStringList keptNamed(const QString &text, const QList<TableDef> &tables, const QString &words)
{
    QStringList out;
    for (const TableDef &t : tables) {
        if (!t.fill)
            continue;
        const QRegularExpression named(
            QStringLiteral("\\b(%1)\\s+[\"\\[]?%2[\"\\]]?(?![\\w])").arg(words, QRegularExpression::escape(t.name)),
            QRegularExpression::CaseInsensitiveOption);
        if (named.match(text).hasMatch())
            out << t.name;
    }
    return out;
}

const QString Writes = QStringLiteral("into|update|from");
const QString Reads = QStringLiteral("from|join");

// Taken by the program that grows a server's database, for its transaction:
// a second one started meanwhile waits here rather than making the same
// tables at the same time.
constexpr qint64 UpgradeLock = UpgradeMarker::ServerLock;
// How long the embedded engine waits for the file at a time while another
// program holds it, between the progress's reports that it waits.
constexpr int WaitStepMs = 250;
}

void Schema::beginGrowing(Connection &db, std::optional<Transaction> &tx, SchemaProgress *progress) const
{
    const auto wait = [&db, progress] {
        // Saves hold the file, or share the server's lock, as an upgrade
        // does: the window says which the start waits for.
        if (progress)
            progress->waiting(UpgradeMarker::upgradeHolds(db) ? SchemaProgress::Holder::Upgrade
                                                              : SchemaProgress::Holder::Counter);
        QThread::msleep(WaitStepMs);
    };
    if (db.engine() == Engine::Sqlite) {
        // The write lock is taken at the start of the transaction; another
        // program's upgrade holds it for as long as it computes.
        const QVariant usual = db.scalar(QStringLiteral("pragma busy_timeout"));
        db.exec(QStringLiteral("pragma busy_timeout = %1").arg(WaitStepMs));
        for (;;) {
            try {
                tx.emplace(db);
                break;
            } catch (const DbError &e) {
                if (!e.passing())
                    throw;
            }
            wait();
        }
        db.exec(QStringLiteral("pragma busy_timeout = %1").arg(usual.toInt()));
        return;
    }
    tx.emplace(db);
    // An upgrade of years waits for the rows the counters' saves hold, and
    // pauses while its window is drawn: neither refuses it.
    db.allowLongPauses();
    while (!db.scalar(QStringLiteral("select pg_try_advisory_xact_lock(cast(? as bigint))"), {UpgradeLock}).toBool())
        wait();
}

bool Schema::alterColumns(Changes &changes, const TableDef &t, const QHash<QString, QString> &columns) const
{
    const SqlDialect &dialect = changes.dialect();
    bool added = false;
    for (const ColumnDef &c : t.columns) {
        const auto found = columns.constFind(c.name.toLower());
        if (found == columns.cend()) {
            if (c.since.isEmpty()) {
                changes.exec(addColumnStatement(dialect, t.name, c));
                added = true;
            }
        } else if (c.type == ColumnType::Float && isWholeNumberType(found.value())) {
            // A count declared whole by an earlier build that now holds
            // fractions: every whole number it holds fits the new type.
            const QString widen =
                dialect.widenColumnStatement(t.name, c.name, dialect.columnType(c.type, c.size, c.scale));
            if (!widen.isEmpty())
                changes.exec(widen);
        }
    }
    return added;
}

void Schema::alterFirst(Connection &db, SchemaProgress *progress) const
{
    // On the server a column added or widened locks its table against
    // readers until the commit: in the upgrade's one transaction the other
    // counters could not open a window for as long as it computes. Each such
    // change stands on its own (the next start finds it made), so they are
    // committed first, in a short transaction of their own; the tables kept
    // by triggers wait for the upgrade proper, where a column they gain
    // makes them computed again.
    std::optional<Transaction> tx;
    beginGrowing(db, tx, progress);
    Changes changes(db, false);
    const QStringList present = db.tableNames();
    for (const TableDef &t : m_tables)
        if (!t.fill && containsName(present, t.name))
            alterColumns(changes, t, db.columnTypes(t.name));
    tx->commit();
}

void Schema::grow(Connection &db, SchemaProgress *progress) const
{
    for (const TableDef &t : m_tables)
        for (const ColumnDef &c : t.columns)
            if (!c.follows.isEmpty() && !table(c.follows))
                throw DbError(QStringLiteral("column %1.%2 follows the undeclared table %3").arg(t.name, c.name, c.follows));

    // Every start grows the database: one that finds it as declared only
    // reads the catalogue, and takes neither the write lock nor the upgrade's
    // lock, so the other counters' saves go on meanwhile. What it read is
    // read again under the lock when there is anything to do.
    {
        Changes looking(db, true);
        if (!growTo(db, nullptr, looking))
            return;
    }
    UpgradeMarker::Growing growing(db);
    if (db.engine() == Engine::Postgres)
        alterFirst(db, progress);
    std::optional<Transaction> tx;
    beginGrowing(db, tx, progress);
    growing.markUnderway();
    Changes changes(db, false);
    growTo(db, progress, changes);
    tx->commit();
}

bool Schema::growTo(Connection &db, SchemaProgress *progress, Changes &changes) const
{
    const SqlDialect &dialect = db.dialect();
    if (db.engine() == Engine::Postgres && !changes.looking())
        db.exec(QStringLiteral("create extension if not exists citext"));
    const QStringList present = db.tableNames();
    bool isNew = true;
    for (const TableDef &t : m_tables)
        if (containsName(present, t.name))
            isNew = false;
    const QStringList indexes = isNew ? QStringList() : db.indexNames();
    const QHash<QString, QString> triggers = isNew ? QHash<QString, QString>() : db.triggerTexts();
    const QStringList clustered = isNew ? QStringList() : db.clusteredTableNames();

    // What takes a while on a database with years of rows: indexes made over
    // them, tables laid out again, kept tables computed. Done after the
    // quick changes, each reported to the progress.
    struct Work
    {
        QString what;
        std::function<void()> run;
    };
    QList<Work> work;
    QStringList refill;   // kept tables to compute afresh
    const auto refillTable = [&refill](const QString &name) {
        if (!containsName(refill, name))
            refill << name;
    };
    for (const TableDef &t : m_tables) {
        if (!containsName(present, t.name)) {
            for (const QString &statement : createStatements(dialect, t))
                changes.exec(statement);
            if (t.fill)
                refillTable(t.name);
            continue;
        }
        const QHash<QString, QString> columns = db.columnTypes(t.name);
        if (isClustered(dialect, t) && !containsName(clustered, t.name)) {
            work.append({QStringLiteral("整理") + (t.caption.isEmpty() ? QStringLiteral("数据表") : t.caption),
                         [this, &db, &t, columns] { recluster(db, t, columns); }});
            continue;
        }
        // A kept column added empty is computed with its table.
        if (alterColumns(changes, t, columns) && t.fill)
            refillTable(t.name);
        for (const QStringList &index : t.indexes) {
            // An index over a column a later version adds comes with that
            // version's upgrade.
            const bool complete = std::all_of(index.cbegin(), index.cend(), [&](const QString &k) {
                return columns.contains(k.toLower());
            });
            const QString name = indexName(t.name, index);
            if (complete && makesIndex(dialect, t, index) && !containsName(indexes, name))
                work.append({QStringLiteral("建立%1的查询索引").arg(t.caption.isEmpty() ? QStringLiteral("数据表") : t.caption),
                             [this, &db, &dialect, &t, index] {
                                 db.exec(createIndexStatement(dialect, t, index));
                             }});
        }
    }
    // A trigger keeps its name while it books the same: a text of it that
    // differs (a cheaper form of the same statements) is replaced as it is,
    // and the table it keeps stays right. A trigger that books differently
    // takes a new name, and a name the database lacks has the tables it
    // writes computed again; so has a retired trigger that the database
    // still has, since it kept them its own way. The other kept tables are
    // left as they are: each costs its sources' years to compute.
    for (const TriggerDef &t : m_triggers)
        if (!triggers.contains(t.name.toLower()))
            for (const QString &kept : keptNamed(t.statements(dialect).join(QLatin1Char('\n')), m_tables, Writes))
                refillTable(kept);
    QList<std::pair<QString, QString>> retired;   // still in the database
    for (const auto &[name, table] : m_retired) {
        const auto stored = triggers.constFind(name.toLower());
        if (stored == triggers.cend())
            continue;
        retired.append({name, table});
        for (const QString &kept : keptNamed(stored.value(), m_tables, Writes))
            refillTable(kept);
    }
    for (const QString &name : m_retiredTables)
        if (containsName(present, name))
            changes.exec(QStringLiteral("drop table %1").arg(dialect.quoteIdentifier(name)));
    if (isNew)
        refill.clear();
    // A kept table computed from another one computed again follows it, in
    // the order they are declared (which is the order they read each other).
    for (bool grown = true; grown;) {
        grown = false;
        for (const TableDef &t : m_tables)
            if (t.fill && !containsName(refill, t.name))
                for (const QString &read : keptNamed(t.fill(dialect).join(QLatin1Char('\n')), m_tables, Reads))
                    if (containsName(refill, read)) {
                        refill << t.name;
                        grown = true;
                        break;
                    }
    }
    const auto refilled = [&refill](const QString &table) { return containsName(refill, table); };
    // A retired trigger goes last, just before the commit: dropping it locks
    // its table against readers too, on the server until the commit. Its
    // table is locked against writers from now on instead, so it books
    // nothing meanwhile. One on a table computed again goes first, or it
    // would book the rows computed.
    const auto dropRetired = [&](bool ofRefilled) {
        for (const auto &[name, table] : retired)
            if (refilled(table) == ofRefilled)
                changes.exec(dialect.dropTriggerStatement(name, table));
    };
    dropRetired(true);
    for (const auto &[name, table] : retired)
        if (const QString lock = dialect.lockForWriting({table}); !refilled(table) && !lock.isEmpty())
            changes.exec(lock);

    // Every trigger stands before a kept table is computed, so that on a
    // server a bill saved meanwhile at another counter waits for the commit
    // (a trigger being made blocks writers of its table, not readers) rather
    // than slipping between the computing and the trigger. The triggers on
    // the tables computed again are out of the way while those are emptied
    // and filled, and back last.
    //
    // On the server, dropping a trigger locks its table against readers too
    // until the commit: the other counters could not even open a window for
    // as long as the upgrade computes. A trigger there runs its function, so
    // one whose text changed only has its function replaced, which locks no
    // table, and one that must rest while its table is filled is disabled
    // and enabled again, which blocks writers only.
    const bool server = db.engine() == Engine::Postgres;
    const auto create = [&](const TriggerDef &t) {
        return dialect.createTriggerStatements(t.name, t.table, t.event, t.columns, t.statements(dialect), t.condition,
                                               t.deferred);
    };
    const auto switchTrigger = [&](const TriggerDef &t, bool on) {
        return QStringLiteral("alter table %1 %2 trigger %3")
            .arg(dialect.quoteIdentifier(t.table), on ? QStringLiteral("enable") : QStringLiteral("disable"),
                 dialect.quoteIdentifier(t.name));
    };
    QList<const TriggerDef *> resting;   // disabled while their table is filled
    for (const TriggerDef &t : m_triggers) {
        const auto stored = triggers.constFind(t.name.toLower());
        const QStringList statements = create(t);
        const bool same = stored != triggers.cend() && stored.value() == dialect.storedTriggerText(statements);
        if (refilled(t.table)) {
            if (stored == triggers.cend())
                continue;
            if (server) {
                if (!same)
                    changes.exec(statements.value(0));
                changes.exec(switchTrigger(t, false));
                resting << &t;
            } else {
                changes.exec(dialect.dropTriggerStatement(t.name, t.table));
            }
            continue;
        }
        if (same)
            continue;
        if (stored != triggers.cend()) {
            if (server) {
                changes.exec(statements.value(0));
                continue;
            }
            changes.exec(dialect.dropTriggerStatement(t.name, t.table));
        }
        for (const QString &statement : statements)
            changes.exec(statement);
    }
    for (const TableDef &t : m_tables) {
        if (!refilled(t.name))
            continue;
        const QString what = QStringLiteral("计算") + (t.caption.isEmpty() ? QStringLiteral("统计数据") : t.caption);
        work.append({what, [&db, &dialect, &t] {
                         // Counters saving meanwhile wait for the commit to
                         // add their bills to the table computed.
                         const QString lock = dialect.lockForWriting({t.name});
                         if (!lock.isEmpty())
                             db.exec(lock);
                         db.exec(QStringLiteral("delete from %1").arg(dialect.quoteIdentifier(t.name)));
                         for (const QString &statement : t.fill(dialect))
                             db.exec(statement);
                     }});
    }
    if (changes.looking()) {
        writeStatistics(db, changes);
        return changes.due() || !work.isEmpty() || !retired.isEmpty();
    }
    for (int i = 0; i < work.size(); ++i) {
        if (!progress) {
            work[i].run();
            continue;
        }
        progress->step(work[i].what, i, int(work.size()));
        db.setWhileRunning([progress] { progress->working(); });
        const auto still = qScopeGuard([&db] { db.setWhileRunning({}); });
        work[i].run();
    }
    for (const TriggerDef &t : m_triggers) {
        if (!refilled(t.table))
            continue;
        if (resting.contains(&t)) {
            db.exec(switchTrigger(t, true));
            continue;
        }
        for (const QString &statement : create(t))
            db.exec(statement);
    }
    dropRetired(false);
    writeStatistics(db, changes);
    if (isNew)
        for (const auto &seed : m_seeds)
            seed(db);
    if (progress && !work.isEmpty())
        progress->step(QString(), int(work.size()), int(work.size()));
    return true;
}

QList<TableColumn> Schema::columnsSince(const QString &version) const
{
    QList<TableColumn> out;
    for (const TableDef &t : m_tables)
        for (const ColumnDef &c : t.columns)
            if (c.since == version)
                out.append({t.name, c});
    return out;
}

QStringList Schema::upgradeStatements(Connection &db, const QString &version) const
{
    QStringList statements;
    QString table;
    QStringList columns;
    for (const TableColumn &tc : columnsSince(version)) {
        if (tc.table != table) {
            table = tc.table;
            columns = db.columnNames(table);
        }
        if (!containsName(columns, tc.column.name))
            statements << addColumnStatement(db.dialect(), tc.table, tc.column);
    }
    // The indexes over the version's columns follow them.
    const QStringList indexes = db.indexNames();
    for (const TableDef &t : m_tables)
        for (const QStringList &index : t.indexes) {
            const bool usesVersion = std::any_of(index.cbegin(), index.cend(), [&](const QString &k) {
                return std::any_of(t.columns.cbegin(), t.columns.cend(), [&](const ColumnDef &c) {
                    return c.since == version && c.name.compare(k, Qt::CaseInsensitive) == 0;
                });
            });
            if (usesVersion && makesIndex(db.dialect(), t, index) && !containsName(indexes, indexName(t.name, index)))
                statements << createIndexStatement(db.dialect(), t, index);
        }
    return statements;
}

QVariant Schema::stored(const QString &tableName, const QString &column, const QVariant &value) const
{
    if (value.isNull() || !value.isValid())
        return value;
    return storedAmount(amountScale(tableName, column), value);
}

int Schema::amountScale(const QString &tableName, const QString &column) const
{
    const TableDef *t = table(tableName);
    if (!t)
        return -1;
    for (const ColumnDef &c : t->columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return c.type == ColumnType::Money ? c.scale : -1;
    return -1;
}

QVariant Schema::storedAmount(int scale, const QVariant &value)
{
    if (scale < 0 || value.isNull() || !value.isValid())
        return value;
    try {
        return QVariant::fromValue(Money::fromVariant(value).rounded(scale));
    } catch (const std::invalid_argument &) {
        return value;   // not a number: the engine refuses it with its own message
    }
}

QList<TableColumn> Schema::followers(const QString &keyTable) const
{
    QList<TableColumn> out;
    for (const TableDef &t : m_tables)
        for (const ColumnDef &c : t.columns)
            if (c.follows.compare(keyTable, Qt::CaseInsensitive) == 0)
                out.append({t.name, c});
    return out;
}
