/*
 * Asks for a password in a small prompt and leaves the answer in Confirmed. The caller sets
 * ExpectedCode and shows the shared form; FormShow clears the last answer, then SpeedButton1Click
 * checks the typed text against the hash, while SpeedButton2Click gives up. Confirmed becomes true
 * only on a match, so the caller must read it after the form closes and before showing it again.
 */
#include "CodeConfirm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "platform/base/PasswordHash.h"
#include "platform/ui/Dialogs.h"

TCodeConfirmForm *CodeConfirmForm = nullptr;

TCodeConfirmForm::TCodeConfirmForm(QWidget *parent) : WindowBase(parent)
{
    setWindowTitle(QStringLiteral("密码验证"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(250, 145);
    // Enter has to reach windowKey as a confirmation instead of moving on to the next control.
    setEnterMovesFocus(false);

    GroupBox1 = new QGroupBox(QStringLiteral("密码验证"), this);
    auto *group = new QHBoxLayout(GroupBox1);
    Label1 = new QLabel(QStringLiteral("输入密码"), GroupBox1);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setEchoMode(QLineEdit::Password);
    group->addWidget(Label1);
    group->addWidget(Edit1, 1);

    Panel1 = new QWidget(this);
    auto *buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(0, 0, 0, 0);
    SpeedButton1 = new QToolButton(Panel1);
    SpeedButton1->setText(QStringLiteral("确认"));
    SpeedButton2 = new QToolButton(Panel1);
    SpeedButton2->setText(QStringLiteral("放弃"));
    for (QToolButton *b : {SpeedButton1, SpeedButton2}) {
        b->setAutoRaise(true);
        b->setMinimumWidth(70);
    }
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(GroupBox1, 1);
    layout->addWidget(Panel1);

    connect(SpeedButton1, &QToolButton::clicked, this, &TCodeConfirmForm::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TCodeConfirmForm::SpeedButton2Click);
}

TCodeConfirmForm *TCodeConfirmForm::instance()
{
    // The pointer from new is dropped because the m_instance member enters the form in
    // CodeConfirmForm during construction.
    if (!CodeConfirmForm)
        new TCodeConfirmForm();   // kept for the run
    return CodeConfirmForm;
}

void TCodeConfirmForm::FormShow()
{
    // The form is reused, so a yes from the previous prompt would otherwise still stand.
    Confirmed = false;
    Edit1->clear();
    Edit1->setFocus();
}

void TCodeConfirmForm::SpeedButton1Click()
{
    if (PasswordHash::verify(ExpectedCode, Edit1->text())) {
        Confirmed = true;
        close();
        return;
    }
    Dialogs::showMessage(QStringLiteral("密码不对！"));
    // A wrong entry keeps the prompt open for another try, with Confirmed still false.
    Edit1->clear();
    Edit1->setFocus();
}

void TCodeConfirmForm::SpeedButton2Click()
{
    Confirmed = false;
    close();
}

bool TCodeConfirmForm::windowKey(QKeyEvent *event)
{
    // Edit1KeyPress: Enter confirms. Esc gives up through the dialog itself.
    if (focusWidget() == Edit1 && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        SpeedButton1Click();
        return true;
    }
    return false;
}
