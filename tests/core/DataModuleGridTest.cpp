/*
 * Drives the grid export and the summary grid set-up of the data module against a small real table
 * and checks what comes out. The fixture fills that table, binds a dataset and a grid to it, and
 * gives the grid a hidden column and two footers. An export goes through a scripted save dialog
 * into a temporary folder, and the tests then read the file back: workbook parts as raw XML, the
 * page through Qt's own HTML parser. The summary test skips files and inspects the grid itself
 * after it has been pointed at other datasets.
 */
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextTable>
#include <QTreeView>
#include <QHeaderView>
#include <QMap>
#include <gtest/gtest.h>

#include "platform/db/Schema.h"
#include "platform/ui/DataGrid.h"
#include "tests/support/CoreFixture.h"

namespace {
class DataModuleGridTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the code below would go on using a connection that may not have been set up.
        if (HasFatalFailure())
            return;
        const TableDef t{QStringLiteral("Sample"),
                         {textCol("code", 10), textCol("name", 20), moneyCol("price"), floatCol("qty"), dateCol("born")},
                         {QStringLiteral("code")}};
        for (const QString &s : Schema().createStatements(db().dialect(), t))
            db().exec(s);
        // The values are picked for the checks further down. The codes have leading zeros that
        // must survive, one name holds characters that markup has to escape, and the sums are 1.10
        // + 2.25 + 10 = 13.35 for price and 2 + 1.5 + 1 = 4.5 for qty.
        const struct { const char *code, *name, *price; double qty; } rows[] = {
            {"007", "彩扩 <5寸>", "1.10", 2}, {"008", "证件照", "2.25", 1.5}, {"009", "相框", "10", 1}};
        for (const auto &r : rows)
            db().exec(QStringLiteral("insert into Sample(code, name, price, qty, born) values (?, ?, ?, ?, ?)"),
                      {QString::fromLatin1(r.code), QString::fromUtf8(r.name), QString::fromLatin1(r.price), r.qty,
                       QDateTime(QDate(2026, 1, 2), QTime(0, 0))});
        data = std::make_unique<Dataset>(&db());
        grid = std::make_unique<DataGrid>();
        grid->setDataset(data.get());
        grid->addColumn(QStringLiteral("code"), QStringLiteral("编码"), 70);
        grid->addColumn(QStringLiteral("name"), QStringLiteral("名称"), 120);
        // With this format 10 reads 10.00 in the grid and the HTML page, while the workbook stores
        // the bare number 10 and carries the format as a style.
        grid->addColumn(QStringLiteral("price"), QStringLiteral("单价"), 70).displayFormat = QStringLiteral("0.00");
        grid->addColumn(QStringLiteral("qty"), QStringLiteral("数量"));
        // Four columns exist but three are shown, so in an export price is the third column, C.
        grid->setColumnVisible(QStringLiteral("qty"), false);
        // The 0 is the place of the number and the rest is literal text: three rows give 共3条.
        grid->setFooter(QStringLiteral("code"), Summary::Count, QStringLiteral("共0条"));
        grid->setFooter(QStringLiteral("price"), Summary::Sum, QStringLiteral("0.00"));
        data->open(QStringLiteral("select * from Sample order by code"));
    }
    // Runs the export with the save dialog answered as given.
    void exportAs(const QString &typed, const char *filter)
    {
        // An empty name stands for a cancelled dialog and has to stay empty, since filePath would
        // turn it into the folder's own path. The script must outlive the ExportGrid call, so it
        // is a local of this method.
        ScriptedDialogs boxes{ExpectedDialog::saveFile(QString(), typed.isEmpty() ? QString() : dir.filePath(typed),
                                                       QString::fromLatin1(filter))};
        DataModule1->ExportGrid(grid.get());
    }
    QString unzip(const QString &file, const char *member)
    {
        // With -p the member's bytes go to standard output and nothing is unpacked to disk. A
        // member that is not in the archive yields an empty string, so checks for expected text
        // fail on it.
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QString::fromLatin1(member)});
        p.waitForFinished(-1);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QTemporaryDir dir;
    std::unique_ptr<Dataset> data;
    // Declared after the dataset so that it is destroyed first, while the dataset it points to
    // still exists.
    std::unique_ptr<DataGrid> grid;
};
}

TEST_P(DataModuleGridTest, WorkbookHoldsTheShownColumnsEveryRowAndTheFooters)
{
    // No extension is typed, so the one of the chosen filter is added and the file is list.xlsx.
    exportAs(QStringLiteral("list"), "Excel(*.xlsx)");
    const QString file = dir.filePath(QStringLiteral("list.xlsx"));
    ASSERT_TRUE(QFile::exists(file));
    const QString sheet = unzip(file, "xl/worksheets/sheet1.xml");
    const QString strings = unzip(file, "xl/sharedStrings.xml");
    // Finding 007 among the shared strings shows that codes are written as text; as a number it
    // would lose its zeros.
    for (const char *text : {"编码", "名称", "单价", "007", "彩扩 &lt;5寸&gt;", "证件照"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(strings.contains(QString::fromUtf8(text)));
    }
    EXPECT_FALSE(strings.contains(QStringLiteral("数量")));   // hidden column
    EXPECT_EQ(sheet.count(QStringLiteral("<row ")), 5);         // captions, three rows, footers
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>2.25</v>")));  // amounts stay numbers
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>10</v>")));
    // The footers are numbers as the rows are, shown in the grid's footer formats.
    EXPECT_FALSE(strings.contains(QStringLiteral("13.35")));
    // Row 5 is the footer row, after the captions in row 1 and the data in rows 2 to 4. The style
    // index may be any number; the value is the count of 3.
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"A5\" s=\"\\d+\"><v>3</v>"))));
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"C5\" s=\"\\d+\"><v>13.35</v>"))));
    const QString styles = unzip(file, "xl/styles.xml");
    // The grid's footer format becomes a number format with its literal parts in quotes, which an
    // XML attribute spells as &quot;. The cell can thus hold a plain 3 and still read 共3条.
    EXPECT_TRUE(styles.contains(QString::fromUtf8("formatCode=\"&quot;共&quot;0&quot;条&quot;\""))) << styles.toStdString();
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"0.00\""))) << styles.toStdString();

    // So do the fixed-point amounts that a window's own rows carry.
    data->load({QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("price")},
               {QMetaType::fromType<QString>(), QMetaType::fromType<QString>(), QMetaType::fromType<Money>()},
               {{QStringLiteral("001"), QStringLiteral("相册"), QVariant::fromValue(Money::parse(QStringLiteral("2.25")))}});
    exportAs(QStringLiteral("money"), "Excel(*.xlsx)");
    const QString money = dir.filePath(QStringLiteral("money.xlsx"));
    // The single loaded row lies below the captions, so its price is in C2.
    EXPECT_TRUE(unzip(money, "xl/worksheets/sheet1.xml")
                    .contains(QRegularExpression(QStringLiteral("<c r=\"C2\" s=\"\\d+\"><v>2.25</v>"))));
}

// Times go into the sheet as its own dates, which it sorts and filters as
// dates, and look as the grid shows them.
TEST_P(DataModuleGridTest, TimesAreTheSheetsDatesShownAsInTheGrid)
{
    // Only 008 gets a time of day; the other two rows stay at midnight on 2026-01-02. In code
    // order it is the second row: index 1 in the grid, row 3 in the sheet.
    db().exec(QStringLiteral("update Sample set born = ? where code = '008'"),
              {QDateTime(QDate(2026, 12, 17), QTime(6, 52, 51))});
    // The same value is selected under two names, so that one moment can be shown in two formats.
    data->open(QStringLiteral("select code, name, price, qty, born, born as day from Sample order by code"));
    grid->addColumn(QStringLiteral("born"), QStringLiteral("业务时间"), 120);
    grid->addColumn(QStringLiteral("day"), QStringLiteral("日期"), 80).displayFormat = QStringLiteral("yyyy-MM-dd");
    EXPECT_EQ(grid->cellText(1, grid->columnCount() - 2), QStringLiteral("2026-12-17 06:52:51"));
    exportAs(QStringLiteral("times"), "Excel(*.xlsx)");
    const QString file = dir.filePath(QStringLiteral("times.xlsx"));
    const QString sheet = unzip(file, "xl/worksheets/sheet1.xml");
    EXPECT_FALSE(unzip(file, "xl/sharedStrings.xml").contains(QStringLiteral("2026-"))) << sheet.toStdString();
    // 2026-01-02 is day 46024 of the sheet's calendar; 06:52:51 is 0.2867 of a day.
    const QRegularExpression dated(QStringLiteral("<c r=\"([DE])(\\d)\" s=\"(\\d+)\"><v>([0-9.]+)</v>"));
    // Maps a cell such as D3 to its style index and its value. As qty is hidden, born falls in
    // column D and day in E.
    QMap<QString, QPair<QString, double>> cells;
    for (auto it = dated.globalMatch(sheet); it.hasNext();) {
        const auto m = it.next();
        cells.insert(m.captured(1) + m.captured(2), {m.captured(3), m.captured(4).toDouble()});
    }
    // Two date columns times three rows. The captions are strings and these columns have no
    // footer, so neither adds a match.
    ASSERT_EQ(cells.size(), 6) << sheet.toStdString();
    EXPECT_DOUBLE_EQ(cells[QStringLiteral("D2")].second, 46024);
    // 17 December is 349 days after 2 January, and 46024 + 349 = 46373. The time is 24771 seconds
    // of 86400. The tolerance is below a tenth of a millisecond.
    EXPECT_NEAR(cells[QStringLiteral("D3")].second, 46373 + (6 * 3600 + 52 * 60 + 51) / 86400.0, 1e-9);
    // The day column keeps the full value, time included; only its style hides the time, which is
    // why the two styles must differ.
    EXPECT_NEAR(cells[QStringLiteral("E3")].second, cells[QStringLiteral("D3")].second, 1e-9);
    EXPECT_NE(cells[QStringLiteral("D2")].first, cells[QStringLiteral("E2")].first);
    const QString styles = unzip(file, "xl/styles.xml");
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"yyyy-mm-dd hh:mm:ss\""))) << styles.toStdString();
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"yyyy-mm-dd\""))) << styles.toStdString();
}

TEST_P(DataModuleGridTest, HtmlIsOnePlainTableAndATypedExtensionIsKept)
{
    // Descending by amount gives 10, 2.25, 1.10, so 009 comes first. Sorted as text, 2.25 would
    // lead.
    grid->sortBy(QStringLiteral("price"), Qt::DescendingOrder);
    exportAs(QStringLiteral("page.htm"), "HTML(*.html *.htm)");
    exportAs(QStringLiteral("list.XLSX"), "Excel(*.xlsx)");
    QStringList files = QDir(dir.path()).entryList(QDir::Files);
    files.sort();
    EXPECT_EQ(files, (QStringList{QStringLiteral("list.XLSX"), QStringLiteral("page.htm")}));

    QFile html(dir.filePath(QStringLiteral("page.htm")));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    // Parsing the page undoes the escaping, so the name with angle brackets comes back whole only
    // if it was escaped when written.
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(html.readAll()));
    QTextTable *table = nullptr;
    // Walks the text blocks until one lies inside a table; the pointer stays null if the page has
    // none.
    for (QTextBlock b = doc.begin(); b.isValid() && !table; b = b.next())
        table = qobject_cast<QTextTable *>(QTextCursor(b).currentTable());
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows(), 5);
    ASSERT_EQ(table->columns(), 3);
    auto cell = [&](int r, int c) { return table->cellAt(r, c).firstCursorPosition().block().text(); };
    EXPECT_EQ(cell(0, 1), QStringLiteral("名称"));
    EXPECT_EQ(cell(1, 0), QStringLiteral("009"));   // in the order shown
    EXPECT_EQ(cell(1, 2), QStringLiteral("10.00"));
    EXPECT_EQ(cell(3, 1), QStringLiteral("彩扩 <5寸>"));
    EXPECT_EQ(cell(4, 0), QStringLiteral("共3条"));
    EXPECT_EQ(cell(4, 2), QStringLiteral("13.35"));
}

TEST_P(DataModuleGridTest, CancelWritesNothingAndAFileThatCannotBeWrittenIsAnError)
{
    exportAs(QString(), "Excel(*.xlsx)");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    for (const char *filter : {"Excel(*.xlsx)", "HTML(*.html *.htm)"}) {
        SCOPED_TRACE(filter);
        // The missing parent folders make the write fail, and the exception has to pass out of
        // ExportGrid through exportAs to be seen here.
        EXPECT_THROW(exportAs(QStringLiteral("no/such/folder/list"), filter), std::runtime_error);
    }
}

TEST_P(DataModuleGridTest, ExportsAreReadableByTheirOwnerAlone)
{
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // A file that was there before, readable by everyone, is written over.
    for (const char *name : {"old.xlsx", "old.htm"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Set explicitly because the mode of a newly created file depends on the process's umask.
        f.setPermissions(ownerOnly | others);
    }
    const struct { const char *name, *filter; } cases[] = {
        {"new.xlsx", "Excel(*.xlsx)"}, {"new.htm", "HTML(*.html *.htm)"},
        {"old.xlsx", "Excel(*.xlsx)"}, {"old.htm", "HTML(*.html *.htm)"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exportAs(QLatin1String(c.name), c.filter);
        const QString file = dir.filePath(QLatin1String(c.name));
        // The old files were created empty, so a size above zero shows that the export really
        // wrote them.
        ASSERT_GT(QFileInfo(file).size(), 0);
        // Qt also reports flags for the current user, which repeat the owner's here, so only
        // owner, group and other bits are compared.
        EXPECT_EQ(QFile::permissions(file) & (ownerOnly | others | QFileDevice::WriteGroup | QFileDevice::WriteOther),
                  ownerOnly);
    }
}

TEST_P(DataModuleGridTest, SummaryGridShowsEveryFieldAndSumsTheNumbers)
{
    // Set beforehand so that the empty group field checked below shows that the set-up clears it.
    grid->setGroupField(QStringLiteral("name"));
    Dataset stats(&db());
    stats.open(QStringLiteral("select name, qty, price, born from Sample order by code"));
    DataModule1->SetupGridSummary(grid.get(), &stats);
    // The fixture's grid had four columns as well, so the count alone would not prove a rebuild;
    // the field names compared in the loop do.
    ASSERT_EQ(grid->columnCount(), 4);
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(grid->view()->header()->sectionSize(c), 120);
        EXPECT_EQ(grid->column(c).field.toLower(), stats.fieldName(c).toLower());
    }
    EXPECT_TRUE(grid->groupField().isEmpty());
    // Text and date columns get no sum, so their footers stay empty.
    EXPECT_EQ(grid->footerText(0), QString());
    EXPECT_EQ(grid->footerText(1), QStringLiteral("4.5"));
    EXPECT_EQ(grid->footerText(2), QStringLiteral("13.35"));
    EXPECT_EQ(grid->footerText(3), QString());
    EXPECT_EQ(grid->cellText(2, 2), QStringLiteral("10"));   // "#.##"
    EXPECT_EQ(grid->dataset(), &stats);

    // Whole amounts and counts come back as large integers: still summed.
    Dataset whole(&db());
    // Leaving out 008 gives two rows, so price sums to 20 and qty to 4. The inner count has no
    // such condition and is 3 on each row, which makes 6.
    whole.open(QStringLiteral("select name, cast(10 as bigint) as price, cast(2 as bigint) as qty, "
                              "(select count(*) from Sample) as lines from Sample where code <> '008'"));
    DataModule1->SetupGridSummary(grid.get(), &whole);
    EXPECT_EQ(grid->footerText(0), QString());
    EXPECT_EQ(grid->footerText(1), QStringLiteral("20"));
    EXPECT_EQ(grid->footerText(2), QStringLiteral("4"));
    EXPECT_EQ(grid->footerText(3), QStringLiteral("6"));
}

// TEST_P only defines the test bodies; without an instantiation none of them would run.
QUOM_INSTANTIATE_ENGINES(DataModuleGridTest);
