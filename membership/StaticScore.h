#pragma once

#include <QDate>

#include "core/ListForm.h"

class QDateEdit;
class QLineEdit;
class QTabWidget;
class QToolButton;

// The points of the card holders (the customers named by a card issue), one
// row each: cust_no, cust_name, GetScore, PayScore and LeftScore, the last
// one the first two as whole numbers, one less the other.
namespace ScoreStatistics {
// As stored on the customer records.
void openStored(Dataset &rows, const QString &customerFilter);
// Recomputed for the days from first to last, both whole, in either order:
// the points of live bills whose card lies in a range of the holder, once per
// such range, and the holder's points payments.
void openPeriod(Dataset &rows, const QString &customerFilter, QDate first, QDate last);
}

// "客户积分统计": reads only.
class TStaticScoreForm : public ListForm
{
    Q_OBJECT
public:
    explicit TStaticScoreForm(QWidget *parent = nullptr);
    ~TStaticScoreForm() override;

    QToolButton *SpeedButton1;       // 查询
    QToolButton *SpeedButton3;       // 另存打印
    QLineEdit *Edit1;                // 客户编号
    QTabWidget *PageControl1;
    QWidget *TabSheet1;              // 客户积分总计
    DataGrid *dxDBGrid2;
    Dataset *ADOQuery2;
    QWidget *TabSheet2;              // 客户积分总计（时间段）
    QDateEdit *DateTimePicker1;
    QDateEdit *DateTimePicker2;
    DataGrid *dxDBGrid1;
    Dataset *ADOQuery1;

public slots:
    void SpeedButton1Click();
    void SpeedButton3Click();

private:
    void FormCreate();
};

extern TStaticScoreForm *StaticScoreForm;
