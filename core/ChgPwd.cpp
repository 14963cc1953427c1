/*
 * Lets the logged-in operator replace their own password. FormShow fills the disabled code field
 * from DataModule1, and Button2Click then works through its checks in order: new password given,
 * repeated alike, old password accepted by LoginCheck, change confirmed, length within range. A
 * check that fails returns early, so PasswordChange::store runs only after all of them have
 * passed. The code in Edit1 serves both the check and the store, and ADOQuery1 carries the check's
 * rows over to the choice of message.
 */
#include "ChgPwd.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "DataModule.h"
#include "Login.h"
#include "platform/ui/Dialogs.h"

Tchgpwd_fm *chgpwd_fm = nullptr;

Tchgpwd_fm::Tchgpwd_fm(QWidget *parent) : WindowBase(parent)
{
    setWindowTitle(QStringLiteral("密码设置"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setFixedSize(252, 240);

    Label1 = new QLabel(QStringLiteral("用户名："), this);
    Edit1 = new QLineEdit(this);
    // Disabled so that the code stays the one FormShow put in: the old password is checked and the
    // new one stored under it.
    Edit1->setEnabled(false);
    Label2 = new QLabel(QStringLiteral("原密码："), this);
    Edit2 = new QLineEdit(this);
    Label3 = new QLabel(QStringLiteral("新密码："), this);
    Edit3 = new QLineEdit(this);
    Label4 = new QLabel(QStringLiteral("新密码验证："), this);
    Edit4 = new QLineEdit(this);
    for (QLineEdit *edit : {Edit2, Edit3, Edit4}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));   // "*"
    }
    Button2 = new QPushButton(QStringLiteral("确定"), this);
    Button3 = new QPushButton(QStringLiteral("退出"), this);
    ADOQuery1 = new Dataset(nullptr, this);

    // Built without a parent: addLayout below makes the window's layout its owner.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(12);
    const QList<QPair<QLabel *, QLineEdit *>> rows{{Label1, Edit1}, {Label2, Edit2}, {Label3, Edit3}, {Label4, Edit4}};
    for (int i = 0; i < rows.size(); ++i) {
        rows[i].first->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(rows[i].first, i, 0);
        grid->addWidget(rows[i].second, i, 1);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 18, 16, 14);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(Button2, &QPushButton::clicked, this, &Tchgpwd_fm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tchgpwd_fm::Button3Click);
}

void Tchgpwd_fm::FormShow()
{
    Edit1->setText(DataModule1->LoginNo);
    Edit2->setFocus();
}

void Tchgpwd_fm::Button2Click()
{
    // Only a truly empty field stops here; blanks alone pass and are refused by the length test
    // further down.
    if (Edit3->text().isEmpty()) {
        Dialogs::error(QStringLiteral("新密码不能为空!"), QStringLiteral("警告"));
        return;
    }
    if (Edit3->text() != Edit4->text()) {
        Dialogs::error(QStringLiteral("新密码与新密码验证不一致!"), QStringLiteral("警告"));
        return;
    }
    const LoginCheck::Result checked = LoginCheck::check(*DataModule1, ADOQuery1, Edit1->text(), Edit2->text());
    if (checked != LoginCheck::Result::Ok) {
        // An empty old password of an employee who has one is a wrong
        // password here, not the login window's empty-fields refusal.
        const bool known = checked == LoginCheck::Result::WrongPassword
            || (checked == LoginCheck::Result::EmptyFields && !Edit1->text().isEmpty() && !ADOQuery1->isEmpty());
        // With the code 01 and no old password the check gives EmptyFields: if ADOQuery1 holds a
        // row the password is blamed, if it holds none the user is reported missing.
        if (known) {
            Dialogs::error(QStringLiteral("登陆失败！\n\n请确认密码是否正确！"), QStringLiteral("登陆失败"));
            Edit2->clear();
            Edit3->clear();
            Edit2->setFocus();
        } else {
            Dialogs::error(QStringLiteral("登陆失败！\n\n数据库中没有该用户！"), QStringLiteral("登陆失败"));
            Edit1->clear();
            Edit2->clear();
            Edit3->clear();
        }
        return;
    }
    // Cancel leaves before anything is written and keeps the fields as typed.
    if (Dialogs::messageBox(QStringLiteral("您确认修改吗？"), QStringLiteral("提示"),
                            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question)
        != QMessageBox::Ok)
        return;
    // Counted without the blanks around it, as it is stored: a password of
    // blanks alone would otherwise become a password nobody can type.
    const int length = PasswordChange::byteLength(Edit3->text().trimmed());
    // Blanks around the text do not use up the limit, and three blanks alone trim to an empty
    // text, which is below 1.
    if (length < 1 || length > 16) {
        Dialogs::error(QStringLiteral("输入错误！\n\n密码应该是1～16个字符。"), QStringLiteral("错误"));
        return;
    }
    PasswordChange::store(DataModule1->db(), Edit1->text(), Edit3->text());
    Dialogs::messageBox(QStringLiteral("密码改变成功!"), QStringLiteral("提示"), QMessageBox::Ok,
                        QMessageBox::Information);
}

void Tchgpwd_fm::Button3Click()
{
    close();
}
