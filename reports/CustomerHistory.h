#pragma once

#include <QDate>

#include "core/ListForm.h"
#include "platform/db/Money.h"
#include "platform/db/SqlConditions.h"
#include "platform/ui/GlobalInstance.h"

class QDateEdit;
class QLineEdit;
class QStatusBar;
class QToolButton;
class TCustomerHistoryForm;
extern TCustomerHistoryForm *CustomerHistoryForm;

// One customer's account for the days first to last (both whole).
namespace CustomerHistory {
struct Period
{
    QDate first, last;
    QDateTime start() const { return first.startOfDay(); }
    QDateTime end() const { return last.addDays(1).startOfDay(); }   // not included
};
// Whether the customer has a record; his opening balance then.
bool openingBalance(Connection &db, const QString &customer, Money *opening);
// What the customer's live bills before the period left owing; null without such bills.
QVariant owedBefore(Connection &db, const QString &customer, const Period &period);
// The account rows: one per live bill of the listed kinds in time order, with
// running sums of consumption, payment and debt over every live bill of the
// period up to and including its time, whatever its kind.
void openAccount(Dataset &rows, const QString &customer, const Period &period);
// Sums of out_s_amount, out_s_thispaid and out_s_unpaid over every live bill
// of the period, and of the deposits they used and what they waived; null
// without bills.
struct Sums
{
    QVariant consumed, paid, owed, depositUsed, waived;
};
Sums periodSums(Connection &db, const QString &customer, const Period &period);
// The goods lines of the listed bills with their look-ups.
SqlQuery billLines(const QString &customer, const Period &period);
// The lines the statement of account prints: those of every live bill of
// the period, of every kind, as periodSums counts them (a bill without lines
// gives one row), but the sorting bills, which count for nothing.
SqlQuery statementLines(const QString &customer, const Period &period);
}

// "消费历史"
class TCustomerHistoryForm : public ListForm
{
    Q_OBJECT
public:
    explicit TCustomerHistoryForm(QWidget *parent = nullptr);

    // Panel1
    QToolButton *SpeedButton1;       // 查询
    QToolButton *SpeedButton3;       // 导出
    QToolButton *SpeedButton2;       // 打印
    // Panel3
    QLineEdit *Edit1;                // 客户编号
    QLineEdit *Edit2;                // 客户期初
    QDateEdit *DateTimePicker1;      // 时间段
    QDateEdit *DateTimePicker2;      // 至
    QLineEdit *Edit3;                // 上期累欠
    // 客户本期累计消费, on TempCustomerCost's rows
    DataGrid *dxDBGrid2;
    Dataset *ADOQuery1;
    // 业务单据
    DataGrid *dxDBGrid1;
    Dataset *ADOQuery2;
    // Panel2
    QLineEdit *Edit4;                // 合计欠收
    QStatusBar *StatusBar1;

public slots:
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();

protected:
    void FormShow() override;

private:
    void FormCreate();
    bool query();
    QString customer() const;
    CustomerHistory::Period period() const;
    // What the boxes showed at the last query, so a print never mixes two customers.
    QString m_queriedCustomer;
    CustomerHistory::Period m_queriedPeriod;
    GlobalInstance<TCustomerHistoryForm> m_instance{CustomerHistoryForm, this};
};
