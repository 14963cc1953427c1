#pragma once

#include "platform/ui/GlobalInstance.h"
#include "LoginCheck.h"
#include "platform/ui/WindowBase.h"

class QLabel;
class QLineEdit;
class QToolButton;
class Dataset;

class Tlogin_fm;
extern Tlogin_fm *login_fm;

// The login window, shown by the main window at each showing. Before it
// takes input it brings the database schema up to date; three failed tries
// end the program.
class Tlogin_fm : public WindowBase
{
    Q_OBJECT
public:
    explicit Tlogin_fm(QWidget *parent = nullptr);

    QLabel *Label1;          // 输入您的用户名：
    QLineEdit *Edit1;        // the employee code
    QLabel *Label2;          // 输入您的密码：
    QLineEdit *Edit2;        // the password
    QToolButton *SpeedButton1;   // OK (a picture)
    Dataset *ADOQuery1;

    int LoginTries = 0;
    bool LoginOK = false;

    void done(int result) override;

public slots:
    void SpeedButton1Click();

protected:
    void FormShow() override;
    bool windowKey(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void FormClose();
    void thirdFailure();

private:
    GlobalInstance<Tlogin_fm> m_instance{login_fm, this};
};
