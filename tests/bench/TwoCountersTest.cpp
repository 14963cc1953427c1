#include "app/SchemaSetup.h"
#include "bench/ShopGenerator.h"
#include "bench/TwoCounters.h"
#include "platform/db/Connection.h"
#include "tests/support/Engines.h"

namespace {

class TwoCountersTest : public EngineTest
{
};

// Two real counter processes save on a tiny shop for a moment each; what
// they were given must be stored once, and the shop must still add up.
TEST_P(TwoCountersTest, SaveAtOnceAndLoseNothing)
{
    registerProgramSchema();
    TestProgramFolder folder(engine());
    {
        Connection db(folder.params());
        ShopOptions o;
        o.years = 0.05;
        o.bills = 150;
        o.customers = 30;
        o.goods = 40;
        o.sites = 2;
        generateShop(db, o);
        // No member may owe anything: those who do are sold nothing more
        // until they pay, and the counters must serve the others.
        db.exec(QStringLiteral("update customer_master set rate = 0"));
    }
    const TwoCounters::Report report = TwoCounters::run(QStringLiteral(QUOM_BENCH_PROGRAM), folder.path(), 1.0);
    EXPECT_EQ(report.problems, QStringList());
    ASSERT_EQ(report.one.counters.size(), 1);
    ASSERT_EQ(report.two.counters.size(), 2);
    for (const TwoCounters::Run *run : {&report.one, &report.two})
        for (const TwoCounters::Counter &c : run->counters) {
            SCOPED_TRACE(c.computer.toStdString());
            EXPECT_GT(c.numbers.size(), 0);
            EXPECT_GT(c.elapsedMs, 0);
        }
    // Alone, a counter meets no other: whatever it was refused, it tried
    // what a clerk would not, or the engine failed it.
    EXPECT_EQ(report.one.counters[0].refused, QStringList());
    EXPECT_EQ(report.one.counters[0].declined, QStringList());
    const QString text = report.text();
    EXPECT_TRUE(text.contains(QStringLiteral("two / one")));
    EXPECT_TRUE(text.contains(QStringLiteral("refused for load"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("refused by rule"))) << text.toStdString();
}

}

QUOM_INSTANTIATE_ENGINES(TwoCountersTest);
