#pragma once

#include <QDate>

#include "core/ListForm.h"
#include "platform/db/Money.h"
#include "platform/ui/GlobalInstance.h"
#include "platform/ui/RadioGroup.h"

class QDateEdit;
class QTabWidget;
class QToolButton;
class TCustomerAnylysisForm;
extern TCustomerAnylysisForm *CustomerAnylysisForm;

// Every customer but the walk-in with consumption, payments, waived amounts
// and balance: cust_no cust_name cust_phone ConsumeAmount PaidAmount
// FreeAmount LeftAmount (credit positive).
namespace CustomerAccounts {
// As the customer records keep them.
void openStored(Dataset &rows);
// Summed from the live bills of the days first to last (either order, both
// whole); a customer without bills shows 0.00.
void openPeriod(Dataset &rows, QDate first, QDate last);
// The points spending is worth: the amount rounded to a whole number (halves
// to the even one), divided by the spending per point, the rest dropped; 0
// when the setting is no positive number.
int points(Money consumption, int spendingPerPoint);
}

// "客户往来帐目分析"
class TCustomerAnylysisForm : public ListForm
{
    Q_OBJECT
public:
    explicit TCustomerAnylysisForm(QWidget *parent = nullptr);

    QToolButton *SpeedButton1;       // 查询
    QToolButton *SpeedButton3;       // 另存打印
    QTabWidget *PageControl1;
    QWidget *TabSheet1;              // 客户消费总计
    RadioGroup *RadioGroup2;         // 客户期末余额
    DataGrid *dxDBGrid2;
    Dataset *ADOQuery2;
    QWidget *TabSheet2;              // 客户消费总计（时间段）
    QDateEdit *DateTimePicker1;      // 截止期
    QDateEdit *DateTimePicker2;      // 至
    RadioGroup *RadioGroup1;         // 客户期末余额
    DataGrid *dxDBGrid1;
    Dataset *ADOQuery1;

public slots:
    void SpeedButton1Click();
    void SpeedButton3Click();
    void RadioGroup1Click();
    void RadioGroup2Click();

private:
    void FormCreate();
    static void applyBalanceFilter(DataGrid *grid, Dataset *rows, int choice);
    GlobalInstance<TCustomerAnylysisForm> m_instance{CustomerAnylysisForm, this};
};
