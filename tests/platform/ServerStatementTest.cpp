#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Money.h"
#include "platform/db/Schema.h"
#include "tests/support/Engines.h"

#include <QSqlQuery>

// Statements the connection keeps prepared on the server, run through the
// server's own client interface beside Qt's driver on the same session.
namespace {
class ServerStatementTest : public EngineTest
{
protected:
    void SetUp() override
    {
        if (engine() != Engine::Postgres)
            GTEST_SKIP() << "the embedded engine has no session to share";
        folder = std::make_unique<TestProgramFolder>(engine());
        db = std::make_unique<Connection>(folder->params());
        db->exec(QStringLiteral("create extension if not exists citext"));
        const TableDef t{QStringLiteral("Sample"),
                         {textCol("code", 10), textCol("memo", 40), moneyCol("amount"), floatCol("qty"),
                          dateCol("stamp"), intCol("n"), boolCol("flag"), blobCol(QStringLiteral("pic"))},
                         {QStringLiteral("code")}};
        for (const QString &s : Schema().createStatements(db->dialect(), t))
            db->exec(s);
    }
    int keptOnServer()
    {
        return db->scalar(QStringLiteral("select count(*) from pg_prepared_statements where name like ?"),
                          {QStringLiteral("quom_kept_%")})
            .toInt();
    }
    std::unique_ptr<TestProgramFolder> folder;
    std::unique_ptr<Connection> db;
};
}

// Every value reaches the stored row exactly as the literals of Qt's driver
// put it there: a row written through the driver and one written as a kept
// statement read back alike, in the server's own text.
TEST_P(ServerStatementTest, KeptWritesStoreWhatQtsDriverStored)
{
    const QString insert = QStringLiteral(
        "insert into Sample(code, memo, amount, qty, stamp, n, flag, pic) values (?, ?, ?, ?, ?, ?, ?, ?)");
    const struct
    {
        const char *name;
        QVariantList values;
    } rows[] = {
        {"full",
         {QStringLiteral("门市'1\\"), QVariant::fromValue(Money::parse(QStringLiteral("12.3456"))), 0.1,
          QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5)), -2147483647, true, QByteArray("a\0'\\b", 5)}},
        {"edges",
         {QString(QLatin1String("")), QVariant::fromValue(Money::parse(QStringLiteral("-0.0001"))), 1e20,
          QDate(2028, 2, 29), 0, false, QByteArray("")}},
        {"nulls", {QString(), QVariant(), QVariant(), QDateTime(), QVariant(), QVariant(), QByteArray()}},
    };
    for (const auto &r : rows) {
        for (const char *way : {"qt", "kept"}) {
            QVariantList values{QStringLiteral("%1-%2").arg(QLatin1String(way), QLatin1String(r.name))};
            values << r.values;
            if (QByteArrayView(way) == "qt") {
                QSqlQuery query(db->database());
                db->run(query, insert, values);
            } else {
                EXPECT_EQ(db->exec(insert, values), 1);
            }
        }
    }
    QSqlQuery stored(db->database());
    db->run(stored,
            QStringLiteral("select code, cast(row(memo, amount, qty, stamp, n, flag, pic) as text) from Sample "
                           "order by code"),
            {});
    QHash<QString, QString> byCode;
    while (stored.next())
        byCode.insert(stored.value(0).toString(), stored.value(1).toString());
    ASSERT_EQ(byCode.size(), 6);
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        const QString qt = byCode.value(QStringLiteral("qt-%1").arg(QLatin1String(r.name)));
        EXPECT_FALSE(qt.isEmpty());
        EXPECT_EQ(byCode.value(QStringLiteral("kept-%1").arg(QLatin1String(r.name))), qt);
    }
}

// Statements forgotten or pushed out by newer ones are deallocated on the
// server, also those let go inside a transaction that failed, which refuses
// any statement until its rollback.
TEST_P(ServerStatementTest, StatementsLetGoAreDeallocated)
{
    for (int i = 0; i < 120; ++i)
        EXPECT_EQ(db->scalar(QStringLiteral("select cast(? as integer) + %1").arg(i), {1}).toInt(), i + 1);
    const int kept = keptOnServer();
    EXPECT_GT(kept, 1);
    EXPECT_LT(kept, 120);
    db->exec(QStringLiteral("insert into Sample(code) values (?)"), {QStringLiteral("a")});
    try {
        Transaction tx(*db);
        db->exec(QStringLiteral("insert into Sample(code) values (?)"), {QStringLiteral("a")});
        tx.commit();
        ADD_FAILURE() << "a second row of one code was saved";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("保存失败：编号或代码已被其他记录使用"))) << e.message().toStdString();
    }
    Transaction tx(*db);
    EXPECT_THROW(db->exec(QStringLiteral("insert into Sample(code) values (?)"), {QStringLiteral("a")}), DbError);
    // A change of the schema forgets every kept statement; the failed
    // transaction refuses it, and the deallocations too.
    EXPECT_THROW(db->exec(QStringLiteral("create index sample_n on Sample(n)")), DbError);
    EXPECT_THROW(tx.commit(), DbError);
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(keptOnServer(), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from Sample where code = ?"), {QStringLiteral("a")}).toInt(), 1);
}

// Qt's driver streams a read of its own row by row on the session: a kept
// statement run meanwhile would end that read unnoticed, so it is refused
// with a clear error and the read goes on whole.
TEST_P(ServerStatementTest, AKeptStatementLeavesAStreamedReadWhole)
{
    for (const char *code : {"a", "b", "c"})
        db->exec(QStringLiteral("insert into Sample(code) values (?)"), {QString::fromLatin1(code)});
    const QString count = QStringLiteral("select count(*) from Sample where code >= ?");
    QSqlQuery streamed(db->database());
    db->run(streamed, QStringLiteral("select code from Sample where code >= ? order by code"), {QStringLiteral("a")});
    ASSERT_TRUE(streamed.next());
    try {
        db->scalar(count, {QStringLiteral("a")});
        ADD_FAILURE() << "a kept statement ran in the middle of a streamed read";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("尚未读完"))) << e.message().toStdString();
    }
    QStringList codes{streamed.value(0).toString()};
    while (streamed.next())
        codes << streamed.value(0).toString();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(db->scalar(count, {QStringLiteral("a")}).toInt(), 3);
}

// The server refuses a kept "select *" whose table another program widened:
// inside a save that fails the save; the next read prepares it anew.
TEST_P(ServerStatementTest, AWidenedTableFailsTheSaveThatReadsItAndNotTheNextRead)
{
    db->exec(QStringLiteral("insert into Sample(code, n) values (?, ?)"), {QStringLiteral("a"), 1});
    const QString read = QStringLiteral("select * from Sample where code = ?");
    const auto width = [&] {
        Connection::Rows &rows = db->runPrepared(read, {QStringLiteral("a")});
        const auto columns = int(db->preparedColumns(read).names.size());
        rows.finish();
        return columns;
    };
    const int before = width();
    Connection other(folder->params());
    other.exec(QStringLiteral("alter table Sample add column later integer"));
    try {
        Transaction tx(*db);
        db->exec(QStringLiteral("update Sample set n = ? where code = ?"), {2, QStringLiteral("a")});
        width();
        tx.commit();
        ADD_FAILURE() << "a read of the former columns went through";
    } catch (const DbError &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_EQ(width(), before + 1);
    EXPECT_EQ(db->scalar(QStringLiteral("select n from Sample where code = ?"), {QStringLiteral("a")}).toInt(), 1);
}

QUOM_INSTANTIATE_ENGINES(ServerStatementTest);
