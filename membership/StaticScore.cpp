/*
 * Shows what each card holder has earned, paid and has left in points, either as stored on the
 * customer record or recomputed for a span of days. The query button looks at the open tab, picks
 * the dataset behind it and calls openStored or openPeriod. Both build their own inner select,
 * narrow it with holders() and pass it to openWithLeft, so the two grids get the same five
 * columns. Placeholders are positional, so the parameter list has to follow the order in which the
 * pieces of SQL are joined.
 */
#include "StaticScore.h"

#include <QApplication>
#include <QScopeGuard>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/DataModule.h"
#include "core/OutStockSql.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/LikePattern.h"

TStaticScoreForm *StaticScoreForm = nullptr;

namespace {
// Whole numbers rounded half away from zero, alike on both engines.
QString whole(const QString &e)
{
    // Null counts as 0, which matters for a holder whose sums found no row. Each operand is
    // rounded before the subtraction: 10.5 earned and 3.4 paid leave 11 - 3 = 8, not 7.1 rounded
    // to 7.
    return QStringLiteral("cast(round(cast(coalesce(%1, 0) as numeric)) as integer)").arg(e);
}

// Builds the condition and appends its parameter to params in one go. Callers must already have
// put in the values for any placeholder standing earlier in the statement. An empty filter adds
// neither condition nor parameter.
QString holders(const QString &customerFilter, QVariantList &params)
{
    QString where = QStringLiteral(" Where 1 = 1 ");
    if (!customerFilter.isEmpty()) {
        where += QStringLiteral(" and C.cust_no like ?") + QLatin1String(LikeEscape);
        params << containsPattern(customerFilter);
    }
    return where + QStringLiteral(" And C.cust_no In ( Select Distinct CustomerNo From CardPublish ) ");
}

// The inner select becomes a derived table, so the outer one can calculate with GetScore and
// PayScore even where they are subqueries. The inner select must name all four columns used here.
void openWithLeft(Dataset &rows, const QString &inner, const QVariantList &params)
{
    rows.open(QStringLiteral("select T.cust_no, T.cust_name, T.GetScore, T.PayScore, %1 - %2 as LeftScore from (%3) T "
                             "order by T.cust_no")
                  .arg(whole(QStringLiteral("T.GetScore")), whole(QStringLiteral("T.PayScore")), inner),
              params);
}
}

namespace ScoreStatistics {
void openStored(Dataset &rows, const QString &customerFilter)
{
    QVariantList params;
    const QString where = holders(customerFilter, params);
    openWithLeft(rows, QStringLiteral("Select C.cust_no, C.cust_name, C.GetScore, C.PayScore From customer_master C") + where,
                 params);
}

void openPeriod(Dataset &rows, const QString &customerFilter, QDate first, QDate last)
{
    // Only the local copies are exchanged; the date boxes keep what was typed.
    if (first > last)
        std::swap(first, last);
    // The end is the midnight after the last day and is itself excluded: for a last day of 31
    // March the bound is 1 April 00:00, so a payment late in the evening of the 31st still counts.
    const QDateTime from = first.startOfDay(), to = last.addDays(1).startOfDay();
    const SqlDialect &dialect = rows.connection()->dialect();
    // The first pair belongs to the earned points, the second to the payments, as the two
    // subqueries stand in the select. holders() then appends the customer filter, whose condition
    // comes last.
    QVariantList params{from, to, from, to};
    const QString where = holders(customerFilter, params);
    // One range of the holder after the other: a bill whose card lies in two
    // of his ranges counts twice.
    const QString earned =
        QStringLiteral("(select sum(%1) from CardPublish CP where CP.CustomerNo = C.cust_no)")
            .arg(OutStockSql::cardPointsBetween(dialect, QStringLiteral("CP.CardStartNo"), QStringLiteral("CP.CardEndNo")));
    // A holder without payments in the period gets null here, which LeftScore treats as 0.
    const QString paid = QStringLiteral("(select sum(P.PayScore) from PayScore P where P.CustomerNo = C.cust_no"
                                        " and P.PayTime >= ? and P.PayTime < ?)");
    openWithLeft(rows,
                 QStringLiteral("Select C.cust_no, C.cust_name, %1 as GetScore, %2 as PayScore From customer_master C")
                         .arg(earned, paid)
                     + where,
                 params);
}
}

TStaticScoreForm::TStaticScoreForm(QWidget *parent) : ListForm(true, parent)
{
    // The pointer names the window created last; the destructor clears it only while it still
    // names this one.
    StaticScoreForm = this;
    setWindowTitle(QStringLiteral("客户积分统计"));
    // The base's list pair serves the stored totals and its detail pair the period, so each tab
    // keeps its own result.
    ADOQuery2 = listQuery();
    dxDBGrid2 = listGrid();
    ADOQuery1 = detailQuery();
    dxDBGrid1 = detailGrid();

    SpeedButton1 = addToolButton(QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    SpeedButton3 = addToolButton(QStringLiteral("另存打印"), QStyle::SP_DialogSaveButton);
    Edit1 = new QLineEdit;
    addFilter(0, 0, QStringLiteral("客户编号"), Edit1);
    filterLayout()->setColumnStretch(2, 3);

    PageControl1 = new QTabWidget(this);
    TabSheet1 = new QWidget;
    auto *first = new QVBoxLayout(TabSheet1);
    first->setContentsMargins(2, 2, 2, 2);
    first->addWidget(dxDBGrid2);
    TabSheet2 = new QWidget;
    auto *second = new QVBoxLayout(TabSheet2);
    second->setContentsMargins(2, 2, 2, 2);
    auto *period = new QHBoxLayout;
    DateTimePicker1 = new QDateEdit(TabSheet2);
    DateTimePicker2 = new QDateEdit(TabSheet2);
    for (QDateEdit *d : {DateTimePicker1, DateTimePicker2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    period->addWidget(new QLabel(QStringLiteral("截止期"), TabSheet2));
    period->addWidget(DateTimePicker1);
    period->addWidget(new QLabel(QStringLiteral("至"), TabSheet2));
    period->addWidget(DateTimePicker2);
    period->addStretch();
    second->addLayout(period);
    second->addWidget(dxDBGrid1);
    PageControl1->addTab(TabSheet1, QStringLiteral("客户积分总计"));
    PageControl1->addTab(TabSheet2, QStringLiteral("客户积分总计（时间段）"));
    // Both grids have moved onto the tabs, which take the place of the base's list area.
    listArea()->hide();
    layout()->addWidget(PageControl1);

    const QList<ListColumn> columns{{"cust_no", "客户卡号", 100, nullptr, Summary::Count},
                                    {"cust_name", "客户名称", 120},
                                    {"GetScore", "获得积分", 100, "0.##", Summary::Sum},
                                    {"PayScore", "支付积分", 100, "0.##", Summary::Sum},
                                    {"LeftScore", "剩余积分", 100, "0", Summary::Sum}};
    // One column list fits both grids because both queries return the same fields.
    for (DataGrid *grid : {dxDBGrid1, dxDBGrid2}) {
        setColumns(grid, columns);
        grid->column(QStringLiteral("cust_no"))->footerFormat = QStringLiteral("0");
        grid->columnsChanged();
    }
    resize(820, 520);
    setWindowState(Qt::WindowMaximized);

    connect(SpeedButton1, &QToolButton::clicked, this, &TStaticScoreForm::SpeedButton1Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TStaticScoreForm::SpeedButton3Click);
    // Runs last because it fills the date boxes created above.
    FormCreate();
}

TStaticScoreForm::~TStaticScoreForm()
{
    if (StaticScoreForm == this)
        StaticScoreForm = nullptr;
}

void TStaticScoreForm::FormCreate()
{
    // The default period counts both ends, so it covers 31 days: on 31 March it starts on 1 March.
    const QDate today = QDate::currentDate();
    DateTimePicker1->setDate(today.addDays(-30));
    DateTimePicker2->setDate(today);
}

void TStaticScoreForm::SpeedButton1Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The cursor comes back however the query ends.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const bool period = PageControl1->currentWidget() == TabSheet2;
    // Bound once, so that the handler below closes the same dataset the query was opened on.
    Dataset &rows = period ? *ADOQuery1 : *ADOQuery2;
    try {
        if (period)
            ScoreStatistics::openPeriod(rows, Edit1->text(), DateTimePicker1->date(), DateTimePicker2->date());
        else
            ScoreStatistics::openStored(rows, Edit1->text());
    } catch (const std::exception &e) {
        // Rows of an earlier query must not stay on screen under filters they do not match.
        rows.close();
        showError(errorText(e));
    }
}

void TStaticScoreForm::SpeedButton3Click()
{
    DataModule1->ExportGrid(PageControl1->currentWidget() == TabSheet2 ? dxDBGrid1 : dxDBGrid2);
}
