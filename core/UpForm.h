#pragma once

#include "platform/ui/GlobalInstance.h"
#include "platform/ui/WindowBase.h"

class QDateEdit;
class QLabel;
class QToolButton;

class TUpForm;
extern TUpForm *UpForm;

// "上传数据": writes a copy of the database with the bills of one period.
class TUpForm : public WindowBase
{
    Q_OBJECT
public:
    explicit TUpForm(QWidget *parent = nullptr);

    QToolButton *SpeedButton7;          // 上传数据
    QLabel *Label1;                     // 业务时间
    QDateEdit *DateTimePicker1;
    QLabel *Label2;                     // ==>>>
    QDateEdit *DateTimePicker2;

public slots:
    void SpeedButton7Click();

protected:
    void FormCreate();

private:
    GlobalInstance<TUpForm> m_instance{UpForm, this};
};
