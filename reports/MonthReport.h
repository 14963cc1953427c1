#pragma once

#include "ReportControls.h"
#include "platform/ui/GlobalInstance.h"
#include "platform/ui/WindowBase.h"

class QDateEdit;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TMonthReportForm;
extern TMonthReportForm *MonthReportForm;

// The reports by business day: the shop's day ends at the hand-over time, and
// a bill written after it belongs to the next day. "日报表" lists the bills of
// a range of days, "月报表" sums each day of a range of months.
class TMonthReportForm : public WindowBase
{
    Q_OBJECT
public:
    explicit TMonthReportForm(QWidget *parent = nullptr);

    // Panel1
    QToolButton *SpeedButton1;           // 查询打印
    QTabWidget *PageControl1;
    QWidget *TabSheet1;                  // 日报表
    QLineEdit *RzMaskEdit1;              // 交接时间
    QDateEdit *RzDateTimePicker1;        // 日期起始
    QDateEdit *RzDateTimePicker2;
    QWidget *TabSheet2;                  // 月报表
    QLineEdit *RzMaskEdit3;              // 交接时间
    QDateEdit *RzDateTimePicker3;        // first month
    QDateEdit *RzDateTimePicker4;        // last month

public slots:
    void SpeedButton1Click();

protected:
    void FormShow() override;

private:
    void FormCreate();
    ReportControls::ClockDefaults m_clock;
    GlobalInstance<TMonthReportForm> m_instance{MonthReportForm, this};
};
