#include "app/SchemaSetup.h"
#include "bench/Benchmark.h"
#include "bench/ShopGenerator.h"
#include "platform/db/Connection.h"
#include "tests/support/Engines.h"

namespace {

class BenchmarkTest : public EngineTest
{
};

// The figures are the benchmark's business; here it only has to run through
// every operation on both shops and lay them side by side.
TEST_P(BenchmarkTest, TimesEveryOperationOnTwoShops)
{
    registerProgramSchema();
    TestProgramFolder small(engine()), large(engine());
    for (auto [folder, bills] : {std::pair{&small, 150}, std::pair{&large, 450}}) {
        Connection db(folder->params());
        ShopOptions o;
        o.years = 0.05;
        o.bills = bills;
        o.customers = 30;
        o.goods = 40;
        o.sites = 2;
        o.lastDay = QDate(2026, 5, 20);
        generateShop(db, o);
    }
    const ShopTimings a = benchmarkShop(small.path(), QStringLiteral("small"), 2);
    const ShopTimings b = benchmarkShop(large.path(), QStringLiteral("large"), 2);
    ASSERT_FALSE(a.operations.isEmpty());
    const QString table = timingTable(a, b);
    for (const OperationTimings &op : b.operations) {
        SCOPED_TRACE(op.name.toStdString());
        // Short reads run on until their median holds still.
        EXPECT_GE(op.program.size(), 2);
        EXPECT_TRUE(table.contains(op.name));
        if (op.windowOnly) {
            EXPECT_TRUE(op.bare.isEmpty());
            EXPECT_EQ(op.statements, 0);
            continue;
        }
        EXPECT_EQ(op.bare.size(), op.program.size());
        EXPECT_GT(op.statements, 0);   // a step that only starts a timer times nothing
    }
    // The window's turn after a save is timed apart from the save.
    const OperationTimings *shown = b.find(QStringLiteral("direct pick-up window after its save"));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->windowOnly);
    // A second round runs on a shop the first one wrote into (its voids, its
    // picked-up orders), and each operation's figure is its rounds' median.
    const ShopTimings again = benchmarkShop(small.path(), QStringLiteral("small"), 2);
    const ShopTimings rounds = mergeRounds({a, again});
    ASSERT_EQ(rounds.operations.size(), a.operations.size());
    for (const OperationTimings &op : rounds.operations) {
        SCOPED_TRACE(op.name.toStdString());
        ASSERT_EQ(op.program.size(), 2);
        EXPECT_EQ(op.program[0], a.find(op.name)->programMedian());
        if (!op.windowOnly) {
            EXPECT_EQ(op.bare[1], again.find(op.name)->bareMedian());
        }
    }
    // The bare engine turned a sorting bill of its own at every run, as the
    // window did: replayed on a missing bill, its writes would touch nothing.
    Connection db(large.params());
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from out_stock where out_s_no like ? and out_s_type = ?"),
                        {QStringLiteral("SB%HR"), QStringLiteral("取件")})
                  .toInt(),
              3);
}

}

QUOM_INSTANTIATE_ENGINES(BenchmarkTest);
