#include "Schema.h"
#include "Connection.h"
#include "DbError.h"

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

const TableDef *Schema::table(const QString &name) const
{
    for (const TableDef &t : m_tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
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
                      .arg(dialect.quoteIdentifier(table.name), parts.join(QStringLiteral(", ")));
    int n = 0;
    for (const QStringList &index : table.indexes) {
        QStringList cols;
        for (const QString &k : index)
            cols << dialect.quoteIdentifier(k);
        statements << QStringLiteral("create index %1 on %2 (%3)")
                          .arg(dialect.quoteIdentifier(QStringLiteral("ix_%1_%2").arg(table.name).arg(++n)),
                               dialect.quoteIdentifier(table.name), cols.join(QStringLiteral(", ")));
    }
    return statements;
}

QString Schema::addColumnStatement(const SqlDialect &dialect, const QString &table, const ColumnDef &column) const
{
    return QStringLiteral("alter table %1 add column %2").arg(dialect.quoteIdentifier(table), columnSql(dialect, column));
}

bool Schema::isCreated(Connection &db) const
{
    if (m_tables.isEmpty())
        return true;
    return db.hasTable(m_tables.first().name);
}

void Schema::create(Connection &db) const
{
    Transaction tx(db);
    if (db.engine() == Engine::Postgres)
        db.exec(QStringLiteral("create extension if not exists citext"));
    for (const TableDef &t : m_tables)
        for (const QString &statement : createStatements(db.dialect(), t))
            db.exec(statement);
    for (const auto &seed : m_seeds)
        seed(db);
    tx.commit();
}
