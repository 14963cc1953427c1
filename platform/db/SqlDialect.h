#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <type_traits>

enum class Engine { Sqlite, Postgres };

// The change of a row that a trigger follows.
enum class TriggerEvent { Insert, Update, Delete };

enum class ColumnType {
    Text,       // short text, compared without regard to case
    ByteText,   // short text ordered by its bytes, whatever the server's language
    Memo,       // long text, compared without regard to case
    Integer,    // 32-bit
    Float,      // double precision
    Money,      // fixed point; ColumnDef::scale decimals
    DateTime,   // to the second
    Bool,       // yes/no
    Blob,       // pictures
    AutoId,     // integer key numbered by the engine
};

// What differs between the two engines: identifier quoting, types, the clock,
// and how bound values travel. Windows never ask which engine they run on;
// they ask the dialect.
class SqlDialect
{
public:
    virtual ~SqlDialect() = default;
    static std::unique_ptr<SqlDialect> create(Engine engine);

    virtual Engine engine() const = 0;
    // Rewrites the program's SQL for this engine: "[Name]" quoting becomes the
    // engine's own. Text inside quoted literals is left alone.
    virtual QString prepare(const QString &sql) const = 0;
    virtual QString quoteIdentifier(const QString &name) const = 0;
    virtual QString columnType(ColumnType type, int size, int scale) const = 0;
    // A select of one column "ServerCurrentTime" with the engine's clock, to
    // the second; empty where the engine runs in this program, whose clock
    // is this machine's.
    virtual QString serverTimeQuery() const = 0;
    // The value as it must be bound: dates as text, money exactly, yes/no as the engine keeps it.
    virtual QVariant bindValue(const QVariant &value) const = 0;
    // A yes/no constant for SQL text built by the program itself.
    virtual QString boolLiteral(bool value) const = 0;
    // SQL text: the expression of a date-time column cut to its date ("yyyy-MM-dd" text).
    virtual QString dateText(const QString &expression) const = 0;
    // SQL text: the date ("yyyy-MM-dd" text) of the date-time expression
    // moved by a whole number of seconds, bound as the one value it takes.
    virtual QString shiftedDateText(const QString &expression) const = 0;
    // SQL text: an expression as text, for concatenation and like comparisons.
    virtual QString asText(const QString &expression) const = 0;
    // SQL text: an expression (a bound value) as the text columns hold it,
    // so that it compares without regard to case and a column's index serves it.
    virtual QString asColumnText(const QString &expression) const = 0;
    // SQL text: a text expression that compares in byte order, case and
    // accents included, where the columns compare without regard to case.
    virtual QString byteOrder(const QString &expression) const = 0;
    // The columns of one table, the table name bound: columns "name" and "type".
    virtual QString columnListQuery() const = 0;
    // How many runs a statement kept prepared is planned for its own values
    // before the engine may run it on one plan made for any values; 0 where
    // it never does. A read whose best plan follows its values (a month of
    // ten years, a day of a month) is then not kept with a plan: it is
    // planned with its values at every run.
    virtual int runsPlannedForTheirValues() const = 0;
    // The statement that gives a column a wider type, with its values; empty
    // where the engine's columns hold any value whatever their declared type.
    virtual QString widenColumnStatement(const QString &table, const QString &column, const QString &type) const = 0;
    // Every index of the database: one column "name".
    virtual QString indexListQuery() const = 0;
    // What ends a table's creation to keep its rows in the tree of its key,
    // in key order; empty where the engine keeps rows apart from every key.
    virtual QString clusteredTableClause() const = 0;
    // Every table kept so: one column "name"; empty where there are none.
    virtual QString clusteredTableListQuery() const = 0;
    // The statement that starts a transaction's hold on the tables: other
    // sessions still read them, but their writes wait until it ends. Empty
    // where the transaction already holds the engine's write lock.
    virtual QString lockForWriting(const QStringList &tables) const = 0;
    // SQL text: the first moment of the month of a date-time expression, as
    // the engine keeps date-times.
    virtual QString monthStart(const QString &expression) const = 0;
    // Every trigger of the database with the text the engine keeps of it:
    // columns "name" and "text".
    virtual QString triggerTextListQuery() const = 0;
    // The statements that make a trigger run the statements (the program's
    // SQL, with "new." and "old." naming the changed row) after each row the
    // event changes; an update trigger fires only for the columns given, and
    // only for rows that meet the condition when one is given (SQL over "new."
    // and "old." too; it may ask other tables). Deferred, it runs at the
    // commit where the engine can, so that the rows it changes stay unlocked
    // until the transaction's other locks are held.
    virtual QStringList createTriggerStatements(const QString &name, const QString &table, TriggerEvent event,
                                                const QStringList &columns, const QStringList &statements,
                                                const QString &condition, bool deferred) const = 0;
    // The text triggerTextListQuery() reads of a trigger made by the statements
    // createTriggerStatements() gave.
    virtual QString storedTriggerText(const QStringList &createStatements) const = 0;
    virtual QString dropTriggerStatement(const QString &name, const QString &table) const = 0;
    // "select ... limit 1" form for the first row only.
    static QString firstRowOnly(const QString &select) { return select + QStringLiteral(" limit 1"); }
    // The stored form of a date-time value: always this text on the embedded
    // engine, so text order is time order.
    static QString dateTimeText(const QDateTime &value);
};

// The text make() gives on each engine, made at its first use. A statement a
// window runs at every refresh is then neither built again nor hashed again:
// the connection finds a text it keeps by the address of its characters.
// make() reads nothing but the dialect it is given, so it captures nothing.
template <typename Make>
const QString &madeOnce(const SqlDialect &dialect, Make make)
{
    static_assert(std::is_convertible_v<Make, QString (*)(const SqlDialect &)>,
                  "a text made once may depend on the engine only");
    static const QString made[] = {make(*SqlDialect::create(Engine::Sqlite)), make(*SqlDialect::create(Engine::Postgres))};
    return made[dialect.engine() == Engine::Sqlite ? 0 : 1];
}
