#include <QApplication>
#include <QComboBox>
#include <QMap>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <array>
#include <numeric>
#include <random>

#include "platform/db/Connection.h"
#include "platform/db/Schema.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/GridExport.h"
#include "platform/ui/GridSortKeys.h"
#include "tests/support/Engines.h"

namespace {
class DataGridTest : public EngineTest
{
protected:
    void SetUp() override
    {
        folder = std::make_unique<TestProgramFolder>(engine());
        db = std::make_unique<Connection>(folder->params());
        if (engine() == Engine::Postgres)
            db->exec(QStringLiteral("create extension if not exists citext"));
        const TableDef t{QStringLiteral("Item"),
                         {textCol("code", 10), textCol("kind", 10), moneyCol("price"), intCol("qty"),
                          dateCol("born")},
                         {QStringLiteral("code")}};
        for (const QString &s : Schema().createStatements(db->dialect(), t))
            db->exec(s);
        const struct { const char *code, *kind, *price; int qty; } rows[] = {
            {"b", "纸", "1.10", 2}, {"a", "膜", "2.25", 1}, {"c", "纸", "10", 5}};
        for (const auto &r : rows)
            db->exec(QStringLiteral("insert into Item(code, kind, price, qty) values (?, ?, ?, ?)"),
                     {QString::fromUtf8(r.code), QString::fromUtf8(r.kind), QString::fromLatin1(r.price), r.qty});
    }
    std::unique_ptr<TestProgramFolder> folder;
    std::unique_ptr<Connection> db;
};

QStringList column(DataGrid &grid, int c)
{
    QStringList texts;
    for (int row : grid.shownRows())
        texts << grid.cellText(row, c);
    return texts;
}
}

TEST(FormatNumber, FollowsTheFormatsTheWindowsUse)
{
    const struct { double value; const char *format, *text; } cases[] = {
        {12.5, "0.00", "12.50"},   {0.005, "0.00", "0.01"},   {-2.345, "0.00", "-2.35"}, {12.5, "#.##", "12.5"},
        {3, "#.##", "3"},          {1234567.8, ",0.00", "1,234,567.80"}, {7, "客户数量：0", "客户数量：7"},
        {42, "", "42"},            {2.5, "0", "3"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(formatNumber(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.text));
    }
}

TEST_P(DataGridTest, ShowsBoundColumnsSortsSumsAndFollowsTheCurrentRow)
{
    Dataset q(db.get());
    DataGrid grid;
    grid.setDataset(&q);
    grid.addColumn(QStringLiteral("code"), QStringLiteral("编码"), 80);
    grid.addColumn(QStringLiteral("kind"), QStringLiteral("类别"), 60);
    grid.addColumn(QStringLiteral("price"), QStringLiteral("单价"), 70).displayFormat = QStringLiteral("0.00");
    grid.addColumn(QStringLiteral("qty"), QStringLiteral("数量"));
    grid.setColumnVisible(QStringLiteral("qty"), false);
    grid.setFooter(QStringLiteral("code"), Summary::Count, QStringLiteral("共0条"));
    grid.setFooter(QStringLiteral("price"), Summary::Sum, QStringLiteral("0.00"));
    q.open(QStringLiteral("select * from Item order by code"));
    grid.resize(400, 300);
    grid.show();

    EXPECT_EQ(grid.view()->header()->sectionSize(0), 80);
    EXPECT_TRUE(grid.view()->isColumnHidden(3));
    EXPECT_EQ(grid.visibleColumns(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(grid.column(2).caption, QStringLiteral("单价"));
    EXPECT_EQ(column(grid, 2), (QStringList{QStringLiteral("2.25"), QStringLiteral("1.10"), QStringLiteral("10.00")}));
    EXPECT_EQ(grid.footerText(0), QStringLiteral("共3条"));
    EXPECT_EQ(grid.footerText(2), QStringLiteral("13.35"));
    EXPECT_FALSE(grid.grab().isNull());   // paints its footer under the columns

    // Prices sort as numbers, not as text ("10" after "2.25").
    grid.sortBy(QStringLiteral("price"), Qt::DescendingOrder);
    EXPECT_EQ(column(grid, 0), (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));

    // Clicking a row makes it the dataset's current row, and the other way round.
    const QModelIndex second = grid.view()->model()->index(1, 0);
    grid.view()->setCurrentIndex(second);
    EXPECT_EQ(q.asString(QStringLiteral("code")), QStringLiteral("a"));
    q.setRecNo(1);   // "b", last when sorted by price
    EXPECT_EQ(grid.view()->currentIndex().row(), 2);

    // Reopening on fewer rows refreshes the rows and the footers.
    q.open(QStringLiteral("select * from Item where kind = ?"), {QStringLiteral("纸")});
    EXPECT_EQ(grid.shownRows().size(), 2);
    EXPECT_EQ(grid.footerText(2), QStringLiteral("11.10"));
}

// A filter and a sort are worked out together; when the rows move, the
// current row stays on its row, and the footers follow the rows shown.
TEST_P(DataGridTest, FilteredRowsSortAndTheCurrentRowStaysOnItsRow)
{
    Dataset q(db.get());
    DataGrid grid;
    grid.setDataset(&q);
    grid.addColumn(QStringLiteral("code"), QStringLiteral("编码"));
    grid.addColumn(QStringLiteral("kind"), QStringLiteral("类别"));
    grid.addColumn(QStringLiteral("price"), QStringLiteral("单价")).displayFormat = QStringLiteral("0.00");
    grid.setFooter(QStringLiteral("code"), Summary::Count, QStringLiteral("0"));
    grid.setFooter(QStringLiteral("price"), Summary::Sum, QStringLiteral("0.00"));
    q.open(QStringLiteral("select * from Item order by code"));   // a, b, c
    grid.show();
    const auto codes = [&grid] { return column(grid, 0); };
    const auto text = [](const char *s) { return QString::fromUtf8(s); };

    grid.sortBy(QStringLiteral("price"), Qt::DescendingOrder);
    EXPECT_EQ(codes(), (QStringList{text("c"), text("a"), text("b")}));
    q.setRecNo(0);   // "a"
    EXPECT_EQ(grid.view()->currentIndex().row(), 1);
    grid.view()->sortByColumn(0, Qt::DescendingOrder);   // a click on the header
    EXPECT_EQ(codes(), (QStringList{text("c"), text("b"), text("a")}));
    EXPECT_EQ(grid.view()->currentIndex().row(), 2);
    EXPECT_EQ(q.asString(QStringLiteral("code")), text("a"));

    grid.setRowFilter([](const Dataset &d, int row) {
        return d.valueAt(row, d.fieldIndex(QStringLiteral("kind"))).toString() == QStringLiteral("纸");
    });
    EXPECT_EQ(codes(), (QStringList{text("c"), text("b")}));
    EXPECT_EQ(grid.footerText(0), text("2"));
    EXPECT_EQ(grid.footerText(2), text("11.10"));
    // A value changed in memory that the filter now turns away takes its row
    // out of the rows shown and of the footers.
    q.setCachedUpdates(true);
    q.setRecNo(2);   // "c"
    q.edit();
    q.setValue(QStringLiteral("kind"), text("膜"));
    q.post();
    EXPECT_EQ(codes(), (QStringList{text("b")}));
    EXPECT_EQ(grid.footerText(0), text("1"));
    EXPECT_EQ(grid.footerText(2), text("1.10"));
    // With no row shown, a value changed in memory that the filter passes
    // shows its row.
    grid.setRowFilter([](const Dataset &d, int row) {
        return d.valueAt(row, d.fieldIndex(QStringLiteral("kind"))).toString() == QStringLiteral("胶");
    });
    EXPECT_TRUE(codes().isEmpty());
    q.setRecNo(1);   // "b"
    q.edit();
    q.setValue(QStringLiteral("kind"), text("胶"));
    q.post();
    EXPECT_EQ(codes(), (QStringList{text("b")}));
    EXPECT_EQ(grid.footerText(2), text("1.10"));
    grid.setRowFilter({});
    EXPECT_EQ(codes(), (QStringList{text("c"), text("b"), text("a")}));
    EXPECT_EQ(grid.footerText(2), text("13.35"));
}

TEST_P(DataGridTest, GroupsRowsByAColumnAndShowsEveryFieldWithoutColumns)
{
    Dataset q(db.get());
    DataGrid grid;
    grid.setDataset(&q);
    q.open(QStringLiteral("select code, kind, price from Item order by code"));
    EXPECT_EQ(grid.columnCount(), 3);
    EXPECT_EQ(grid.column(1).caption.toLower(), QStringLiteral("kind"));

    grid.setGroupPanelVisible(true);
    grid.setFooter(QStringLiteral("price"), Summary::Sum, QStringLiteral("0.00"));
    grid.setGroupField(QStringLiteral("kind"));
    QAbstractItemModel *model = grid.view()->model();
    ASSERT_EQ(model->rowCount(), 2);   // 纸 and 膜
    // Each group carries its count and the sums of the summed columns.
    const QStringList heads{model->index(0, 0).data().toString(), model->index(1, 0).data().toString()};
    EXPECT_TRUE(heads.contains(QStringLiteral("kind：膜（1）  price：2.25"))) << heads.join(u'|').toStdString();
    EXPECT_TRUE(heads.contains(QStringLiteral("kind：纸（2）  price：11.10"))) << heads.join(u'|').toStdString();
    int members = 0;
    for (int g = 0; g < model->rowCount(); ++g)
        members += model->rowCount(model->index(g, 0));
    EXPECT_EQ(members, 3);
    EXPECT_EQ(grid.shownRows().size(), 3);
    // A member row still selects its dataset row; a group header selects none.
    const QModelIndex group = model->index(0, 0);
    grid.view()->setCurrentIndex(model->index(0, 0, group));
    EXPECT_EQ(q.asString(QStringLiteral("kind")), model->index(0, 1, group).data().toString());
    // Descending groups come in the reverse order.
    grid.setGroupField(QStringLiteral("kind"), Qt::DescendingOrder);
    model = grid.view()->model();
    EXPECT_EQ((QStringList{model->index(0, 0).data().toString(), model->index(1, 0).data().toString()}),
              (QStringList{heads[1], heads[0]}));
    grid.setGroupField(QString());
    EXPECT_EQ(grid.view()->model()->rowCount(), 3);
}

TEST(DataGrid, TabReachesTheGroupBoxBeforeTheRowsBelowIt)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *filter = new QLineEdit(&window);
    auto *grid = new DataGrid(&window);
    layout->addWidget(filter);
    layout->addWidget(grid);
    grid->setGroupPanelVisible(true);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    filter->setFocus();
    QList<QWidget *> reached;
    for (int i = 0; i < 2; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget();
    }
    EXPECT_EQ(reached, (QList<QWidget *>{grid->findChild<QComboBox *>(), grid->view()}));
}

TEST_P(DataGridTest, GroupedRowsKeepTheColumnLayoutAndTheFirstColumnItsRoom)
{
    Dataset q(db.get());
    DataGrid grid;
    grid.setDataset(&q);
    grid.addColumn(QStringLiteral("code"), QStringLiteral("编码"), 80);
    grid.addColumn(QStringLiteral("kind"), QStringLiteral("类别"), 60);
    grid.addColumn(QStringLiteral("qty"), QStringLiteral("数量"), 50);
    grid.setColumnVisible(QStringLiteral("qty"), false);
    q.open(QStringLiteral("select * from Item order by code"));
    grid.resize(400, 300);
    grid.show();
    grid.setGroupField(QStringLiteral("kind"));

    // Each way of refilling the groups (a sort, reopening) keeps the widths
    // and the hidden column, and the indented first column its full width.
    QHeaderView *header = grid.view()->header();
    const int indent = 2 * grid.view()->indentation();
    for (const char *step : {"grouped", "sorted", "reopened"}) {
        SCOPED_TRACE(step);
        if (QByteArray(step) == "sorted")
            grid.sortBy(QStringLiteral("code"), Qt::DescendingOrder);
        if (QByteArray(step) == "reopened")
            q.open(QStringLiteral("select * from Item order by code"));
        EXPECT_EQ(header->sectionSize(0), 80 + indent);
        EXPECT_EQ(header->sectionSize(1), 60);
        EXPECT_TRUE(grid.view()->isColumnHidden(2));
        const QModelIndex member = grid.view()->model()->index(0, 0, grid.view()->model()->index(0, 0));
        EXPECT_GE(header->sectionSize(0) - grid.view()->visualRect(member).left() + header->sectionPosition(0),
                  80);
    }
    grid.setGroupField(QString());
    EXPECT_EQ(header->sectionSize(0), 80);
}

TEST_P(DataGridTest, BoundControlsShowTheRowAndWriteOnlyWhileEditing)
{
    Dataset q(db.get());
    q.setUpdateTable(QStringLiteral("Item"), {QStringLiteral("code")});
    DBEdit edit;
    DBComboBox kind(nullptr, true);
    kind.addItems({QStringLiteral("纸"), QStringLiteral("膜")});
    DBRadioGroup qty({QStringLiteral("1"), QStringLiteral("2")});
    DBDateEdit born;
    edit.bind(&q, QStringLiteral("code"));
    kind.bind(&q, QStringLiteral("kind"));
    qty.bind(&q, QStringLiteral("qty"));
    born.bind(&q, QStringLiteral("born"));
    q.open(QStringLiteral("select * from Item order by code"));
    EXPECT_EQ(edit.text(), QStringLiteral("a"));
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_EQ(kind.currentText(), QStringLiteral("膜"));
    EXPECT_TRUE(qty.button(0)->isChecked());
    EXPECT_EQ(born.text().trimmed(), QString());   // null date
    q.next();
    EXPECT_EQ(edit.text(), QStringLiteral("b"));
    EXPECT_TRUE(qty.button(1)->isChecked());

    q.edit();
    EXPECT_FALSE(edit.isReadOnly());
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("b2"));
    kind.setEditText(QStringLiteral("相纸"));
    qty.button(0)->click();
    born.setDate(QDate(1985, 10, 10));
    q.post();
    Dataset check(db.get());
    check.open(QStringLiteral("select * from Item where code = 'b2'"));
    ASSERT_EQ(check.recordCount(), 1);
    EXPECT_EQ(check.asString(QStringLiteral("kind")), QStringLiteral("相纸"));
    EXPECT_EQ(check.asInteger(QStringLiteral("qty")), 1);
    EXPECT_EQ(check.asDateTime(QStringLiteral("born")).date(), QDate(1985, 10, 10));
}

// A box finds its field again whenever the dataset holds other columns:
// moved, missing, back, or also named by a later column.
TEST_P(DataGridTest, BoundBoxFollowsItsFieldWhenTheDatasetOpensOtherColumns)
{
    Dataset q(db.get());
    q.setUpdateTable(QStringLiteral("Item"), {QStringLiteral("code")});
    DBEdit edit;
    edit.bind(&q, QStringLiteral("kind"));
    const struct { const char *select, *shown; } cases[] = {
        {"select code, kind from Item where code = 'a'", "膜"},
        {"select kind, code from Item where code = 'b'", "纸"},
        {"select code from Item where code = 'a'", ""},
        {"select qty, code, kind from Item where code = 'a'", "膜"},
        {"select code, qty as kind, kind from Item where code = 'c'", "5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.select);
        q.open(QString::fromLatin1(c.select));
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.shown));
    }
    q.close();
    EXPECT_EQ(edit.text(), QString());
    q.open(QStringLiteral("select kind from Item where code = 'c'"));
    q.edit();
    edit.end(false);
    QTest::keyClicks(&edit, QStringLiteral("2"));
    EXPECT_EQ(q.asString(QStringLiteral("kind")), QStringLiteral("纸2"));
}

namespace {
QString unzip(const QString &file, const char *member)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QString::fromLatin1(member)});
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The number format each cell of the sheet is shown in, by cell ("C2"); a
// cell without a style of its own has none.
QMap<QString, QString> cellFormats(const QString &file)
{
    const QString styles = unzip(file, "xl/styles.xml");
    QMap<QString, QString> codes{{QStringLiteral("0"), QStringLiteral("General")}};
    for (auto it = QRegularExpression(QStringLiteral("<numFmt numFmtId=\"(\\d+)\" formatCode=\"([^\"]*)\"")).globalMatch(styles);
         it.hasNext();) {
        const auto m = it.next();
        codes.insert(m.captured(1), m.captured(2));
    }
    const QString xfs = styles.section(QStringLiteral("<cellXfs"), 1).section(QStringLiteral("</cellXfs>"), 0, 0);
    QStringList styleFormats;
    for (auto it = QRegularExpression(QStringLiteral("<xf numFmtId=\"(\\d+)\"")).globalMatch(xfs); it.hasNext();)
        styleFormats << codes.value(it.next().captured(1));
    QMap<QString, QString> cells;
    const QString sheet = unzip(file, "xl/worksheets/sheet1.xml");
    for (auto it = QRegularExpression(QStringLiteral("<c r=\"([A-Z]+\\d+)\"( s=\"(\\d+)\")?")).globalMatch(sheet);
         it.hasNext();) {
        const auto m = it.next();
        cells.insert(m.captured(1), m.captured(3).isEmpty() ? QString() : styleFormats.value(m.captured(3).toInt()));
    }
    return cells;
}
}

// A column the grid shows as money ("0.00") is money in the sheet too, as
// its footer is; counts and codes keep the sheet's general look.
TEST_P(DataGridTest, TheWorkbookShowsMoneyCellsInTheGridsMoneyFormat)
{
    Dataset q(db.get());
    DataGrid grid;
    grid.setDataset(&q);
    grid.addColumn(QStringLiteral("code"), QStringLiteral("编码"), 80);
    grid.addColumn(QStringLiteral("price"), QStringLiteral("单价"), 70).displayFormat = QStringLiteral("0.00");
    grid.addColumn(QStringLiteral("qty"), QStringLiteral("数量"));
    grid.addColumn(QStringLiteral("qty"), QStringLiteral("数量2")).displayFormat = QStringLiteral("0.###");
    grid.setFooter(QStringLiteral("price"), Summary::Sum, QStringLiteral("0.00"));
    q.open(QStringLiteral("select * from Item order by code"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("items.xlsx"));
    GridExport::toXlsx(grid, file);

    const QString sheet = unzip(file, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"B4\" s=\"\\d+\"><v>10</v>")))) << sheet.toStdString();
    const QMap<QString, QString> formats = cellFormats(file);
    for (const char *cell : {"B2", "B3", "B4", "B5"}) {
        SCOPED_TRACE(cell);
        EXPECT_EQ(formats.value(QString::fromLatin1(cell)), QStringLiteral("0.00"));   // rows and the footer
    }
    for (const char *cell : {"A2", "C2", "D2"}) {
        SCOPED_TRACE(cell);
        EXPECT_TRUE(formats.value(QString::fromLatin1(cell), QStringLiteral("missing")).isEmpty());
    }
}

// A sort compares keys made once for the column, never a cell converted at
// each comparison; the order is the one the grid has always shown. Codes
// and numbers kept as text sort as text, an amount column and an amount
// worked out in code as numbers; empty cells come first, whether empty
// text, a null of either engine or a cell worked out in code without a value.
TEST_P(DataGridTest, SortsCodesAsTextAndAmountsAsNumbersEmptyCellsFirst)
{
    const TableDef t{QStringLiteral("Coded"),
                     {intCol("id"), textCol("code", 12), textCol("digits", 12), moneyCol("amount"), textCol("name", 12)},
                     {QStringLiteral("id")}};
    for (const QString &s : Schema().createStatements(db->dialect(), t))
        db->exec(s);
    const struct { int id; const char *code, *digits, *amount, *name; } rows[] = {
        {1, "M0000123", "10", "10", "王五"},  {2, "0049", "9", "9", "李四"},         {3, "", "", nullptr, "张三"},
        {4, "123", "2.5", "2.5", ""},        {5, nullptr, nullptr, "-1", "陈明"},  {6, "M0000012", "-1", "0", "Li"},
        {7, "49", "0049", nullptr, "张三"},   {8, "z0000001", "x", "100", nullptr}, {9, "m0000124", "123", "20", "李明"},
        {10, "K0000001", "7", "49", "Wang"}};
    const auto text = [](const char *s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(); };
    for (const auto &r : rows)
        db->exec(QStringLiteral("insert into Coded(id, code, digits, amount, name) values (?, ?, ?, ?, ?)"),
                 {r.id, text(r.code), text(r.digits), text(r.amount), text(r.name)});

    Dataset q(db.get());
    // As a list shows an amount it leaves empty for some rows (a transfer's
    // half), here without any value, as rows worked out in code leave it.
    q.addCalculatedField(QStringLiteral("listed"), QMetaType::fromType<Money>(), [](const Dataset &d, int row) {
        if (d.valueAt(row, d.fieldIndex(QStringLiteral("code"))).toString() == QStringLiteral("0049"))
            return QVariant();
        const QVariant amount = d.valueAt(row, d.fieldIndex(QStringLiteral("amount")));
        return amount.isNull() ? amount : QVariant::fromValue(Money::fromVariant(amount));
    });
    DataGrid grid;
    grid.setDataset(&q);
    for (const char *field : {"id", "code", "digits", "amount", "listed", "name"})
        grid.addColumn(QString::fromLatin1(field), QString::fromLatin1(field));
    q.open(QStringLiteral("select * from Coded order by id"));
    const auto ids = [&grid] {
        QList<int> out;
        for (int row : grid.shownRows())
            out << grid.cellValue(row, 0).toInt();
        return out;
    };
    const struct { const char *field; Qt::SortOrder order; QList<int> ids; } cases[] = {
        {"code", Qt::AscendingOrder, {3, 5, 2, 4, 7, 10, 6, 1, 9, 8}},
        {"code", Qt::DescendingOrder, {8, 9, 1, 6, 10, 7, 4, 2, 3, 5}},
        {"digits", Qt::AscendingOrder, {3, 5, 6, 7, 1, 9, 4, 10, 2, 8}},
        {"amount", Qt::AscendingOrder, {3, 7, 5, 6, 4, 2, 1, 9, 10, 8}},
        {"amount", Qt::DescendingOrder, {8, 10, 9, 1, 2, 4, 6, 5, 3, 7}},
        {"listed", Qt::AscendingOrder, {2, 3, 7, 5, 6, 4, 1, 9, 10, 8}},
        {"listed", Qt::DescendingOrder, {8, 10, 9, 1, 4, 6, 5, 2, 3, 7}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << (c.order == Qt::AscendingOrder ? " ascending" : " descending"));
        grid.sortBy(QString::fromLatin1(c.field), c.order);
        EXPECT_EQ(ids(), c.ids);
    }
    // Names follow the system's language as QString::localeAwareCompare
    // orders them (Chinese by pinyin in a Chinese locale), empty ones first.
    QList<int> byName{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::stable_sort(byName.begin(), byName.end(), [&rows](int a, int b) {
        const QString x = QString::fromUtf8(rows[a - 1].name), y = QString::fromUtf8(rows[b - 1].name);
        return x.localeAwareCompare(y) < 0;
    });
    grid.sortBy(QStringLiteral("id"));
    grid.sortBy(QStringLiteral("name"));
    EXPECT_EQ(ids(), byName);

    // A value changed in memory moves its row at once; rows read again are
    // sorted again.
    grid.sortBy(QStringLiteral("amount"), Qt::AscendingOrder);
    q.setCachedUpdates(true);
    q.setRecNo(7);   // 100 becomes the smallest amount
    q.edit();
    q.setValue(QStringLiteral("amount"), QStringLiteral("-5"));
    q.post();
    EXPECT_EQ(ids().mid(0, 3), (QList<int>{3, 7, 8}));
    db->exec(QStringLiteral("update Coded set amount = ? where id = ?"), {QStringLiteral("-9"), 2});
    q.refresh();
    EXPECT_EQ(ids().mid(0, 4), (QList<int>{3, 7, 2, 5}));
}

// A sort keeps the rows that tie in its column in the order shown before
// it, as a spreadsheet does: by price, then by kind, lists each kind by
// price, whichever way either sort runs; a row the filter hid takes its
// place under the first sort when the filter lets it in again.
TEST_P(DataGridTest, ASortAfterASortKeepsTiesInTheOrderShown)
{
    const struct { const char *code, *kind, *price; } more[] = {{"d", "膜", "0.50"}, {"e", "纸", "5"}};
    for (const auto &r : more)
        db->exec(QStringLiteral("insert into Item(code, kind, price, qty) values (?, ?, ?, 1)"),
                 {QString::fromUtf8(r.code), QString::fromUtf8(r.kind), QString::fromLatin1(r.price)});
    Dataset q(db.get());
    DataGrid grid;
    grid.setDataset(&q);
    grid.addColumn(QStringLiteral("code"), QStringLiteral("编码"));
    grid.addColumn(QStringLiteral("kind"), QStringLiteral("类别"));
    grid.addColumn(QStringLiteral("price"), QStringLiteral("单价"));
    // a 膜 2.25, b 纸 1.10, c 纸 10, d 膜 0.50, e 纸 5
    q.open(QStringLiteral("select * from Item order by code"));
    grid.show();
    // The codes of one kind in the order shown.
    const auto ofKind = [&grid](const char *kind) {
        QStringList codes;
        for (int row : grid.shownRows())
            if (grid.cellText(row, 1) == QString::fromUtf8(kind))
                codes << grid.cellText(row, 0);
        return codes;
    };
    const struct { Qt::SortOrder byPrice, byKind; QStringList paper, film; } cases[] = {
        {Qt::AscendingOrder, Qt::AscendingOrder, {"b", "e", "c"}, {"d", "a"}},
        {Qt::DescendingOrder, Qt::AscendingOrder, {"c", "e", "b"}, {"a", "d"}},
        {Qt::AscendingOrder, Qt::DescendingOrder, {"b", "e", "c"}, {"d", "a"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "price " << c.byPrice << ", kind " << c.byKind);
        grid.view()->sortByColumn(2, c.byPrice);   // clicks on the headers
        grid.view()->sortByColumn(1, c.byKind);
        EXPECT_EQ(ofKind("纸"), c.paper);
        EXPECT_EQ(ofKind("膜"), c.film);
        // The other way round on the same column keeps them too.
        grid.view()->sortByColumn(1, c.byKind == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
        EXPECT_EQ(ofKind("纸"), c.paper);
        EXPECT_EQ(ofKind("膜"), c.film);
    }

    grid.sortBy(QStringLiteral("price"), Qt::DescendingOrder);
    grid.setRowFilter([](const Dataset &d, int row) {
        return d.valueAt(row, d.fieldIndex(QStringLiteral("code"))).toString() != QStringLiteral("d");
    });
    grid.sortBy(QStringLiteral("price"), Qt::AscendingOrder);
    grid.sortBy(QStringLiteral("kind"));
    EXPECT_EQ(ofKind("纸"), (QStringList{"b", "e", "c"}));
    grid.setRowFilter({});
    EXPECT_EQ(ofKind("膜"), (QStringList{"d", "a"}));
}

// Whatever sorts came before, each sort orders the rows as a stable sort of
// them in the order shown: its column's order, ties in the order they had.
// Rows a filter hides are sorted with them, unseen, and show in their place
// when the filter lets them in again.
TEST_P(DataGridTest, EachSortIsAStableSortOfTheRowsAsShown)
{
    db->exec(QStringLiteral("delete from Item"));
    const int count = 60;
    std::mt19937 random(7);
    std::vector<std::array<double, 3>> keys;   // kind, price, qty of row i, as read
    for (int i = 0; i < count; ++i) {
        const int kind = int(random() % 3), qty = int(random() % 4);
        const double price = std::array{1.1, 2.25, 10.0}[random() % 3];
        keys.push_back({double(kind), price, double(qty)});
        db->exec(QStringLiteral("insert into Item(code, kind, price, qty) values (?, ?, ?, ?)"),
                 {QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0')), QString(QLatin1Char('a' + kind)),
                  QString::number(price, 'f', 2), qty});
    }
    Dataset q(db.get());
    DataGrid grid;
    grid.setDataset(&q);
    for (const char *field : {"code", "kind", "price", "qty"})
        grid.addColumn(QString::fromLatin1(field), QString::fromLatin1(field));
    q.open(QStringLiteral("select * from Item order by code"));
    grid.show();
    // Every row in the order the sorts so far give, and those of them shown.
    std::vector<int> all(count);
    std::iota(all.begin(), all.end(), 0);
    bool filtered = false;
    const auto expected = [&] {
        QList<int> out;
        for (int row : all)
            if (!filtered || keys[size_t(row)][2] != 1)
                out << row;
        return out;
    };
    for (int step = 0; step < 40; ++step) {
        if (step == 15 || step == 30) {   // a balance filter chosen, and All again
            filtered = step == 15;
            grid.setRowFilter(filtered ? [&keys](const Dataset &, int row) { return keys[size_t(row)][2] != 1; }
                                       : DataGrid::RowFilter());
            EXPECT_EQ(grid.shownRows(), expected()) << "step " << step;
        }
        const int column = int(random() % 4);
        const Qt::SortOrder order = random() % 2 ? Qt::DescendingOrder : Qt::AscendingOrder;
        std::stable_sort(all.begin(), all.end(), [&](int a, int b) {
            const double x = column == 0 ? a : keys[size_t(a)][size_t(column - 1)];
            const double y = column == 0 ? b : keys[size_t(b)][size_t(column - 1)];
            return order == Qt::AscendingOrder ? x < y : y < x;
        });
        grid.view()->sortByColumn(column, order);   // a click on the header
        EXPECT_EQ(grid.shownRows(), expected()) << "step " << step << ", column " << column << ", order " << order;
    }
    // The grid goes with the last sort's rows not laid out yet: its view lays
    // them out going, and must not find the columns gone before it.
}

// Rows already in order are told so by one pass that keeps no key; it says
// what the sort's own keys say, both ways, for every kind of cell.
TEST(GridSortKeys, TellsRowsAlreadyInOrderAsTheSortWould)
{
    const QVariant nothing;   // a calculated cell without a value
    const QVariant null{QMetaType::fromType<QString>()};
    const auto t = [](const char *s) { return QVariant(QString::fromUtf8(s)); };
    const QVariant money = QVariant::fromValue(Money::fromUnits(30000));
    const QList<QList<QVariant>> lists{
        {null, t(""), t("0049"), t("123"), t("49"), t("K0000001"), t("M0000012"), t("M0000123"), t("m0000124")},
        {null, t("2.5"), t("10"), t("9")},
        {t("9"), t("10"), t("x"), t("y")},
        {1, 2.5, money, t("a"), t("b"), nothing},
        {t("b"), t("a"), t("a")},
        {t("a"), 1, t("a"), t("b")},
        {t(""), null, 3, 2},
        {t("张三"), t("张三")},
        {},
        {t("z")}};
    int inOrder = 0, outOfOrder = 0;
    for (qsizetype l = 0; l < lists.size(); ++l) {
        const QList<QVariant> &cells = lists[l];
        const auto cell = [&cells](int row) { return cells[row]; };
        std::vector<int> rows(size_t(cells.size()));
        std::iota(rows.begin(), rows.end(), 0);
        for (bool numbers : {false, true})
            for (bool descending : {false, true}) {
                SCOPED_TRACE(testing::Message() << "list " << l << (numbers ? " numbers" : " text")
                                                << (descending ? " descending" : " ascending"));
                GridSortKeys keys;
                keys.build(int(cells.size()), numbers, cell);
                const bool sorted = std::is_sorted(rows.begin(), rows.end(), [&](int a, int b) {
                    return descending ? keys.less(b, a) : keys.less(a, b);
                });
                EXPECT_EQ(GridSortKeys().inOrder(rows, numbers, descending, cell), sorted);
                ++(sorted ? inOrder : outOfOrder);
            }
    }
    EXPECT_GT(inOrder, 0);
    EXPECT_GT(outOfOrder, 0);
}

QUOM_INSTANTIATE_ENGINES(DataGridTest);
