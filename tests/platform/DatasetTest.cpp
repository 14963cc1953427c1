#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Schema.h"
#include "tests/support/Engines.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
class DatasetTest : public EngineTest
{
protected:
    void SetUp() override
    {
        folder = std::make_unique<TestProgramFolder>(engine());
        db = std::make_unique<Connection>(folder->params());
        Schema schema;
        if (engine() == Engine::Postgres)
            db->exec(QStringLiteral("create extension if not exists citext"));
        const TableDef t{QStringLiteral("Sample"),
                         {textCol("code", 10), textCol("Position", 20), moneyCol("amount"), floatCol("qty"),
                          dateCol("stamp"), intCol("n"), boolCol("flag"), withDefault(textCol("Delete", 10), QStringLiteral("Online"))},
                         {QStringLiteral("code")}};
        for (const QString &s : schema.createStatements(db->dialect(), t))
            db->exec(s);
    }
    void insert(const QString &code, const char *amount, const QDateTime &stamp)
    {
        db->exec(QStringLiteral("insert into Sample(code, [Position], amount, qty, stamp, n, flag) values (?, ?, ?, ?, ?, ?, ?)"),
                 {code, QStringLiteral("门市1"), QVariant::fromValue(Money::parse(QString::fromLatin1(amount))), 1.5,
                  stamp, 7, true});
    }
    std::unique_ptr<TestProgramFolder> folder;
    std::unique_ptr<Connection> db;
};
}

TEST_P(DatasetTest, ReadsTypedFieldsByNameWhateverTheirCase)
{
    insert(QStringLiteral("O'Brien"), "12.3456", QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5)));
    Dataset q(db.get());
    q.open(QStringLiteral("select * from Sample where code = ?"), {QStringLiteral("O'Brien")});
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.asString(QStringLiteral("CODE")), QStringLiteral("O'Brien"));
    EXPECT_EQ(q.asString(QStringLiteral("position")), QStringLiteral("门市1"));
    EXPECT_EQ(q.asMoney(QStringLiteral("Amount")).toString(4), QStringLiteral("12.3456"));
    EXPECT_DOUBLE_EQ(q.asFloat(QStringLiteral("qty")), 1.5);
    EXPECT_EQ(q.asInteger(QStringLiteral("n")), 7);
    EXPECT_TRUE(q.asBool(QStringLiteral("flag")));
    EXPECT_EQ(q.asDateTime(QStringLiteral("stamp")), QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5)));
    EXPECT_EQ(q.asString(QStringLiteral("Delete")), QStringLiteral("Online"));
    EXPECT_THROW(q.value(QStringLiteral("nosuch")), DbError);
}

TEST_P(DatasetTest, TextComparesWithoutRegardToCase)
{
    insert(QStringLiteral("A1"), "1", QDateTime::currentDateTime());
    db->exec(QStringLiteral("update Sample set [Delete] = 'OnLine'"));
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from Sample where [Delete] = 'Online'")).toInt(), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from Sample where code = ?"), {QStringLiteral("a1")}).toInt(), 1);
}

TEST_P(DatasetTest, DateRangeSelectsTheSameRowsOnEveryEngine)
{
    const QDate day(2026, 3, 1);
    insert(QStringLiteral("before"), "1", QDateTime(day.addDays(-1), QTime(23, 59, 59)));
    insert(QStringLiteral("start"), "1", QDateTime(day, QTime(0, 0, 0)));
    insert(QStringLiteral("inside"), "1", QDateTime(day.addDays(1), QTime(12, 0, 0)));
    insert(QStringLiteral("last"), "1", QDateTime(day.addDays(2), QTime(23, 59, 59)));
    insert(QStringLiteral("after"), "1", QDateTime(day.addDays(3), QTime(0, 0, 0)));
    Dataset q(db.get());
    q.open(QStringLiteral("select code from Sample where stamp >= ? and stamp < ? order by stamp"),
           {day.startOfDay(), day.addDays(3).startOfDay()});
    QStringList codes;
    for (q.first(); !q.eof(); q.next())
        codes << q.asString(QStringLiteral("code"));
    EXPECT_EQ(codes, (QStringList{QStringLiteral("start"), QStringLiteral("inside"), QStringLiteral("last")}));
}

// The server would run a read kept prepared on one plan for any range from
// its sixth run on: a month's report then reads as if for a day. Reads stay
// planned for their values however often they run; a save's short
// statements share their plans, and so do reads declared to find their rows
// by a key, whose best plan is the same for any key.
TEST_P(DatasetTest, ReadsArePlannedForTheirValuesWhereTheServerSharesPlans)
{
    if (db->dialect().runsPlannedForTheirValues() == 0)
        GTEST_SKIP() << "the embedded engine plans without the values";
    insert(QStringLiteral("A1"), "1", QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    for (int run = 0; run < 12; ++run) {
        Dataset q(db.get());
        q.open(QStringLiteral("select code, n from Sample where stamp >= ? and stamp < ?"),
               {QDateTime(QDate(2026, 3, 1), QTime()), QDateTime(QDate(2026, 4, 1), QTime())});
        ASSERT_EQ(q.recordCount(), 1);
        EXPECT_EQ(q.asInteger(QStringLiteral("n")), 7 + run);
        Dataset byKey(db.get());
        byKey.setPlanShared(true);
        byKey.open(QStringLiteral("select code, n from Sample where code = ?"), {QStringLiteral("A1")});
        ASSERT_EQ(byKey.recordCount(), 1);
        EXPECT_EQ(byKey.asInteger(QStringLiteral("n")), 7 + run);
        db->exec(QStringLiteral("update Sample set n = n + 1 where code = ?"), {QStringLiteral("A1")});
    }
    auto plans = [&](const char *text) {
        Dataset q(db.get());
        q.open(QStringLiteral("select count(*) as kept, coalesce(sum(generic_plans), 0) as generic "
                              "from pg_prepared_statements where statement like ?"),
               {QStringLiteral("%%1%").arg(QLatin1String(text))});
        return std::pair{q.asInteger(QStringLiteral("kept")), q.asInteger(QStringLiteral("generic"))};
    };
    // The read by a range is kept with no plan on the server, so none is
    // shared between its runs; the statements by key share theirs.
    EXPECT_EQ(plans("from Sample where stamp").first, 0);
    EXPECT_GT(plans("update Sample set n").second, 0);
    EXPECT_GT(plans("from Sample where code").second, 0);
}

TEST_P(DatasetTest, CursorWalksAndReopeningDiscardsTheOldResult)
{
    for (const char *c : {"a", "b", "c"})
        insert(QString::fromLatin1(c), "1", QDateTime::currentDateTime());
    Dataset q(db.get());
    q.open(QStringLiteral("select code from Sample order by code"));
    QStringList seen;
    for (q.first(); !q.eof(); q.next())
        seen << q.asString(QStringLiteral("code"));
    EXPECT_EQ(seen.join(QString()), QStringLiteral("abc"));
    q.open(QStringLiteral("select code from Sample where 1 = 0"));
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.eof());
    EXPECT_THROW(q.open(QStringLiteral("select * from NoSuchTable")), DbError);
    EXPECT_FALSE(q.isOpen());
}

TEST_P(DatasetTest, FailedSaveLeavesNothingBehind)
{
    try {
        Transaction tx(*db);
        insert(QStringLiteral("x"), "1", QDateTime::currentDateTime());
        insert(QStringLiteral("x"), "1", QDateTime::currentDateTime());   // duplicate key
        tx.commit();
        FAIL() << "duplicate key accepted";
    } catch (const DbError &) {
    }
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from Sample")).toInt(), 0);
    EXPECT_FALSE(db->inTransaction());
}

TEST_P(DatasetTest, TextLongerThanItsColumnIsRefused)
{
    EXPECT_THROW(insert(QStringLiteral("12345678901"), "1", QDateTime::currentDateTime()), DbError);
}

TEST_P(DatasetTest, EditBufferInsertsUpdatesByOriginalKeyAndDeletes)
{
    Dataset q(db.get());
    q.setUpdateTable(QStringLiteral("Sample"), {QStringLiteral("code")});
    q.open(QStringLiteral("select * from Sample where 1 = 0"));
    int defaults = 0;
    QObject::connect(&q, &Dataset::newRecord, [&] { ++defaults; q.setValue(QStringLiteral("n"), 3); });
    q.append();
    EXPECT_EQ(q.state(), Dataset::State::Insert);
    EXPECT_EQ(defaults, 1);
    q.setValue(QStringLiteral("code"), QStringLiteral("K'1"));
    q.setValue(QStringLiteral("amount"), QStringLiteral("12.5"));   // typed text becomes a number
    q.setValue(QStringLiteral("stamp"), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    q.setValue(QStringLiteral("Position"), QString());               // empty text is null
    q.post();
    EXPECT_EQ(q.state(), Dataset::State::Browse);
    EXPECT_EQ(db->scalar(QStringLiteral("select n from Sample where code = ?"), {QStringLiteral("K'1")}).toInt(), 3);
    EXPECT_TRUE(db->scalar(QStringLiteral("select [Position] from Sample")).isNull());
    EXPECT_EQ(db->scalar(QStringLiteral("select [Delete] from Sample")).toString(), QStringLiteral("Online"));

    // A changed key is written where the row had its old key; untouched
    // columns are left to whoever else writes them.
    q.open(QStringLiteral("select * from Sample where code = ?"), {QStringLiteral("K'1")});
    db->exec(QStringLiteral("update Sample set qty = 9"));
    q.edit();
    q.setValue(QStringLiteral("code"), QStringLiteral("K2"));
    EXPECT_EQ(q.originalValue(QStringLiteral("code")).toString(), QStringLiteral("K'1"));
    q.post();
    EXPECT_EQ(db->scalar(QStringLiteral("select qty from Sample where code = 'K2'")).toDouble(), 9.0);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from Sample")).toInt(), 1);

    q.edit();
    q.setValue(QStringLiteral("n"), 42);
    q.cancel();
    EXPECT_EQ(q.asInteger(QStringLiteral("n")), 3);
    q.deleteRecord();
    EXPECT_TRUE(q.isEmpty());
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from Sample")).toInt(), 0);
}

TEST_P(DatasetTest, FailedPostKeepsTheTypedRowAndCancelDropsANewOne)
{
    insert(QStringLiteral("dup"), "1", QDateTime::currentDateTime());
    Dataset q(db.get());
    q.setUpdateTable(QStringLiteral("Sample"), {QStringLiteral("code")});
    q.open(QStringLiteral("select * from Sample where 1 = 0"));
    q.append();
    q.setValue(QStringLiteral("code"), QStringLiteral("dup"));
    EXPECT_THROW(q.post(), DbError);
    EXPECT_EQ(q.state(), Dataset::State::Insert);
    EXPECT_EQ(q.asString(QStringLiteral("code")), QStringLiteral("dup"));
    EXPECT_THROW(q.setValue(QStringLiteral("amount"), QStringLiteral("12,5")), DbError);
    q.cancel();
    EXPECT_TRUE(q.isEmpty());
    EXPECT_THROW(q.setValue(QStringLiteral("code"), QStringLiteral("x")), DbError);   // not editing
}

QUOM_INSTANTIATE_ENGINES(DatasetTest);

// Stored times are read by a short path of their own; every other form, and
// an impossible date or hour, must come out as the general parser has it.
TEST(DatasetTimes, StoredAndOtherFormsReadAlike)
{
    const QDateTime stamp(QDate(2026, 12, 14), QTime(9, 30, 5));
    const struct { const char *text; QDateTime expected; } cases[] = {
        {"2026-12-14 09:30:05", stamp},
        {" 2026-12-14 09:30:05 ", stamp},
        {"2026-12-14T09:30:05", stamp},
        {"2026-12-14 09:30:05.250", stamp.addMSecs(250)},
        {"2026-12-14", QDate(2026, 12, 14).startOfDay()},
        {"2028-02-29 23:59:59", QDateTime(QDate(2028, 2, 29), QTime(23, 59, 59))},
        {"2026-02-30 10:00:00", {}},
        {"2026-12-14 24:00:00", {}},
        {"2026-12-14 09:3a:05", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QVariant text = QString::fromUtf8(c.text);
        if (c.expected.isValid()) {
            EXPECT_EQ(Dataset::toDateTime(text), c.expected);
            EXPECT_EQ(Dataset::toDate(text), c.expected.date());
        } else {
            EXPECT_THROW(Dataset::toDateTime(text), DbError);
            EXPECT_THROW(Dataset::toDate(text), DbError);
        }
    }
    EXPECT_FALSE(Dataset::toDate(QVariant()).isValid());
}

// Bound dates are written by a short path of their own; they must come out as
// Qt's formatter writes them, padding, milliseconds and odd years included.
TEST(DatasetTimes, BoundTimesReadAsQtWritesThem)
{
    const QDateTime cases[] = {
        QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5)),
        QDateTime(QDate(2026, 1, 2), QTime(0, 0, 0)),
        QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999)),
        QDateTime(QDate(7, 3, 4), QTime(1, 2, 3)),
        QDateTime(QDate(12345, 6, 7), QTime(8, 9, 10)),
        QDateTime(QDate(-44, 3, 15), QTime(12, 0, 0)),
        QDateTime(),
    };
    for (const QDateTime &c : cases) {
        SCOPED_TRACE(c.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(SqlDialect::dateTimeText(c), c.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
}

TEST_P(DatasetTest, ServerDateIsTheDayOfTheServerTime)
{
    const QDate before = db->serverDate();
    const QDateTime now = db->serverTime();
    const QDate after = db->serverDate();
    ASSERT_TRUE(now.isValid());
    EXPECT_TRUE(now.date() == before || now.date() == after);
}

// Enough rows to span many of the blocks rows are kept in: a row deleted
// in the middle, a field added while open and a page appended must leave
// every row's values together.
// Fields are found by name at every read: an opening with other fields,
// or the same name twice, must find the columns of the rows now held.
TEST_P(DatasetTest, FieldsAreFoundInTheRowsOfTheLatestOpening)
{
    insert(QStringLiteral("a"), "1", QDateTime::currentDateTime());
    Dataset q(db.get());
    q.open(QStringLiteral("select code, n from Sample"));
    EXPECT_EQ(q.fieldIndex(QStringLiteral("N")), 1);
    q.open(QStringLiteral("select n, qty, code, code as CODE from Sample"));
    EXPECT_EQ(q.fieldIndex(QStringLiteral("n")), 0);
    EXPECT_EQ(q.fieldIndex(QStringLiteral("Code")), 2);
    EXPECT_EQ(q.fieldIndex(QStringLiteral("code"), 1), 3);
    EXPECT_EQ(q.fieldIndex(QStringLiteral("amount")), -1);
    // A read of many fields finds them through a table of their names, which
    // an opening with fewer, then with many others again, must not outlive.
    const QString many = QStringLiteral("select n as a1, n as a2, n as a3, n as a4, n as a5, n as a6, n as a7, "
                                        "n as a8, code as CODE, n as Amount, code from Sample");
    q.open(many);
    EXPECT_EQ(q.fieldIndex(QStringLiteral("amount")), 9);
    EXPECT_EQ(q.fieldIndex(QStringLiteral("Code")), 8);
    EXPECT_EQ(q.fieldIndex(QStringLiteral("a9")), -1);
    q.open(QStringLiteral("select code, n as amount from Sample"));
    EXPECT_EQ(q.fieldIndex(QStringLiteral("AMOUNT")), 1);
    q.open(QStringLiteral("select n as b1, n as b2, n as b3, n as b4, n as b5, n as b6, n as b7, n as b8, "
                          "code as amount from Sample"));
    EXPECT_EQ(q.fieldIndex(QStringLiteral("Amount")), 8);
    EXPECT_EQ(q.fieldIndex(QStringLiteral("code")), -1);
    q.close();
    EXPECT_EQ(q.fieldIndex(QStringLiteral("code")), -1);
}

TEST_P(DatasetTest, ManyRowsStayWholeThroughDeletesAddedFieldsAndPages)
{
    Transaction tx(*db);
    for (int i = 0; i < 1200; ++i)
        db->exec(QStringLiteral("insert into Sample(code, n) values (?, ?)"), {QStringLiteral("c%1").arg(i, 4, 10, QLatin1Char('0')), i});
    tx.commit();
    const QString page = QStringLiteral("select code, n from Sample where n >= ? and n < ? order by n");
    Dataset q(db.get());
    q.setCachedUpdates(true);
    q.open(page, {0, 1000});
    q.addCalculatedField(QStringLiteral("twice"), QMetaType::fromType<int>(),
                         [](const Dataset &d, int row) { return d.valueAt(row, 1).toInt() * 2; });
    q.setRecNo(300);
    q.deleteRecord();
    q.appendRows(page, {1000, 1200});
    ASSERT_EQ(q.recordCount(), 1199);
    for (int row : {0, 299, 300, 998, 999, 1198}) {
        SCOPED_TRACE(row);
        const int n = row < 300 ? row : row + 1;
        q.setRecNo(row);
        EXPECT_EQ(q.asString(QStringLiteral("code")), QStringLiteral("c%1").arg(n, 4, 10, QLatin1Char('0')));
        EXPECT_EQ(q.asInteger(QStringLiteral("n")), n);
        EXPECT_EQ(q.asInteger(QStringLiteral("twice")), 2 * n);
    }
}

// A read kept prepared knows its columns from its first run; after another
// program added a column, kept reads and reads of their own alike return
// the new one, whether the kept read shares the server's plan or not.
TEST_P(DatasetTest, ReadsSeeColumnsAnotherProgramAdded)
{
    insert(QStringLiteral("a"), "1", QDateTime::currentDateTime());
    const QString kept = QStringLiteral("select * from Sample where code = ?");
    const QString once = QStringLiteral("select * from Sample");
    Connection other(folder->params());
    int added = 0;
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "plan shared" : "planned for its values");
        Dataset q(db.get());
        q.setPlanShared(shared);
        q.open(kept, {QStringLiteral("a")});
        const int before = q.fieldCount();
        // Changes in turn: on the server one of them meets the run at which
        // the connection prepares its kept read anew; on the embedded engine
        // each one widens the rows of a statement prepared on the former
        // schema.
        for (int step = 1; step <= 5; ++step) {
            ++added;
            other.exec(QStringLiteral("alter table Sample add column extra%1 integer").arg(added));
            other.exec(QStringLiteral("update Sample set extra%1 = %1").arg(added));
            for (const bool keptRead : {true, false}) {
                SCOPED_TRACE(keptRead ? "kept read" : "read of its own");
                if (keptRead)
                    q.open(kept, {QStringLiteral("a")});
                else
                    q.open(once);
                ASSERT_EQ(q.fieldCount(), before + step);
                EXPECT_EQ(q.asInteger(QStringLiteral("extra%1").arg(added)), added);
                EXPECT_EQ(q.asString(QStringLiteral("code")), QStringLiteral("a"));
            }
        }
    }
}

namespace {
// A select's columns and rows as the connection hands them to the datasets.
struct Read
{
    Connection::Columns columns;
    QVector<QVariantList> rows;
    QVector<QVariantList> cells;   // as a dataset's rows hold them, read back
};

Read readKept(Connection &db, const QString &sql, const QVariantList &params)
{
    Read read;
    Connection::Rows &rows = db.runPrepared(sql, params);
    read.columns = db.preparedColumns(sql);
    const int width = int(read.columns.names.size());
    RowTable table(width);
    while (rows.next()) {
        QVariantList row;
        for (int c = 0; c < width; ++c)
            row << rows.value(c);
        read.rows << row;
        table.appendRowOf([&](int c) { return rows.cell(c, table); });
    }
    rows.finish();
    for (qsizetype r = 0; r < table.size(); ++r)
        read.cells << QVariantList(table[r]);
    return read;
}

// The same select through Qt's own driver, as the datasets read it before.
Read readThroughQt(Connection &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    EXPECT_TRUE(query.prepare(sql)) << query.lastError().text().toStdString();
    for (qsizetype i = 0; i < params.size(); ++i)
        query.bindValue(int(i), db.dialect().bindValue(params[i]));
    EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
    Read read;
    read.columns = Connection::describe(query);
    while (query.next()) {
        QVariantList row;
        for (int c = 0; c < read.columns.names.size(); ++c)
            row << query.value(c);
        read.rows << row;
    }
    return read;
}
}

// Windows read a column's type and each value's type: rows read through the
// engine's own interface must come out exactly as through Qt's driver, for
// every declared type, NULLs, expressions and an empty result.
TEST_P(DatasetTest, KeptReadsGiveTheTypesAndValuesOfQtsDriver)
{
    insert(QStringLiteral("full"), "12.3456", QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5)));
    db->exec(QStringLiteral("insert into Sample(code) values (?)"), {QStringLiteral("empty")});
    const QByteArray bytes("a\0b", 3);
    struct Case
    {
        const char *sql;
        QVariantList params;
    };
    QVector<Case> cases = {
        {"select * from Sample where code = ?", {QStringLiteral("full")}},
        {"select * from Sample where code = ? ", {QStringLiteral("empty")}},
        {"select * from Sample where code = ?  ", {QStringLiteral("none")}},
        {"select count(*), sum(amount), max(stamp), null, 'x', 1.5, max(n) * 2, coalesce(max(n), 0), x'00ff' "
         "from Sample where code = ?",
         {QStringLiteral("full")}},
        {"select count(*), sum(amount), max(stamp), null, 'x', 1.5, max(n) * 2, coalesce(max(n), 0), x'00ff' "
         "from Sample where code = ? ",
         {QStringLiteral("none")}},
        {"select n * 2 as twice, code as \"Quoted\" from Sample where n is null or n > ? order by code", {0}},
        {"select code, amount, stamp from Sample order by code", {}},
        // Named: Qt's driver gave the engine ":0" for each "?", and an
        // unnamed column took the name of the text it was given.
        {"select ? as a, ? as b, ? as c, ? as d, ? as e, ? as f, ? as g, ? as h, ? as i",
         {QStringLiteral("门市"), QString(), QString(QLatin1String("")), 7, qint64(1) << 40, 1.25, bytes, true,
          QVariant::fromValue(Money::parse(QStringLiteral("3.5")))}},
    };
    if (engine() == Engine::Postgres) {
        // The server's other types, which only expressions give (the
        // schema's columns never are of them), with values at their edges
        // and as NULLs.
        const char *otherTypes = "select cast(? as bytea) as pic, cast(? as bigint) as big, cast(? as smallint) as small, "
                                 "cast(? as date) as day, cast(? as time) as at, cast(? as timestamptz) as zoned, "
                                 "cast(? as real) as real4 from Sample where code = ?";
        cases << Case{otherTypes,
                      {QByteArray::fromHex("00ff27"), qint64(-9007199254740993), -7, QStringLiteral("2028-02-29"),
                       QStringLiteral("23:59:58.5"), QStringLiteral("2026-12-14 09:30:05+08"), 0.1,
                       QStringLiteral("full")}}
              << Case{otherTypes,
                      {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                       QStringLiteral("full")}}
              << Case{"select cast(? as bytea) as pic, cast(? as bigint), cast(? as numeric(19,4)), "
                      "cast('NaN' as numeric), cast('-Infinity' as float8), cast(? as timestamp(0)), "
                      "cast(? as time), cast(? as date), cast(? as boolean), cast(? as integer), "
                      "to_char(localtimestamp(0), 'YYYY') = to_char(cast(? as timestamp), 'YYYY') as same, "
                      "cast(stamp as date), cast(stamp as time), date_trunc('month', stamp), "
                      "cast('12:00:00+08' as timetz), 1e300 * 10 as big "
                      "from Sample where code = ?",
                      {bytes, qint64(1) << 53, QVariant::fromValue(Money::parse(QStringLiteral("-0.0001"))),
                       QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59)), QTime(7, 8, 9, 10), QDate(2026, 1, 31),
                       false, -2147483647, QDateTime::currentDateTime(), QStringLiteral("full")}};
    }
    for (const auto &c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        SCOPED_TRACE(c.sql);
        const Read native = readKept(*db, sql, c.params);
        const Read qt = readThroughQt(*db, sql, c.params);
        EXPECT_EQ(native.columns.names, qt.columns.names);
        ASSERT_EQ(native.columns.types.size(), qt.columns.types.size());
        for (int col = 0; col < qt.columns.types.size(); ++col)
            EXPECT_EQ(native.columns.types[col].id(), qt.columns.types[col].id()) << "column " << col;
        ASSERT_EQ(native.rows.size(), qt.rows.size());
        ASSERT_EQ(native.cells.size(), qt.rows.size());
        for (int r = 0; r < qt.rows.size(); ++r) {
            for (int col = 0; col < qt.rows[r].size(); ++col) {
                SCOPED_TRACE(testing::Message() << "row " << r << " column " << col);
                const QVariant &theirs = qt.rows[r][col];
                for (const QVariant &mine : {native.rows[r][col], native.cells[r][col]}) {
                    EXPECT_EQ(mine.metaType().id(), theirs.metaType().id());
                    EXPECT_EQ(mine.isNull(), theirs.isNull());
                    const auto nan = [](const QVariant &v) { return v.typeId() == QMetaType::Double && qIsNaN(v.toDouble()); };
                    if (!nan(mine) || !nan(theirs)) {
                        EXPECT_EQ(mine, theirs);
                    }
                }
            }
        }
    }
    // The empty text is text, not NULL, and NULL stays NULL.
    const Read bound = readKept(*db, QStringLiteral("select cast(? as text) is null, cast(? as text) is null"),
                                {QString(), QString(QLatin1String(""))});
    ASSERT_EQ(bound.rows.size(), 1);
    EXPECT_EQ(bound.rows[0][0].toInt(), 1);
    EXPECT_EQ(bound.rows[0][1].toInt(), 0);
}

// The engine prepares a kept read again when another program changed what
// it reads; a table gone fails the read with the engine's words, and the
// read works again once the table is back.
TEST_P(DatasetTest, KeptReadsFollowTablesAnotherProgramChanged)
{
    insert(QStringLiteral("a"), "1", QDateTime::currentDateTime());
    const QString kept = QStringLiteral("select code, n from Sample where code = ?");
    const auto readN = [&] {
        Dataset q(db.get());
        q.open(kept, {QStringLiteral("a")});
        return q.isEmpty() ? -1 : q.asInteger(QStringLiteral("n"));
    };
    EXPECT_EQ(readN(), 7);
    Connection other(folder->params());
    other.exec(QStringLiteral("alter table Sample add column later integer"));
    other.exec(QStringLiteral("update Sample set n = 8"));
    EXPECT_EQ(readN(), 8);
    other.exec(QStringLiteral("drop table Sample"));
    try {
        readN();
        FAIL() << "a read of a dropped table succeeded";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("sample"), Qt::CaseInsensitive)) << e.message().toStdString();
        EXPECT_FALSE(e.passing());
    }
    const TableDef t{QStringLiteral("Sample"), {textCol("code", 10), intCol("n")}, {QStringLiteral("code")}};
    for (const QString &s : Schema().createStatements(other.dialect(), t))
        other.exec(s);
    other.exec(QStringLiteral("insert into Sample(code, n) values (?, ?)"), {QStringLiteral("a"), 9});
    EXPECT_EQ(readN(), 9);
}

// Reads inside a save see its rows; a rollback takes them back, also when
// the save fails over rows it read, and leaves the file free for another
// program's write.
TEST_P(DatasetTest, ReadsInsideARolledBackSaveLeaveNothing)
{
    for (const char *c : {"a", "b", "c"})
        insert(QString::fromLatin1(c), "1", QDateTime::currentDateTime());
    try {
        Transaction tx(*db);
        insert(QStringLiteral("d"), "1", QDateTime::currentDateTime());
        Dataset q(db.get());
        q.open(QStringLiteral("select code from Sample where code > ? order by code"), {QStringLiteral("b")});
        EXPECT_EQ(q.recordCount(), 2);
        EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from Sample")).toInt(), 4);
        const RowTable read =
            Dataset::rowsOf(*db, QStringLiteral("select code from Sample where code >= ? order by code"), {QStringLiteral("a")});
        EXPECT_EQ(read.size(), 4);
        throw DbError(QStringLiteral("stopped"));
        tx.commit();
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("stopped"));
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from Sample")).toInt(), 3);
    Dataset q(db.get());
    q.open(QStringLiteral("select code from Sample where code > ? order by code"), {QStringLiteral("b")});
    EXPECT_EQ(q.recordCount(), 1);
    Connection other(folder->params());
    EXPECT_EQ(other.exec(QStringLiteral("update Sample set n = ? where code = ?"), {5, QStringLiteral("a")}), 1);
}

// A failing statement's error carries the staff's words where the program
// has them, the engine's otherwise, and is not taken for a passing one.
TEST_P(DatasetTest, FailingKeptStatementsThrowTheirError)
{
    insert(QStringLiteral("a"), "1", QDateTime::currentDateTime());
    const struct
    {
        const char *sql;
        QVariantList params;
        const char *contains;
    } cases[] = {
        {"insert into Sample(code, n) values (?, ?)", {QStringLiteral("a"), 1}, "保存失败：编号或代码已被其他记录使用"},
        {"select nosuch from Sample where code = ?", {QStringLiteral("a")}, "nosuch"},
        {"select code from NoSuchTable where code = ?", {QStringLiteral("a")}, "nosuchtable"},
        // Refused whole rather than run in part; Qt's server driver runs both.
        {"select code from Sample where code = ?; delete from Sample", {QStringLiteral("a")}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        if (engine() == Engine::Postgres && QByteArrayView(c.sql).contains(';'))
            continue;
        try {
            db->exec(QString::fromUtf8(c.sql), c.params);
            ADD_FAILURE() << "no error";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.contains), Qt::CaseInsensitive)) << e.message().toStdString();
            EXPECT_FALSE(e.passing());
        }
    }
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from Sample")).toInt(), 1);
}

// The benchmark replays what the observer sees: each kept statement once,
// with its values as bound, reads without values included.
TEST_P(DatasetTest, TheObserverSeesEachStatementAsBound)
{
    QVector<std::pair<QString, QVariantList>> seen;
    db->setStatementObserver([&seen](const QString &sql, const QVariantList &params) { seen.push_back({sql, params}); });
    const QVariant money = QVariant::fromValue(Money::parse(QStringLiteral("2.5")));
    db->scalar(QStringLiteral("select count(*) from Sample where amount = ? and flag = ?"), {money, true});
    db->scalar(QStringLiteral("select count(*) from Sample"));
    db->setStatementObserver({});
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].first, db->dialect().prepare(QStringLiteral("select count(*) from Sample where amount = ? and flag = ?")));
    EXPECT_EQ(seen[0].second, (QVariantList{db->dialect().bindValue(money), db->dialect().bindValue(true)}));
    EXPECT_EQ(seen[1].first, QStringLiteral("select count(*) from Sample"));
    EXPECT_TRUE(seen[1].second.isEmpty());
}

// A report that runs other statements for each row it read loses none of
// its rows' values: cells not yet read hold their own copy of the engine's
// bytes, not a pointer into a statement the connection has since reused or
// let go, nor into the server's result.
TEST_P(DatasetTest, AReadOutlivesManyStatementsRunForItsRows)
{
    const int kInner = 120;
    for (const char *c : {"a", "b", "c"})
        insert(QString::fromLatin1(c), "1", QDateTime::currentDateTime());
    QStringList codes;
    int sum = 0;
    const RowTable rows =
        Dataset::rowsOf(*db, QStringLiteral("select code from Sample where code >= ? order by code"), {QStringLiteral("a")});
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (int i = 0; i < kInner; ++i)
            sum += db->scalar(QStringLiteral("select cast(? as integer) + %1").arg(i), {1}).toInt();
        codes << rows[r][0].toString();
    }
    EXPECT_EQ(codes, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(sum, 3 * (kInner + (kInner - 1) * kInner / 2));
}

// A kept statement is found again by its text's characters while it is
// kept; once let go, another text may take those characters' memory and
// must get a statement of its own.
TEST_P(DatasetTest, TextsMadeAfreshReadTheirOwnStatementsWhenKeptOnesAreLetGo)
{
    for (int i = 0; i < 400; ++i) {
        const QString sql = QStringLiteral("select cast(? as integer) + %1").arg(i % 150);
        ASSERT_EQ(db->scalar(sql, {1}).toInt(), 1 + i % 150) << i;
    }
}

// A calculated field is shown again when a field it reads changes, and only then.
TEST_P(DatasetTest, CalculatedFieldChangesWithTheFieldsItReads)
{
    insert(QStringLiteral("a"), "1", QDateTime::currentDateTime());
    Dataset q(db.get());
    q.setCachedUpdates(true);
    q.open(QStringLiteral("select code, n, qty from Sample"));
    q.addCalculatedField(QStringLiteral("twice"), QMetaType::fromType<int>(),
                         [](const Dataset &d, int row) { return d.valueAt(row, d.fieldIndex(QStringLiteral("n"))).toInt() * 2; },
                         {QStringLiteral("N")});
    const int twice = q.fieldIndex(QStringLiteral("twice"));
    int shown = 0;
    QObject::connect(&q, &Dataset::valueChanged, [&](int, int column) { shown += column == twice; });
    q.edit();
    q.setValue(QStringLiteral("qty"), 2.5);
    EXPECT_EQ(shown, 0);
    q.setValue(QStringLiteral("n"), 21);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(q.asInteger(QStringLiteral("twice")), 42);
}

// An amount typed into a money field goes to the database and back without
// passing through a double, up to the most a bill holds; beyond it, or not a
// number, it is refused as it is typed and the field keeps what it had.
TEST_P(DatasetTest, AmountsTypedAreReadDigitByDigitAndStoredExactly)
{
    Dataset q(db.get());
    q.setUpdateTable(QStringLiteral("Sample"), {QStringLiteral("code")});
    q.setFieldType(QStringLiteral("amount"), QMetaType::fromType<Money>());
    q.open(QStringLiteral("select * from Sample where 1 = 0"));
    const struct { const char *typed, *kept; } taken[] = {
        {"99999999999.9999", "99999999999.9999"}, {"-99999999999.9999", "-99999999999.9999"},
        {"98765432109.87", "98765432109.8700"}, {"1.23456", "1.2346"}, {"2.5e3", "2500.0000"},
    };
    int n = 0;
    for (const auto &c : taken) {
        SCOPED_TRACE(c.typed);
        q.append();
        q.setValue(QStringLiteral("code"), QString::number(++n));
        q.setValue(QStringLiteral("amount"), QString::fromLatin1(c.typed));
        EXPECT_EQ(q.asMoney(QStringLiteral("amount")).toString(4), QLatin1String(c.kept));
        q.post();
        EXPECT_EQ(Money::fromVariant(db->scalar(QStringLiteral("select amount from Sample where code = ?"),
                                                {QString::number(n)}))
                      .toString(4),
                  QLatin1String(c.kept));
    }
    const struct { const char *typed, *error; } refused[] = {
        {"100000000000", "金额超出可记录的范围：100000000000"},
        {"98765432109876.55", "金额超出可记录的范围：98765432109876.55"},
        {"9e13", "金额超出可记录的范围：9e13"},
        {"12元", "'12元' 不是有效的数值"},
    };
    q.edit();
    for (const auto &c : refused) {
        SCOPED_TRACE(c.typed);
        try {
            q.setValue(QStringLiteral("amount"), QString::fromUtf8(c.typed));
            ADD_FAILURE() << "taken";
        } catch (const DbError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.error));
        }
        EXPECT_EQ(q.asMoney(QStringLiteral("amount")).toString(4), QStringLiteral("2500.0000"));
    }
    q.cancel();
}
