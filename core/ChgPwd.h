#pragma once

#include "platform/ui/GlobalInstance.h"
#include "PasswordChange.h"
#include "platform/ui/WindowBase.h"

class QLabel;
class QLineEdit;
class QPushButton;
class Dataset;

class Tchgpwd_fm;
extern Tchgpwd_fm *chgpwd_fm;

// The operator changes their own login password.
class Tchgpwd_fm : public WindowBase
{
    Q_OBJECT
public:
    explicit Tchgpwd_fm(QWidget *parent = nullptr);

    QLabel *Label1;          // 用户名：
    QLineEdit *Edit1;        // the login code, read only
    QLabel *Label2;          // 原密码：
    QLineEdit *Edit2;
    QLabel *Label3;          // 新密码：
    QLineEdit *Edit3;
    QLabel *Label4;          // 新密码验证：
    QLineEdit *Edit4;
    QPushButton *Button2;    // 确定
    QPushButton *Button3;    // 退出
    Dataset *ADOQuery1;

public slots:
    void Button2Click();
    void Button3Click();

protected:
    void FormShow() override;

private:
    GlobalInstance<Tchgpwd_fm> m_instance{chgpwd_fm, this};
};
