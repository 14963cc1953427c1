/*
 * Turns the program's engine-neutral SQL needs into the text and bound values that SQLite or
 * PostgreSQL expects. Two dialects override the same set of virtual methods, and the factory at
 * the end is the way to them, since both classes live in an unnamed namespace. Dates and null
 * values take one shared path for both engines, while amounts and truth values are bound by each
 * engine's own rule. An empty text returned by a dialect means that its engine has no such
 * statement or needs none. Some methods depend on each other's exact wording, above all the making
 * of a trigger and the text later expected back from the database.
 */
#include "SqlDialect.h"
#include "Money.h"

#include <QDateTime>

// Gives "yyyy-MM-dd HH:mm:ss" from the value's own wall clock: milliseconds are dropped and no
// time zone is written. The fixed width makes these texts sort in time order, and the SQLite
// dialect's substr calls count on the positions.
QString SqlDialect::dateTimeText(const QDateTime &value)
{
    // Every bound date passes here, and Qt's format parser costs more than
    // the short statements it serves. Years of other widths are left to it.
    const QDate day = value.date();
    const QTime time = value.time();
    int year = 0, month = 0, dayOfMonth = 0;
    day.getDate(&year, &month, &dayOfMonth);   // the calendar worked out once, not per part
    // The year limits guard the four digits written below: 12024 would lose its first digit and
    // come out as 2024. An invalid value also leaves here, so it never becomes a date made of
    // zeros.
    if (!day.isValid() || !time.isValid() || year < 1 || year > 9999)
        return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    char16_t text[19];
    // Fills the places from the last to the first, so short numbers get leading zeros: put(5, 3,
    // 2) writes '3' at 6, then '0' at 5. Digits beyond the width are silently lost.
    auto put = [&text](int at, int number, int digits) {
        for (int i = at + digits - 1; i >= at; --i, number /= 10)
            text[i] = char16_t(u'0' + number % 10);
    };
    put(0, year, 4);
    text[4] = u'-';
    put(5, month, 2);
    text[7] = u'-';
    put(8, dayOfMonth, 2);
    text[10] = u' ';
    put(11, time.hour(), 2);
    text[13] = u':';
    put(14, time.minute(), 2);
    text[16] = u':';
    put(17, time.second(), 2);
    // The array has no terminating zero, so the length must be given.
    return QString(reinterpret_cast<const QChar *>(text), 19);
}

namespace {

// Rewrites "[Name]" outside quoted literals with the given quoting.
template <typename Quote>
QString rewriteBrackets(const QString &sql, Quote quote)
{
    QString out;
    out.reserve(sql.size());
    bool inLiteral = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            // A doubled quote inside a literal flips this twice, so 'it''s [x]' is still seen as
            // one literal and keeps its brackets.
            inLiteral = !inLiteral;
            out += c;
            continue;
        }
        if (!inLiteral && c == QLatin1Char('[')) {
            // Outside literals a closed pair of brackets is taken as a name, so the SQL can't use
            // brackets for anything else, such as array subscripts. One that is never closed is
            // copied as it stands.
            const qsizetype close = sql.indexOf(QLatin1Char(']'), i + 1);
            if (close > i) {
                out += quote(sql.mid(i + 1, close - i - 1));
                // The loop's own step then moves past the closing bracket.
                i = close;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// The columns matter for an update alone: with a and b it gives "update of", then both names
// quoted and separated by a comma; without columns any update fires.
QString triggerEvent(const SqlDialect &dialect, TriggerEvent event, const QStringList &columns)
{
    switch (event) {
    case TriggerEvent::Insert: return QStringLiteral("insert");
    case TriggerEvent::Delete: return QStringLiteral("delete");
    case TriggerEvent::Update: break;
    }
    QStringList quoted;
    for (const QString &c : columns)
        quoted << dialect.quoteIdentifier(c);
    return quoted.isEmpty() ? QStringLiteral("update") : QStringLiteral("update of ") + quoted.join(QStringLiteral(", "));
}

// Nulls go through first and keep their type, as converting a null date would bind a text instead.
// A plain date becomes the start of its day, so it compares with stored times in the same layout.
QVariant commonBind(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return value;
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return SqlDialect::dateTimeText(value.toDateTime());
    case QMetaType::QDate:
        return SqlDialect::dateTimeText(value.toDate().startOfDay());
    default:
        return value;
    }
}

// SQLite has no date or fixed decimal type of its own, so dates are kept and computed as text in
// dateTimeText's layout, and amounts as numbers.
class SqliteDialect : public SqlDialect
{
public:
    Engine engine() const override { return Engine::Sqlite; }
    int runsPlannedForTheirValues() const override { return 0; }
    // SQLite itself accepts "[Name]" as a quoted name, so nothing needs rewriting.
    QString prepare(const QString &sql) const override { return sql; }
    // Transactions begin immediate: the write lock is held from the start.
    QString lockForWriting(const QStringList &) const override { return {}; }
    QString quoteIdentifier(const QString &name) const override { return QLatin1Char('"') + name + QLatin1Char('"'); }
    // Size and scale are ignored, as the engine enforces neither. NOCASE makes text equal
    // regardless of case, for the letters A to Z only.
    QString columnType(ColumnType type, int, int) const override
    {
        switch (type) {
        case ColumnType::Text:
        case ColumnType::Memo: return QStringLiteral("TEXT COLLATE NOCASE");
        case ColumnType::ByteText: return QStringLiteral("TEXT");
        case ColumnType::Integer: return QStringLiteral("INTEGER");
        case ColumnType::Float: return QStringLiteral("REAL");
        case ColumnType::Money: return QStringLiteral("NUMERIC");
        // The engine gives this type name numeric affinity, but a date text does not read as a
        // number and so stays text.
        case ColumnType::DateTime: return QStringLiteral("DATETIME");
        case ColumnType::Bool: return QStringLiteral("BOOLEAN");
        case ColumnType::Blob: return QStringLiteral("BLOB");
        // The primary key is part of the type here, so a table with such a column must not get a
        // second key clause.
        case ColumnType::AutoId: return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        }
        return {};
    }
    QString serverTimeQuery() const override { return {}; }
    QVariant bindValue(const QVariant &value) const override
    {
        // Asked before commonBind, which would pass a Money through unconverted.
        if (value.metaType() == QMetaType::fromType<Money>())
            return value.value<Money>().toDouble();
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? 1 : 0;
        return commonBind(value);
    }
    QString boolLiteral(bool value) const override { return value ? QStringLiteral("1") : QStringLiteral("0"); }
    QString dateText(const QString &e) const override { return QStringLiteral("substr(%1, 1, 10)").arg(e); }
    // The text holds one placeholder, for the seconds to shift by, which may be negative: 3600
    // turns "2024-03-05 23:30:00" into "2024-03-06".
    QString shiftedDateText(const QString &e) const override
    {
        return QStringLiteral("date(%1, cast(? as integer) || ' seconds')").arg(e);
    }
    QString asText(const QString &e) const override { return QStringLiteral("cast(%1 as text)").arg(e); }
    QString asColumnText(const QString &e) const override
    {
        // The collation is named so that a computed text compares as a Text column does, "abc"
        // equal to "ABC".
        return QStringLiteral("cast(%1 as text) collate nocase").arg(e);
    }
    QString byteOrder(const QString &e) const override { return QStringLiteral("%1 collate binary").arg(e); }
    QString columnListQuery() const override { return QStringLiteral("select name, type from pragma_table_info(?)"); }
    // SQLite can't change a column's type and need not: an INTEGER column keeps 1.5 as a fraction.
    QString widenColumnStatement(const QString &, const QString &, const QString &) const override { return {}; }
    QString monthStart(const QString &e) const override
    {
        // "2024-03-17 08:00:00" gives "2024-03" and then "2024-03-01 00:00:00", a text in the
        // stored layout.
        return QStringLiteral("(substr(%1, 1, 7) || '-01 00:00:00')").arg(e);
    }
    QString triggerTextListQuery() const override
    {
        return QStringLiteral("select name, sql as text from sqlite_master where type = 'trigger'");
    }
    // Needs at least one statement, as the engine refuses an empty body. All parts are filled in
    // by a single arg call, so a "%1" inside a statement is not taken for a placeholder.
    QStringList createTriggerStatements(const QString &name, const QString &table, TriggerEvent event,
                                        const QStringList &columns, const QStringList &statements,
                                        const QString &condition, bool) const override
    {
        // One writer at a time: nothing to wait for, nothing to defer.
        return {QStringLiteral("create trigger %1 after %2 on %3 for each row %4begin %5; end")
                    .arg(quoteIdentifier(name), triggerEvent(*this, event, columns), quoteIdentifier(table),
                         condition.isEmpty() ? QString() : QStringLiteral("when %1 ").arg(condition),
                         statements.join(QStringLiteral("; ")))};
    }
    // The engine keeps the statement as given from the trigger's name on.
    QString storedTriggerText(const QStringList &createStatements) const override
    {
        // Must equal the opening words of createTriggerStatements, whose length is cut off before
        // the engine's upper-case form is put in front. If the two drift apart, the result no
        // longer matches what triggerTextListQuery reads.
        static const QString made = QStringLiteral("create trigger ");
        const QString &create = createStatements.value(0);
        return QStringLiteral("CREATE TRIGGER ") + create.mid(made.size());
    }
    QString dropTriggerStatement(const QString &name, const QString &) const override
    {
        return QStringLiteral("drop trigger if exists %1").arg(quoteIdentifier(name));
    }
    QString indexListQuery() const override
    {
        return QStringLiteral("select name from sqlite_master where type = 'index'");
    }
    QString clusteredTableClause() const override { return QStringLiteral(" without rowid"); }
    QString clusteredTableListQuery() const override
    {
        // Finds the tables by the end of their stored text, so clusteredTableClause must stay the
        // last thing in a create statement. The difference in case does not matter to like.
        return QStringLiteral("select name from sqlite_master where type = 'table' and sql like '%without rowid'");
    }
};

// PostgreSQL has real date, truth and decimal types, so expressions here work on typed values and
// turn to text only where text is asked for.
class PostgresDialect : public SqlDialect
{
public:
    Engine engine() const override { return Engine::Postgres; }
    // The server's plan cache plans the first five runs of a prepared
    // statement for their values; from the sixth it runs one generic plan
    // when that plan's estimate looks no worse, and a generic plan of a
    // range guesses a few rows: a month's report then reads as if for a day.
    int runsPlannedForTheirValues() const override { return 5; }
    QString prepare(const QString &sql) const override
    {
        return rewriteBrackets(sql, [this](const QString &name) { return quoteIdentifier(name); });
    }
    // Conflicts with every write and with itself, not with reads.
    QString lockForWriting(const QStringList &tables) const override
    {
        // Needs at least one table and an open transaction, which holds the locks to its end. The
        // server locks the tables one by one in the order given, so callers that share tables
        // should name them in the same order, or they can deadlock.
        QStringList quoted;
        for (const QString &t : tables)
            quoted << quoteIdentifier(t);
        return QStringLiteral("lock table %1 in share row exclusive mode").arg(quoted.join(QStringLiteral(", ")));
    }
    // Tables are created with lower-case names, which is also what unquoted
    // names fold to, so "[Position]" and "position" name one column.
    QString quoteIdentifier(const QString &name) const override
    {
        return QLatin1Char('"') + name.toLower() + QLatin1Char('"');
    }
    // The citext type comes from an extension that the database must have installed. With scale 4
    // an amount has 15 digits before the point and 4 after.
    QString columnType(ColumnType type, int, int scale) const override
    {
        switch (type) {
        case ColumnType::Text:
        case ColumnType::Memo: return QStringLiteral("citext");
        case ColumnType::ByteText: return QStringLiteral("text collate \"C\"");
        case ColumnType::Integer: return QStringLiteral("integer");
        case ColumnType::Float: return QStringLiteral("double precision");
        case ColumnType::Money: return QStringLiteral("numeric(19,%1)").arg(scale);
        case ColumnType::DateTime: return QStringLiteral("timestamp(0)");
        case ColumnType::Bool: return QStringLiteral("boolean");
        case ColumnType::Blob: return QStringLiteral("bytea");
        case ColumnType::AutoId: return QStringLiteral("serial primary key");
        }
        return {};
    }
    QString serverTimeQuery() const override
    {
        // This is the time the transaction began, in the session's time zone, and it stands still
        // until the transaction ends.
        return QStringLiteral("select localtimestamp(0) as ServerCurrentTime");
    }
    QVariant bindValue(const QVariant &value) const override
    {
        if (value.metaType() == QMetaType::fromType<Money>())
            return value.value<Money>().toString(4);
        return commonBind(value);
    }
    QString boolLiteral(bool value) const override { return value ? QStringLiteral("true") : QStringLiteral("false"); }
    QString dateText(const QString &e) const override { return QStringLiteral("to_char(%1, 'YYYY-MM-DD')").arg(e); }
    QString shiftedDateText(const QString &e) const override
    {
        // The cast gives the placeholder a type, without which the server would have to guess one
        // for the multiplication.
        return QStringLiteral("to_char(%1 + cast(? as integer) * interval '1 second', 'YYYY-MM-DD')").arg(e);
    }
    QString asText(const QString &e) const override { return QStringLiteral("cast(%1 as text)").arg(e); }
    QString asColumnText(const QString &e) const override { return QStringLiteral("cast(%1 as citext)").arg(e); }
    // The "C" collation compares the UTF-8 bytes, as SQLite's binary one does.
    QString byteOrder(const QString &e) const override
    {
        return QStringLiteral("cast(%1 as text) collate \"C\"").arg(e);
    }
    // Names are created in lower case (see quoteIdentifier).
    QString columnListQuery() const override
    {
        // The type is listed without its scale and in the standard's words: numeric(19,4) appears
        // as "numeric".
        return QStringLiteral("select column_name as name, data_type as type from information_schema.columns "
                              "where table_schema = current_schema() and table_name = lower(?)");
    }
    QString widenColumnStatement(const QString &table, const QString &column, const QString &type) const override
    {
        // The server rewrites the whole table for a change from integer to floating, and shuts out
        // readers as well until the transaction ends.
        return QStringLiteral("alter table %1 alter column %2 type %3")
            .arg(quoteIdentifier(table), quoteIdentifier(column), type);
    }
    QString monthStart(const QString &e) const override { return QStringLiteral("date_trunc('month', %1)").arg(e); }
    QString triggerTextListQuery() const override
    {
        // Internal triggers, such as those behind foreign keys, are left out; the text is the body
        // of the function, not the create trigger statement.
        return QStringLiteral("select t.tgname as name, p.prosrc as text from pg_trigger t "
                              "join pg_class c on c.oid = t.tgrelid join pg_namespace n on n.oid = c.relnamespace "
                              "join pg_proc p on p.oid = t.tgfoid where not t.tgisinternal and n.nspname = current_schema()");
    }
    // The server runs a trigger's statements as a function of the same name.
    // Its condition is asked inside: a trigger's own condition there may not
    // read other tables.
    QStringList createTriggerStatements(const QString &name, const QString &table, TriggerEvent event,
                                        const QStringList &columns, const QStringList &statements,
                                        const QString &condition, bool deferred) const override
    {
        // The function must come first in the list, as the trigger refers to it. No statement may
        // contain "$$", which would end the body early. A deferred trigger is made as a constraint
        // trigger, the kind the server can put off, and runs at commit. The null returned is
        // ignored after a row change.
        const QString body = statements.join(QStringLiteral("; "));
        return {QStringLiteral("create or replace function %1() returns trigger language plpgsql as $$ begin %2; "
                               "return null; end $$")
                    .arg(quoteIdentifier(name),
                         condition.isEmpty() ? body : QStringLiteral("if %1 then %2; end if").arg(condition, body)),
                QStringLiteral("create %1trigger %2 after %3 on %4 %5for each row execute function %2()")
                    .arg(deferred ? QStringLiteral("constraint ") : QString(), quoteIdentifier(name),
                         triggerEvent(*this, event, columns), quoteIdentifier(table),
                         deferred ? QStringLiteral("deferrable initially deferred ") : QString())};
    }
    QString dropTriggerStatement(const QString &name, const QString &table) const override
    {
        // The function stays behind, which is why createTriggerStatements uses "create or replace"
        // for it.
        return QStringLiteral("drop trigger if exists %1 on %2").arg(quoteIdentifier(name), quoteIdentifier(table));
    }
    // The function's body, kept as the server was given it. What else makes
    // the trigger (its event and columns) comes with the booking it serves,
    // and a trigger that books differently is made under another name.
    QString storedTriggerText(const QStringList &createStatements) const override
    {
        // Brackets are rewritten first, so names have the quoted form the server holds. The text
        // between the outer "$$" marks is then taken with its spaces, " begin ...; return null;
        // end ", as the comparison is exact. Without two marks the result is empty.
        const QString function = prepare(createStatements.value(0));
        const qsizetype from = function.indexOf(QStringLiteral("$$")), to = function.lastIndexOf(QStringLiteral("$$"));
        return from < 0 || to <= from ? QString() : function.mid(from + 2, to - from - 2);
    }
    QString indexListQuery() const override
    {
        return QStringLiteral("select indexname as name from pg_indexes where schemaname = current_schema()");
    }
    // PostgreSQL keeps a table's rows apart from its key's index, so there is no clause to add and
    // no such table to list.
    QString clusteredTableClause() const override { return {}; }
    QString clusteredTableListQuery() const override { return {}; }
};

}

// The caller owns the dialect. Any engine other than Postgres gets the SQLite one.
std::unique_ptr<SqlDialect> SqlDialect::create(Engine engine)
{
    if (engine == Engine::Postgres)
        return std::make_unique<PostgresDialect>();
    return std::make_unique<SqliteDialect>();
}
