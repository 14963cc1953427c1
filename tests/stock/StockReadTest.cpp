/*
 * Tests the stock windows that read rather than write: the statistics window with its all-time and
 * period pages, and the ledger that lists one goods item's documents with running totals. A test
 * writes documents straight into the tables with receipt() and bill(), fills a window's filters,
 * calls its button's handler and compares the grid's texts, taken by rows(), with totals worked
 * out by hand. Documents therefore have to be in before the query runs. One long test drops the
 * windows and compares the kept goods_ledger tables with what the documents themselves give, after
 * each kind of change and after Schema::grow().
 */
#include <QFile>
#include <QListWidget>
#include <QHeaderView>
#include <QTreeView>
#include <QMap>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "StockFixture.h"
#include "core/SystemSet.h"
#include "platform/db/Schema.h"
#include "stock/GoodsStock.h"
#include "stock/InStock.h"
#include "stock/StockStatic.h"

namespace {

// A text that does not fit the pattern gives an invalid QDateTime and no error here, so a mistyped
// time would only show up later as missing or misplaced rows.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// G1 and G2 with a small history of documents at 门市1 and 门市2.
class StockReadTest : public StockTest
{
protected:
    // The windows and their datasets go while the base fixture, db() included, is still up. Left
    // to the member destructors, they would go only after StockTest::TearDown() had run.
    void TearDown() override
    {
        ledger.reset();
        statistics.reset();
        StockTest::TearDown();
    }

    void receipt(const char *no, const char *time, const char *site, double quantity, const char *price = "2",
                 const char *live = "Online", const QString &goods = QStringLiteral("G1"))
    {
        db().exec(QStringLiteral("insert into in_stock(in_s_no, in_s_time, in_s_type, [Position], [Delete]) "
                                 "values (?, ?, '购入', ?, ?)"),
                  {QString::fromLatin1(no), at(time), QString::fromUtf8(site), QString::fromLatin1(live)});
        db().exec(QStringLiteral("insert into in_stock_item(in_s_no, in_s_item_no, in_s_good_no, in_s_num, in_s_price) "
                                 "values (?, '00001', ?, ?, ?)"),
                  {QString::fromLatin1(no), goods, quantity, QString::fromLatin1(price).toDouble()});
    }
    // The counterpart for issues. The line's price is fixed at 3, which is where the expected out
    // amounts come from: a bill of 2 pieces gives 6.0000, and workshop output of 1 piece comes in
    // at 3.0000. The kind decides whether the bill counts as sold, spoiled, workshop output or
    // nothing at all.
    void bill(const char *no, const char *time, const char *site, double quantity, const char *kind = "正常",
              const char *live = "Online", const QString &goods = QStringLiteral("G1"))
    {
        db().exec(QStringLiteral("insert into out_stock(out_s_no, out_s_time, out_s_type, [Position], [Delete]) "
                                 "values (?, ?, ?, ?, ?)"),
                  {QString::fromLatin1(no), at(time), QString::fromUtf8(kind), QString::fromUtf8(site),
                   QString::fromLatin1(live)});
        db().exec(QStringLiteral("insert into out_stock_item(out_s_no, out_s_item_no, out_s_good_no, out_s_num, "
                                 "out_s_price) values (?, '00001', ?, ?, 3)"),
                  {QString::fromLatin1(no), goods, quantity});
    }

    // Rows of a dataset as "field=value" texts of the named fields.
    static QStringList rows(TStockBillFrame *, Dataset *d, const QStringList &fields, DataGrid *grid)
    {
        // Cells follow the order of the fields asked for, not that of the grid's columns, and a
        // field without a column adds nothing. An empty cell still takes its place between two
        // spaces, so "G1 3    3 7.50" reads as G1, 3, three empty cells, 3 and 7.50. The number of
        // spaces in an expected text therefore matters.
        QStringList out;
        for (int row = 0; row < d->recordCount(); ++row) {
            QStringList cells;
            for (const QString &f : fields)
                for (int c = 0; c < grid->columnCount(); ++c)
                    if (grid->column(c).field == f)
                        cells << grid->cellText(row, c);
            out << cells.join(QLatin1Char(' '));
        }
        return out;
    }

    TGoodsStockForm &openStatistics()
    {
        // Assigning over an earlier window destroys it once the new one is made, so a reference
        // from an earlier call must not be used after this one.
        statistics = std::make_unique<TGoodsStockForm>();
        return *statistics;
    }
    TStockStaticForm &openLedger()
    {
        ledger = std::make_unique<TStockStaticForm>();
        return *ledger;
    }

    std::unique_ptr<TGoodsStockForm> statistics;
    std::unique_ptr<TStockStaticForm> ledger;
};

TEST_P(StockReadTest, AllTimeSumsTheCountersOfTheMatchingSites)
{
    // Stock is what came in plus workshop output, less what was sold and spoiled: 10 + 2 - 3 - 1 =
    // 8 at 门市1, worth 20.00 at the list price of 2.50. With the 5 at 门市2 the total is 13, worth
    // 32.50. All four counters differ, so a swapped or dropped one changes the result.
    db().exec(QStringLiteral("update GoodsCheck set InNum = 10, PosNum = 3, BadNum = 1, WorkShopNum = 2 "
                             "where Good_no = 'G1' and [Position] = '门市1'"));
    db().exec(QStringLiteral("update GoodsCheck set InNum = 5 where Good_no = 'G1' and [Position] = '门市2'"));
    TGoodsStockForm &w = openStatistics();
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    const QStringList fields{"good_no", "TInNum", "kc", "kcje"};
    // An empty site means every site, and a site name has to match as a whole: "门市" without a
    // wildcard finds neither 门市1 nor 门市2, so no goods are listed at all.
    const struct { const char *site, *code; QStringList shown; } cases[] = {
        {"", "", {"G1 15 13 32.50", "G2 0 0 0.00"}},
        {"门市1", "", {"G1 10 8 20.00", "G2 0 0 0.00"}},
        {"门市1", "G2", {"G1 10 8 20.00", "G2 0 0 0.00"}},   // the goods filters are the period page's
        {"门市", "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.site);
        w.ComboBox1->setCurrentText(QString::fromUtf8(c.site));
        w.Edit2->setText(QString::fromLatin1(c.code));
        w.SpeedButton6Click();
        // The rows are sorted here because the test makes no demand on the order in which the
        // window lists the goods.
        QStringList shown = rows(nullptr, w.ADOQuery1, fields, w.dxDBGrid2);
        shown.sort();
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_P(StockReadTest, SiteListsOfferASiteOpenedSinceTheWindowWasMade)
{
    // The first receipt is written before both windows are made, so 门市1 is on their lists from the
    // start, while 新店 is in no table yet.
    receipt("R1", "2026-03-01 10:00:00", "门市1", 4);
    TGoodsStockForm &w = openStatistics();
    TStockStaticForm &l = openLedger();
    for (QComboBox *box : {w.ComboBox1, l.ComboBox1}) {
        EXPECT_GE(box->findText(QStringLiteral("门市1")), 0);
        EXPECT_LT(box->findText(QStringLiteral("新店")), 0);
    }
    // A transfer to a new counter's site: its receipt names the site.
    receipt("R2", "2026-03-02 10:00:00", "新店", 1);
    for (QComboBox *box : {w.ComboBox1, l.ComboBox1}) {
        // The boxes take free text, and a pattern such as 门% is on no list. Refilling the list as
        // it pops up must not replace that text with one of the entries, or the user's filter
        // would be lost on opening the list.
        box->setCurrentText(QStringLiteral("门%"));
        box->showPopup();
        EXPECT_GE(box->findText(QStringLiteral("新店")), 0);
        EXPECT_GE(box->findText(QStringLiteral("门市1")), 0);
        EXPECT_EQ(box->currentText(), QStringLiteral("门%"));   // what was typed stays
        box->hidePopup();
    }
}

TEST_P(StockReadTest, PeriodCountsLiveDocumentsWithBothBoundsIncluded)
{
    // In this test G1 to G5 in the first argument of bill() are document numbers; the goods item
    // is the default G1 in each of them. R1 lies exactly on the start of the period, so its 10
    // pieces show that the lower bound is included.
    receipt("R1", "2026-03-01 00:00:00", "门市1", 10);
    receipt("R2", "2026-03-05 12:00:00", "门市1", 7, "2", "Offline");
    receipt("R3", "2026-03-10 00:00:00", "门市1", 1);   // after the end
    bill("G1", "2026-03-02 10:00:00", "门市1", 2);
    bill("G2", "2026-03-03 10:00:00", "门市1", 1, "车间");
    bill("G3", "2026-03-04 10:00:00", "门市1", 0.5, "废片");
    bill("G4", "2026-03-09 23:59:59", "门市1", 4, "签单结帐");
    // A transfer from 门市1 to 门市2: issue here, receipt there.
    bill("G5", "2026-03-06 10:00:00", "门市1", 3, "调出");
    // The receiving half carries the same time and quantity as G5. With both sites in view the
    // transfer counts once as received and once as issued, and so cancels out in the stock.
    receipt("R4", "2026-03-06 10:00:00", "门市2", 3);
    db().exec(QStringLiteral("update in_stock set in_s_type = '调入' where in_s_no = 'R4'"));

    TGoodsStockForm &w = openStatistics();
    w.PageControl1->setCurrentWidget(w.TabSheet2);
    // The later bound goes into the first edit and the earlier one into the second, so these
    // figures also depend on the window putting the two in order.
    w.RzMaskEdit1->setText(QStringLiteral("2026-03-09 23:59:59"));
    w.RzMaskEdit2->setText(QStringLiteral("2026-03-01 00:00:00"));
    // At 门市1, 10 came in, 1 came from the workshop, 2 + 3 were issued and 0.5 was spoiled: 10 + 1
    // - 5 - 0.5 = 5.5, or 13.75 at 2.50. Over all sites the 3 received at 门市2 are added, giving
    // 8.5 and 21.25. The code "1" finds G1 as part of its number and leaves G2 out.
    const QStringList fields{"good_no", "gj", "WS", "xs", "BS", "kc", "kcje"};
    // The settlement G4 moves nothing: its slip moved the goods.
    const struct { const char *site, *code; QStringList shown; } cases[] = {
        {"门市1", "", {"G1 10 1 5 0.5 5.5 13.75", "G2     0 0.00"}},
        {"", "G1", {"G1 13 1 5 0.5 8.5 21.25"}},
        {"门市2", "1", {"G1 3    3 7.50"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.site);
        w.ComboBox1->setCurrentText(QString::fromUtf8(c.site));
        w.Edit2->setText(QString::fromLatin1(c.code));
        w.SpeedButton6Click();
        EXPECT_EQ(rows(nullptr, w.ADOQuery2, fields, w.dxDBGrid1), c.shown);
    }
    // An untouched period edit leaves every sum empty.
    w.RzMaskEdit1->clear();
    w.Edit2->clear();
    w.SpeedButton6Click();
    EXPECT_EQ(rows(nullptr, w.ADOQuery2, fields, w.dxDBGrid1), (QStringList{"G1     0 0.00", "G2     0 0.00"}));
}

TEST_P(StockReadTest, ExportWritesThePeriodGridFromEitherPage)
{
    TGoodsStockForm &w = openStatistics();
    w.PageControl1->setCurrentWidget(w.TabSheet2);
    // The query runs while the period page is in front, because the button serves the page on
    // show. The page is then changed, and the export still has to take the period grid.
    w.SpeedButton6Click();
    w.PageControl1->setCurrentWidget(w.TabSheet1);
    // The name is given without an extension, and the file is read back as stock.html, so the
    // export has to add the extension itself.
    const QString file = folder->file(QStringLiteral("stock"));
    ScriptedDialogs boxes{ExpectedDialog::saveFile(QString(), file, QStringLiteral("HTML(*.html *.htm)"))};
    w.SpeedButton1Click();
    QFile html(file + QStringLiteral(".html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(html.readAll());
    // The first text is a column caption and the second a goods name, so both the header and the
    // rows have reached the file. G2 has no documents here and is listed all the same.
    EXPECT_TRUE(text.contains(QStringLiteral("成本定价")));
    EXPECT_TRUE(text.contains(QStringLiteral("相纸G2")));
}

TEST_P(StockReadTest, LedgerRowsCarryTheTotalsOfEverythingUpToTheirTime)
{
    // The documents before the period appear in no row but are part of every total. At R2 the
    // ledger has 10 + 5 = 15 in, worth 30, and 1 + 2 = 3 out, which leaves 12 pieces worth 30.0000
    // at the list price of 2.50. AvgPrice is that list price, not an average of the receipts at 2.
    receipt("R1", "2026-02-01 09:00:00", "门市1", 10, "2");           // before the period
    bill("B0", "2026-02-02 09:00:00", "门市2", 1);                    // before, at the other site
    receipt("R2", "2026-03-01 10:00:00", "门市1", 5, "2");
    // Rows of the same time share their totals: R2 already includes the 2 pieces of B1, and B1 the
    // 5 of R2. That is why both show 12 in stock, whichever of them comes first.
    bill("B1", "2026-03-01 10:00:00", "门市1", 2);                    // same time as R2
    bill("B2", "2026-03-02 10:00:00", "门市1", 1, "车间");
    bill("B3", "2026-03-02 11:00:00", "门市1", 1, "废片");
    bill("B4", "2026-03-03 10:00:00", "门市1", 9, "正常", "Offline");
    bill("B5", "2026-03-04 10:00:00", "门市1", 3, "签单结帐");
    receipt("R3", "2026-03-05 00:00:00", "门市1", 4, "2");            // at the end: outside
    bill("B6", "2026-03-04 12:00:00", "门市1", 1, "正常", "Online", QStringLiteral("G2"));

    TStockStaticForm &w = openLedger();
    // The spaces around the number are deliberate: the window has to trim them before it looks for
    // the goods item.
    w.Edit1->setText(QStringLiteral(" G1 "));
    w.RzMaskEdit1->setText(QStringLiteral("2026-03-05 00:00:00"));   // reversed: swapped, edits kept
    w.RzMaskEdit2->setText(QStringLiteral("2026-03-01 00:00:00"));
    const QStringList fields{"InvoiceNo", "ThisInNum", "ThisOutAmount", "TotalInNum", "TotalInAmount",
                             "TotalOutNum", "StockNum", "AvgPrice", "StockAmount"};
    // The workshop's output B2 comes in, the spoiled B3 goes out, the
    // settlement B5 moves nothing.
    struct Case { const char *site; QStringList shown; };
    // For 门市1 alone the bill B0 of the other site drops out, so each row has one piece less out
    // and one more in stock. In "门市_" the underscore stands for any one character, so it takes in
    // both sites and gives the same rows as an empty box.
    const Case cases[] = {
        {"", {"R2 5.00 0.0000 15.00 30.0000 3.00 12.00 2.5000 30.0000",
              "B1 0.00 6.0000 15.00 30.0000 3.00 12.00 2.5000 30.0000",
              "B2 1.00 0.0000 16.00 33.0000 3.00 13.00 2.5000 32.5000",
              "B3 0.00 3.0000 16.00 33.0000 4.00 12.00 2.5000 30.0000"}},
        {"门市1", {"R2 5.00 0.0000 15.00 30.0000 2.00 13.00 2.5000 32.5000",
                   "B1 0.00 6.0000 15.00 30.0000 2.00 13.00 2.5000 32.5000",
                   "B2 1.00 0.0000 16.00 33.0000 2.00 14.00 2.5000 35.0000",
                   "B3 0.00 3.0000 16.00 33.0000 3.00 13.00 2.5000 32.5000"}},
        {"门市_", {"R2 5.00 0.0000 15.00 30.0000 3.00 12.00 2.5000 30.0000",
                   "B1 0.00 6.0000 15.00 30.0000 3.00 12.00 2.5000 30.0000",
                   "B2 1.00 0.0000 16.00 33.0000 3.00 13.00 2.5000 32.5000",
                   "B3 0.00 3.0000 16.00 33.0000 4.00 12.00 2.5000 30.0000"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.site);
        w.ComboBox1->setCurrentText(QString::fromUtf8(c.site));
        w.SpeedButton1Click();
        QStringList shown = rows(nullptr, w.ADOQuery1, fields, w.dxDBGrid1);
        // Rows of one time come in the engine's order.
        std::sort(shown.begin(), shown.begin() + std::min<qsizetype>(2, shown.size()), std::greater<>());
        EXPECT_EQ(shown, c.shown);
    }
    EXPECT_EQ(w.RzMaskEdit1->text(), QStringLiteral("2026-03-05 00:00:00"));
    // The footer sums amounts as amounts, beside the counts.
    QStringList footers;
    // Three documents beside R2 make up the sums: in 5 + 1 = 6 pieces and 10 + 3 = 13, out 2 + 1 =
    // 3 pieces and 6 + 3 = 9. The running totals have no part in this check, since only fields
    // that begin with "This" are taken.
    for (int c : w.dxDBGrid1->visibleColumns())
        if (w.dxDBGrid1->column(c).field.startsWith(QLatin1String("This")))
            footers << w.dxDBGrid1->footerText(c);
    EXPECT_EQ(footers, (QStringList{"6.00", "13.00", "3.00", "9.00"}));

    // A goods number in no goods row: no name, no price, no value.
    db().exec(QStringLiteral("delete from good_master where good_no = 'G2'"));
    w.Edit1->setText(QStringLiteral("G2"));
    w.SpeedButton1Click();
    // B6 is still found by the goods number on its line. It took one piece from a stock of
    // nothing, hence -1.00; the gaps around that figure are the empty name, price and value.
    EXPECT_EQ(rows(nullptr, w.ADOQuery1, {"InvoiceNo", "Name", "StockNum", "AvgPrice", "StockAmount"}, w.dxDBGrid1),
              (QStringList{"B6  -1.00  "}));
}

TEST_P(StockReadTest, LedgerOfAPeriodInTheMiddleOfTheHistory)
{
    // Whole months before the period, its own month before its start, the
    // period, and after it.
    receipt("R1", "2025-11-20 09:00:00", "门市1", 20, "2");
    bill("B1", "2025-12-31 23:59:59", "门市1", 4);
    bill("B2", "2026-01-15 10:00:00", "门市2", 2);
    receipt("R2", "2026-03-01 00:00:00", "门市2", 6, "3");
    bill("B3", "2026-03-09 23:59:59", "门市1", 1);
    bill("B4", "2026-03-09 12:00:00", "门市1", 7, "车间");
    bill("B5", "2026-03-10 00:00:00", "门市1", 3);                   // the start: inside
    receipt("R3", "2026-03-31 23:00:00", "门市1", 5, "2");
    bill("B6", "2026-04-02 08:00:00", "门市2", 2);
    bill("B7", "2026-04-10 00:00:00", "门市1", 1);                   // the end: outside
    receipt("R4", "2026-05-01 09:00:00", "门市1", 50, "2");

    TStockStaticForm &w = openLedger();
    w.Edit1->setText(QStringLiteral("G1"));
    w.RzMaskEdit1->setText(QStringLiteral("2026-03-10 00:00:00"));
    w.RzMaskEdit2->setText(QStringLiteral("2026-04-10 00:00:00"));
    const QStringList fields{"InvoiceNo", "TotalInNum", "TotalInAmount", "TotalOutNum", "TotalOutAmount", "StockNum"};
    // The workshop's output B4 comes in before the period, at 3.00 a piece.
    const struct { const char *site; QStringList shown; } cases[] = {
        {"", {"B5 33.00 79.0000 10.00 30.0000 23.00", "R3 38.00 89.0000 10.00 30.0000 28.00",
              "B6 38.00 89.0000 12.00 36.0000 26.00"}},
        {"门市1", {"B5 27.00 61.0000 8.00 24.0000 19.00", "R3 32.00 71.0000 8.00 24.0000 24.00"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.site);
        w.ComboBox1->setCurrentText(QString::fromUtf8(c.site));
        w.SpeedButton1Click();
        // No sorting is needed here, as each row has a time of its own and the ledger lists them
        // by time.
        EXPECT_EQ(rows(nullptr, w.ADOQuery1, fields, w.dxDBGrid1), c.shown);
    }
}

// A day of every kind of document: the ledger and the period page show each
// goods item's stock at each site as the counters count it. Workshop output
// comes in; a settlement, a sorting bill and a void move nothing; a site
// without the item's counters counts nowhere.
TEST_P(StockReadTest, LedgerAndPeriodPageCountWhatTheCountersCount)
{
    const QString g2 = QStringLiteral("G2");
    receipt("R1", "2026-03-02 08:00:00", "门市1", 20);
    receipt("R2", "2026-03-02 08:01:00", "门市2", 5);
    receipt("R3", "2026-03-02 08:02:00", "门市3", 7);            // no counters there
    bill("T1", "2026-03-02 09:00:00", "门市1", 4, "调出");        // a transfer to 门市2
    receipt("R4", "2026-03-02 09:00:00", "门市2", 4);
    db().exec(QStringLiteral("update in_stock set in_s_type = '调入' where in_s_no = 'R4'"));
    // The quantities are chosen so that a kind counted wrongly shows. At 门市1 the sold pieces are
    // the transfer's 4 and 2 + 1 + 1 + 1 + 2 + 1 + 1 + 1, together 14. The settlement K2 repeats
    // the 2 of the slip K1, and the sorting bill H1 has 5 that must appear nowhere.
    const struct { const char *no, *time, *kind; double quantity; } bills[] = {
        {"B1", "2026-03-02 10:00:00", "正常", 2},     {"B2", "2026-03-02 10:01:00", "取件", 1},
        {"B3", "2026-03-02 10:02:00", "冲片", 1},     {"B4", "2026-03-02 10:03:00", "冲片取件", 1},
        {"W1", "2026-03-02 10:04:00", "车间", 3},     {"S1", "2026-03-02 10:05:00", "废片", 0.5},
        {"K1", "2026-03-02 10:06:00", "签单", 2},     {"K2", "2026-03-02 10:07:00", "签单结帐", 2},
        {"Z1", "2026-03-02 10:08:00", "赠送", 1},     {"P1", "2026-03-02 10:09:00", "预收", 1},
        {"P2", "2026-03-02 10:10:00", "预收已取", 1}, {"H1", "2026-03-02 10:11:00", "待取", 5},
    };
    for (const auto &b : bills)
        bill(b.no, b.time, "门市1", b.quantity, b.kind);
    bill("V1", "2026-03-02 11:00:00", "门市1", 9, "正常", "Offline");
    bill("N1", "2026-03-02 11:01:00", "门市3", 1);
    bill("B5", "2026-03-02 11:02:00", "门市2", 1, "正常", "Online", g2);
    bill("W2", "2026-03-02 11:03:00", "门市2", 2, "车间", "Online", g2);

    // In, workshop, sold, spoiled and the stock, per goods item and site.
    struct Stock { const char *goods, *site; QString counted; };
    // The stock is the first two figures less the next two, as in 20 + 3 - 14 - 0.5 = 8.5 for G1
    // at 门市1. G2 has no documents at 门市1 and stands for an item that has counters and no history.
    const Stock expected[] = {
        {"G1", "门市1", "20 3 14 0.5 8.5"}, {"G1", "门市2", "9 0 0 0 9"},
        {"G2", "门市1", "0 0 0 0 0"},       {"G2", "门市2", "0 2 1 0 1"},
    };
    TStockStaticForm &l = openLedger();
    // The range is wide enough to hold the whole history, so the total in the ledger's last row is
    // the stock of today and can be compared with the period page.
    l.RzMaskEdit1->setText(QStringLiteral("2000-01-01 00:00:00"));
    l.RzMaskEdit2->setText(QStringLiteral("2050-01-01 00:00:00"));
    TGoodsStockForm &w = openStatistics();
    w.PageControl1->setCurrentWidget(w.TabSheet2);
    w.RzMaskEdit1->setText(QStringLiteral("2026-03-02 00:00:00"));
    w.RzMaskEdit2->setText(QStringLiteral("2026-03-02 23:59:59"));
    // An empty sum becomes 0 and trailing zeros fall away, so a value reads the same whether it
    // comes as nothing, as 8.50 or as 8.5.
    const auto number = [](const QVariant &v) { return QString::number(v.toDouble()); };
    for (const Stock &e : expected) {
        SCOPED_TRACE(std::string(e.goods) + " " + e.site);
        const QString goods = QString::fromLatin1(e.goods), site = QString::fromUtf8(e.site);
        w.ComboBox1->setCurrentText(site);
        w.Edit2->setText(goods);
        w.SpeedButton6Click();
        ASSERT_EQ(w.ADOQuery2->recordCount(), 1);
        QStringList page;
        for (const char *f : {"gj", "WS", "xs", "BS", "kc"})
            page << number(w.ADOQuery2->value(QLatin1String(f)));
        EXPECT_EQ(page.join(QLatin1Char(' ')), e.counted);

        l.Edit1->setText(goods);
        l.ComboBox1->setCurrentText(site);
        l.SpeedButton1Click();
        // Parts are counted from 0, so this takes the fifth figure of the expected text, the
        // stock: "8.5" from "20 3 14 0.5 8.5".
        const QString stock = e.counted.section(QLatin1Char(' '), 4);
        // The ledger lists documents, not goods, so an item that never moved has no row to read a
        // total from. That is right only where the expected stock is 0.
        if (l.ADOQuery1->recordCount() == 0) {
            EXPECT_EQ(stock, QStringLiteral("0"));
            continue;
        }
        l.ADOQuery1->last();
        EXPECT_EQ(number(l.ADOQuery1->value(QStringLiteral("StockNum"))), stock);
    }

    // The ledger lists the documents that moved the item, workshop output as received.
    l.Edit1->setText(QStringLiteral("G1"));
    l.ComboBox1->setCurrentText(QStringLiteral("门市1"));
    l.SpeedButton1Click();
    EXPECT_EQ(rows(nullptr, l.ADOQuery1, {"InvoiceNo", "ThisInNum", "ThisOutNum", "StockNum"}, l.dxDBGrid1),
              (QStringList{"R1 20.00 0.00 20.00", "T1 0.00 4.00 16.00", "B1 0.00 2.00 14.00", "B2 0.00 1.00 13.00",
                           "B3 0.00 1.00 12.00", "B4 0.00 1.00 11.00", "W1 3.00 0.00 14.00", "S1 0.00 0.50 13.50",
                           "K1 0.00 2.00 11.50", "Z1 0.00 1.00 10.50", "P1 0.00 1.00 9.50", "P2 0.00 1.00 8.50"}));
    // Every site the item has counters at: 门市3's documents count nowhere.
    w.ComboBox1->setCurrentText(QString());
    w.Edit2->setText(QStringLiteral("G1"));
    w.SpeedButton6Click();
    // The two sites together give 20 + 9 = 29 in and 17.5 in stock. Had R3 and N1 at 门市3 been
    // counted, it would be 36 in, 15 sold and 23.5 in stock.
    EXPECT_EQ(rows(nullptr, w.ADOQuery2, {"good_no", "gj", "WS", "xs", "BS", "kc"}, w.dxDBGrid1),
              QStringList{"G1 29 3 14 0.5 17.5"});
    l.ComboBox1->setCurrentText(QString());
    l.SpeedButton1Click();
    l.ADOQuery1->last();
    EXPECT_EQ(number(l.ADOQuery1->value(QStringLiteral("StockNum"))), QStringLiteral("17.5"));
}

// The ledger's rows are kept beside the documents: whatever changes them, by
// whichever statement, the kept rows are those the documents give.
TEST_P(StockReadTest, LedgerFollowsEveryChangeOfTheDocuments)
{
    const auto text = [](const QVariant &v) { return QString::number(v.toDouble(), 'f', 4); };
    // Rows of the select, sorted, as texts of the ten columns that name a
    // document and item and what it moved.
    const auto texts = [&](const QString &sql) {
        // Columns are read by position, so both selects that use this must list the ten in the
        // same order. The time is written in ISO form, which has no space in it, because the sums
        // below split a row at its spaces. Figures get four decimals, so the number type a column
        // comes back as makes no difference.
        Dataset d(&db());
        d.open(sql);
        QStringList out;
        for (d.first(); !d.eof(); d.next()) {
            QStringList cells;
            for (int c = 0; c < 10; ++c) {
                const QVariant v = d.valueAt(d.recNo(), c);
                cells << (c == 3 ? Dataset::toDateTime(v).toString(Qt::ISODate) : c >= 6 ? text(v) : v.toString());
            }
            out << cells.join(QLatin1Char(' '));
        }
        out.sort();
        return out;
    };
    const auto kept = [&] {
        return texts(QStringLiteral("select Source, InvoiceNo, GoodsNo, OccurTime, [Position], LineCount, InNum, "
                                    "InAmount, OutNum, OutAmount from goods_ledger"));
    };
    // What the documents give, read from them alone.
    const auto given = [&] {
        // This is the rule that the kept rows are held to. There is one row per live document and
        // goods item, however many lines it has, with their number in LineCount. Workshop output
        // fills the In columns and the other listed kinds the Out columns. A kind not listed, such
        // as a settlement or a sorting bill, gives no row. A new kind of bill that moves goods has
        // to be added here too.
        return texts(QStringLiteral(
            " select 'R', s.in_s_no, i.in_s_good_no, s.in_s_time, s.[Position], count(*), sum(i.in_s_num), "
            " sum(i.in_s_num * i.in_s_price), 0, 0 "
            " from in_stock s join in_stock_item i on i.in_s_no = s.in_s_no where s.[Delete] = 'Online' "
            " group by s.in_s_no, i.in_s_good_no, s.in_s_time, s.[Position] union all "
            " select 'B', o.out_s_no, i.out_s_good_no, o.out_s_time, o.[Position], count(*), "
            " sum(case when o.out_s_type = '车间' then i.out_s_num else 0 end), "
            " sum(case when o.out_s_type = '车间' then i.out_s_num * i.out_s_price else 0 end), "
            " sum(case when o.out_s_type = '车间' then 0 else i.out_s_num end), "
            " sum(case when o.out_s_type = '车间' then 0 else i.out_s_num * i.out_s_price end) "
            " from out_stock o join out_stock_item i on i.out_s_no = o.out_s_no where o.[Delete] = 'Online' "
            " and o.out_s_type in ('正常', '取件', '签单', '冲片', '冲片取件', '调出', '赠送', '预收', '预收已取', "
            " '车间', '废片') group by o.out_s_no, i.out_s_good_no, o.out_s_time, o.[Position] "));
    };
    // Month or year sums of what the documents give, per goods, site and
    // month or year; sums that came back to nothing may be kept or not.
    const auto sumText = [&](const QString &key, const std::array<double, 4> &sums) {
        QStringList out{key};
        for (double v : sums)
            out << text(v);
        // An empty text tells the callers to skip the row. Both sides do so, which makes a kept
        // row of zeros equal to no row at all; the small margin absorbs what is left over from
        // adding and subtracting doubles.
        return std::all_of(sums.cbegin(), sums.cend(), [](double v) { return std::abs(v) < 1e-6; })
            ? QString() : out.join(QLatin1Char(' '));
    };
    struct Level { const char *table, *start, *format; };
    const Level levels[] = {{"goods_ledger_month", "MonthStart", "yyyy-MM"},
                            {"goods_ledger_year", "YearStart", "yyyy"}};
    const auto sumsGiven = [&](const Level &level) {
        QMap<QString, std::array<double, 4>> sums;
        for (const QString &row : given()) {
            const QStringList f = row.split(QLatin1Char(' '));
            // Parts 2, 4 and 3 of a row are goods, site and time, and 6 to 9 the four sums. The
            // pattern's length is also the length of the time's prefix: 7 characters of
            // 2026-01-10T10:00:00 give the month 2026-01, 4 give the year 2026. The map hands its
            // keys back in order, so this list needs no sort.
            auto &m = sums[QStringList{f[2], f[4], f[3].left(qstrlen(level.format))}.join(QLatin1Char(' '))];
            for (int i = 0; i < 4; ++i)
                m[i] += f[6 + i].toDouble();
        }
        QStringList out;
        for (auto it = sums.cbegin(); it != sums.cend(); ++it)
            if (const QString t = sumText(it.key(), it.value()); !t.isEmpty())
                out << t;
        return out;
    };
    const auto sumsKept = [&](const Level &level) {
        Dataset d(&db());
        d.open(QStringLiteral("select * from %1").arg(QLatin1String(level.table)));
        QStringList out;
        for (d.first(); !d.eof(); d.next()) {
            const QString key = QStringList{d.asString(QStringLiteral("GoodsNo")), d.asString(QStringLiteral("Position")),
                                            Dataset::toDateTime(d.value(QLatin1String(level.start)))
                                                .toString(QLatin1String(level.format))}
                                    .join(QLatin1Char(' '));
            std::array<double, 4> sums{};
            // The names have to stay in the order of the four sums in given(), since the two sides
            // are compared by position.
            for (int i = 0; const char *f : {"InNum", "InAmount", "OutNum", "OutAmount"})
                sums[i++] = d.value(QLatin1String(f)).toDouble();
            if (const QString t = sumText(key, sums); !t.isEmpty())
                out << t;
        }
        out.sort();
        return out;
    };
    // The sums are checked against the documents and not against the kept rows, so a mistake
    // shared by the rows and their sums cannot hide.
    const auto expectKeptAsGiven = [&] {
        EXPECT_EQ(kept(), given());
        for (const Level &level : levels) {
            SCOPED_TRACE(level.table);
            EXPECT_EQ(sumsKept(level), sumsGiven(level));
        }
    };
    const auto line = [&](const char *no, const char *item, const char *goods, double n, double price) {
        db().exec(QStringLiteral("insert into out_stock_item(out_s_no, out_s_item_no, out_s_good_no, out_s_num, "
                                 "out_s_price) values (?, ?, ?, ?, ?)"),
                  {QString::fromLatin1(no), QString::fromLatin1(item), QString::fromLatin1(goods), n, price});
    };
    // The steps build on each other and run in this order on the same documents; a step moved or
    // taken out changes what the later ones find. After each of them the rows and both sums are
    // compared, so a failure names the first change that was not followed.
    const struct { const char *step; std::function<void()> change; } steps[] = {
        {"a bill with two lines of one goods item", [&] {
             // The two G1 lines fall into one kept row, with LineCount 2, 2 + 1 = 3 pieces and 9
             // in amount; the G2 line gets a row of its own.
             bill("B1", "2026-01-10 10:00:00", "门市1", 2);
             line("B1", "00002", "G1", 1, 3);
             line("B1", "00003", "G2", 1, 10);
         }},
        {"lines before their bill", [&] {
             // A line without its bill has no time, site or kind and gives no row, so it can only
             // be brought in when the bill is inserted.
             line("B2", "00001", "G1", 5, 3);
             db().exec(QStringLiteral("insert into out_stock(out_s_no, out_s_time, out_s_type, [Position]) "
                                      "values ('B2', ?, '正常', '门市2')"),
                       {at("2026-02-10 10:00:00")});
         }},
        {"a receipt", [&] { receipt("R1", "2026-01-05 09:00:00", "门市1", 10, "2"); }},
        {"a price, a goods code and a quantity changed", [&] {
             // After these, B1 has three G1 lines, 2 at 4, 1 at 3 and 1 at 10, which makes 4
             // pieces worth 21 in one row. Its row for G2 has lost its only line and must be gone,
             // not left at zero, because kept() compares every row.
             db().exec(QStringLiteral("update out_stock_item set out_s_price = 4 where out_s_no = 'B1' and out_s_item_no = '00001'"));
             db().exec(QStringLiteral("update out_stock_item set out_s_good_no = 'G1' where out_s_no = 'B1' and out_s_item_no = '00003'"));
             db().exec(QStringLiteral("update in_stock_item set in_s_num = 12 where in_s_no = 'R1'"));
         }},
        {"a line moved to another bill", [&] {
             // One statement changes two kept rows: B1 gives up one piece worth 3, and B2 rises
             // from 5 pieces to 6.
             db().exec(QStringLiteral("update out_stock_item set out_s_no = 'B2', out_s_item_no = '00009' "
                                      "where out_s_no = 'B1' and out_s_item_no = '00002'"));
         }},
        {"a bill moved to another year, month and site", [&] {
             // The bill's sums have to leave February 2026 at 门市2 and arrive in December 2025 at
             // 门市1, in the month table and in the year table alike.
             db().exec(QStringLiteral("update out_stock set out_s_time = ?, [Position] = '门市1' where out_s_no = 'B2'"),
                       {at("2025-12-31 23:59:59")});
         }},
        {"a void renaming the bill and its lines", [&] {
             // Between the last two statements the bill and its lines have different numbers and
             // do not belong together. The bill was taken out when it was voided, so neither
             // renaming may take it out again or bring it back.
             db().exec(QStringLiteral("update out_stock set [Delete] = 'Offline' where out_s_no = 'B1'"));
             db().exec(QStringLiteral("update out_stock set out_s_no = 'B1-X' where out_s_no = 'B1'"));
             db().exec(QStringLiteral("update out_stock_item set out_s_no = 'B1-X' where out_s_no = 'B1'"));
         }},
        {"a workshop bill, then its kind changed", [&] {
             bill("B3", "2026-02-11 10:00:00", "门市1", 3, "车间");
             bill("B4", "2026-02-12 10:00:00", "门市2", 4, "车间");
             // The 4 pieces worth 12 have to move from the In columns to the Out columns. Adding
             // them to one side without taking them off the other would leave the stock wrong.
             db().exec(QStringLiteral("update out_stock set out_s_type = '正常' where out_s_no = 'B4'"));
         }},
        {"a sorting bill, a spoiled bill and a settlement, the sorting bill then picked up", [&] {
             bill("B7", "2026-02-14 10:00:00", "门市1", 2, "待取");
             bill("B8", "2026-02-14 11:00:00", "门市2", 1, "废片");
             bill("B10", "2026-02-14 12:00:00", "门市1", 6, "签单结帐");
             // The sorting bill had no kept row until now; with this change of kind its 2 pieces
             // count as gone out.
             db().exec(QStringLiteral("update out_stock set out_s_type = '取件' where out_s_no = 'B7'"));
         }},
        {"a bill written in one transaction: lines added, changed and taken off", [&] {
             Transaction tx(db());
             bill("B6", "2026-02-20 10:00:00", "门市1", 2);
             line("B6", "00002", "G1", 3, 3);
             line("B6", "00003", "G2", 1, 10);
             db().exec(QStringLiteral("update out_stock_item set out_s_num = 4 where out_s_no = 'B6' and out_s_item_no = '00001'"));
             db().exec(QStringLiteral("delete from out_stock_item where out_s_no = 'B6' and out_s_item_no <> '00001'"));
             line("B6", "00004", "G2", 2, 10);
             tx.commit();
         }},
        {"live written in other letters", [&] { bill("B5", "2026-02-13 10:00:00", "门市1", 1, "正常", "online"); }},
        {"a receipt voided, back, and voided", [&] {
             // Going out, in and out again shows up a change that is taken off or added twice,
             // since the error would stay behind in the sums.
             for (const char *live : {"Offline", "Online", "OFFLINE"})
                 db().exec(QStringLiteral("update in_stock set [Delete] = ? where in_s_no = 'R1'"), {QString::fromLatin1(live)});
         }},
        {"lines and bills deleted, a bill before its lines", [&] {
             db().exec(QStringLiteral("delete from out_stock_item where out_s_no = 'B2' and out_s_item_no = '00009'"));
             // With the bill gone its lines belong to nothing and its sums must already be off, so
             // deleting the lines next may not take them off a second time. B2 loses one of its
             // two lines and keeps its row.
             db().exec(QStringLiteral("delete from out_stock where out_s_no = 'B4'"));
             db().exec(QStringLiteral("delete from out_stock_item where out_s_no = 'B4'"));
             db().exec(QStringLiteral("delete from in_stock_item"));
             db().exec(QStringLiteral("delete from in_stock"));
         }},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        s.change();
        expectKeptAsGiven();
    }
    // Two empty lists would also be equal. This makes sure that the steps have left documents for
    // the starts below to rebuild from.
    EXPECT_FALSE(kept().isEmpty());

    // A trigger gone missing lets the kept rows fall behind; the next start
    // computes them again. A database of an earlier build, with documents and
    // without the kept rows, gets them at its next start. Either way they
    // follow changes again afterwards.
    const struct { const char *step; std::function<void()> change; } starts[] = {
        {"a trigger missing", [&] {
             db().exec(db().dialect().dropTriggerStatement(QStringLiteral("tr_out_stock_item_moves_insert"),
                                                           QStringLiteral("out_stock_item")));
             // With the insert trigger dropped, nothing passes this line on to the kept rows, so
             // they are out of step with the documents until grow() runs.
             line("B5", "00002", "G2", 2, 10);
         }},
        {"a build whose bill triggers counted other kinds", [&] {
             // Its triggers under their names, and the rows they kept.
             for (const char *table : {"out_stock", "out_stock_item"})
                 for (const char *event : {"insert", "delete", "update"})
                     db().exec(db().dialect().dropTriggerStatement(
                         QStringLiteral("tr_%1_moves_%2").arg(QLatin1String(table), QLatin1String(event)),
                         QLatin1String(table)));
             const QString former = QStringLiteral("tr_out_stock_item_ledger_insert");
             // The old trigger adds 1 to every kept row at each new bill line. If grow() repaired
             // the rows and left this trigger in place, the first comparison would pass and the
             // one after B9 is written would fail.
             for (const QString &statement : db().dialect().createTriggerStatements(
                      former, QStringLiteral("out_stock_item"), TriggerEvent::Insert, {},
                      {QStringLiteral("update goods_ledger set OutNum = OutNum + 1")}, QString(), false))
                 db().exec(statement);
             db().exec(QStringLiteral("update goods_ledger set OutNum = OutNum + 100 where Source = 'B'"));
         }},
        {"a build without the year sums", [&] { db().exec(QStringLiteral("drop table goods_ledger_year")); }},
        {"a build that kept the sums apart from their key", [&] {
             for (const QString &name : {QStringLiteral("goods_ledger_month"), QStringLiteral("goods_ledger_year")}) {
                 // The sums as that build laid them out, with the rows it kept.
                 TableDef former = *Schema::instance().table(name);
                 // The definition is copied before it is changed, so the registered one keeps its
                 // layout and grow() still has it to compare with. The table is then dropped,
                 // created again in the older layout and filled, which leaves right figures in the
                 // wrong form.
                 former.clustered = false;
                 db().exec(QStringLiteral("drop table %1").arg(name));
                 for (const QString &statement : Schema::instance().createStatements(db().dialect(), former)
                          + former.fill(db().dialect()))
                     db().exec(statement);
             }
         }},
        {"an earlier build", [&] {
             db().exec(QStringLiteral("drop table goods_ledger_year"));
             db().exec(QStringLiteral("drop table goods_ledger_month"));
             db().exec(QStringLiteral("drop table goods_ledger"));
         }},
    };
    for (const auto &s : starts) {
        SCOPED_TRACE(s.step);
        s.change();
        // Stands for the next start of the program on the database as the step left it.
        Schema::instance().grow(db());
        expectKeptAsGiven();
        // Where the engine keeps rows in their key's tree, the sums lie there
        // and their index that began with the key is gone.
        const bool clusters = !db().dialect().clusteredTableClause().isEmpty();
        // An empty clause means that the engine has no such tables. Both expectations then turn
        // round: neither table is reported as clustered, and the index that begins with the goods
        // number has to exist.
        for (const char *name : {"goods_ledger_month", "goods_ledger_year"}) {
            EXPECT_EQ(db().clusteredTableNames().contains(QLatin1String(name), Qt::CaseInsensitive), clusters) << name;
            const QStringList indexes = db().indexNames();
            const bool covered = std::any_of(indexes.cbegin(), indexes.cend(), [&](const QString &i) {
                return i.startsWith(QStringLiteral("ix_%1_goodsno").arg(QLatin1String(name)), Qt::CaseInsensitive);
            });
            EXPECT_EQ(covered, !clusters) << name;
        }
        // A new bill shows that the triggers work again after the start, which right figures alone
        // would not prove. It is then deleted, line first, so that each start can write B9 afresh.
        bill("B9", "2026-04-01 10:00:00", "门市2", 1);
        expectKeptAsGiven();
        db().exec(QStringLiteral("delete from out_stock_item where out_s_no = 'B9'"));
        db().exec(QStringLiteral("delete from out_stock where out_s_no = 'B9'"));
    }
}

TEST_P(StockReadTest, TestDataClearingListsTheReceiptTablesAndNotTheLedgerRows)
{
    TSystemSetForm settings;
    // The whole name has to match, so the entry IN_STOCK_ITEM cannot stand in for a missing
    // IN_STOCK.
    const auto listed = [&](const char *name) {
        return !settings.CheckListBox1->findItems(QLatin1String(name), Qt::MatchExactly).isEmpty();
    };
    EXPECT_TRUE(listed("IN_STOCK"));
    EXPECT_TRUE(listed("IN_STOCK_ITEM"));
    EXPECT_TRUE(listed("OUT_STOCK_ITEM"));
    EXPECT_FALSE(listed("GOODS_LEDGER"));
    EXPECT_FALSE(listed("GOODS_LEDGER_MONTH"));
    EXPECT_FALSE(listed("GOODS_LEDGER_YEAR"));
}

TEST_P(StockReadTest, LedgerTellsWhatItLacks)
{
    TStockStaticForm &w = openLedger();
    // Each case lacks or spoils one thing and gives the other, so only one message is due. A month
    // of 13 has the form of a date and is none, which brings the error box rather than the
    // reminder for an empty edit.
    const struct { const char *goods, *start; QMessageBox::Icon icon; const char *caption, *message; } cases[] = {
        {"G1", "", QMessageBox::NoIcon, AppTitle, "Please  Input the DateTime,Firstly."},
        {"", "2026-03-01 00:00:00", QMessageBox::NoIcon, AppTitle, "Please  Input the Goods No.,Firstly."},
        {"G1", "2026-13-01 00:00:00", QMessageBox::Critical, AppTitle, "Not Correnct Format of DateTime,Please Check."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        w.Edit1->setText(QString::fromLatin1(c.goods));
        w.RzMaskEdit1->setText(QString::fromLatin1(c.start));
        ScriptedDialogs boxes{{c.icon, c.caption, c.message}};
        w.SpeedButton1Click();
        EXPECT_TRUE(boxes.done());
    }
}

TEST_P(StockReadTest, StatisticsOpenTheLedgerAndTheLedgerOpensDocuments)
{
    receipt("R1", "2026-03-01 10:00:00", "门市1", 4);
    bill("B1", "2026-03-02 10:00:00", "门市1", 1);
    db().exec(QStringLiteral("update GoodsCheck set InNum = 4 where Good_no = 'G1' and [Position] = '门市1'"));
    TGoodsStockForm &w = openStatistics();
    w.ComboBox1->setCurrentText(QStringLiteral("门市1"));
    w.SpeedButton6Click();
    w.ADOQuery1->first();
    {
        // The all-time page asks for the whole range, whatever the site box of the ledger.
        ScriptedDialogs boxes{ExpectedDialog::modal(QStringLiteral("商品进销存合计"), [](QDialog *) {
            EXPECT_EQ(StockStaticForm->RzMaskEdit1->text(), QStringLiteral("2000-01-01 00:00:00"));
            EXPECT_EQ(StockStaticForm->ADOQuery1->recordCount(), 2);
            // As every stock window, it takes the screen.
            EXPECT_TRUE(StockStaticForm->windowState() & Qt::WindowMaximized);
            return 0;
        })};
        // The ledger runs as a modal dialog inside this call, so what it shows can only be checked
        // in the handler above. It is filled by then, with R1 and B1 for the goods item of the
        // current row.
        w.SpeedButton7Click();
    }
    w.PageControl1->setCurrentWidget(w.TabSheet2);
    w.RzMaskEdit1->clear();
    w.SpeedButton6Click();
    {
        // With no start to hand over, the ledger's query first asks for the date, and the window
        // opens all the same once that message is closed.
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "Please  Input the DateTime,Firstly."},
                              ExpectedDialog::modal(QStringLiteral("商品进销存合计"), [](QDialog *) { return 0; })};
        w.SpeedButton7Click();
    }

    // This is the window that the statistics opened, still there after its modal run, and not one
    // made by openLedger().
    TStockStaticForm &l = *StockStaticForm;
    l.RzMaskEdit1->setText(QStringLiteral("2026-03-01 00:00:00"));
    l.RzMaskEdit2->setText(QStringLiteral("2026-04-01 00:00:00"));
    l.Edit1->setText(QStringLiteral("G1"));
    l.SpeedButton1Click();
    ASSERT_EQ(l.ADOQuery1->recordCount(), 2);
    l.ADOQuery1->first();
    {
        ScriptedDialogs boxes{ExpectedDialog::modal(QStringLiteral("入库管理"), [](QDialog *) {
            EXPECT_EQ(InStock_FM->PageControl1->currentWidget(), InStock_FM->TabSheet2);
            EXPECT_EQ(InStock_FM->DBEdit1->text(), QStringLiteral("R1"));
            return 0;
        })};
        // The current row is R1, the earlier of the two, and a receipt opens in the receipt window
        // with its own number. The bill in the next row opens the search window instead.
        l.DBGrid1DblClick();
    }
    l.ADOQuery1->next();
    {
        ScriptedDialogs boxes{ExpectedDialog::modal(QStringLiteral("单据检索"), [](QDialog *) { return 0; })};
        l.DBGrid1DblClick();
    }
    // The receipt window outlives the dialog it was shown in, so the test that caused it to be
    // made also deletes it.
    delete InStock_FM;
}

TEST_P(StockReadTest, StatisticsAndLedgerAreSeenWholeOnSmallScreens)
{
    // The long price makes wide amounts, 4 x 1234.5678 = 4938.2712, so that a column too narrow
    // for real figures is caught.
    receipt("R1", "2026-03-01 10:00:00", "门市1", 4, "1234.5678");
    bill("B1", "2026-03-02 10:00:00", "门市1", 1);
    db().exec(QStringLiteral("update GoodsCheck set InNum = 4 where Good_no = 'G1' and [Position] = '门市1'"));
    // Every column inside the grid's width; no text cut short in the columns
    // from `whole` on (all when empty).
    const auto seenWhole = [](DataGrid *grid, const QString &shot, const QString &whole = QString()) {
        SCOPED_TRACE(shot.toStdString());
        QApplication::processEvents();
        QTreeView *view = grid->view();
        QHeaderView *header = view->header();
        const QFontMetrics metrics(view->font());
        bool checked = whole.isEmpty();
        for (int c : grid->visibleColumns()) {
            SCOPED_TRACE(grid->column(c).caption.toStdString());
            // Once the named column is reached the check stays on for the columns after it. Those
            // before it only have to lie inside the grid, and their texts may be cut.
            checked = checked || grid->column(c).field == whole;
            // Column positions are measured from the left edge of the view, so a right edge beyond
            // its width means that the user would have to scroll sideways.
            EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c), view->viewport()->width());
            for (int row = 0; checked && row < grid->dataset()->recordCount(); ++row)
                EXPECT_LE(metrics.horizontalAdvance(grid->cellText(row, c)) + 8, header->sectionSize(c))
                    << grid->cellText(row, c).toStdString();
        }
        if (qEnvironmentVariableIsSet("QUOM_TEST_SHOTS"))
            grid->window()->grab().save(shot);
    };
    for (const QSize size : {QSize(1366, 768), QSize(1024, 768)}) {
        TGoodsStockForm &w = openStatistics();
        w.show();
        // These windows open maximized, so they are set back to the normal state, and the events
        // are processed, before a size is given. Otherwise the screen and not the test would
        // decide the width.
        w.setWindowState(Qt::WindowNoState);
        QApplication::processEvents();
        w.setGeometry(QRect(QPoint(0, 0), size));
        w.SpeedButton6Click();
        seenWhole(w.dxDBGrid2, QStringLiteral("/tmp/stock-all-%1.png").arg(size.width()));
        w.PageControl1->setCurrentWidget(w.TabSheet2);
        w.SpeedButton6Click();
        seenWhole(w.dxDBGrid1, QStringLiteral("/tmp/stock-period-%1.png").arg(size.width()));
        TStockStaticForm &l = openLedger();
        l.show();
        l.setWindowState(Qt::WindowNoState);
        QApplication::processEvents();
        l.setGeometry(QRect(QPoint(0, 0), size));
        l.Edit1->setText(QStringLiteral("G1"));
        l.RzMaskEdit1->setText(QStringLiteral("2026-03-01 00:00:00"));
        l.RzMaskEdit2->setText(QStringLiteral("2026-04-01 00:00:00"));
        l.SpeedButton1Click();
        ASSERT_EQ(l.ADOQuery1->recordCount(), 2);
        // On the small screen the document's own sums and the goods columns give way.
        seenWhole(l.dxDBGrid1, QStringLiteral("/tmp/ledger-%1.png").arg(size.width()),
                  size.width() < 1366 ? QStringLiteral("TotalInNum") : QString());
        EXPECT_EQ(l.dxDBGrid1->column(14).caption, QStringLiteral("成本定价"));
    }
}

// A TEST_P suite that is not instantiated runs none of its tests, so this line has to stay with
// the suite.
QUOM_INSTANTIATE_ENGINES(StockReadTest);

}
