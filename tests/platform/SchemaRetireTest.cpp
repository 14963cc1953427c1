#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Schema.h"
#include "tests/support/Engines.h"

namespace {
// Sums of one table kept by triggers in a table of their own, as an earlier
// build declared them, and the build that no longer keeps them.
class SchemaRetireTest : public EngineTest
{
protected:
    void SetUp() override
    {
        folder = std::make_unique<TestProgramFolder>(engine());
        db = std::make_unique<Connection>(folder->params());
    }
    static TableDef source() { return {QStringLiteral("Source"), {textCol("code", 10), intCol("n")}, {QStringLiteral("code")}}; }
    static void declareEarlier(Schema &s)
    {
        s.addTable(source());
        TableDef sums{QStringLiteral("Former"), {textCol("code", 10), intCol("n")}, {QStringLiteral("code")}};
        sums.fill = [](const SqlDialect &) {
            return QStringList{QStringLiteral("insert into Former (code, n) select code, n from Source")};
        };
        s.addTable(sums);
        s.addRowTriggers(
            QStringLiteral("tr_source_former"), QStringLiteral("Source"), {QStringLiteral("n")},
            [](const QString &row) { return QStringList{QStringLiteral("delete from Former where code = %1.code").arg(row)}; },
            [](const QString &row) {
                return QStringList{QStringLiteral("insert into Former (code, n) values (%1.code, %1.n)").arg(row)};
            });
    }
    std::unique_ptr<TestProgramFolder> folder;
    std::unique_ptr<Connection> db;
};
}

// A kept table a build no longer reads goes at the next start with its
// triggers, its source untouched and writable; a start after that, or on a
// database that never had it, has nothing to retire.
TEST_P(SchemaRetireTest, ARetiredKeptTableGoesWithItsTriggers)
{
    Schema earlier;
    declareEarlier(earlier);
    earlier.grow(*db);
    db->exec(QStringLiteral("insert into Source (code, n) values ('a', 1), ('b', 2)"));
    ASSERT_EQ(db->scalar(QStringLiteral("select sum(n) from Former")).toInt(), 3);

    Schema now;
    now.addTable(source());
    now.retireRowTriggers(QStringLiteral("tr_source_former"), QStringLiteral("Source"));
    now.retireTable(QStringLiteral("Former"));
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        now.grow(*db);
        EXPECT_FALSE(db->hasTable(QStringLiteral("Former")));
        for (const QString &trigger : db->triggerTexts().keys())
            EXPECT_FALSE(trigger.startsWith(QLatin1String("tr_source_former"))) << trigger.toStdString();
        db->exec(QStringLiteral("insert into Source (code, n) values (?, 4)"), {QStringLiteral("c%1").arg(start)});
    }
    EXPECT_EQ(db->scalar(QStringLiteral("select sum(n) from Source")).toInt(), 11);
}

QUOM_INSTANTIATE_ENGINES(SchemaRetireTest);
