/*
 * Lists one goods item's documents within a period, with the running receipt, issue and stock
 * totals beside each. A search reads the totals from before the period, loads the period's rows
 * into the dataset, then walks the rows once to fill a vector with one set of totals per row. The
 * grid's calculated columns read that vector by row number, so it has to be refilled after each
 * load, before the grid is told to read again. Other windows enter through a static call that
 * fills the same boxes and runs the same search.
 */
#include "StockStatic.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "InStock.h"
#include "SiteBox.h"
#include "core/DataModule.h"
#include "core/WindowDispatch.h"
#include "counter/SearchForm.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ToolBar.h"

TStockStaticForm *StockStaticForm = nullptr;

namespace {
// Each calculated field carries one of these values into total(). The last two have no member in
// the stored totals: total() derives them from receipts less issues.
enum Total { TotalInNum, TotalInAmount, TotalOutNum, TotalOutAmount, StockNum, StockAmount };

// Widths: roomy where the screen allows; else narrow enough that all sixteen
// columns stay on a 1024 × 768 screen with the running totals whole, the
// goods columns (one item on every row) and the document's own sums giving
// way. The captions take two lines. AvgPrice carries the goods' cost price,
// at which 库存金额 values the stock as 库存统计 does: it is captioned so.
struct LedgerColumn
{
    const char *field, *caption;
    // The roomy widths add up to 1200 pixels and the narrow ones to 986, so a window 1024 wide has
    // 38 left for margins, frame and scroll bar.
    int roomy, narrow;
    const char *format;
};
// The order here is the grid's column order, and resizeEvent pairs widths with grid columns by
// index, so a grid column added outside this list must come after these.
const QList<LedgerColumn> &ledgerColumns()
{
    static const QList<LedgerColumn> columns{
        {"InvoiceNo", "单据号码", 100, 88, nullptr},        {"GoodsNo", "商品编码", 64, 44, nullptr},
        {"Name", "名称", 90, 50, nullptr},                  {"Special", "规格", 56, 30, nullptr},
        {"OccurTime", "业务时间", 140, 140, nullptr},        {"ThisInNum", "本单入库数量", 60, 44, "0.00"},
        {"ThisInAmount", "本单入库金额", 76, 56, "0.0000"},  {"ThisOutNum", "本单出库数量", 60, 44, "0.00"},
        {"ThisOutAmount", "本单出库金额", 76, 56, "0.0000"}, {"TotalInNum", "累计入库数量", 60, 50, "0.00"},
        {"TotalInAmount", "累计入库金额", 76, 74, "0.0000"}, {"TotalOutNum", "累计出库数量", 60, 50, "0.00"},
        {"TotalOutAmount", "累计出库金额", 76, 74, "0.0000"}, {"StockNum", "库存数量", 60, 50, "0.00"},
        {"AvgPrice", "成本定价", 70, 62, "0.0000"},          {"StockAmount", "库存金额", 76, 74, "0.0000"},
    };
    return columns;
}

// A quantity times a price, on the four-decimal quantity, cut toward zero.
Money stockValue(double quantity, Money price)
{
    // Both factors are in units of the scale, so the product carries it twice and is divided by it
    // once. With four decimals, 2.5 at 1.2345 is 25000 * 12345 / 10000 = 30862 units, or 3.0862;
    // the remaining half unit is dropped.
    return Money::fromUnits(Money::fromDouble(quantity).units() * price.units() / Money::Scale);
}
}

TStockStaticForm::TStockStaticForm(QWidget *parent) : WindowBase(parent)
{
    setWindowTitle(QStringLiteral("商品进销存合计"));
    setFont(QFont(QStringLiteral("宋体"), 9));
    resize(1000, 640);
    openMaximised();
    ADOQuery1 = new Dataset(&DataModule1->db(), this);
    // Quantities are doubles while amounts and the price are Money, the same split the calculated
    // columns below follow.
    for (const char *f : {"ThisInNum", "ThisOutNum"})
        ADOQuery1->setFieldType(QLatin1String(f), QMetaType::fromType<double>());
    for (const char *f : {"ThisInAmount", "ThisOutAmount", "AvgPrice"})
        ADOQuery1->setFieldType(QLatin1String(f), QMetaType::fromType<Money>());
    ADOQuery1->setFieldType(QStringLiteral("OccurTime"), QMetaType::fromType<QDateTime>());
    const struct { const char *name; Total which; bool money; } totals[] = {
        {"TotalInNum", TotalInNum, false},     {"TotalInAmount", TotalInAmount, true},
        {"TotalOutNum", TotalOutNum, false},   {"TotalOutAmount", TotalOutAmount, true},
        {"StockNum", StockNum, false},         {"StockAmount", StockAmount, true},
    };
    // The lambda copies the selector because the array is local to the constructor. It also holds
    // this, which is sound as long as the dataset remains a child of the window.
    for (const auto &t : totals)
        ADOQuery1->addCalculatedField(QLatin1String(t.name),
                                      t.money ? QMetaType::fromType<Money>() : QMetaType::fromType<double>(),
                                      [this, which = t.which](const Dataset &, int row) { return total(row, which); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    auto *bar = new ToolBar(this, ToolBar::Look::Flat);
    SpeedButton1 = bar->add(QStringLiteral("查询"), ToolBar::TakesFocus::No, QStyle::SP_FileDialogContentsView);
    SpeedButton2 = bar->add(QStringLiteral("打印"), ToolBar::TakesFocus::No, QStyle::SP_DialogSaveButton);
    layout->addWidget(bar);

    auto *filters = new QHBoxLayout;
    Edit1 = new QLineEdit(this);
    RzMaskEdit1 = new PeriodEdit(this);
    RzMaskEdit2 = new PeriodEdit(this);
    // One box under two pointers: ComboBox1 serves for its text, m_sites for loading the sites.
    ComboBox1 = m_sites = new SiteBox(this);
    ComboBox1->setMinimumWidth(100);
    filters->addWidget(new QLabel(QStringLiteral("商品编号"), this));
    filters->addWidget(Edit1);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(QStringLiteral("时间段"), this));
    filters->addWidget(RzMaskEdit1);
    filters->addWidget(new QLabel(QStringLiteral("至"), this));
    filters->addWidget(RzMaskEdit2);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(QStringLiteral("站点"), this));
    filters->addWidget(ComboBox1);
    filters->addStretch();
    layout->addLayout(filters);

    dxDBGrid1 = new DataGrid(this);
    for (const LedgerColumn &c : ledgerColumns()) {
        DataGridColumn &col = dxDBGrid1->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.roomy);
        if (c.format)
            col.displayFormat = QLatin1String(c.format);
        // The sums are amounts and counts, shown as every footer shows them.
        if (QByteArray(c.field).startsWith("This")) {
            // Only the columns of the single document can be added up. A running total already
            // contains the rows before it, so a sum over those columns would count the same
            // document again and again.
            col.footer = Summary::Sum;
            col.footerFormat = QStringLiteral("0.00");
        }
    }
    // The column settings were written directly into the column objects, so the grid is told once,
    // after the last of them.
    dxDBGrid1->columnsChanged();
    QHeaderView *header = dxDBGrid1->view()->header();
    header->setDefaultAlignment(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter | int(Qt::TextWordWrap)));
    // Room for two caption lines plus 6 pixels: a line spacing of 12 gives 30.
    header->setMinimumHeight(2 * header->fontMetrics().lineSpacing() + 6);
    dxDBGrid1->setGroupPanelVisible(true);
    dxDBGrid1->setFooterVisible(true);
    dxDBGrid1->setDataset(ADOQuery1);
    layout->addWidget(dxDBGrid1, 1);

    StatusBar1 = new QStatusBar(this);
    m_operator = new QLabel(StatusBar1);
    m_operator->setMinimumWidth(100);
    m_copyright = new QLabel(StatusBar1);
    m_copyright->setMinimumWidth(50);
    StatusBar1->addWidget(m_operator);
    StatusBar1->addWidget(m_copyright, 1);
    layout->addWidget(StatusBar1);

    connect(SpeedButton1, &QToolButton::clicked, this, &TStockStaticForm::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TStockStaticForm::SpeedButton2Click);
    connect(dxDBGrid1, &DataGrid::doubleClicked, this, &TStockStaticForm::DBGrid1DblClick);
    // Has to come last, since it fills the boxes created above.
    FormCreate();
}

void TStockStaticForm::FormCreate()
{
    Edit1->clear();
    const QDateTime now = QDateTime::currentDateTime();
    // The proposed period is the last day up to this moment: opened at 14:30 on the 5th, it starts
    // at 14:30 on the 4th.
    RzMaskEdit1->setDateTime(now.addDays(-1));
    RzMaskEdit2->setDateTime(now);
    ComboBox1->setCurrentText(QString());
    m_sites->readSites();
}

void TStockStaticForm::resizeEvent(QResizeEvent *event)
{
    WindowBase::resizeEvent(event);
    QTreeView *view = dxDBGrid1->view();
    // From the window's own width: the grid is not laid out yet on the first showing.
    const QMargins margins = layout()->contentsMargins();
    // The scroll bar's width is taken off whether or not the bar is showing, so the choice of
    // widths does not depend on the number of rows.
    const int room = width() - margins.left() - margins.right() - 2 * view->frameWidth()
        - view->verticalScrollBar()->sizeHint().width();
    int roomy = 0;
    for (const LedgerColumn &c : ledgerColumns())
        roomy += c.roomy;
    const bool narrow = room < roomy;
    // Widths are rewritten only when the window crosses the threshold; resizing on one side of it
    // leaves the columns alone. The flag starts as false because the constructor gives the roomy
    // widths.
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    const QList<LedgerColumn> &columns = ledgerColumns();
    for (int i = 0; i < columns.size(); ++i)
        dxDBGrid1->column(i).width = narrow ? columns[i].narrow : columns[i].roomy;
    dxDBGrid1->columnsChanged();
}

void TStockStaticForm::FormShow()
{
    m_operator->setText(QStringLiteral("操作员：") + DataModule1->LoginNo);
    m_copyright->setText(DataModule1->COPYRIGHT);
}

bool TStockStaticForm::windowKey(QKeyEvent *event)
{
    // Enter searches only from the goods number box; with the focus elsewhere the key is reported
    // as not handled.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && QApplication::focusWidget() == Edit1) {
        SpeedButton1Click();
        return true;
    }
    return false;
}

void TStockStaticForm::ShowLedger(const QString &goodsNo, const QString &start, const QString &end,
                                  const QString *site, QWidget *owner)
{
    // This comes first because the global pointer starts out null and the next line dereferences
    // it.
    windowOf(StockStaticForm).window(owner);
    TStockStaticForm &w = *StockStaticForm;
    w.Edit1->setText(goodsNo);
    w.RzMaskEdit1->setText(start);
    w.RzMaskEdit2->setText(end);
    if (site)
        w.ComboBox1->setCurrentText(*site);
    // The search runs before the modal loop blocks, so the window opens with its rows. If the
    // search refuses the input, its message comes first and the window still opens.
    w.SpeedButton1Click();
    Dialogs::execModal(&w);
}

// The checks run in the order period filled in, goods number, date format. A refusal returns
// before the dataset is touched, so the rows of the previous search stay.
void TStockStaticForm::SpeedButton1Click()
{
    if (RzMaskEdit1->isUntouched() || RzMaskEdit2->isUntouched()) {
        Dialogs::showMessage(QStringLiteral("Please  Input the DateTime,Firstly."));
        return;
    }
    if (Edit1->text().isEmpty()) {
        Dialogs::showMessage(QStringLiteral("Please  Input the Goods No.,Firstly."));
        return;
    }
    const QString goodsNo = Edit1->text().trimmed();
    // A blank box becomes the LIKE pattern that matches any text, so the search covers all sites.
    const QString site = ComboBox1->currentText().trimmed().isEmpty() ? QStringLiteral("%") : ComboBox1->currentText();
    QDateTime start, end;
    try {
        start = RzMaskEdit1->dateTime();
        end = RzMaskEdit2->dateTime();
    } catch (const DbError &) {
        Dialogs::applicationError(QStringLiteral("Not Correnct Format of DateTime,Please Check."));
        return;
    }
    // A reversed period is accepted. The swap must precede the queries, because start is also the
    // border of the opening totals: for the 10th to the 3rd they would otherwise be taken up to
    // the 10th.
    if (start > end)
        std::swap(start, end);
    try {
        const StockReadSql::Totals before = StockReadSql::totalsBefore(DataModule1->db(), goodsNo, site, start);
        const SqlQuery q = StockReadSql::ledger(goodsNo, site, start, end);
        // Emptied before the load, so that a grid reading during open() gets blank totals and not
        // those of the previous search.
        m_totals.clear();
        ADOQuery1->open(q.sql, q.params);
        computeTotals(before);
    } catch (const DbError &e) {
        // Closing the dataset keeps rows from being shown with missing or outdated totals.
        ADOQuery1->close();
        Dialogs::applicationError(e.message());
    }
}

void TStockStaticForm::computeTotals(const StockReadSql::Totals &before)
{
    // Documents of one time take each other into their totals: a group of
    // equal times is summed before any of its rows gets the running totals.
    const int rows = ADOQuery1->recordCount();
    m_totals.resize(rows);
    const int time = ADOQuery1->fieldIndex(QStringLiteral("OccurTime"));
    const auto field = [this](int row, const char *name) {
        return ADOQuery1->valueAt(row, ADOQuery1->fieldIndex(QLatin1String(name)));
    };
    StockReadSql::Totals running = before;
    // Equal times are found only in neighbouring rows, so the query must deliver them in time
    // order. Starting from 10 received, a receipt of 5 and an issue of 3 at 9:00 both show 15 in,
    // 3 out and 12 in stock; an issue of 2 at 10:00 then shows 5 out and 10 in stock.
    for (int first = 0; first < rows;) {
        int last = first;
        const QDateTime at = Dataset::toDateTime(ADOQuery1->valueAt(first, time));
        while (last < rows && Dataset::toDateTime(ADOQuery1->valueAt(last, time)) == at) {
            running.inNum += field(last, "ThisInNum").toDouble();
            running.inAmount += Money::fromVariant(field(last, "ThisInAmount"));
            running.outNum += field(last, "ThisOutNum").toDouble();
            running.outAmount += Money::fromVariant(field(last, "ThisOutAmount"));
            ++last;
        }
        for (int row = first; row < last; ++row)
            m_totals[row] = running;
        first = last;
    }
    // The calculated values changed behind the dataset's back, so the views are told to read them
    // again.
    emit ADOQuery1->rowsChanged();
}

QVariant TStockStaticForm::total(int row, int which) const
{
    // Rows can exist before their totals do, between the load and computeTotals(); their cells
    // stay blank.
    if (row < 0 || row >= m_totals.size())
        return {};
    const StockReadSql::Totals &t = m_totals[row];
    switch (which) {
    case TotalInNum: return t.inNum;
    case TotalInAmount: return QVariant::fromValue(t.inAmount);
    case TotalOutNum: return t.outNum;
    case TotalOutAmount: return QVariant::fromValue(t.outAmount);
    case StockNum: return t.inNum - t.outNum;
    case StockAmount: {
        const QVariant price = ADOQuery1->valueAt(row, ADOQuery1->fieldIndex(QStringLiteral("AvgPrice")));
        // Without a price the amount is left blank, since a zero would read as stock worth
        // nothing.
        if (price.isNull())
            return {};
        return QVariant::fromValue(stockValue(t.inNum - t.outNum, Money::fromVariant(price)));
    }
    }
    return {};
}

void TStockStaticForm::SpeedButton2Click()
{
    // Errors end in a message here because an exception must not leave a slot and pass through
    // Qt's event loop.
    try {
        DataModule1->ExportGrid(dxDBGrid1);
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
    }
}

void TStockStaticForm::DBGrid1DblClick()
{
    // Without a current row, as in an empty ledger, there is nothing to open.
    if (ADOQuery1->recNo() < 0)
        return;
    // The row says where it came from; a workstation letter in the number could mislead.
    const QString number = ADOQuery1->asString(QStringLiteral("InvoiceNo"));
    // Source has no grid column, but the ledger query must deliver it: B leads to the bill, and
    // any other value is treated as a receipt.
    if (ADOQuery1->asString(QStringLiteral("Source")) == QLatin1String("B"))
        TSearchForm::ShowBill(number, this);
    else
        TInStock_FM::ShowReceipt(number, this);
}
