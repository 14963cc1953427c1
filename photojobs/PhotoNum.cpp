/*
 * Counts printed quantities per day and goods item with one grouped SQL statement and shows the
 * result in a list window. The constructor lays out the filters, the grid and its columns, then
 * FormCreate sets the dates and loads the goods types. The query button passes the ticked types
 * and the two dates to PrintCounts::query, whose text and parameters go to openList; the export
 * button works on the same grid. The statement's parameters are positional, so its text and its
 * parameter list have to change together.
 */
#include "PhotoNum.h"

#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QListWidget>
#include <QScopeGuard>
#include <QToolButton>

#include "core/DataModule.h"
#include "core/OutStockSql.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlDialect.h"

TPhotoNumForm *PhotoNumForm = nullptr;

namespace {
// Both are compared for equality with out_s_type, so they have to match the stored bill kinds to
// the character.
const QString Spoiled = QStringLiteral("废片");
const QString Workshop = QStringLiteral("车间");

// Placeholders for an SQL "in" list: 3 gives "?,?,?". A count of 0 would give an empty list, so
// query adds the empty type to the ticked ones and asks for at least one mark.
QString marks(qsizetype count)
{
    QStringList m;
    for (qsizetype i = 0; i < count; ++i)
        m << QStringLiteral("?");
    return m.join(QLatin1Char(','));
}
}

// query binds this list twice and takes the number of placeholders from its size, so a kind added
// here needs no change to the SQL.
QStringList PrintCounts::counterKinds()
{
    return {QStringLiteral("正常"), QStringLiteral("待取"), QStringLiteral("取件"), QStringLiteral("冲片取件"),
            QStringLiteral("签单"), QStringLiteral("赠送"), QStringLiteral("冲片")};
}

QStringList PrintCounts::goodsTypes(Connection &db)
{
    Dataset found(&db);
    // Null and empty types are left out because query adds the empty type itself, and a null can't
    // be matched by an "in" list.
    found.open(QStringLiteral("select distinct good_type from good_master where good_type is not null "
                              "and good_type <> '' order by good_type"));
    QStringList types;
    for (found.first(); !found.eof(); found.next())
        types << found.asString(QStringLiteral("good_type"));
    return types;
}

SqlQuery PrintCounts::query(const SqlDialect &dialect, const QDate &first, const QDate &second,
                            const QStringList &types)
{
    // The pickers may be set in either order: 5 May and 1 May give the range 1 to 5 May.
    const QDate from = std::min(first, second);
    const QDate to = std::max(first, second);
    const QStringList counter = counterKinds();
    // The same expression is selected and grouped by, so both places take it from %1. The five
    // texts go in with one arg call, so a percent sign inside an inserted text isn't read as a
    // place marker.
    const QString day = dialect.dateText(QStringLiteral("o.HandleTime"));
    // One pass over the range's lines, grouped by day and goods: a sum over
    // no line of its kind stays empty.
    const QString sql =
        QStringLiteral(
            "select D.WorkDay as [日期], G.good_no, G.good_tm, G.good_brand, G.good_name, G.good_special, "
            "G.good_unit, G.good_costprice, G.good_type, G.good_stock_st, G.good_use, G.good_stock, "
            "D.CounterNum as [门市片量], D.SpoiledNum as [废片数量], D.WorkshopNum as [车间数量] "
            "from (select %1 as WorkDay, i.out_s_good_no as GoodNo, "
            "sum(case when o.out_s_type in (%2) then i.out_s_num end) as CounterNum, "
            "sum(case when o.out_s_type = ? then i.out_s_num end) as SpoiledNum, "
            "sum(case when o.out_s_type = ? then i.out_s_num end) as WorkshopNum "
            "from out_stock o join out_stock_item i on i.out_s_no = o.out_s_no "
            "where o.%3 and o.HandleTime >= ? and o.HandleTime < ? and o.out_s_type in (%4) "
            "group by %1, i.out_s_good_no) D "
            "join good_master G on G.good_no = D.GoodNo "
            "where G.good_type in (%5) and (D.CounterNum <> 0 or D.SpoiledNum <> 0 or D.WorkshopNum <> 0) "
            "order by D.WorkDay, G.good_no")
            .arg(day, marks(counter.size()), OutStockSql::liveFilter(), marks(counter.size() + 2),
                 marks(types.size() + 1));
    // Bound in the order of the question marks: the counter kinds for the first sum, spoiled,
    // workshop, the two time limits, the kinds again for the filter, then the goods types. With 7
    // counter kinds and 2 ticked types that makes 7 + 2 + 2 + 9 + 3 = 23 values.
    QVariantList params;
    for (const QString &k : counter)
        params << k;
    // The upper limit is the start of the day after the last one and is itself excluded. For 1 to
    // 3 May the range ends before 4 May 00:00, so a bill of 3 May 23:59:59 still counts.
    params << Spoiled << Workshop << from.startOfDay() << to.addDays(1).startOfDay();
    for (const QString &k : counter)
        params << k;
    // The empty type, a value: a null would match nothing.
    params << Spoiled << Workshop << QStringLiteral("");
    // With nothing ticked this adds no value, and the statement covers just the goods of the empty
    // type.
    for (const QString &t : types)
        params << t;
    return {sql, params};
}

TPhotoNumForm::TPhotoNumForm(QWidget *parent) : ListForm(false, parent)
{
    setWindowTitle(QStringLiteral("照片数量统计"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    ADOQuery1 = listQuery();
    dxDBGrid1 = listGrid();
    SpeedButton1 = addToolButton(QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    SpeedButton2 = addToolButton(QStringLiteral("导出"), QStyle::SP_DialogSaveButton);

    auto picker = [this] {
        auto *d = new QDateEdit(filterPanel());
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setFixedWidth(d->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 48);
        return d;
    };
    RzDateTimePicker1 = picker();
    RzDateTimePicker2 = picker();
    addFilter(0, 0, QStringLiteral("日期起始"), RzDateTimePicker1);
    addFilter(0, 1, QStringLiteral("＝＝》》"), RzDateTimePicker2);
    // The types in four columns, a few rows high; more rows scroll.
    CheckListBox1 = new QListWidget(filterPanel());
    CheckListBox1->setFlow(QListView::LeftToRight);
    CheckListBox1->setWrapping(true);
    CheckListBox1->setResizeMode(QListView::Adjust);
    CheckListBox1->setUniformItemSizes(true);
    const int row = CheckListBox1->fontMetrics().height() + 8;
    const int column = CheckListBox1->fontMetrics().horizontalAdvance(QStringLiteral("商品类型")) + 40;
    CheckListBox1->setGridSize(QSize(column, row));
    // Room for four cells plus the frame and the scroll bar. Without the scroll bar's share, its
    // appearance would narrow the view and wrap the fourth column onto the next row.
    CheckListBox1->setFixedSize(4 * column + 2 * CheckListBox1->frameWidth()
                                    + CheckListBox1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4,
                                3 * row + 2 * CheckListBox1->frameWidth() + 4);
    filterLayout()->addWidget(CheckListBox1, 0, 4);
    filterLayout()->setColumnStretch(1, 0);
    filterLayout()->setColumnStretch(3, 0);
    // The empty column right of the type list takes the spare width, so the filters stay together
    // at the left.
    filterLayout()->setColumnStretch(5, 1);

    // The field names have to equal the column names and aliases of the statement in
    // PrintCounts::query. Spoiled and workshop counts start hidden; they are still fetched, and
    // are named in the footer and group summaries below.
    struct
    {
        const char *field, *caption;
        int width;
        const char *format;
        bool visible;
    } const columns[] = {
        {"日期", "日期", 88, "", true},
        {"good_no", "商品编码", 80, "", true},
        {"good_name", "名字", 80, "", true},
        {"good_tm", "条码", 80, "", true},
        {"good_brand", "分组类别", 80, "", true},
        {"good_special", "规格型号", 80, "", true},
        {"good_unit", "单位", 80, "", true},
        {"good_costprice", "成本定价", 80, "0.00", true},
        {"good_type", "商品类型", 123, "", true},
        {"门市片量", "门市片量", 85, "0.###", true},
        {"废片数量", "废片数量", 85, "0.###", false},
        {"车间数量", "车间数量", 85, "0.###", false},
    };
    for (const auto &c : columns) {
        // Field and caption hold Chinese text and are read as UTF-8; the number formats are plain
        // ASCII.
        DataGridColumn &column = dxDBGrid1->addColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.caption), c.width);
        column.displayFormat = QString::fromLatin1(c.format);
        column.visible = c.visible;
    }
    // A 13-digit bar code read whole.
    dxDBGrid1->column(QStringLiteral("good_tm"))->width =
        dxDBGrid1->fontMetrics().horizontalAdvance(QStringLiteral("0000000000000")) + 14;
    dxDBGrid1->columnsChanged();
    for (const char *count : {"门市片量", "废片数量", "车间数量"})
        dxDBGrid1->setFooter(QString::fromUtf8(count), Summary::Sum, QStringLiteral("0.###"));
    dxDBGrid1->setGroupSummaries({{QStringLiteral("门市片量"), QStringLiteral("门市"), QStringLiteral("0.00")},
                                  {QStringLiteral("废片数量"), QStringLiteral("废片"), QStringLiteral("0.00")},
                                  {QStringLiteral("车间数量"), QStringLiteral("车间"), QStringLiteral("0.00")}});
    dxDBGrid1->setGroupPanelVisible(true);
    dxDBGrid1->setFooterVisible(true);
    dxDBGrid1->sortBy(QStringLiteral("日期"));

    resize(1000, 600);
    setWindowState(Qt::WindowMaximized);
    connect(SpeedButton1, &QToolButton::clicked, this, &TPhotoNumForm::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TPhotoNumForm::SpeedButton2Click);
    // Last, because it writes to the pickers and the list created above.
    FormCreate();
}

void TPhotoNumForm::FormCreate()
{
    // The pickers and the types are set once, when the window is made: types
    // added later show at the next run.
    try {
        const QDate today = DataModule1->GetServerTime().date();
        RzDateTimePicker1->setDate(today);
        RzDateTimePicker2->setDate(today);
        // The types are fetched after the clearing and before the first item is made, so a failed
        // query leaves an empty list, with the pickers already on today's date. The window still
        // opens and shows the error.
        CheckListBox1->clear();
        for (const QString &type : PrintCounts::goodsTypes(DataModule1->db())) {
            auto *item = new QListWidgetItem(type, CheckListBox1);
            // Without the selectable flag a click can't highlight an item, which leaves the tick
            // as the one state that the query reads.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    } catch (const DbError &e) {
        showError(e.message());
    }
}

void TPhotoNumForm::SpeedButton1Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor on every way out, including an exception from building or
    // opening the list.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    QStringList types;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked)
            types << CheckListBox1->item(i)->text();
    const SqlQuery q = PrintCounts::query(DataModule1->db().dialect(), RzDateTimePicker1->date(),
                                          RzDateTimePicker2->date(), types);
    // A new result starts in date order again, whatever order the grid had before; when openList
    // reports failure the sorting is left alone.
    if (openList(q.sql, q.params))
        dxDBGrid1->sortBy(QStringLiteral("日期"));
}

void TPhotoNumForm::SpeedButton2Click()
{
    DataModule1->ExportGrid(dxDBGrid1);
}
