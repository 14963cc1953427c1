#include <gtest/gtest.h>

#include "platform/db/RowTable.h"

#include <QStringList>

#include <functional>

namespace {

// A table of `rows` rows over many blocks: each row's first cell the engine's
// bytes of "r<n>", not made yet, the second the number n.
RowTable numbered(int rows, int width)
{
    RowTable table(width);
    for (int r = 0; r < rows; ++r) {
        const QByteArray text = "r" + QByteArray::number(r);
        QVariant *cells = table.appendRow();
        cells[0] = table.engineText(text.constData(), int(text.size()));
        cells[1] = r;
    }
    return table;
}

QStringList texts(const RowTable &table)
{
    QStringList out;
    for (qsizetype r = 0; r < table.size(); ++r)
        out << table[r][0].toString() + QLatin1Char('/') + table[r][1].toString();
    return out;
}

}

// Rows taken out keep the others whole and in order, across the blocks the
// rows are held in and at their ends, their texts not made before still read
// right after moving and after the table grows wider or takes another's rows.
TEST(RowTable, RowsTakenOutLeaveTheOthersWholeAcrossBlocks)
{
    // Rows of 2,000 cells are a block each; of 11, about ninety a block.
    const struct
    {
        const char *name;
        int rows, width;
        std::function<bool(qsizetype)> drop;
    } cases[] = {
        {"every third, rows of many blocks", 10, 2000, [](qsizetype r) { return r % 3 == 0; }},
        {"all but the last, many rows a block", 500, 2, [](qsizetype r) { return r != 499; }},
        {"the last block's rows", 300, 11, [](qsizetype r) { return r >= 279; }},
        {"none", 100, 11, [](qsizetype) { return false; }},
        {"all", 100, 11, [](qsizetype) { return true; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RowTable table = numbered(c.rows, c.width);
        QStringList expected;
        for (int r = 0; r < c.rows; ++r)
            if (!c.drop(r))
                expected << QStringLiteral("r%1/%1").arg(r);
        table.removeRowsIf(c.drop);
        EXPECT_EQ(texts(table), expected);

        // The table goes on as a table: a row removed, one added, widened,
        // another table's rows taken.
        if (!table.isEmpty()) {
            table.removeAt(0);
            expected.removeFirst();
        }
        table.appendRow()[1] = -1;
        expected << QStringLiteral("/-1");
        table.setWidth(c.width + 1);
        RowTable more = numbered(2, 2);
        table.append(std::move(more));
        expected << QStringLiteral("r0/0") << QStringLiteral("r1/1");
        EXPECT_EQ(texts(table), expected);
    }
}
