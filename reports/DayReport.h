#pragma once

#include <QDateTime>

#include "ReportControls.h"
#include "platform/ui/GlobalInstance.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/WindowBase.h"

class QLineEdit;
class QToolButton;
class TDayReportForm;
extern TDayReportForm *DayReportForm;

// The daily reports: the closing report, the equipment sales and the prepaid
// orders not yet collected, previewed from templates of "Report".
class TDayReportForm : public WindowBase
{
    Q_OBJECT
public:
    explicit TDayReportForm(QWidget *parent = nullptr);

    RadioGroup *RadioGroup3;     // 日报分类: 日结报表, 器材销售, 预收未取件
    RadioGroup *RadioGroup1;     // 所有, 欠帐, 充值
    RadioGroup *RadioGroup2;     // 操作员分组打印: 是, 否
    QLineEdit *RzMaskEdit1;      // 时间起始
    QLineEdit *RzMaskEdit2;      // end
    QToolButton *SpeedButton1;   // 打印
    QToolButton *SpeedButton2;   // 退出

public slots:
    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    void FormShow() override;

private:
    void FormCreate();
    ReportControls::ClockDefaults m_clock;
    GlobalInstance<TDayReportForm> m_instance{DayReportForm, this};
};
