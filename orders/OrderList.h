#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include "core/ListForm.h"
#include "core/OrderSql.h"

// The list of live orders the production desks and the settlements share: a
// period of bill times, part of a customer code, the orders found with their
// customer's name and the lines of the current one. A member says which
// orders it lists; the base reads the period and the customer, opens the
// list and keeps the lines with the current order.
class TOrderListForm : public ListForm
{
    Q_OBJECT
public:
    // Panel1
    QLineEdit *RzMaskEdit1;     // 时间起始
    QLineEdit *RzMaskEdit2;     // its end
    QComboBox *ComboBox1;       // 客户卡号
    QTabWidget *PageControl1;   // 定单信息, 定单明细
    Dataset *ADOQuery1;         // the orders
    DataGrid *dxDBGrid1;
    Dataset *ADOQuery2;         // the lines of the current order
    DataGrid *dxDBGrid2;

    // The list as the filters stand; a period that cannot be read is told and
    // leaves the list as it was. False then, or on a database error.
    bool runQuery();
    // The refresh timer's run: a period that cannot be read skips it silently,
    // as an error box every minute over any window helps nobody.
    void timerQuery();
    // The last list again, back on its first order.
    bool requery();

public slots:
    void ADOQuery1AfterScroll();

protected:
    TOrderListForm(QWidget *parent);

    // What the member lists besides the customer and the period.
    virtual OrderSql::ListFilter listFilter() const = 0;
    void listRowChanged() override { ADOQuery1AfterScroll(); }
    // The order columns of the list.
    void setOrderColumns(const QList<ListColumn> &columns);

private:
    void FormCreate();
    // Reads the period into the filter; throws DbError when a box holds no date.
    void readPeriod(OrderSql::ListFilter *filter);
    bool m_endEdited = false;
};
