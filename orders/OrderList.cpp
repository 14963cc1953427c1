/*
 * Finds orders by period and customer and keeps the lines of the current order beside them.
 * runQuery combines the member's own filter with the two inputs, opens the order list and then
 * loads the lines through ADOQuery1AfterScroll, which also runs when the list's row changes. The
 * end of the period follows the server's date until the user edits it, so a window left open moves
 * on to the next day.
 */
#include "OrderList.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/DataModule.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"

namespace {
const QString TimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A masked line edit returns its separators even when nothing was typed, so dashes and colons are
// removed before the test.
bool blank(const QLineEdit *box)
{
    QString typed = box->text();
    typed.remove(QLatin1Char('-')).remove(QLatin1Char(':'));
    return typed.trimmed().isEmpty();
}

QDateTime endOfDay(const QDate &day)
{
    return QDateTime(day, QTime(23, 59, 59));
}
}

TOrderListForm::TOrderListForm(QWidget *parent) : ListForm(true, parent)
{
    openMaximised();
    ADOQuery1 = listQuery();
    ADOQuery2 = detailQuery();
    dxDBGrid1 = listGrid();
    dxDBGrid2 = detailGrid();
    // An order's lines are found by its number.
    ADOQuery2->setPlanShared(true);

    RzMaskEdit1 = new QLineEdit(this);
    RzMaskEdit2 = new QLineEdit(this);
    for (QLineEdit *box : {RzMaskEdit1, RzMaskEdit2}) {
        box->setInputMask(QStringLiteral("9999-99-99 99:99:99;_"));
        box->setMinimumWidth(150);
    }
    // textEdited is emitted for typing but not for setText, so the end filled in by readPeriod
    // does not count as the user's own.
    connect(RzMaskEdit2, &QLineEdit::textEdited, this, [this] { m_endEdited = true; });
    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(true);
    ComboBox1->setMinimumWidth(120);
    auto *period = new QWidget(this);
    auto *periodRow = new QHBoxLayout(period);
    periodRow->setContentsMargins(0, 0, 0, 0);
    periodRow->addWidget(RzMaskEdit1);
    periodRow->addWidget(new QLabel(QStringLiteral("至"), period));
    periodRow->addWidget(RzMaskEdit2);
    addFilter(0, 0, QStringLiteral("时间起始"), period);
    addFilter(0, 1, QStringLiteral("客户卡号"), ComboBox1);

    // The orders and their lines on two pages instead of one above the other.
    PageControl1 = new QTabWidget(listArea());
    PageControl1->setDocumentMode(true);
    PageControl1->addTab(dxDBGrid1, QStringLiteral("定单信息"));
    PageControl1->addTab(dxDBGrid2, QStringLiteral("定单明细"));
    auto *area = static_cast<QVBoxLayout *>(listArea()->layout());
    // The grids already belong to the tab widget, so deleting the layout's former first widget
    // does not take them along.
    QLayoutItem *old = area->takeAt(0);
    delete old->widget();
    delete old;
    area->addWidget(PageControl1);

    setColumns(dxDBGrid2, {{"out_s_good_no", "商品编码", 80},
                           {"good_brand", "品牌", 90},
                           {"good_name", "商品名称", 160},
                           {"good_special", "规格型号", 100},
                           {"Length", "长", 60, "0.###"},
                           {"Width", "宽", 60, "0.###"},
                           {"out_s_num", "数量", 70, "0.####", Summary::Sum},
                           {"Unit", "单位", 60}});
    // Comes last because it uses the period boxes and the tab widget.
    FormCreate();
}

void TOrderListForm::FormCreate()
{
    try {
        const QDateTime now = DataModule1->GetServerTime();
        // The start is a day back to the second while the end is the close of today: at 10:00 on 2
        // May the period runs from 1 May 10:00:00 to 2 May 23:59:59.
        RzMaskEdit1->setText(now.addDays(-1).toString(TimeFormat));
        RzMaskEdit2->setText(endOfDay(now.date()).toString(TimeFormat));
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
    }
    PageControl1->setCurrentIndex(0);
}

void TOrderListForm::setOrderColumns(const QList<ListColumn> &columns)
{
    setColumns(dxDBGrid1, columns);
}

void TOrderListForm::readPeriod(OrderSql::ListFilter *filter)
{
    if (!m_endEdited) {
        // A window kept for the run lists the orders of today, whatever day it was opened.
        RzMaskEdit2->setText(endOfDay(DataModule1->GetServerTime().date()).toString(TimeFormat));
    }
    // One bound alone is not applied: if either box is blank, the filter keeps both from and to as
    // they came.
    if (blank(RzMaskEdit1) || blank(RzMaskEdit2))
        return;
    filter->from = Dataset::toDateTime(RzMaskEdit1->text());
    filter->to = Dataset::toDateTime(RzMaskEdit2->text());
}

bool TOrderListForm::runQuery()
{
    OrderSql::ListFilter filter = listFilter();
    // Set after listFilter(), so the customer typed here replaces one the member may have filled
    // in.
    filter.customer = ComboBox1->currentText().trimmed();
    try {
        readPeriod(&filter);
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
        return false;
    }
    const SqlQuery query = OrderSql::list(filter);
    // Whether a plan can be shared depends on the filter, so it is set anew before each opening.
    ADOQuery1->setPlanShared(OrderSql::listPlanShared(filter));
    if (!openList(query.sql, query.params))
        return false;
    // Loads the lines for the row the new list stands on, or clears them when nothing was found.
    ADOQuery1AfterScroll();
    return true;
}

// The period is first read into a filter that is thrown away. If that fails, the run ends before
// runQuery can show its error box; otherwise runQuery reads the boxes again for itself.
void TOrderListForm::timerQuery()
{
    OrderSql::ListFilter filter;
    try {
        readPeriod(&filter);
    } catch (const DbError &) {
        return;
    }
    runQuery();
}

bool TOrderListForm::requery()
{
    if (!reopenList())
        return false;
    ADOQuery1AfterScroll();
    return true;
}

void TOrderListForm::ADOQuery1AfterScroll()
{
    // Without a current order the lines are closed, or those of the previous order would stay on
    // view.
    if (ADOQuery1->isEmpty()) {
        closeDetail();
        return;
    }
    const SqlQuery lines = OrderSql::lines(ADOQuery1->asString(QStringLiteral("out_s_no")));
    openDetail(lines.sql, lines.params);
}
