/*
 * Drives the report engine from template text to its results: a template is parsed, laid out over
 * named data sources into pages of placed items, and these are compared as texts and rectangles,
 * written to PDF or handed to a print handler. Several tests share one bill template, a three-row
 * table in memory and two helpers, one for parsing and layout, one for collecting an object's
 * texts. The printing and preview tests replace a shared static handler and put the former one
 * back at the end, while scripted dialogs stand in for the user. The PDF tests need the pdftotext
 * program to read the files back.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/report/Report.h"
#include "platform/report/ReportEditor.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPrinter.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

// Rows in memory, column names allowed twice, as a joined query returns them.
class Table : public ReportData
{
public:
    Table(QStringList columns, QList<QVariantList> rows) : m_columns(std::move(columns)), m_rows(std::move(rows)) {}
    int rowCount() const override { return int(m_rows.size()); }
    // Since && stops at the first false part, occurrence is counted down only on a matching name.
    // For the columns no, goods, amount, amount, asking for "amount" with 0 gives index 2 and with
    // 1 gives index 3; with 2 the loop runs out and gives -1.
    int column(const QString &name, int occurrence) const override
    {
        for (int i = 0; i < m_columns.size(); ++i)
            if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0 && occurrence-- == 0)
                return i;
        return -1;
    }
    // The row must lie within rowCount, but a column outside the row, -1 included, gives an
    // invalid QVariant and so shows as empty.
    QVariant value(int row, int column) const override { return m_rows[row].value(column); }

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
};

// Several tests count on these sizes and names: with the 2 mm margin and the 12 mm title the first
// row starts at 14 mm, and each row adds 5 mm. "#2" picks the second column of that name, and a
// comma separates alternatives tried from left to right.
const char *const kBill = R"(# a small bill
report title="小票" size=9
page name=Page1 width=80 height=120 margin=2
  band title height=12
    text name=Head x=0 y=0 w=76 h=6 align=center bold text="单号：[Q.no]"
    text name=Note x=0 y=6 w=76 h=5 text="[备注] \"引号\" [Q.missing]尾"
  band master height=5 dataset=Q
    text name=Line x=0 y=0 w=6 h=5 text="[LINE]"
    text name=Goods x=6 y=0 w=30 h=5 text="[Q.goods]"
    text name=Bill x=36 y=0 w=20 h=5 text="[Q.amount|0.00]"
    text name=Item x=56 y=0 w=20 h=5 align=right text="[Q.xj, Q.amount#2|0.00]"
  band summary height=6
    text name=Total x=0 y=0 w=76 h=5 format="0.00" text="合计 [SUM(Q.amount#2)] 共[COUNT(Q)]行"
)";

// The second amounts, 10, 12.5 and 7.5, add up to the 30 repeated in the first, as when a bill's
// total is joined to each of its lines.
Table lines()
{
    return Table({"no", "goods", "amount", "amount"},
                 {{"G001", "冲印 5寸", 30.0, 10.0}, {"G001", "相框", 30.0, 12.5}, {"G001", "胶卷", 30.0, 7.5}});
}

// The sources hold the address of data, so the table must live until layout is done. The name must
// equal the dataset the template asks for, which is Q in kBill.
PageModel layOut(const char *text, const ReportData &data, const QString &name = QStringLiteral("Q"))
{
    ReportSources sources;
    sources.add(name, &data);
    return layoutReport(ReportTemplate::parse(QString::fromUtf8(text)), sources);
}

// Texts are gathered over all sheets in the order named() gives them, so one list shows both which
// rows were printed and their sequence.
QStringList textsOf(const PageModel &model, const char *name)
{
    QStringList out;
    for (const PageItem *item : model.named(QString::fromUtf8(name)))
        out << item->text;
    return out;
}

}

TEST(ReportTemplate, WrittenBackAsItWasRead)
{
    const ReportTemplate t = ReportTemplate::parse(QString::fromUtf8(kBill));
    EXPECT_EQ(t.pages.size(), 1);
    EXPECT_EQ(t.pages[0].bands.size(), 3);
    EXPECT_EQ(t.findObject(0, QStringLiteral("note"))->text, QString::fromUtf8("[备注] \"引号\" [Q.missing]尾"));
    // The template has a single page, index 0; a page index past the end gives null rather than
    // failing.
    EXPECT_EQ(t.findObject(1, QStringLiteral("Note")), nullptr);
    const QString once = t.toText();
    EXPECT_TRUE(once.startsWith(QStringLiteral("# a small bill\n")));
    // The second writing is compared with the first, not with kBill: spacing and the order of
    // properties may change once, but must then settle.
    EXPECT_EQ(ReportTemplate::parse(once).toText(), once);

    // Names read back as they were, blanks and all.
    ReportTemplate named = t;
    named.findObject(0, QStringLiteral("Note"))->name = QStringLiteral("Shop note");
    EXPECT_NE(ReportTemplate::parse(named.toText()).findObject(0, QStringLiteral("Shop note")), nullptr);
}

TEST(ReportTemplate, FaultsNameTheirLine)
{
    const struct { const char *text; const char *message; } cases[] = {
        {"page width=80 height=100\ntext x=0 y=0 w=1 h=1", "模板第 2 行：text 之前缺少 band"},
        {"page width=80 height=100\nband master height=5", "模板第 2 行：master 带区缺少 dataset"},
        {"page width=80 height=100\nband title height=5\ntext x=0 y=0 w=9 h=5 text=\"open", "模板第 3 行：引号没有结束"},
        {"page width=80 height=100\nband title height=5\ntext x=0 y=a w=9 h=5", "模板第 3 行：属性 y 的值 'a' 不是数字"},
        {"page width=80 height=100\nband title height=5\ntext x=0 y=0 w=9 h=5 colour=red", "模板第 3 行：未知属性 colour"},
        {"page width=80 height=100\nband title height=5\nband title height=5", "模板第 3 行：一页只能有一个 title 带区"},
        {"page width=80\n", "模板第 1 行：缺少属性 height"},
        {"script run=1\n", "模板第 1 行：未知关键字 script"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ReportTemplate::parse(QString::fromUtf8(c.text));
            // Reached only if parse accepts the text. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << "no error";
        } catch (const ReportError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

TEST(ReportLayout, OneRowPerLineWithTitleAndSums)
{
    const Table data = lines();
    const PageModel model = layOut(kBill, data);
    ASSERT_EQ(model.pages.size(), 1);
    EXPECT_EQ(textsOf(model, "Head"), QStringList{QString::fromUtf8("单号：G001")});
    // Brackets without an expression stay; a missing column shows nothing.
    EXPECT_EQ(textsOf(model, "Note"), QStringList{QString::fromUtf8("[备注] \"引号\" 尾")});
    EXPECT_EQ(textsOf(model, "Line"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(textsOf(model, "Goods"), (QStringList{QString::fromUtf8("冲印 5寸"), QString::fromUtf8("相框"),
                                                    QString::fromUtf8("胶卷")}));
    // The first "amount" is the bill's, the second the line's.
    EXPECT_EQ(textsOf(model, "Bill"), (QStringList{"30.00", "30.00", "30.00"}));
    EXPECT_EQ(textsOf(model, "Item"), (QStringList{"10.00", "12.50", "7.50"}));
    // The object's format applies to the sum, 10 + 12.5 + 7.5 shown as 30.00, while the count
    // stays a plain 3.
    EXPECT_EQ(textsOf(model, "Total"), QStringList{QString::fromUtf8("合计 30.00 共3行")});

    const auto goods = model.named(QStringLiteral("Goods"));
    EXPECT_EQ(goods[0]->rect, QRectF(8, 14, 30, 5));   // margin 2 + x 6; margin 2 + title 12
    // Two rows of 5 mm lie above the third: 14 + 10 = 24. The summary follows the last row
    // directly, at 14 + 15 = 29.
    EXPECT_EQ(goods[2]->rect.y(), 24.0);
    EXPECT_EQ(model.named(QStringLiteral("Total"))[0]->rect.y(), 29.0);
    EXPECT_EQ(model.named(QStringLiteral("Head"))[0]->align, Qt::AlignHCenter | Qt::AlignTop);
    EXPECT_TRUE(model.named(QStringLiteral("Head"))[0]->bold);
}

TEST(ReportLayout, TheFirstAlternativeThatExistsIsShown)
{
    // This table has a column xj, so Item takes its 20 and does not go on to the second amount,
    // which is missing here.
    const Table named({"no", "goods", "amount", "xj"}, {{"G002", "冲印", 50.0, 20.0}});
    EXPECT_EQ(textsOf(layOut(kBill, named), "Item"), QStringList{"20.00"});
    // A bill without lines: the join gives one row whose line columns are empty.
    const Table empty({"no", "goods", "amount", "amount"}, {{"G003", QVariant(), 0.0, QVariant()}});
    const PageModel model = layOut(kBill, empty);
    EXPECT_EQ(textsOf(model, "Goods"), QStringList{QString()});
    // The second amount exists but is null, so it shows as nothing and not as 0.00. The sum passes
    // over it and gives 0.00, yet COUNT still counts the row.
    EXPECT_EQ(textsOf(model, "Item"), QStringList{QString()});
    EXPECT_EQ(textsOf(model, "Total"), QStringList{QString::fromUtf8("合计 0.00 共1行")});
}

TEST(ReportLayout, GroupsSumTheirOwnRows)
{
    const char *text = R"(report
page width=100 height=200
  band groupheader height=5 field=D.day
    text name=Day x=0 y=0 w=50 h=5 text="[D.day]"
  band master height=4 dataset=D
    text name=Row x=0 y=0 w=50 h=4 text="[LINE]. [D.amount]"
  band groupfooter height=5
    text name=DaySum x=0 y=0 w=50 h=5 text="[SUM(D.amount)|0.00]/[COUNT(D)]"
  band summary height=5
    text name=All x=0 y=0 w=50 h=5 text="[SUM(D.amount)|#,##0.00]"
)";
    const Table data({"day", "amount"}, {{"11-28", 10}, {"11-28", 5.5}, {"11-29", 1000}, {"11-30", 0.25}});
    const PageModel model = layOut(text, data, QStringLiteral("D"));
    EXPECT_EQ(textsOf(model, "Day"), (QStringList{"11-28", "11-29", "11-30"}));
    // LINE starts again at 1 in each group, so the first row of 11-29 is 1 and not 3.
    EXPECT_EQ(textsOf(model, "Row"), (QStringList{"1. 10", "2. 5.5", "1. 1000", "1. 0.25"}));
    // The same SUM covers one day in the group footer, 10 + 5.5 = 15.50, and all four rows in the
    // summary, 1,015.75.
    EXPECT_EQ(textsOf(model, "DaySum"), (QStringList{"15.50/2", "1000.00/1", "0.25/1"}));
    EXPECT_EQ(textsOf(model, "All"), QStringList{"1,015.75"});
    // Header, row, row, footer, header ... in that order down the page.
    EXPECT_EQ(model.named(QStringLiteral("DaySum"))[0]->rect.y(), 13.0);
    EXPECT_EQ(model.named(QStringLiteral("Day"))[1]->rect.y(), 18.0);
}

TEST(ReportLayout, AGroupHeadingIsNeverLeftAloneAtTheFootOfASheet)
{
    // 28 mm a sheet: heading and two rows of 11-28 (18 mm), then 11-29's
    // heading would fit (24 mm) but its row would not.
    const char *text = R"(report
page width=100 height=28 margin=0
  band groupheader height=6 field=D.day
    text name=Day x=0 y=0 w=50 h=6 text="[D.day]"
  band master height=6 dataset=D
    text name=Row x=0 y=0 w=50 h=6 text="[D.amount]"
)";
    const Table data({"day", "amount"}, {{"11-28", 1}, {"11-28", 2}, {"11-29", 3}});
    const PageModel model = layOut(text, data, QStringLiteral("D"));
    ASSERT_EQ(model.pages.size(), 2);
    EXPECT_EQ(model.pages[0].named(QStringLiteral("Day")).size(), 1);
    ASSERT_EQ(model.pages[1].named(QStringLiteral("Day")).size(), 1);
    EXPECT_EQ(model.pages[1].named(QStringLiteral("Day"))[0]->text, QStringLiteral("11-29"));
    // The heading takes the first 6 mm of the second sheet. Had it stayed behind on the first,
    // this row would stand at 0.
    EXPECT_EQ(model.pages[1].named(QStringLiteral("Row"))[0]->rect.y(), 6.0);
}

TEST(ReportLayout, RowsRunOnToNewSheetsWithHeaderAndFooter)
{
    const char *text = R"(report
page width=80 height=55 margin=5
  band title height=5
    text name=Caption x=0 y=0 w=70 h=5 text="清单"
  band pageheader height=5
    text name=Top x=0 y=0 w=70 h=5 text="第[PAGE]页 [D.n]起"
  band master height=10 dataset=D
    text name=Row x=0 y=0 w=70 h=10 text="[D.n]"
  band pagefooter height=5
    text name=Bottom x=0 y=0 w=70 h=5 text="至[D.n]"
)";
    QList<QVariantList> rows;
    for (int i = 1; i <= 7; ++i)
        rows << QVariantList{i};
    const Table data({"n"}, rows);
    const PageModel model = layOut(text, data, QStringLiteral("D"));
    // The title only on the first sheet, above the header; then 45 mm between
    // the margins, less header and footer: three rows a sheet.
    ASSERT_EQ(model.pages.size(), 3);
    ASSERT_EQ(model.named(QStringLiteral("Caption")).size(), 1);
    EXPECT_EQ(model.pages[0].named(QStringLiteral("Top"))[0]->rect.y(), 10.0);
    // A page header reads the first row of its sheet and a page footer the last one. Seven rows
    // split 3, 3 and 1, so the headers show 1, 4 and 7 and the footers 3, 6 and 7.
    EXPECT_EQ(textsOf(model, "Top"), (QStringList{QString::fromUtf8("第1页 1起"), QString::fromUtf8("第2页 4起"),
                                                  QString::fromUtf8("第3页 7起")}));
    EXPECT_EQ(textsOf(model, "Bottom"), (QStringList{QString::fromUtf8("至3"), QString::fromUtf8("至6"),
                                                     QString::fromUtf8("至7")}));
    // The second sheet has no title, so its first row stands below margin and header only, at 5 +
    // 5. The 5 mm this frees are too few for a fourth row of 10 mm.
    EXPECT_EQ(model.pages[1].named(QStringLiteral("Row"))[0]->rect.y(), 10.0);
    // The footer is held at the foot of the sheet, 55 - 5 - 5 = 45, although this last sheet has
    // only one row.
    EXPECT_EQ(model.pages[2].named(QStringLiteral("Bottom"))[0]->rect.y(), 45.0);
}

TEST(ReportLayout, HiddenPagesAndObjectsAreLeftOut)
{
    const char *text = R"(report
page name=Mine width=80 height=50
  band title height=5
    text name=A x=0 y=0 w=9 h=5 text="甲"
page name=All width=80 height=50
  band title height=5
    text name=B x=0 y=0 w=9 h=5 text="乙"
    text name=C x=10 y=0 w=9 h=5 visible=0 text="丙"
)";
    Report report;
    report.setContent(ReportTemplate::parse(QString::fromUtf8(text)));
    // Visibility is read anew at each prepare, so one report can print different pages in turn
    // without parsing again.
    report.page(0).visible = false;
    PageModel model = report.prepare();
    EXPECT_EQ(model.texts(), QStringList{QString::fromUtf8("乙")});
    report.page(0).visible = true;
    report.page(1).visible = false;
    report.findObject(0, QStringLiteral("a"))->text = QStringLiteral("[DATE]");
    // DATE takes its day from the moment passed in, which keeps the result independent of the
    // clock; the time of 9:05 is not shown.
    model = report.prepare(QDateTime(QDate(2026, 12, 14), QTime(9, 5)));
    EXPECT_EQ(model.texts(), QStringList{"2026-12-14"});
}

TEST(ReportLayout, FaultsOfLayoutAreReported)
{
    const Table data = lines();
    ReportSources sources;
    sources.add(QStringLiteral("Other"), &data);
    EXPECT_THROW(layoutReport(ReportTemplate::parse(QString::fromUtf8(kBill)), sources), ReportError);
    const char *tall = "page width=80 height=50\nband master height=60 dataset=Q\n";
    // Q has to be known before the second template is tried; otherwise the missing dataset would
    // throw and the height would go untested. A row of 60 mm fits no sheet of 50 mm, however many
    // are started.
    sources.add(QStringLiteral("Q"), &data);
    EXPECT_THROW(layoutReport(ReportTemplate::parse(QString::fromUtf8(tall)), sources), ReportError);
}

TEST(ReportLayout, DisplayFormats)
{
    // Halves round away from zero, 0.125 to 0.13, and a value that rounds to zero loses its minus
    // sign. Text that reads as a number or a date is formatted as one, while other text passes
    // unchanged. An empty format gives the plain value, and null gives an empty text under any
    // number format.
    const struct { QVariant value; const char *format; const char *shown; } cases[] = {
        {30, "0.00", "30.00"},
        {0.125, "0.00", "0.13"},
        {-0.001, "0.00", "0.00"},
        {1234567.5, "#,##0.00", "1,234,567.50"},
        {2.5, "0.##", "2.5"},
        {3.0, "0.##", "3"},
        {QStringLiteral("12.345"), "0.00", "12.35"},
        {QStringLiteral("abc"), "0.00", "abc"},
        {QStringLiteral("2005-11-29 16:00:01"), "yyyy-MM-dd HH:mm", "2005-11-29 16:00"},
        {QDateTime(QDate(2005, 4, 6), QTime(8, 0)), "", "2005-04-06 08:00:00"},
        {12.5, "", "12.5"},
        {QVariant(), "0.00", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(formatValue(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.shown));
    }
}

TEST(ReportPrinter, WritesAValidPdf)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bill.pdf"));
    const Table data = lines();
    ReportPrinter::writePdf(layOut(kBill, data), file, QStringLiteral("小票"));
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    QProcess text;
    // The last argument "-" sends the text to standard output, where it is read below. If the
    // program cannot be started, waitForFinished returns false and the test stops there.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    ASSERT_EQ(text.exitCode(), 0) << text.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QString::fromUtf8("单号：G001"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QString::fromUtf8("相框"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("12.50"))) << out.toStdString();
}

TEST(ReportPrinter, APdfsTextReadsTheIdeographsPrintedNotTheirRadicals)
{
    // Ideographs whose glyph the CJK fonts share with a Kangxi radical
    // (日 ⽇, 月 ⽉, 木 ⽊, 金 ⾦, 人 ⼈, 大 ⼤, 小 ⼩, 一 ⼀, 工 ⼯, 长 ⻓) or with
    // a rarer form (胶 㬵), in sizes, weights and lines of their own as a
    // receipt has them.
    const QStringList printed = {QStringLiteral("日期：2026年12月16日"), QStringLiteral("木框 金额 一人 大小"),
                                 QStringLiteral("工本费 长方形 目录 车 马 鱼"), QStringLiteral("胶卷 户名 寸照 欠款 第1页"),
                                 QStringLiteral("单号：G001 欢迎光临")};
    LaidOutPage page;
    page.width = 80;
    page.height = 60;
    // Lines start 10 mm apart in boxes of 8 mm, so they do not overlap even at the largest size, 9
    // + 4 = 13 points. Only the second line is bold, which brings in another weight of the font.
    for (int i = 0; i < printed.size(); ++i) {
        PageItem item;
        item.rect = QRectF(2, 2 + 10 * i, 76, 8);
        item.text = printed[i];
        item.bold = i == 1;
        item.size = 9 + i;
        item.wrap = false;
        page.items << item;
    }
    PageModel model;
    // The same page goes in twice, so text on a later page is checked as well as on the first.
    model.pages << page << page;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("receipt.pdf"));
    ReportPrinter::writePdf(model, file);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    ASSERT_EQ(text.exitCode(), 0) << text.readAllStandardError().toStdString();
    // The message after the exit code check is evaluated only when that check fails, so the error
    // output has not been consumed yet.
    const QString err = QString::fromUtf8(text.readAllStandardError());
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();   // the mended file still reads cleanly
    // pdftotext ends each page with a form feed, so two pages split into three parts, the last one
    // empty. The loop therefore looks at the first two only, and drops blank lines, which depend
    // on the spacing and not on the text.
    const QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 2);
    for (const QString &one : pages.mid(0, 2))
        EXPECT_EQ(one.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char('|')).toStdString(),
                  printed.join(QLatin1Char('|')).toStdString());
}

TEST(ReportPrinter, PrintsCopiesWithoutADialogAndTellsWhyNot)
{
    std::vector<std::pair<QStringList, int>> printed;
    // The handler refers to the local list printed, so the previous one must be back in place
    // before the test returns.
    auto previous = ReportPrinter::setHandler([&](const PageModel &m, const ReportPrinter::PrintJob &job) {
        printed.push_back({m.texts(), job.copies});
        EXPECT_FALSE(job.collate);
    });
    const Table data = lines();
    ReportSources sources;
    sources.add(QStringLiteral("Q"), &data);
    Report report(&sources);
    report.setContent(ReportTemplate::parse(QString::fromUtf8(kBill)));
    EXPECT_TRUE(report.print(2));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].second, 2);
    EXPECT_TRUE(printed[0].first.contains(QString::fromUtf8("单号：G001")));

    // A report that cannot be laid out says so and prints nothing.
    report.content().pages[0].bands[1].dataset = QStringLiteral("Gone");
    {
        ScriptedDialogs boxes{{QMessageBox::Critical, "错误", "报表无法生成：模板使用的数据集 Gone 不存在"}};
        EXPECT_FALSE(report.print(1));
    }
    // The count is still 1: layout failed before the handler was reached.
    EXPECT_EQ(printed.size(), 1u);
    ReportPrinter::setHandler([](const PageModel &, const ReportPrinter::PrintJob &) {
        throw ReportError(QStringLiteral("缺纸"));
    });
    // With the dataset restored, layout succeeds again and the only failure left is the one thrown
    // by the handler. print turns it into a message box and false instead of letting it through.
    report.content().pages[0].bands[1].dataset = QStringLiteral("Q");
    {
        ScriptedDialogs boxes{{QMessageBox::Critical, "错误", "报表打印失败：缺纸"}};
        EXPECT_FALSE(report.print(1));
    }
    ReportPrinter::setHandler(previous);
}

TEST(ReportEditor, ShowsFaultsAsTypedAndSavesIntoTheReport)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bill.frf"));
    const Table data = lines();
    ReportSources sources;
    sources.add(QStringLiteral("Q"), &data);
    Report report(&sources);
    report.setContent(ReportTemplate::parse(QString::fromUtf8(kBill)));
    ReportEditor editor(&report, dir.path());
    EXPECT_TRUE(editor.refresh());
    EXPECT_EQ(editor.StatusLabel->text(), QString::fromUtf8("共 1 页"));

    editor.TextEdit->setPlainText(QStringLiteral("page width=80 height=100\nband master height=5\n"));
    // refresh reports a fault by its result and the status label alone; saving the same text
    // brings up a message box.
    EXPECT_FALSE(editor.refresh());
    EXPECT_EQ(editor.StatusLabel->text(), QString::fromUtf8("模板第 2 行：master 带区缺少 dataset"));
    {
        ScriptedDialogs boxes{ExpectedDialog::startingWith(QMessageBox::Critical, "错误", "模板未保存：模板第 2 行")};
        EXPECT_FALSE(editor.saveFile(file));
    }
    // A refused save must leave no file behind, not even an empty one.
    EXPECT_FALSE(QFile::exists(file));

    const QString typed = QStringLiteral("# kept as typed\npage width=60 height=40\n  band title height=5\n"
                                         "    text name=T x=0 y=0 w=50 h=5 text=\"[Q.goods]\"\n");
    editor.TextEdit->setPlainText(typed);
    EXPECT_TRUE(editor.saveFile(file));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file holds the typed characters themselves, not the template written back by toText, so
    // comments and indentation survive.
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), typed);
    EXPECT_EQ(report.fileName(), file);
    // Saving also replaced the report's content: the bill template is gone, and the new title
    // reads its field from the first row of Q.
    EXPECT_EQ(report.prepare().texts(), QStringList{QString::fromUtf8("冲印 5寸")});
}

TEST(ReportLayout, RollPaperIsAsLongAsItsRows)
{
    const char *text = R"(report
page width=80 height=auto margin=3
  band master height=10 dataset=D
    text name=Row x=0 y=0 w=70 h=10 text="[D.n]"
  band pagefooter height=6
    text name=End x=0 y=0 w=70 h=6 text="完"
)";
    QList<QVariantList> rows;
    for (int i = 1; i <= 40; ++i)
        rows << QVariantList{i};
    const Table data({"n"}, rows);
    const PageModel model = layOut(text, data, QStringLiteral("D"));
    ASSERT_EQ(model.pages.size(), 1);
    // Margin, 40 rows of 10 mm, footer and margin make 412 mm. With height=auto there is no sheet
    // end to hold the footer, so it follows the last row at 3 + 400 = 403.
    EXPECT_EQ(model.pages[0].height, 3 + 400 + 6 + 3.0);
    EXPECT_EQ(model.named(QStringLiteral("End"))[0]->rect.y(), 403.0);
    // The word auto is written back, not a height worked out from some data.
    EXPECT_TRUE(ReportTemplate::parse(QString::fromUtf8(text)).toText().contains(QStringLiteral("height=auto")));
}

TEST(ReportLayout, PicturesComeFromTheTemplatesFolderAnyCase)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Ini"));
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(dir.filePath(QStringLiteral("Ini/Logo.png"))));
    ReportTemplate t = ReportTemplate::parse(QStringLiteral(
        "page width=80 height=50\n  band title height=20\n"
        "    picture name=Logo x=5 y=2 w=30 h=15 file=\"ini/logo.png\"\n"
        "    picture name=Gone x=40 y=2 w=30 h=15 file=\"ini/gone.png\"\n"));
    // A template parsed from a string has no file to take its folder from, so the place where
    // pictures are looked up is set by hand.
    t.folder = dir.path();
    const PageModel model = layoutReport(t, ReportSources());
    ASSERT_EQ(model.named(QStringLiteral("Logo")).size(), 1);
    // This is the picture's own size in pixels, not the 30 by 15 mm box it is placed in.
    EXPECT_EQ(model.named(QStringLiteral("Logo"))[0]->image.size(), QSize(40, 20));
    // A picture that cannot be found drops out of the page and the layout goes on; it is not a
    // ReportError.
    EXPECT_TRUE(model.named(QStringLiteral("Gone")).isEmpty());
}

TEST(ReportLayout, GrowingTextPushesDownWhatLiesBelowIt)
{
    // A shop's header of three lines in a box made for one: nothing of it is
    // cut off, what stands beside it stays, what stands below moves down.
    const char *text = R"(report size=9
page width=80 height=auto margin=2
  band title height=12
    text name=Head x=0 y=0 w=50 h=5 grow text="好时光冲印店\n人民路18号\n电话 8888"
    text name=Beside x=52 y=0 w=20 h=5 text="NO.1"
    text name=Below x=0 y=6 w=50 h=5 text="单号：[Q.no]"
    text name=Fixed x=0 y=20 w=50 h=5 text="x"
  band master height=5 dataset=Q
    text name=Goods x=0 y=0 w=30 h=5 text="[Q.goods]"
)";
    const Table data = lines();
    const PageModel model = layOut(text, data);
    const PageItem *head = model.named(QStringLiteral("Head"))[0];
    // The growth is measured from the result because the height of a line depends on the font in
    // use; the positions below are then checked against it.
    const double grown = head->rect.height() - 5;
    EXPECT_GT(grown, 5.0);   // three lines of nine points need more than ten millimetres
    EXPECT_EQ(model.named(QStringLiteral("Beside"))[0]->rect.y(), 2.0);
    EXPECT_DOUBLE_EQ(model.named(QStringLiteral("Below"))[0]->rect.y(), 2 + 6 + grown);
    // The band grows by exactly as much as Head does. Fixed lies at 20 mm, beyond the band's 12
    // mm, and does not stretch it.
    EXPECT_DOUBLE_EQ(model.named(QStringLiteral("Goods"))[0]->rect.y(), 2 + 12 + grown);
    EXPECT_DOUBLE_EQ(model.pages[0].height, 2 + 12 + grown + 15 + 2);

    // One line fits its box: nothing moves.
    ReportTemplate t = ReportTemplate::parse(QString::fromUtf8(text));
    // Growing works in one direction only: a short text keeps the 5 mm of its box, and Below stays
    // at 2 + 6 = 8.
    t.findObject(0, QStringLiteral("Head"))->text = QStringLiteral("OK");
    ReportSources sources;
    sources.add(QStringLiteral("Q"), &data);
    const PageModel plain = layoutReport(t, sources);
    EXPECT_EQ(plain.named(QStringLiteral("Head"))[0]->rect.height(), 5.0);
    EXPECT_EQ(plain.named(QStringLiteral("Below"))[0]->rect.y(), 8.0);
    EXPECT_TRUE(t.toText().contains(QStringLiteral(" grow ")));
}

// The preview is worked by keys alone: Ctrl+P prints what it shows and
// closes it, Esc closes it without printing, and a printer that fails says
// why and leaves the preview open.
TEST(ReportPrinter, ThePreviewPrintsOnCtrlPAndClosesOnEsc)
{
    std::vector<QStringList> printed;
    // The handler refers to this flag, so setting it later makes the handler already installed
    // fail.
    bool fails = false;
    auto previous = ReportPrinter::setHandler([&](const PageModel &m, const ReportPrinter::PrintJob &) {
        if (fails)
            throw ReportError(QStringLiteral("缺纸"));
        printed.push_back(m.texts());
    });
    const Table data = lines();
    ReportSources sources;
    sources.add(QStringLiteral("Q"), &data);
    Report report(&sources);
    report.setContent(ReportTemplate::parse(QString::fromUtf8(kBill)));

    // Keys as the clerk types them into the shown preview; the result code it ends with.
    auto keys = [](std::vector<std::pair<int, Qt::KeyboardModifiers>> typed) {
        // The inner function runs after keys has returned, so it holds its own copy of typed.
        return ExpectedDialog::modal("小票", [typed](QDialog *preview) {
            preview->show();
            preview->activateWindow();
            // Keyboard focus belongs to the active window, and activation may take effect only
            // after some events, so no key is sent before it.
            EXPECT_TRUE(QTest::qWaitFor([preview] { return preview->isActiveWindow(); }));
            for (const auto &[k, mods] : typed) {
                // The target is looked up for each key, since a key may move the focus or close
                // the preview; without a focused widget the preview itself gets the key.
                QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : preview;
                QTest::keyClick(target, Qt::Key(k), mods);
            }
            // Rejected is 0 and Accepted is 1, so -1 can stand for a preview still open. It must
            // be read before the hide below, which would make every preview look closed.
            const int result = preview->isVisible() ? -1 : preview->result();
            preview->hide();
            return result;
        });
    };
    {
        ScriptedDialogs boxes{keys({{Qt::Key_Escape, Qt::NoModifier}})};
        EXPECT_EQ(ReportPrinter::preview(report.prepare(), QStringLiteral("小票")), int(QDialog::Rejected));
    }
    EXPECT_TRUE(printed.empty());
    {
        ScriptedDialogs boxes{keys({{Qt::Key_P, Qt::ControlModifier}})};
        EXPECT_EQ(ReportPrinter::preview(report.prepare(), QStringLiteral("小票")), int(QDialog::Accepted));
    }
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(printed[0].contains(QString::fromUtf8("单号：G001")));
    fails = true;
    {
        // The order matters: the error box comes up while the key press in the preview is still
        // being handled.
        ScriptedDialogs boxes{keys({{Qt::Key_P, Qt::ControlModifier}}),
                              {QMessageBox::Critical, "错误", "报表打印失败：缺纸"}};
        // The preview stays open for another try; the test closes it.
        EXPECT_EQ(ReportPrinter::preview(report.prepare(), QStringLiteral("小票")), -1);
    }
    // The handler refers to printed and fails, which end with this test.
    ReportPrinter::setHandler(previous);
}
