#include <QFontMetricsF>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "BillFixture.h"
#include "core/SystemSet.h"
#include "tests/support/PdfFiles.h"

namespace {

class ReceiptPrinterTest : public BillTest
{
protected:
    // What pdftotext reads back from the pages written as a PDF.
    QString pdfText(const PageModel &model)
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("r.pdf"));
        ReportPrinter::writePdf(model, file);
        QFile pdf(file);
        EXPECT_TRUE(pdf.open(QIODevice::ReadOnly));
        EXPECT_TRUE(pdf.read(5) == "%PDF-");
        return ::pdfText(file);
    }

    // The texts of the page that do not fit their box: wider than it (run
    // into their neighbour or off the paper) or wrapped onto lines below it.
    static QStringList notWhole(const PageModel &model)
    {
        constexpr double perMm = 600 / 25.4;
        QImage probe(1, 1, QImage::Format_ARGB32);
        probe.setDotsPerMeterX(qRound(600 / 0.0254));
        probe.setDotsPerMeterY(qRound(600 / 0.0254));
        QStringList out;
        for (const LaidOutPage &page : model.pages)
            for (const PageItem &item : page.items) {
                if (item.kind != ReportObjectKind::Text || item.text.isEmpty())
                    continue;
                const QFontMetricsF metrics(reportFont(item), &probe);
                const double width = (item.rect.width() - (item.frame ? 1.0 : 0.0)) * perMm;
                const QRectF needed = metrics.boundingRect(
                    QRectF(0, 0, width, 1e7), int(Qt::AlignLeft | Qt::AlignTop) | (item.wrap ? Qt::TextWordWrap : 0),
                    item.text);
                if (needed.width() > width + 0.01 * perMm || needed.height() > (item.rect.height() + 0.5) * perMm)
                    out << item.text;
            }
        return out;
    }

    void openForReports()
    {
        // The report windows fill these from their scratch tables; the bill
        // itself stands in here, under the column names the templates read.
        DataModule1->OpenQuery(QStringLiteral(
            "select m.out_s_no, m.out_s_type, c.cust_name as out_s_cust_name, m.out_s_cust_no, 24 as num1, "
            "19.2 as amount1, 2 as num4, 32.3 as amount4, 27 as num, m.out_s_amount, m.out_s_prepaid, m.out_s_addpaid, "
            "m.out_s_paid, m.out_s_thispaid, m.out_s_unpaid, m.out_s_time, m.out_s_empl_no as OperatorNo, "
            "'2026-12-14' as GroupColumn from out_stock m left join customer_master c on c.cust_no = m.out_s_cust_no"),
            printer().ADOQuery2);
        DataModule1->OpenQuery(QStringLiteral("select '2026-12-14' as GroupColumn, 24 as Snum1, 19.2 as Samount1, "
                                              "27 as SNum, 66.5 as Sout_s_amount, 50 as Sout_s_thispaid"),
                               printer().ADOQuery3);
        DataModule1->OpenQuery(QStringLiteral("select 'GA001' as GetAccountNo, 'C0001' as CustomerNo, '张小红' as cust_name, "
                                              "120.5 as CheckAmount, '签单' as CheckType, 300 as LastUnPaid"),
                               printer().ADOQuery4);
    }
};

}

TEST_P(ReceiptPrinterTest, ABillPrintsItsReceiptWithoutTheSettingsWindow)
{
    // What a bill window does after its save, and nothing more.
    addMemberBill();
    ReceiptPrinter &receipts = DataModule1->receiptPrinter();
    receipts.OpenReceipt(QStringLiteral("G001"), ReceiptQuery::named());
    receipts.SetReceiptText(1, QStringLiteral("KHYE"), QStringLiteral("20.00"));
    receipts.SetReceiptText(1, QStringLiteral("NormalContact"), QStringLiteral("[ADOQuery1.CustomerName]"));
    EXPECT_TRUE(receipts.PrintReceipt(1, DataModule1->PrintCopies));
    EXPECT_EQ(SystemSetForm, nullptr);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].copies, 1);
    const QStringList texts = printed[0].model.texts();
    EXPECT_TRUE(texts.contains(QString::fromUtf8("单号：G001")));
    EXPECT_TRUE(texts.contains(QStringLiteral("20.00")));
    EXPECT_TRUE(texts.contains(QString::fromUtf8("张小红")));
}

TEST_P(ReceiptPrinterTest, EveryReceiptTemplatePrintsTheBill)
{
    addMemberBill();
    openForReports();
    for (const ReceiptQuery &query : {ReceiptQuery::named(true), ReceiptQuery::unnamed(true), ReceiptQuery::design()}) {
        SCOPED_TRACE(query.sql().toStdString());
        printer().OpenReceipt(QStringLiteral("G001"), query);
        for (int t = 1; t <= 9; ++t) {
            SCOPED_TRACE(ReceiptPrinter::receiptFile(t).toStdString());
            const PageModel model = printer().receipt(t)->prepare();
            ASSERT_EQ(model.pages.size(), 1);
            EXPECT_TRUE(model.texts().contains(QString::fromUtf8("单号：G001")));
            const QString text = pdfText(model);
            EXPECT_TRUE(text.contains(QString::fromUtf8("单号：G001"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromUtf8("欢迎光临"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("2026-12-14 09:31"))) << text.toStdString();
            // 日 and 金 share their glyphs with radicals: the file still reads them as printed.
            for (const QString &printed : model.texts()) {
                if (printed.startsWith(QString::fromUtf8("日期：")) || printed == QString::fromUtf8("金额")) {
                    EXPECT_TRUE(text.contains(printed)) << printed.toStdString() << "\n" << text.toStdString();
                }
            }
            if (t != 2 && t != 4) {   // prepaid orders and top-ups have no lines
                EXPECT_TRUE(text.contains(QString::fromUtf8("证件照"))) << text.toStdString();
            }
            if (t == 8) {   // a credit slip counts its goods, without money
                EXPECT_TRUE(text.contains(QString::fromUtf8("共 27 件"))) << text.toStdString();
            } else if (t != 2 && t != 4) {
                EXPECT_TRUE(text.contains(QStringLiteral("32.30"))) << text.toStdString();
            }
        }
    }
    const PageModel account = printer().frReport10->prepare();
    EXPECT_TRUE(pdfText(account).contains(QString::fromUtf8("单号：GA001")));
    EXPECT_TRUE(pdfText(account).contains(QStringLiteral("120.50")));
}

// Printed to a file from the preview, the way the print dialog's "打印到文件"
// goes: the file reads as the page does, 日户金木寸片欠页 and 胶 among
// characters whose glyphs the font shares with radicals and rarer forms,
// and only the program's own account may read the customer's name in it.
// The largest amount a bill holds prints whole in every figure of every
// receipt: beside the quantity, on the lines of the payment and of the
// balances, at the paper's edge. The unit price prints as stored.
TEST_P(ReceiptPrinterTest, EveryFigurePrintsWholeUpToTheLargestAmount)
{
    addGoods();
    const QVariant most = QVariant::fromValue(Money::parse(QStringLiteral("99999999999.99")));
    const QVariant least = QVariant::fromValue(Money::parse(QStringLiteral("-99999999999.99")));
    addBill(QStringLiteral("G009"), QStringLiteral("C0001"),
            {{QStringLiteral("0201"), 0, 0, 99999.999, 1.235, most}});
    // 欠收 printed is out_s_unpaid less out_s_paid: each of the two takes
    // the largest amount in one of the passes.
    const struct { QVariant paid, unpaid; } passes[] = {{0, least}, {most, 0}};
    for (const auto &pass : passes) {
        db().exec(QStringLiteral("update out_stock set out_s_amount = ?, out_s_prepaid = ?, out_s_addpaid = ?, "
                                 "out_s_thispaid = ?, out_s_freepaid = ?, out_s_paid = ?, out_s_unpaid = ? "
                                 "where out_s_no = 'G009'"),
                  {most, most, most, most, most, pass.paid, pass.unpaid});
        DataModule1->OpenQuery(QStringLiteral("select 'GA001' as GetAccountNo, 'C0001' as CustomerNo, "
                                              "'张小红' as cust_name, 99999999999.99 as CheckAmount, '签单' as CheckType, "
                                              "-99999999999.99 as LastUnPaid"),
                               printer().ADOQuery4);
        for (const ReceiptQuery &query : {ReceiptQuery::named(true), ReceiptQuery::unnamed(true)}) {
            printer().OpenReceipt(QStringLiteral("G009"), query);
            for (int t = 1; t <= 10; ++t) {
                SCOPED_TRACE(ReceiptPrinter::receiptFile(t).toStdString());
                printer().SetReceiptText(t, QStringLiteral("KHYE"), QStringLiteral("-99999999999.99"));
                printer().SetReceiptText(t, QStringLiteral("KHLJ"), QStringLiteral("99999999999.99"));
                printer().SetReceiptObjectVisible(t, QStringLiteral("Memo30"), true);
                const PageModel model = printer().receipt(t)->prepare();
                EXPECT_EQ(notWhole(model).join(u'|').toStdString(), std::string());
                // As the paper reads: every figure apart from its neighbours.
                const QString text = pdfText(model);
                EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[0-9.]99999999999\\.99"))))
                    << text.toStdString();
                if (t == 1 || t == 3)
                    EXPECT_TRUE(text.contains(QString::fromUtf8("本次实收：99999999999.99"))) << text.toStdString();
                if (t != 2 && t != 4 && t != 8 && t != 10)
                    EXPECT_TRUE(text.contains(QString::fromUtf8("单价 1.235"))) << text.toStdString();
            }
        }
    }
}

TEST_P(ReceiptPrinterTest, AReceiptPrintedToAFileReadsAsPrintedAndIsPrivate)
{
    addMemberBill();
    const QString goods = QStringLiteral("胶片木框寸照欠页户");
    db().exec(QStringLiteral("update good_master set good_name = ? where good_no = '0201'"), {goods});
    printer().OpenReceipt(QStringLiteral("G001"), ReceiptQuery::named(true));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("receipt.pdf"));
    {
        ScriptedDialogs boxes{printToFile(QStringLiteral("消费单"), file)};
        EXPECT_TRUE(printer().PreviewReceipt(1));
    }
    EXPECT_TRUE(printed.empty());   // to the file, not to the printer
    EXPECT_TRUE(ownerOnly(file));
    const QString text = ::pdfText(file);
    EXPECT_EQ(charactersMissing(text, printer().receipt(1)->prepare().texts()), QString()) << text.toStdString();
    for (const QString &word : {goods, QStringLiteral("张小红"), QStringLiteral("单号：G001")})
        EXPECT_TRUE(unspaced(text).contains(word)) << word.toStdString() << "\n" << text.toStdString();
}

TEST_P(ReceiptPrinterTest, ALongGoodsNameWrapsAndPushesItsSizeDown)
{
    addMemberBill();
    const QString name = QStringLiteral("富士数码照片冲印六寸光面纸专业级彩色");
    db().exec(QStringLiteral("update good_master set good_name = ? where good_no = '0201'"), {name});
    printer().OpenReceipt(QStringLiteral("G001"), ReceiptQuery::named(true));
    for (int t : {1, 3, 5, 6, 7, 8, 9}) {
        SCOPED_TRACE(ReceiptPrinter::receiptFile(t).toStdString());
        const PageModel model = printer().receipt(t)->prepare();
        const PageItem *goods = nullptr;
        const PageItem *size = nullptr;
        for (const PageItem &item : model.pages[0].items) {
            if (item.text == name)
                goods = &item;
            else if (item.text == QStringLiteral("1寸"))
                size = &item;
        }
        ASSERT_TRUE(goods && size);
        // One line of the name is 5 mm: the whole name needs two.
        EXPECT_TRUE(goods->wrap);
        EXPECT_GT(goods->rect.height(), 8.0);
        EXPECT_GE(size->rect.top(), goods->rect.bottom() - 0.01);
    }
}

TEST_P(ReceiptPrinterTest, EachReceiptHoldsTheObjectsItsPrintersSet)
{
    // What the bill windows set on page 1 of each template; an object that is
    // not there would silently leave the balance or the walk-in's name out.
    const struct { int templateNo; std::vector<const char *> objects; } receipts[] = {
        {1, {"KHYE", "KHLJ", "NormalContact", "Memo20", "Memo30", "PJHead", "PJTail"}},
        {2, {"NormalContact", "PJHead", "PJTail"}},
        {3, {"KHYE", "KHLJ", "Memo30", "PJHead", "PJTail"}},
        {4, {"PJHead", "PJTail"}},
        {5, {"NormalContact", "PJHead", "PJTail"}},
        {6, {"PJHead", "PJTail"}},
        {7, {"PJHead", "PJTail"}},
        {8, {"KHYE", "KHLJ", "PJHead", "PJTail"}},
        {9, {"KHYE", "KHLJ", "PJHead", "PJTail"}},
        {10, {"PJHead", "PJTail"}},
    };
    for (const auto &r : receipts) {
        for (const char *name : r.objects)
            EXPECT_NE(printer().receipt(r.templateNo)->findObject(0, QString::fromLatin1(name)), nullptr)
                << ReceiptPrinter::receiptFile(r.templateNo).toStdString() << " " << name;
    }

    // A header of several lines prints whole and pushes the bill down.
    addMemberBill();
    printer().OpenReceipt(QStringLiteral("G001"), ReceiptQuery::named());
    const double top = printer().frReport1->prepare().named(QStringLiteral("Memo2"))[0]->rect.y();
    printer().SetReceiptText(1, QStringLiteral("PJHead"), QString::fromUtf8("好时光数码冲印店\n地址：人民路18号\n电话：8888 6666"));
    const PageModel model = printer().frReport1->prepare();
    const PageItem *head = model.named(QStringLiteral("PJHead"))[0];
    EXPECT_GT(head->rect.height(), 15.0);
    EXPECT_DOUBLE_EQ(model.named(QStringLiteral("Memo2"))[0]->rect.y(), top + head->rect.height() - 11);
}

TEST_P(ReceiptPrinterTest, ConsumptionReceiptLaysOutTheBill)
{
    addMemberBill();
    printer().OpenReceipt(QStringLiteral("G001"), ReceiptQuery::unnamed(true));
    // What the counter's print puts in for a member, with area pricing on.
    printer().SetReceiptText(1, QStringLiteral("KHYE"), QStringLiteral("20.00"));
    printer().SetReceiptText(1, QStringLiteral("KHLJ"), QStringLiteral("1268.50"));
    printer().SetReceiptText(1, QStringLiteral("NormalContact"), QStringLiteral("[ADOQuery1.CustomerName]"));
    printer().SetReceiptText(1, QStringLiteral("Memo20"), QStringLiteral("[ADOQuery1.length]*[ADOQuery1.width]"));
    printer().SetReceiptObjectVisible(1, QStringLiteral("Memo30"), true);
    printer().SetReceiptText(1, QStringLiteral("NoSuchObject"), QStringLiteral("x"));
    PageModel model = printer().frReport1->prepare();

    ASSERT_EQ(model.pages.size(), 1);
    EXPECT_EQ(texts(model, "KHYE"), QStringList{"20.00"});
    EXPECT_EQ(texts(model, "KHLJ"), QStringList{"1268.50"});
    EXPECT_EQ(texts(model, "NormalContact"), QStringList{QString::fromUtf8("张小红")});
    // One row per line; the second "out_s_amount" of the unnamed variant is the line's.
    EXPECT_EQ(texts(model, "Memo2"), (QStringList{QString::fromUtf8("5寸光面冲印"), QString::fromUtf8("证件照"),
                                                  QString::fromUtf8("木质相框")}));
    EXPECT_EQ(texts(model, "Memo3"), (QStringList{"24", "1", "2"}));
    EXPECT_EQ(texts(model, "Memo4"), (QStringList{"19.20", "15.00", "32.30"}));
    EXPECT_EQ(texts(model, "Memo20"), (QStringList{"12.7*8.9", "2.5*3.5", "0*0"}));
    EXPECT_EQ(texts(model, "Memo30"), (QStringList{QString::fromUtf8("单价 0.80"), QString::fromUtf8("单价 15.00"),
                                                   QString::fromUtf8("单价 16.15")}));
    const auto rows = model.named(QStringLiteral("Memo2"));
    EXPECT_EQ(rows[1]->rect.y() - rows[0]->rect.y(), 9.5);
    EXPECT_EQ(rows[0]->rect.x(), 3.0);
    const QStringList all = model.texts();
    EXPECT_TRUE(all.contains(QString::fromUtf8("￥66.50")));
    EXPECT_TRUE(all.contains(QString::fromUtf8("共 27 件")));
    EXPECT_TRUE(all.contains(QString::fromUtf8("本单欠收：16.50")));

    // A walk-in bill with the goods model (规格型号) shown and unit prices hidden; the
    // texts set for the member stay until set again.
    printer().OpenReceipt(QStringLiteral("G001"), ReceiptQuery::named());
    printer().SetReceiptText(1, QStringLiteral("NormalContact"), QStringLiteral("王先生"));
    printer().SetReceiptText(1, QStringLiteral("KHYE"), QString());
    printer().SetReceiptText(1, QStringLiteral("Memo20"), QStringLiteral("[ADOQuery1.good_special]"));
    printer().SetReceiptObjectVisible(1, QStringLiteral("Memo30"), false);
    model = printer().frReport1->prepare();
    EXPECT_EQ(texts(model, "NormalContact"), QStringList{QString::fromUtf8("王先生")});
    EXPECT_EQ(texts(model, "KHYE"), QStringList{QString()});
    EXPECT_EQ(texts(model, "KHLJ"), QStringList{"1268.50"});
    EXPECT_EQ(texts(model, "Memo4"), (QStringList{"19.20", "15.00", "32.30"}));
    EXPECT_EQ(texts(model, "Memo20"), (QStringList{QString::fromUtf8("5寸"), QString::fromUtf8("1寸"),
                                                   QString::fromUtf8("7寸 胡桃色")}));
    EXPECT_TRUE(model.named(QStringLiteral("Memo30")).isEmpty());

    // Loading the templates again brings back what the file says.
    printer().LoadReceiptTemplates();
    model = printer().frReport1->prepare();
    EXPECT_EQ(texts(model, "KHLJ"), QStringList{QString()});
    EXPECT_EQ(model.named(QStringLiteral("Memo30")).size(), 3);
}

TEST_P(ReceiptPrinterTest, ABillWithoutLinesPrintsOneEmptyRow)
{
    addBill(QStringLiteral("G002"), QStringLiteral("999999999"), {});
    printer().OpenReceipt(QStringLiteral("G002"), ReceiptQuery::unnamed());
    const PageModel model = printer().frReport1->prepare();
    EXPECT_EQ(texts(model, "Memo2"), QStringList{QString()});
    EXPECT_EQ(texts(model, "Memo4"), QStringList{QString()});
    EXPECT_TRUE(model.texts().contains(QString::fromUtf8("￥66.50")));
}

TEST_P(ReceiptPrinterTest, PreviewOrCopiesByTheSetting)
{
    addMemberBill();
    printer().OpenReceipt(QStringLiteral("G001"), ReceiptQuery::named());

    DataModule1->Preview = true;
    bool previewed = false;
    {
        ScriptedDialogs boxes{ExpectedDialog::modal(QStringLiteral("消费单"), [&](QDialog *d) {
            previewed = qobject_cast<QPrintPreviewDialog *>(d) != nullptr;
            return int(QDialog::Rejected);
        })};
        EXPECT_TRUE(printer().PrintReceipt(1, 2));
    }
    EXPECT_TRUE(previewed);
    EXPECT_TRUE(printed.empty());

    DataModule1->Preview = false;
    EXPECT_TRUE(printer().PrintReceipt(1, 2));
    EXPECT_TRUE(printer().PrintReceipt(6, 1));
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0].copies, 2);
    EXPECT_TRUE(printed[0].model.texts().contains(QString::fromUtf8("单号：G001")));
    EXPECT_EQ(printed[1].copies, 1);

    // Reprints preview whatever the setting says.
    {
        ScriptedDialogs boxes{ExpectedDialog::modal(QStringLiteral("消费单"), [](QDialog *) { return 0; })};
        EXPECT_TRUE(printer().PreviewReceipt(1));
    }
    EXPECT_EQ(printed.size(), 2u);
}

TEST_P(ReceiptPrinterTest, AMissingTemplatePrintsAnEmptyReportAndABrokenOneSaysWhy)
{
    QFile::remove(QDir(reportFolder()).filePath(QStringLiteral("Send.frf")));
    startDataModule();   // as at start-up: no message for the missing file
    EXPECT_EQ(printer().frReport7->pageCount(), 0);
    EXPECT_TRUE(printer().PrintReceipt(7, 1));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(printed[0].model.pages.isEmpty());

    // A template the shop broke: the report keeps what it held and the reason is shown.
    QFile broken(QDir(reportFolder()).filePath(QStringLiteral("Get.frf")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("page width=80 height=auto\nband master height=5\n");
    broken.close();
    {
        ScriptedDialogs boxes{{QMessageBox::Critical, "错误", "报表模板无法读取：Get.frf：模板第 2 行：master 带区缺少 dataset"}};
        printer().LoadReceiptTemplates();
    }
    EXPECT_EQ(printer().frReport4->pageCount(), 1);

    // A template over a dataset nobody gave fails to lay out, and says so.
    printer().frReport4->content().pages[0].bands << ReportBand{BandKind::Master, 5, QStringLiteral("frDBDataSet9")};
    {
        ScriptedDialogs boxes{{QMessageBox::Critical, "错误", "报表无法生成：模板使用的数据集 frDBDataSet9 不存在"}};
        EXPECT_FALSE(printer().PrintReceipt(4, 1));
    }
    EXPECT_EQ(printed.size(), 1u);
}

TEST_P(ReceiptPrinterTest, ReportsLayOutTheirDatasetsAndPages)
{
    addMemberBill();
    openForReports();
    printer().OpenReceipt(QStringLiteral("G001"), ReceiptQuery::unnamed());
    const struct { const char *file; int pages; const char *shows; } reports[] = {
        {"DayReport.frf", 2, "日结报表"},        {"MonthReport.frf", 2, "营业月报表"},
        {"QCSale.frf", 1, "器材销售报表"},        {"YSWQJ.frf", 1, "预收未取件清单"},
        {"CustomerHistoryReport.frf", 1, "客户消费对帐单"},
    };
    for (const auto &r : reports) {
        SCOPED_TRACE(r.file);
        ASSERT_TRUE(printer().frReportFree->loadFromFile(DataModule1->programFolder().path(
            QStringLiteral("Report/") + QString::fromUtf8(r.file))));
        ASSERT_EQ(printer().frReportFree->pageCount(), r.pages);
        if (r.pages == 2)
            printer().frReportFree->page(0).visible = false;
        const PageModel model = printer().frReportFree->prepare();
        ASSERT_EQ(model.pages.size(), 1);
        EXPECT_TRUE(model.texts().contains(QString::fromUtf8(r.shows)));
        EXPECT_TRUE(pdfText(model).contains(QStringLiteral("2026")));
    }
    // The bills of a business day with the day's sum; the statement's named memos.
    printer().frReportFree->loadFromFile(DataModule1->programFolder().path(QStringLiteral("Report/MonthReport.frf")));
    printer().frReportFree->page(1).visible = false;
    EXPECT_TRUE(printer().frReportFree->prepare().texts().contains(QStringLiteral("66.50")));
    printer().frReportFree->loadFromFile(DataModule1->programFolder().path(QStringLiteral("Report/CustomerHistoryReport.frf")));
    for (const char *memo : {"KaHao", "MCH", "BQSJ", "SQQK", "BQZE", "BQSK", "BQQK", "QMQK"})
        EXPECT_NE(printer().frReportFree->findObject(0, QString::fromLatin1(memo)), nullptr) << memo;
}

QUOM_INSTANTIATE_ENGINES(ReceiptPrinterTest);
