/*
 * Asks for an employee code and password and decides whether the main window may go on. FormShow
 * upgrades the schema and resets the state, SpeedButton1Click has LoginCheck judge the input, and
 * accept or reject ends in done, which calls FormClose. There a good login leaves its code in the
 * data module, and any other ending closes the main window. LoginOK carries the outcome and is
 * read by the main window afterwards, both after the login and at its own closing.
 */
#include "Login.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "DataModule.h"
#include "MainForm.h"
#include "SchemaUpgrade.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"

Tlogin_fm *login_fm = nullptr;

namespace {
QIcon okPicture()
{
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 40);
    g.setColorAt(0, QColor(255, 196, 136));
    g.setColorAt(1, QColor(255, 131, 6));
    p.setBrush(g);
    p.setPen(QPen(QColor(200, 100, 0), 1));
    // Set in by 2 so that the outline is not cut at the edge of the pixmap.
    p.drawEllipse(QRectF(2, 2, 36, 36));
    QPainterPath tick;
    tick.moveTo(11, 21);
    tick.lineTo(18, 28);
    tick.lineTo(30, 13);
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
    return QIcon(pixmap);
}
}

Tlogin_fm::Tlogin_fm(QWidget *parent) : WindowBase(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("登录"));
    setFixedSize(297, 121);
    // Enter is handled in windowKey, which goes from the code to the password and then logs in.
    setEnterMovesFocus(false);

    Label1 = new QLabel(QStringLiteral("输入您的用户名："), this);
    Edit1 = new QLineEdit(this);
    Label2 = new QLabel(QStringLiteral("输入您的密码："), this);
    Edit2 = new QLineEdit(this);
    Edit2->setEchoMode(QLineEdit::Password);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setIcon(okPicture());
    SpeedButton1->setIconSize(QSize(40, 40));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setToolTip(QStringLiteral("登录"));
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    // Created without a connection; LoginCheck opens it through the data module at each try that
    // has a code.
    ADOQuery1 = new Dataset(nullptr, this);
    for (QLineEdit *edit : {Edit1, Edit2}) {
        // Codes and passwords are typed in plain letters, never through the input method.
        edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));   // "*"
        edit->setMaxLength(50);
    }

    const QColor slate(67, 78, 108);
    for (QLabel *label : {Label1, Label2}) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, slate);
        label->setPalette(pal);
    }

    Label1->setGeometry(14, 46, 104, 22);
    Edit1->setGeometry(118, 46, 118, 22);
    Label2->setGeometry(14, 80, 104, 22);
    Edit2->setGeometry(118, 80, 118, 22);
    SpeedButton1->setGeometry(246, 54, 44, 44);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, SpeedButton1);

    connect(SpeedButton1, &QToolButton::clicked, this, &Tlogin_fm::SpeedButton1Click);
}

void Tlogin_fm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    QLinearGradient band(0, 0, width(), 0);
    band.setColorAt(0, QColor(67, 78, 108));
    band.setColorAt(1, QColor(120, 138, 180));
    p.fillRect(QRect(0, 0, width(), 36), band);
    QLinearGradient body(0, 36, 0, height());
    body.setColorAt(0, QColor(250, 251, 255));
    body.setColorAt(1, QColor(228, 233, 245));
    p.fillRect(QRect(0, 36, width(), height() - 36), body);
    p.fillRect(QRect(0, 36, width(), 2), QColor(255, 131, 6));
    QFont title = font();
    title.setPointSizeF(font().pointSizeF() * 1.35);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(14, 0, width() - 28, 36), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("数码冲印业务管理"));
    p.setPen(QColor(200, 205, 220));
    p.setBrush(Qt::NoBrush);
    // An outline one pixel wide reaches a pixel beyond its rectangle's width and height, so the
    // right and bottom edges are drawn one pixel in to stay visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void Tlogin_fm::FormShow()
{
    try {
        // Runs ahead of any login query, so that the employee lookup meets the upgraded tables. A
        // failure here ends the login like a refusal.
        SchemaUpgrade::run(*DataModule1);
    } catch (const std::exception &e) {
        Dialogs::showMessage(QStringLiteral("错误：") + errorText(e));
        LoginOK = false;
        // Closed once the showing is over: a modal loop must be running to end.
        QMetaObject::invokeMethod(this, &Tlogin_fm::reject, Qt::QueuedConnection);
        return;
    }
    // The same window serves later logins too: a success left over from the previous operator
    // would let a cancelled login pass as a good one.
    LoginOK = false;
    Edit1->clear();
    Edit2->clear();
    LoginTries = 0;
    Edit1->setFocus();
}

bool Tlogin_fm::windowKey(QKeyEvent *event)
{
    // Takes Enter from the main keys and the number pad alike. True means the key is used up;
    // false leaves it to the usual handling.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    if (focusWidget() == Edit1) {   // Edit1KeyPress
        Edit2->setFocus();
        return true;
    }
    if (focusWidget() == Edit2 || focusWidget() == SpeedButton1) {   // Edit2KeyPress, or the OK button itself
        SpeedButton1Click();
        return true;
    }
    return false;
}

void Tlogin_fm::SpeedButton1Click()
{
    // Counted before the check, so empty fields use up a try too: two empty tries and one wrong
    // password make three. A correct third try still gets in, because Ok returns before the count
    // is tested.
    ++LoginTries;
    const LoginCheck::Result result = LoginCheck::check(*DataModule1, ADOQuery1, Edit1->text(), Edit2->text());
    if (result == LoginCheck::Result::Ok) {
        LoginOK = true;
        accept();
        return;
    }
    if (result == LoginCheck::Result::EmptyFields)
        Dialogs::error(QStringLiteral("用户名和密码都不能为空!"), QStringLiteral("警告"));
    else if (result == LoginCheck::Result::NoSuchUser)
        Dialogs::error(QStringLiteral("登陆失败！\n\n数据库中没有该用户！"), QStringLiteral("登陆失败"));
    else
        Dialogs::error(QStringLiteral("登陆失败！\n\n请确认密码是否正确！"), QStringLiteral("登陆失败"));
    // Tested after the try's own message, so the third failure shows two messages, the reason and
    // then the farewell.
    if (LoginTries >= 3) {
        thirdFailure();
        return;
    }
    // An unknown code clears both boxes, a wrong password just its own. After empty fields the
    // typed text and the focus stay as they are.
    if (result == LoginCheck::Result::NoSuchUser) {
        Edit1->clear();
        Edit2->clear();
        Edit1->setFocus();
    } else if (result == LoginCheck::Result::WrongPassword) {
        Edit2->clear();
        Edit2->setFocus();
    }
}

void Tlogin_fm::thirdFailure()
{
    Dialogs::error(QStringLiteral("您已经第3次登陆失败！\n\n请您按“确定”离开系统!"), QStringLiteral("警告"));
    reject();
}

void Tlogin_fm::done(int result)
{
    // Both accept and reject arrive here, so FormClose runs for either ending; LoginOK, not the
    // result code, tells them apart.
    WindowBase::done(result);
    FormClose();
}

void Tlogin_fm::FormClose()
{
    if (LoginOK) {
        // Trimmed as LoginCheck trims it for the lookup: a code typed with a trailing space would
        // otherwise find the employee but no rights under LoginNo.
        DataModule1->LoginNo = Edit1->text().trimmed();
        return;
    }
    // No operator: the program ends, without the exit backup.
    if (MAIN_FM)
        MAIN_FM->close();
}
