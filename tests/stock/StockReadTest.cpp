#include <QFile>

#include "StockFixture.h"
#include "stock/GoodsStock.h"
#include "stock/InStock.h"
#include "stock/StockStatic.h"

namespace {

QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// G1 and G2 with a small history of documents at 门市1 and 门市2.
class StockReadTest : public StockTest
{
protected:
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
    db().exec(QStringLiteral("update GoodsCheck set InNum = 10, PosNum = 3, BadNum = 1, WorkShopNum = 2 "
                             "where Good_no = 'G1' and [Position] = '门市1'"));
    db().exec(QStringLiteral("update GoodsCheck set InNum = 5 where Good_no = 'G1' and [Position] = '门市2'"));
    TGoodsStockForm &w = openStatistics();
    const QStringList fields{"good_no", "TInNum", "kc", "kcje"};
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
        QStringList shown = rows(nullptr, w.ADOQuery1, fields, w.dxDBGrid2);
        shown.sort();
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_P(StockReadTest, PeriodCountsLiveDocumentsWithBothBoundsIncluded)
{
    receipt("R1", "2026-03-01 00:00:00", "门市1", 10);
    receipt("R2", "2026-03-05 12:00:00", "门市1", 7, "2", "Offline");
    receipt("R3", "2026-03-10 00:00:00", "门市1", 1);   // after the end
    bill("G1", "2026-03-02 10:00:00", "门市1", 2);
    bill("G2", "2026-03-03 10:00:00", "门市1", 1, "车间");
    bill("G3", "2026-03-04 10:00:00", "门市1", 0.5, "废片");
    bill("G4", "2026-03-09 23:59:59", "门市1", 4, "签单结帐");
    // A transfer from 门市1 to 门市2: issue here, receipt there.
    bill("G5", "2026-03-06 10:00:00", "门市1", 3, "调出");
    receipt("R4", "2026-03-06 10:00:00", "门市2", 3);
    db().exec(QStringLiteral("update in_stock set in_s_type = '调入' where in_s_no = 'R4'"));

    TGoodsStockForm &w = openStatistics();
    w.PageControl1->setCurrentWidget(w.TabSheet2);
    w.RzMaskEdit1->setText(QStringLiteral("2026-03-09 23:59:59"));
    w.RzMaskEdit2->setText(QStringLiteral("2026-03-01 00:00:00"));
    const QStringList fields{"good_no", "gj", "WS", "xs", "BS", "kc", "kcje"};
    const struct { const char *site, *code; QStringList shown; } cases[] = {
        {"门市1", "", {"G1 10 1 9 0.5 1.5 3.75", "G2     0 0.00"}},
        {"", "G1", {"G1 13 1 9 0.5 4.5 11.25"}},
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
    w.SpeedButton6Click();
    w.PageControl1->setCurrentWidget(w.TabSheet1);
    const QString file = folder->file(QStringLiteral("stock"));
    ScriptedDialogs boxes{ExpectedDialog::saveFile(QString(), file, QStringLiteral("HTML(*.html *.htm)"))};
    w.SpeedButton1Click();
    QFile html(file + QStringLiteral(".html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(html.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("成本定价")));
    EXPECT_TRUE(text.contains(QStringLiteral("相纸G2")));
}

TEST_P(StockReadTest, LedgerRowsCarryTheTotalsOfEverythingUpToTheirTime)
{
    receipt("R1", "2026-02-01 09:00:00", "门市1", 10, "2");           // before the period
    bill("B0", "2026-02-02 09:00:00", "门市2", 1);                    // before, at the other site
    receipt("R2", "2026-03-01 10:00:00", "门市1", 5, "2");
    bill("B1", "2026-03-01 10:00:00", "门市1", 2);                    // same time as R2
    bill("B2", "2026-03-02 10:00:00", "门市1", 1, "车间");
    bill("B3", "2026-03-02 11:00:00", "门市1", 1, "废片");
    bill("B4", "2026-03-03 10:00:00", "门市1", 9, "正常", "Offline");
    bill("B5", "2026-03-04 10:00:00", "门市1", 3, "签单结帐");
    receipt("R3", "2026-03-05 00:00:00", "门市1", 4, "2");            // at the end: outside
    bill("B6", "2026-03-04 12:00:00", "门市1", 1, "正常", "Online", QStringLiteral("G2"));

    TStockStaticForm &w = openLedger();
    w.Edit1->setText(QStringLiteral(" G1 "));
    w.RzMaskEdit1->setText(QStringLiteral("2026-03-05 00:00:00"));   // reversed: swapped, edits kept
    w.RzMaskEdit2->setText(QStringLiteral("2026-03-01 00:00:00"));
    const QStringList fields{"InvoiceNo", "ThisInNum", "ThisOutAmount", "TotalInNum", "TotalInAmount",
                             "TotalOutNum", "StockNum", "AvgPrice", "StockAmount"};
    struct Case { const char *site; QStringList shown; };
    const Case cases[] = {
        {"", {"R2 5.00 0.0000 15.00 30.0000 3.00 12.00 2.5000 30.0000",
              "B1 0.00 6.0000 15.00 30.0000 3.00 12.00 2.5000 30.0000",
              "B5 0.00 9.0000 15.00 30.0000 6.00 9.00 2.5000 22.5000"}},
        {"门市1", {"R2 5.00 0.0000 15.00 30.0000 2.00 13.00 2.5000 32.5000",
                   "B1 0.00 6.0000 15.00 30.0000 2.00 13.00 2.5000 32.5000",
                   "B5 0.00 9.0000 15.00 30.0000 5.00 10.00 2.5000 25.0000"}},
        {"门市_", {"R2 5.00 0.0000 15.00 30.0000 3.00 12.00 2.5000 30.0000",
                   "B1 0.00 6.0000 15.00 30.0000 3.00 12.00 2.5000 30.0000",
                   "B5 0.00 9.0000 15.00 30.0000 6.00 9.00 2.5000 22.5000"}},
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

    // A goods number in no goods row: no name, no price, no value.
    db().exec(QStringLiteral("delete from good_master where good_no = 'G2'"));
    w.Edit1->setText(QStringLiteral("G2"));
    w.SpeedButton1Click();
    EXPECT_EQ(rows(nullptr, w.ADOQuery1, {"InvoiceNo", "Name", "StockNum", "AvgPrice", "StockAmount"}, w.dxDBGrid1),
              (QStringList{"B6  -1.00  "}));
}

TEST_P(StockReadTest, LedgerTellsWhatItLacks)
{
    TStockStaticForm &w = openLedger();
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
            return 0;
        })};
        w.SpeedButton7Click();
    }
    w.PageControl1->setCurrentWidget(w.TabSheet2);
    w.RzMaskEdit1->clear();
    w.SpeedButton6Click();
    {
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "Please  Input the DateTime,Firstly."},
                              ExpectedDialog::modal(QStringLiteral("商品进销存合计"), [](QDialog *) { return 0; })};
        w.SpeedButton7Click();
    }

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
        l.DBGrid1DblClick();
    }
    l.ADOQuery1->next();
    {
        ScriptedDialogs boxes{ExpectedDialog::modal(QStringLiteral("单据检索"), [](QDialog *) { return 0; })};
        l.DBGrid1DblClick();
    }
    delete InStock_FM;
}

QUOM_INSTANTIATE_ENGINES(StockReadTest);

}
