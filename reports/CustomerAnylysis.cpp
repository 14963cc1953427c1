/*
 * Shows customers' consumption, payments and balances on two tabs, one read from the totals on the
 * customer records, the other summed from the bills of a date range. The query button opens the
 * dataset of the tab in front, then applies that tab's balance choice as a row filter on its grid;
 * a later change of the choice filters the rows already read without a new query. Both queries
 * return the same column names, so one column list, one points calculation and one filter function
 * serve both grids.
 */
#include "CustomerAnylysis.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "ReportControls.h"
#include "core/CustomerCodes.h"
#include "core/DataModule.h"
#include "core/OutStockSql.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldColumn.h"

TCustomerAnylysisForm *CustomerAnylysisForm = nullptr;

void CustomerAccounts::openStored(Dataset &rows)
{
    rows.open(QStringLiteral("select cust_no, cust_name, cust_phone, ConsumeAmount, PaidAmount, FreeAmount, LeftAmount "
                             "from Customer_Master where cust_no <> ? order by cust_no"),
              {CustomerCodes::walkIn()});
}

// The bills are summed per customer before the join, and the left join keeps customers who have
// none, their missing sums turned into 0. The balance is the owed sum with its sign reversed:
// 30.00 owed gives -30.00.
void CustomerAccounts::openPeriod(Dataset &rows, QDate first, QDate last)
{
    // Has to come before the bounds are made, as a reversed range would match no bill. The upper
    // bound is the start of the day after the last: 1 to 3 May reads from 1 May 00:00 up to, not
    // including, 4 May 00:00.
    if (first > last)
        std::swap(first, last);
    // One pass over the period's bills, grouped by customer.
    rows.open(QStringLiteral("select c.cust_no, c.cust_name, c.cust_phone, coalesce(s.consumed, 0) as ConsumeAmount, "
                             "coalesce(s.paid, 0) as PaidAmount, coalesce(s.waived, 0) as FreeAmount, "
                             "coalesce(0 - s.owed, 0) as LeftAmount from Customer_Master c left join ("
                             "select out_s_cust_no, sum(out_s_amount) as consumed, sum(out_s_thispaid) as paid, "
                             "sum(out_s_freepaid) as waived, sum(out_s_unpaid) as owed from out_stock "
                             "where %1 and out_s_time >= ? and out_s_time < ? group by out_s_cust_no) s "
                             "on s.out_s_cust_no = c.cust_no where c.cust_no <> ? order by c.cust_no")
                  .arg(OutStockSql::liveFilter()),
              {first.startOfDay(), last.addDays(1).startOfDay(), CustomerCodes::walkIn()});
}

int CustomerAccounts::points(Money consumption, int spendingPerPoint)
{
    // Also keeps the division below from dividing by zero.
    if (spendingPerPoint <= 0)
        return 0;
    // nearbyint rounds halves to the even neighbour, as the shop's points always did.
    const auto whole = static_cast<long long>(std::nearbyint(consumption.toDouble()));
    // Rounding comes before the division and can earn a point: at 100 per point, 99.60 becomes 100
    // and gives 1, while 199.40 becomes 199 and also gives 1.
    return int(whole / spendingPerPoint);
}

TCustomerAnylysisForm::TCustomerAnylysisForm(QWidget *parent) : ListForm(true, parent)
{
    setWindowTitle(QStringLiteral("客户往来帐目分析"));
    ADOQuery2 = listQuery();
    dxDBGrid2 = listGrid();
    ADOQuery1 = detailQuery();
    dxDBGrid1 = detailGrid();
    SpeedButton1 = addToolButton(QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    SpeedButton3 = addToolButton(QStringLiteral("另存打印"), QStyle::SP_DialogSaveButton);
    filterPanel()->hide();

    // applyBalanceFilter() goes by the position in this list, so the order must match its choices
    // 0, 1 and 2; index 3, preset on both tabs, shows all rows.
    const QStringList balances{QStringLiteral(">0"), QStringLiteral("=0"), QStringLiteral("<0"), QStringLiteral("All")};
    PageControl1 = new QTabWidget(this);
    RadioGroup2 = new RadioGroup(QStringLiteral("客户期末余额"), balances);
    RadioGroup2->setItemIndex(3);
    auto *panel5 = new QHBoxLayout;
    panel5->addWidget(RadioGroup2);
    panel5->addStretch();
    TabSheet1 = ReportControls::gridPage(dxDBGrid2, panel5);
    DateTimePicker1 = ReportControls::datePicker();
    DateTimePicker2 = ReportControls::datePicker();
    RadioGroup1 = new RadioGroup(QStringLiteral("客户期末余额"), balances);
    RadioGroup1->setItemIndex(3);
    auto *panel4 = new QHBoxLayout;
    panel4->addWidget(new QLabel(QStringLiteral("截止期")));
    panel4->addWidget(DateTimePicker1);
    panel4->addWidget(new QLabel(QStringLiteral("至")));
    panel4->addWidget(DateTimePicker2);
    panel4->addWidget(RadioGroup1);
    panel4->addStretch();
    TabSheet2 = ReportControls::gridPage(dxDBGrid1, panel4);
    PageControl1->addTab(TabSheet1, QStringLiteral("客户消费总计"));
    PageControl1->addTab(TabSheet2, QStringLiteral("客户消费总计（时间段）"));
    // The tabs now show the two grids, so the base form's own list area gives way to them.
    listArea()->hide();
    layout()->addWidget(PageControl1);

    const QList<ListColumn> columns{{"cust_no", "客户卡号", 100, nullptr, Summary::Count},
                                    {"cust_name", "客户名称", 120},
                                    {"cust_phone", "客户电话", 110},
                                    {"ConsumeAmount", "消费总额", 100, "0.00", Summary::Sum},
                                    {"PaidAmount", "收款总额", 100, "0.00", Summary::Sum},
                                    {"FreeAmount", "优惠总额", 100, "0.00"},
                                    {"LeftAmount", "客户余额", 100, "0.00", Summary::Sum},
                                    {"JF", "积分", 80, "0", Summary::Sum}};
    // The points exist in neither query; they are worked out per row from the consumption. The
    // spending per point is read from DataModule1 when the calculation runs, so it is not fixed
    // when the form is built.
    for (Dataset *rows : {ADOQuery1, ADOQuery2})
        rows->addCalculatedField(QStringLiteral("JF"), QMetaType::fromType<int>(),
                                 [consumed = FieldColumn(QStringLiteral("ConsumeAmount"))](const Dataset &d, int row) {
                                     return QVariant(CustomerAccounts::points(d.moneyAt(row, consumed.in(d)), DataModule1->JF));
                                 });
    for (DataGrid *grid : {dxDBGrid1, dxDBGrid2}) {
        setColumns(grid, columns);
        grid->column(QStringLiteral("cust_no"))->footerFormat = QStringLiteral("0");
        grid->columnsChanged();
        grid->sortBy(QStringLiteral("cust_no"));
    }
    resize(900, 560);
    setWindowState(Qt::WindowMaximized);

    connect(SpeedButton1, &QToolButton::clicked, this, &TCustomerAnylysisForm::SpeedButton1Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TCustomerAnylysisForm::SpeedButton3Click);
    connect(RadioGroup1, &RadioGroup::clicked, this, &TCustomerAnylysisForm::RadioGroup1Click);
    connect(RadioGroup2, &RadioGroup::clicked, this, &TCustomerAnylysisForm::RadioGroup2Click);
    FormCreate();
}

// Runs at the end of the constructor, since it needs the date pickers and tabs to exist. The
// preset range covers 31 days, as both end dates count.
void TCustomerAnylysisForm::FormCreate()
{
    const QDate today = QDate::currentDate();
    DateTimePicker1->setDate(today.addDays(-30));
    DateTimePicker2->setDate(today);
    PageControl1->setCurrentIndex(0);
}

void TCustomerAnylysisForm::SpeedButton1Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Gives the cursor back on every way out, also when a query throws.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const bool period = PageControl1->currentWidget() == TabSheet2;
    try {
        if (period) {
            CustomerAccounts::openPeriod(*ADOQuery1, DateTimePicker1->date(), DateTimePicker2->date());
            // The choice is applied again after opening, because one made before the first query
            // was skipped while the dataset was closed.
            RadioGroup1Click();
        } else {
            CustomerAccounts::openStored(*ADOQuery2);
            RadioGroup2Click();
        }
    } catch (const std::exception &e) {
        showError(errorText(e));
    }
}

void TCustomerAnylysisForm::SpeedButton3Click()
{
    DataModule1->ExportGrid(PageControl1->currentWidget() == TabSheet2 ? dxDBGrid1 : dxDBGrid2);
}

void TCustomerAnylysisForm::applyBalanceFilter(DataGrid *grid, Dataset *rows, int choice)
{
    if (!rows->isOpen())
        return;
    if (choice < 0 || choice > 2) {
        grid->setRowFilter({});
        return;
    }
    // The choice and the column are captured by value, as the grid calls this filter after the
    // function has returned. With choice 2 a row at -30.00 stays and one at 0.00 is left out.
    grid->setRowFilter([choice, balance = FieldColumn(QStringLiteral("LeftAmount"))](const Dataset &d, int row) {
        const Money left = Money::fromVariant(d.valueAt(row, balance.in(d)));
        return choice == 0 ? left > Money() : choice == 1 ? left == Money() : left < Money();
    });
}

void TCustomerAnylysisForm::RadioGroup1Click()
{
    applyBalanceFilter(dxDBGrid1, ADOQuery1, RadioGroup1->ItemIndex());
}

void TCustomerAnylysisForm::RadioGroup2Click()
{
    applyBalanceFilter(dxDBGrid2, ADOQuery2, RadioGroup2->ItemIndex());
}
