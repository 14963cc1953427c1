/*
 * Builds a table of bills against goods types and shows it in a grid. The click handler brings the
 * end time up to now, reads both boxes and passes the range to GoodsTypeStatistics::open, which
 * reads the goods types, then the bills, then the line sums per bill and type, and joins them in
 * memory through two hashes. The column layout depends on the number of types, so the field names,
 * the meta types and the cell offsets must change together. The dataset is loaded in a single call
 * at the end, so an error on the way leaves its former rows in place.
 */
#include "GroupStatic.h"

#include <QApplication>
#include <QGridLayout>
#include <QHash>
#include <QLineEdit>
#include <QScopeGuard>
#include <QToolButton>

#include "ReportControls.h"
#include "core/DataModule.h"
#include "core/OutStockSql.h"
#include "platform/db/DbError.h"

TGroupStaticForm *GroupStaticForm = nullptr;

QStringList GoodsTypeStatistics::types(Connection &db)
{
    Dataset found(&db);
    found.open(QStringLiteral("select distinct good_type from good_master where good_type is not null"));
    QStringList types;
    for (found.first(); !found.eof(); found.next())
        types << found.asString(QStringLiteral("good_type"));
    // The order fixes the column positions, because open() works them out from the indexes of this
    // list. The comparison goes by character code, so upper case Latin letters come before lower
    // case ones.
    std::sort(types.begin(), types.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    return types;
}

void GoodsTypeStatistics::open(Dataset &rows, const QDateTime &from, const QDateTime &to)
{
    Connection &db = *rows.connection();
    const QStringList types = GoodsTypeStatistics::types(db);
    // Types compare without regard to case, as the goods table keeps them.
    QHash<QString, int> typeColumn;
    for (int t = 0; t < types.size(); ++t)
        typeColumn.insert(types[t].toLower(), t);
    const QString range = QStringLiteral("o.%1 and o.out_s_time >= ? and o.out_s_time <= ?").arg(OutStockSql::liveFilter());

    // With two types totalColumn is 5 + 2 * 2 = 9: cells 0 to 4 describe the bill, 5 and 6 hold
    // the first type's quantity and amount, 7 and 8 the second's, 9 to 12 the total quantity,
    // total amount, paid and owed, 13 the time and 14 the operator.
    const int first = 5, totalColumn = first + 2 * int(types.size());
    QStringList fields{QStringLiteral("单号"), QStringLiteral("预收单号"), QStringLiteral("客户卡号"),
                       QStringLiteral("姓名"), QStringLiteral("单据类型")};
    QVector<QMetaType> metaTypes(5, QMetaType::fromType<QString>());
    for (const QString &t : types) {
        fields << t + QStringLiteral("数量") << t + QStringLiteral("金额");
        metaTypes << QMetaType::fromType<double>() << QMetaType::fromType<Money>();
    }
    fields << QStringLiteral("总数") << QStringLiteral("总额") << QStringLiteral("本单收款") << QStringLiteral("欠收")
           << QStringLiteral("业务时间") << QStringLiteral("操作员");
    metaTypes << QMetaType::fromType<double>() << QMetaType::fromType<Money>() << QMetaType::fromType<Money>()
              << QMetaType::fromType<Money>() << QMetaType::fromType<QDateTime>() << QMetaType::fromType<QString>();

    // The bills' rows become the report's rows where they lie, each widened
    // to the report's columns once: the bill's five columns first, its
    // money, time and operator moved behind the types' columns.
    enum { Amount = 5, ThisPaid, Owed, Time, Clerk, Read };
    // The enum above numbers the selected columns, so it must follow the order of this select
    // list. The last argument is the widening: two types make 15 fields against 10 columns read,
    // hence 5 more cells; with no types it is 1.
    RowTable out = Dataset::rowsOf(
        db,
        QStringLiteral("select o.out_s_no, o.out_s_prepaid_no, o.out_s_cust_no, c.cust_name, o.out_s_type, "
                       "o.out_s_amount, o.out_s_thispaid, %2 as BillOwed, o.out_s_time, o.out_s_empl_no "
                       "from out_stock o left join customer_master c on c.cust_no = o.out_s_cust_no "
                       "where %1 order by o.out_s_no")
            .arg(range, OutStockSql::owedExpression(QStringLiteral("o."))),
        {from, to}, int(fields.size()) - Read);
    QHash<QString, int> rowOf;
    rowOf.reserve(out.size());
    // A transfer's half is listed with the goods it sent, but it sold
    // nothing and took no money: the amount it carries is the goods' value
    // moved between the shop's own sites.
    QVector<bool> transfer(out.size());
    for (qsizetype r = 0; r < out.size(); ++r) {
        const RowTable::Row row = out[r];
        transfer[r] = Dataset::toText(row[4]).trimmed() == QStringLiteral("调出");
        // The money is taken out first because the loop below clears cells 5 to 7, where it was
        // read. For a transfer it stays unset, so those cells end up null and not zero.
        QVariant money[3];
        if (!transfer[r])
            for (int m = 0; m < 3; ++m)
                money[m] = QVariant::fromValue(Dataset::toMoney(row[Amount + m]));
        // The operator moves before the time: with no types totalColumn is 5, and the time's new
        // cell, 9, is the one the operator was read into.
        row.move(Clerk, totalColumn + 5);
        row.move(Time, totalColumn + 4);
        for (int c = first; c < Time; ++c)
            row[c] = QVariant();
        for (int m = 0; m < 3; ++m)
            row[totalColumn + 1 + m] = std::move(money[m]);
        rowOf.insert(Dataset::toText(row[0]), int(r));
    }

    // The same range as the bills' query, one row per bill and type. The left join keeps lines
    // whose goods number is not in the goods table; they arrive with a null type.
    const RowTable sums = Dataset::rowsOf(
        db,
        QStringLiteral("select o.out_s_no, gm.good_type, sum(i.out_s_num) as num, sum(i.out_s_amount) as amount "
                       "from out_stock o join out_stock_item i on i.out_s_no = o.out_s_no "
                       "left join good_master gm on gm.good_no = i.out_s_good_no "
                       "where %1 group by o.out_s_no, gm.good_type")
            .arg(range),
        {from, to});
    for (qsizetype s = 0; s < sums.size(); ++s) {
        const RowTable::ConstRow sum = sums[s];
        // The bill's number as its own row has it, whatever case its lines
        // keep it in: the engine paired them.
        const auto found = rowOf.constFind(Dataset::toText(sum[0]));
        // A bill saved between the two queries can have sums here but no row above; it is passed
        // over.
        if (found == rowOf.constEnd())
            continue;
        const RowTable::Row r = out[*found];
        const double num = Dataset::floatOf(sum[2]);
        const Money amount = Dataset::toMoney(sum[3]);
        // The quantity is added before the type is looked at, so goods without a type count in the
        // total though they have no column: 3 typed and 2 untyped pieces show 5.
        r[totalColumn] = r[totalColumn].toDouble() + num;
        if (sum[1].isNull())
            continue;
        const auto t = typeColumn.constFind(Dataset::toText(sum[1]).toLower());
        if (t == typeColumn.constEnd())
            continue;
        // The type at index 1 has its quantity in cell 5 + 2 * 1 = 7 and its amount in cell 8.
        // Both are added to, not assigned, so groups whose types differ in case alone share one
        // column.
        const int c = first + 2 * *t;
        r[c] = r[c].toDouble() + num;
        if (!transfer[*found])
            r[c + 1] = QVariant::fromValue((r[c + 1].isNull() ? Money() : r[c + 1].value<Money>()) + amount);
    }
    rows.load(fields, metaTypes, std::move(out));
}

TGroupStaticForm::TGroupStaticForm(QWidget *parent) : ListForm(false, parent)
{
    setWindowTitle(QStringLiteral("经营分组统计"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    ADOQuery1 = listQuery();
    dxDBGrid1 = listGrid();
    SpeedButton1 = addToolButton(QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    SpeedButton2 = addToolButton(QStringLiteral("导出"), QStyle::SP_DialogSaveButton);
    RzMaskEdit1 = ReportControls::dateTimeBox();
    RzMaskEdit2 = ReportControls::dateTimeBox();
    addFilter(0, 0, QStringLiteral("时间起始"), RzMaskEdit1);
    addFilter(0, 2, QStringLiteral("－》》"), RzMaskEdit2);
    packFilters();
    dxDBGrid1->setGroupPanelVisible(true);
    dxDBGrid1->setFooterVisible(true);
    resize(1000, 600);
    setWindowState(Qt::WindowMaximized);
    connect(SpeedButton1, &QToolButton::clicked, this, &TGroupStaticForm::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TGroupStaticForm::SpeedButton2Click);
    FormCreate();
}

void TGroupStaticForm::FormCreate()
{
    // The start is set to midnight at each opening, while the end is also moved to the present
    // moment before each query.
    m_clock.add(RzMaskEdit1, [] { return QDate::currentDate().startOfDay(); });
    m_clock.add(RzMaskEdit2, [] { return QDateTime::currentDateTime(); }, ReportControls::ClockDefaults::Set::AtEveryUse);
    m_clock.refresh();
}

void TGroupStaticForm::FormShow()
{
    m_clock.refresh();
}

void TGroupStaticForm::SpeedButton1Click()
{
    // Has to come before the boxes are read, or the range would end at the time the window was
    // opened.
    m_clock.beforeUse();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    try {
        // A text that is no date throws here, while the grid still has its rows.
        const QDateTime from = ReportControls::readDateTime(RzMaskEdit1->text());
        const QDateTime to = ReportControls::readDateTime(RzMaskEdit2->text());
        // The rows are replaced only once the new ones are complete. The grid
        // lets go of them meanwhile: it would sum the new rows under the old
        // columns, then again under theirs. A failed query gives it back the
        // rows it showed.
        dxDBGrid1->setDataset(nullptr);
        // On an exception this guard runs as the try block unwinds, so the grid has its dataset
        // back before the catch body reports the error.
        const auto showAgain = qScopeGuard([this] {
            if (!dxDBGrid1->dataset())
                dxDBGrid1->setDataset(ADOQuery1);
        });
        GoodsTypeStatistics::open(*ADOQuery1, from, to);
        DataModule1->SetupGridSummary(dxDBGrid1, ADOQuery1);
    } catch (const std::exception &e) {
        showError(errorText(e));
    }
}

void TGroupStaticForm::SpeedButton2Click()
{
    DataModule1->ExportGrid(dxDBGrid1);
}
