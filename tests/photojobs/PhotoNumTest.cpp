/*
 * Checks the print counts per day and goods at three levels: the rows of the query, the way SQLite
 * plans it, and the window that shows, groups and exports them. The fixture stores a fixed set of
 * bills whose kind, state and handling time decide whether they count and in which of three
 * columns. The expected figures of the tests all derive from that set, so a changed bill changes
 * several of them.
 */
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

#include "core/DataModule.h"
#include "photojobs/PhotoNum.h"
#include "platform/db/SqlDialect.h"
#include "tests/core/BillStoreFixture.h"
#include "tests/core/WholeReads.h"

namespace {
// Goods A of no type, B of type "01", C of type "02", and bills of every
// kind around the days 2026-03-02 and 2026-03-03.
class PhotoNumTest : public BillStoreTest
{
protected:
    void SetUp() override
    {
        BillStoreTest::SetUp();
        // An ASSERT that fails in the base SetUp returns only from there, so the failure is looked
        // for before the data is added.
        if (HasFatalFailure())
            return;
        for (const char *g : {"A", "B", "C"})
            addGoods(QString::fromLatin1(g));
        db().exec(QStringLiteral("update good_master set good_type = '' where good_no = 'A'"));
        db().exec(QStringLiteral("update good_master set good_type = '01' where good_no = 'B'"));
        db().exec(QStringLiteral("update good_master set good_type = '02' where good_no = 'C'"));
        const auto at = [](int y, int m, int d, int h, int min, int s) { return QDateTime(QDate(y, m, d), QTime(h, min, s)); };
        // On the 2nd, B is sold 1 + 1.5 = 2.5 times. The bills V1 (offline), P1 (a prepaid order)
        // and H1 (no handling time) must not count; their quantities of 100, 50 and 70 would show
        // at once in the sums.
        bill("N1", "正常", at(2026, 3, 2, 10, 0, 0), {{"A", 2}, {"B", 1}});
        bill("N2", "取件", at(2026, 3, 2, 23, 59, 59), {{"B", 1.5}});
        bill("N3", "冲片", at(2026, 3, 3, 0, 0, 0), {{"B", 4}});
        bill("S1", "废片", at(2026, 3, 3, 12, 0, 0), {{"C", 3}});
        bill("W1", "车间", at(2026, 3, 2, 9, 0, 0), {{"A", 5}});
        bill("V1", "正常", at(2026, 3, 2, 11, 0, 0), {{"B", 100}}, QStringLiteral("Offline"));
        bill("P1", "预收", at(2026, 3, 2, 11, 0, 0), {{"B", 50}});
        bill("H1", "正常", QDateTime(), {{"B", 70}});
        bill("Y1", "赠送", at(2025, 6, 1, 8, 0, 0), {{"A", 1}});
    }

    struct Line
    {
        const char *goods;
        double quantity;
    };
    // Every bill gets the same out_s_time, 2026-03-02 08:00, even the one handled in 2025.
    // Counting by that field instead of HandleTime would therefore put bills on the wrong day.
    void bill(const char *no, const char *kind, const QDateTime &handled, std::initializer_list<Line> lines,
              const QString &live = QStringLiteral("Online"))
    {
        // Delete is an SQL keyword, so the column name needs its brackets. An invalid date is
        // bound as a typed null.
        db().exec(QStringLiteral("insert into out_stock(out_s_no, out_s_type, out_s_cust_no, out_s_time, HandleTime, "
                                 "[Delete]) values (?, ?, 'XXXXXXXXX', ?, ?, ?)"),
                  {QString::fromLatin1(no), QString::fromUtf8(kind), QDateTime(QDate(2026, 3, 2), QTime(8, 0)),
                   handled.isValid() ? QVariant(handled) : QVariant(QMetaType::fromType<QDateTime>()), live});
        int item = 0;
        for (const Line &l : lines)
            addLine(QString::fromLatin1(no), QString::number(++item), QString::fromLatin1(l.goods), l.quantity);
    }

    // "day goods counter|spoiled|workshop", an empty count left empty.
    static QStringList rows(Dataset &d)
    {
        QStringList out;
        // Keeps null apart from zero: A on the 2nd reads 2||5, with nothing at all for spoiled
        // prints.
        auto count = [&d](const char *field) {
            const QString name = QString::fromUtf8(field);
            return d.isNull(name) ? QString() : QString::number(d.asFloat(name));
        };
        for (d.first(); !d.eof(); d.next())
            out << QStringLiteral("%1 %2 %3|%4|%5")
                       .arg(d.asString(QStringLiteral("日期")), d.asString(QStringLiteral("good_no")), count("门市片量"),
                            count("废片数量"), count("车间数量"));
        return out;
    }
};
}

// Both days of a range count in full and may be given in either order: the bill of 23:59:59 stays
// on the 2nd, the one of 00:00:00 falls on the 3rd. Goods A, of no type, is counted whichever
// types are ticked.
TEST_P(PhotoNumTest, CountsLiveBillsOfTheCountedKindsPerWorkDayAndGoods)
{
    const struct
    {
        const char *name;
        QDate first, second;
        QStringList types;
        QStringList expected;
    } cases[] = {
        {"no type ticked: goods of no type only", QDate(2026, 3, 2), QDate(2026, 3, 3), {},
         {"2026-03-02 A 2||5"}},
        {"one day", QDate(2026, 3, 2), QDate(2026, 3, 2), {"01", "02"},
         {"2026-03-02 A 2||5", "2026-03-02 B 2.5||"}},
        {"dates reversed, 23:59:59 and 00:00:00", QDate(2026, 3, 3), QDate(2026, 3, 2), {"01", "02"},
         {"2026-03-02 A 2||5", "2026-03-02 B 2.5||", "2026-03-03 B 4||", "2026-03-03 C |3|"}},
        {"a year", QDate(2025, 3, 3), QDate(2026, 3, 3), {},
         {"2025-06-01 A 1||", "2026-03-02 A 2||5"}},
        {"a day without bills", QDate(2026, 3, 4), QDate(2026, 3, 4), {"01", "02"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Dataset counts(&db());
        const SqlQuery q = PrintCounts::query(db().dialect(), c.first, c.second, c.types);
        counts.open(q.sql, q.params);
        EXPECT_EQ(rows(counts), c.expected);
    }
}

// On the shop's own file, a month of ten years is found by its time, not by
// the counted kinds, which hold nearly every bill of the years.
TEST_P(PhotoNumTest, TheRangesBillsAreFoundByTheirTimeNotByTheirKinds)
{
    // The expected plan text is SQLite's own wording, so other engines are passed over.
    if (GetParam() != Engine::Sqlite)
        return;
    const SqlQuery q = PrintCounts::query(db().dialect(), QDate(2026, 3, 1), QDate(2026, 3, 31), {"01"});
    QStringList billSteps;
    // The steps that read the bills are known by the alias o. There must be just one, and it must
    // search by both ends of the time range.
    for (const QString &step : planSteps(db(), q.sql, q.params))
        if (step.contains(QLatin1String(" o ")))
            billSteps << step;
    ASSERT_EQ(billSteps.size(), 1) << billSteps.join(u'\n').toStdString();
    EXPECT_TRUE(billSteps[0].contains(QLatin1String("(HandleTime>? AND HandleTime<?)"))) << billSteps[0].toStdString();
}

TEST_P(PhotoNumTest, TheWindowCountsTheTickedTypesGroupsByDayAndExports)
{
    TPhotoNumForm w;
    EXPECT_EQ(w.RzDateTimePicker1->date(), DataModule1->GetServerTime().date());
    // Only the types 01 and 02 are offered; the empty type of goods A has no entry.
    ASSERT_EQ(w.CheckListBox1->count(), 2);
    EXPECT_EQ(w.CheckListBox1->item(0)->text(), QStringLiteral("01"));
    w.CheckListBox1->item(0)->setCheckState(Qt::Checked);
    // The later day is set in the first box, so the window too is tried with reversed dates.
    w.RzDateTimePicker1->setDate(QDate(2026, 3, 3));
    w.RzDateTimePicker2->setDate(QDate(2026, 3, 2));
    w.SpeedButton1->click();
    ASSERT_EQ(w.ADOQuery1->recordCount(), 3);   // A and B on the 2nd, B on the 3rd
    DataGridColumn *counter = w.dxDBGrid1->column(QStringLiteral("门市片量"));
    ASSERT_TRUE(counter);
    EXPECT_FALSE(w.dxDBGrid1->column(QStringLiteral("废片数量"))->visible);
    // The footer adds up the counter column: 2 + 2.5 + 4 = 8.5.
    EXPECT_EQ(w.dxDBGrid1->footerText(w.dxDBGrid1->visibleColumns().last()), QStringLiteral("8.5"));

    // Each day's group sums the three counts, the hidden ones too.
    w.dxDBGrid1->setGroupField(QStringLiteral("日期"));
    QAbstractItemModel *model = w.dxDBGrid1->view()->model();
    ASSERT_EQ(model->rowCount(), 2);
    // The workshop's 5.00 appears in the group head although its column is hidden, and a count
    // without a value reads 0.00.
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("日期：2026-03-02（2）  门市=4.50, 废片=0.00, 车间=5.00"));
    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("日期：2026-03-03（1）  门市=4.00, 废片=0.00, 车间=0.00"));
    // Counted again while grouped: the days read in full under the group
    // heads, a 13-digit bar code too, and the hidden counts stay hidden.
    w.show();
    w.SpeedButton1->click();
    QTreeView *view = w.dxDBGrid1->view();
    // The first row under the first day's head; rows of a group are children of its index in the
    // model.
    const QModelIndex member = view->model()->index(0, 0, view->model()->index(0, 0));
    EXPECT_EQ(member.data().toString(), QStringLiteral("2026-03-02"));
    const QFontMetrics metrics(view->font());
    EXPECT_GE(view->visualRect(member).width(), metrics.horizontalAdvance(QStringLiteral("2026-03-02")) + 6);
    const int barcode = 3;
    // Makes sure the fixed position 3 is still the bar code before its width is judged.
    ASSERT_EQ(w.dxDBGrid1->column(barcode).field, QStringLiteral("good_tm"));
    EXPECT_GE(view->header()->sectionSize(barcode), metrics.horizontalAdvance(QStringLiteral("6900000000001")) + 6);
    EXPECT_TRUE(view->isColumnHidden(10));
    // Grouping is taken off before the export, so the file is made from the plain rows.
    w.dxDBGrid1->setGroupField(QString());

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("counts.html"));
    {
        // The file dialog is answered with a path in the temporary directory, which is removed
        // together with its object.
        ScriptedDialogs boxes{ExpectedDialog::saveFile(QString(), file, QStringLiteral("HTML(*.html *.htm)"))};
        w.SpeedButton2->click();
    }
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(read.readAll());
    for (const char *text : {"日期", "商品编码", "门市片量", "2026-03-02", "2026-03-03", "8.5"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(html.contains(QStringLiteral("车间数量")));   // a hidden column
    // One date for each of the three rows, so no row is missing or written twice.
    EXPECT_EQ(html.count(QStringLiteral("2026-03-0")), 3);
}

QUOM_INSTANTIATE_ENGINES(PhotoNumTest);
