#pragma once

#include "platform/ui/GlobalInstance.h"
#include "platform/ui/WindowBase.h"

class QPushButton;

class TResetForm;
extern TResetForm *ResetForm;

// The totals rebuild window: one button that recomputes the customers'
// totals and the stock counters from the bills.
class TResetForm : public WindowBase
{
    Q_OBJECT
public:
    explicit TResetForm(QWidget *parent = nullptr);

    QPushButton *BitBtn1;   // 重新处理合计信息

public slots:
    void BitBtn1Click();

private:
    GlobalInstance<TResetForm> m_instance{ResetForm, this};
};
