/*
 * Checks the sentence that tells staff how the lines of a bill changed, by handing
 * BillFrameParts::lineChangeTold the rows before and after as shown text, without a window or a
 * database. A table of cases covers the priced grid; two shorter column lists then show that the
 * wording follows the columns present.
 */
#include <gtest/gtest.h>

#include "counter/BillFrameParts.h"

namespace {

// The counter's shown columns of a priced grid, as a bill window lays them out.
const QStringList Priced{"out_s_good_no", "good_brand", "good_name", "goodspecial", "out_good_price",
                         "out_s_num", "out_s_price", "out_s_amount"};
// Builds one row in the order of Priced, so the two must change together. Brand and special stay
// empty and out_good_price is 15.00 for all goods, which leaves code, name, quantity, price and
// amount to differ between rows.
QStringList line(const char *code, const char *name, const char *quantity, const char *price, const char *amount)
{
    return {QLatin1String(code), QString(), QString::fromUtf8(name), QString(), QStringLiteral("15.00"),
            QLatin1String(quantity), QLatin1String(price), QLatin1String(amount)};
}

}

// One sentence names the first line that changed, by its place and goods,
// and only what changed of it.
TEST(BillFrameTold, NamesTheLineAndWhatChangedOfIt)
{
    const QStringList f7 = line("F7", "F7", "1", "2.50", "2.50");
    const struct
    {
        const char *name;
        // Rows are paired by position. A name that changes under the same code is told as a
        // look-up, while a price going from 20 to 20.00 is the same value and is not told.
        QList<QStringList> before, after;
        const char *told;
    } cases[] = {
        {"the quantity rounded as shown", {f7, line("P5", "P5", "1.9996", "15.00", "30.00")},
         {f7, line("P5", "P5", "2", "15.00", "30.00")}, "第2行 P5 的数量已按显示取为 2，请核对后再保存！"},
        {"the quantity rounded, the amount with it", {line("P5", "P5", "2.0006", "15.00", "30.00")},
         {line("P5", "P5", "2.001", "15.00", "30.02")}, "第1行 P5 的数量已按显示取为 2.001，小计已重新计算为 30.02，请核对后再保存！"},
        {"a code looked up and priced", {line("P5", "F7", "1", "2.50", "2.50")}, {line("P5", "P5", "1", "15.00", "15.00")},
         "第1行 P5 已按商品编码查出，单价为 15.00，小计为 15.00，请核对后再保存！"},
        {"both", {line("P5", "F7", "1.9996", "2.50", "2.50")}, {line("P5", "P5", "2", "15.00", "30.00")},
         "第1行 P5 已按商品编码查出，数量已按显示取为 2，单价为 15.00，小计为 30.00，请核对后再保存！"},
        {"the price worked out again", {line("P5", "P5", "2", "20.00", "40.00")}, {line("P5", "P5", "2", "15.00", "30.00")},
         "第1行 P5 的单价已重新计算为 15.00，小计为 30.00，请核对后再保存！"},
        {"a price typed as the cell shows it", {line("P5", "P5", "2", "20", "30.00")},
         {line("P5", "P5", "2", "20.00", "40.00")}, "第1行 P5 的小计已按数量和单价重新计算为 40.00，请核对后再保存！"},
        {"two lines", {line("P5", "P5", "3", "15.00", "30.00"), line("F7", "F7", "4", "2.50", "2.50")},
         {line("P5", "P5", "3", "15.00", "45.00"), line("F7", "F7", "4", "2.50", "10.00")},
         "第1行 P5 的小计已按数量和单价重新计算为 45.00，另有 1 行也已重新计算，请核对后再保存！"},
        {"nothing", {f7}, {f7}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The format keeps up to three decimals: 1.9996 is told as 2 and 2.0006 as 2.001, whose
        // amount at 15.00 is 30.015, shown as 30.02.
        EXPECT_EQ(BillFrameParts::lineChangeTold(Priced, c.before, c.after, QStringLiteral("0.###")),
                  QString::fromUtf8(c.told));
    }
    // A grid without prices tells the goods and the quantity alone; one
    // with sizes, a quantity they make.
    const QStringList unpriced{"out_s_good_no", "good_name", "out_s_num"};
    // Only the name differs, so the quantity of 2 is left out of the sentence.
    EXPECT_EQ(BillFrameParts::lineChangeTold(unpriced, {{"C", "B", "2"}}, {{"C", "C", "2"}}, QStringLiteral("0.###")),
              QStringLiteral("第1行 C 已按商品编码查出，请核对后再保存！"));
    const QStringList sized{"out_s_good_no", "Length", "Width", "out_s_num", "out_s_price", "out_s_amount"};
    // Length 2 times width 3 makes the quantity 6, and 6 at 15.00 makes 90.00. With size columns
    // present, the change from 1 to 6 is told as worked out from them, not as rounding.
    EXPECT_EQ(BillFrameParts::lineChangeTold(sized, {{"P5", "2", "3", "1", "15.00", "15.00"}},
                                             {{"P5", "2", "3", "6", "15.00", "90.00"}}, QStringLiteral("0.###")),
              QStringLiteral("第1行 P5 的数量已按长和宽重新计算为 6，小计已重新计算为 90.00，请核对后再保存！"));
}
