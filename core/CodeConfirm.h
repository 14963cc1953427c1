#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "platform/ui/GlobalInstance.h"
#include "platform/ui/WindowBase.h"

class TCodeConfirmForm;
extern TCodeConfirmForm *CodeConfirmForm;

// "密码验证": asks a member's card password before a bill goes on. The caller
// sets ExpectedCode (the stored salted hash, empty for none), shows the
// prompt and reads Confirmed.
class TCodeConfirmForm : public WindowBase
{
    Q_OBJECT
public:
    explicit TCodeConfirmForm(QWidget *parent = nullptr);
    static TCodeConfirmForm *instance();

    QGroupBox *GroupBox1;        // 密码验证
    QLabel *Label1;              // 输入密码
    QLineEdit *Edit1;            // shows "*" for each character
    QWidget *Panel1;
    QToolButton *SpeedButton1;   // 确认
    QToolButton *SpeedButton2;   // 放弃

    QString ExpectedCode;
    bool Confirmed = false;

public slots:
    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    void FormShow() override;
    bool windowKey(QKeyEvent *event) override;

private:
    GlobalInstance<TCodeConfirmForm> m_instance{CodeConfirmForm, this};
};
