#include "app/SchemaSetup.h"
#include "bench/BareEngine.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/PgStatement.h"
#include "platform/db/Schema.h"
#include "tests/support/Engines.h"

namespace {

TEST(BareEngine, NumbersTheMarkersOutsideQuotes)
{
    const struct
    {
        const char *program, *server;
        int count;
    } cases[] = {
        {"select a from t where b = ? and c = ?", "select a from t where b = $1 and c = $2", 2},
        {"select '?' || ? from t", "select '?' || $1 from t", 1},
        {"select \"a?\" from t where x = ?", "select \"a?\" from t where x = $1", 1},
        {"select 'it''s ?' from t where y = ?", "select 'it''s ?' from t where y = $1", 1},
        {"select 1", "select 1", 0},
    };
    for (const auto &c : cases) {
        int count = -1;
        EXPECT_EQ(PgStatement::numberedMarkers(QString::fromUtf8(c.program), &count), QString::fromUtf8(c.server)) << c.program;
        EXPECT_EQ(count, c.count) << c.program;
    }
}

class BareEngineTest : public EngineTest
{
};

// What the program ran, captured as the benchmark captures it, replayed
// through the engine's own interface: on a connection of its own it reads
// the rows the program read; on the program's connection its save lands
// in the same database, values bound as the program bound them.
TEST_P(BareEngineTest, ReplaysTheProgramsStatements)
{
    registerProgramSchema();
    TestProgramFolder folder(engine());
    Connection db(folder.params());
    Schema::instance().grow(db);
    Script script;
    db.setStatementObserver([&](const QString &sql, const QVariantList &params) { script << Statement{sql, params}; });
    {
        Transaction save(db);
        for (int i = 1; i <= 3; ++i)
            db.exec(QStringLiteral("insert into employee_master(empl_no, empl_name) values (?, ?)"),
                    {QStringLiteral("E%1").arg(i), QStringLiteral("店员%1").arg(i)});
        save.commit();
    }
    Dataset rows(&db);
    rows.open(QStringLiteral("select empl_no, empl_name from employee_master where empl_no >= ? order by empl_no"),
              {QStringLiteral("E2")});
    db.setStatementObserver({});
    ASSERT_EQ(rows.recordCount(), 2);
    ASSERT_EQ(script.first().sql, QStringLiteral("begin"));

    // The read alone on a connection of its own: the same two rows.
    auto own = BareEngine::open(db.params());
    const qint64 before = own->rowsFetched();   // the session's settings may answer with rows
    own->run({script.last()});
    EXPECT_EQ(own->rowsFetched() - before, 2);

    // The save again under other codes, on the program's connection.
    Script again = script.mid(0, script.size() - 1);
    for (Statement &s : again)
        for (QVariant &v : s.params)
            if (v.toString().startsWith(u'E'))
                v = QStringLiteral("R") + v.toString();
    auto borrowed = BareEngine::borrow(db.database());
    borrowed->run(again);
    borrowed.reset();
    EXPECT_EQ(db.scalar(QStringLiteral("select empl_name from employee_master where empl_no = ?"), {QStringLiteral("RE3")})
                  .toString(),
              QStringLiteral("店员3"));
    // The program's connection goes on as before.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from employee_master where empl_no like ?"), {QStringLiteral("%E%")})
                  .toInt(),
              6);
    // A statement the engine refuses fails with its message and the text.
    try {
        own->run({Statement{QStringLiteral("select nothing_here from employee_master where empl_no = ?"),
                            {QStringLiteral("E1")}}});
        ADD_FAILURE() << "no error";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("nothing_here"))) << e.message().toStdString();
    }
}

}

QUOM_INSTANTIATE_ENGINES(BareEngineTest);
