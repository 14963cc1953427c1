/*
 * Runs the operator's session around the main window. A showing queues FormShow, which holds the
 * login dialog, builds menu and side bar for the new LoginNo and restarts the timers; clicks from
 * both go through MenuClick to the dispatch. F5 hides and shows the window to begin again with
 * another login. Closing stops the timers and, if the last login succeeded, writes the backup.
 */
#include "MainForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QTimer>

#include "DataModule.h"
#include "Login.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GroupBar.h"

TMAIN_FM *MAIN_FM = nullptr;

TMAIN_FM::TMAIN_FM(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("数码冲印业务管理"));
    resize(800, 572);

    MainMenu1 = menuBar();
    RzSplitter1 = new QSplitter(Qt::Horizontal, this);
    RzGroupBar1 = new GroupBar(RzSplitter1);
    RzGroupBar1->setMinimumWidth(120);
    Image1 = new QLabel(RzSplitter1);
    Image1->setScaledContents(true);
    Image1->setMinimumSize(1, 1);
    // The picture's own size must not dictate the layout: with the size hint ignored and a minimum
    // of 1, the label takes whatever room the splitter gives and stretches the picture into it.
    Image1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    RzSplitter1->addWidget(RzGroupBar1);
    RzSplitter1->addWidget(Image1);
    RzSplitter1->setStretchFactor(0, 0);
    RzSplitter1->setStretchFactor(1, 1);
    RzSplitter1->setSizes({182, 618});
    RzSplitter1->setHandleWidth(4);
    setCentralWidget(RzSplitter1);

    Timer1 = new QTimer(this);
    Timer1->setInterval(60000);
    Timer2 = new QTimer(this);
    Timer2->setInterval(60000);
    connect(Timer1, &QTimer::timeout, this, &TMAIN_FM::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TMAIN_FM::Timer2Timer);

    FormCreate();
}

void TMAIN_FM::FormCreate()
{
    // Without a data module the path is relative to the working directory. A picture that can't be
    // read is reported, and the window goes on without one.
    const QString file = DataModule1 ? DataModule1->programFolder().path(QStringLiteral("Ini/Picture.jpg"))
                                     : QStringLiteral("Ini/Picture.jpg");
    QImageReader reader(file);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        Dialogs::applicationError(QStringLiteral("无法读取图片文件“%1”：%2").arg(file, reader.errorString()));
        return;
    }
    Image1->setPixmap(QPixmap::fromImage(picture));
}

void TMAIN_FM::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window restored from the task bar is not shown anew: no new login.
    if (event->spontaneous())
        return;
    // The login runs once the window is up, not inside its show.
    if (!m_showPending) {
        // Several showings before the timer fires lead to one login, and a window hidden again by
        // then gets none.
        m_showPending = true;
        QTimer::singleShot(0, this, [this] {
            m_showPending = false;
            if (isVisible())
                FormShow();
        });
    }
}

void TMAIN_FM::FormShow()
{
    if (!login_fm)
        return;
    // Blocks until the dialog ends. By then its FormClose has set LoginNo, which the menus below
    // are built from, or has closed this window.
    Dialogs::execModal(login_fm);
    if (!login_fm->LoginOK)
        return;
    const auto onClick = [this](QObject *sender) { MenuClick(sender); };
    DataModule1->BuildMainMenu(MainMenu1, onClick, DataModule1->LoginNo);
    DataModule1->BuildGroupBar(RzGroupBar1, onClick, DataModule1->LoginNo);
    if (DataModule1->Remind != 0 && birthdayList && !birthdayList.created()) {
        if (QDialog *list = birthdayList.window(this))
            Dialogs::execModal(list);
    }
    // After F5 the timer may still run from the previous operator, so it is stopped before the
    // settings are looked at again. A RemindFrequency of 5 gives 300000 ms.
    Timer1->stop();
    if (DataModule1->Remind != 0) {
        Timer1->setInterval(DataModule1->RemindFrequency * 60000);
        // A frequency of 0 minutes would tick without pause.
        if (DataModule1->RemindFrequency > 0)
            Timer1->start();
    }
    Timer2->stop();
    if (DataModule1->Refresh != 0)
        Timer2->start();
}

void TMAIN_FM::MenuClick(QObject *sender)
{
    QString key;
    QString text;
    // Menu items carry the object code as their object name, side bar items as their key; both are
    // set when the data module builds them. A sender of another kind leaves the key empty and
    // opens nothing.
    if (auto *action = qobject_cast<QAction *>(sender)) {
        key = action->objectName();
        text = action->text();
    } else if (auto *item = qobject_cast<GroupBarItem *>(sender)) {
        key = item->key();
        text = item->caption();
    }
    if (key.isEmpty())
        return;
    WindowDispatch::instance().open(key, text, this);
}

void TMAIN_FM::Timer1Timer()
{
    // What a reminder tick should bring up is not settled; it does nothing.
}

void TMAIN_FM::Timer2Timer()
{
    // Calling an empty std::function throws, so the tick passes quietly when nothing is wired.
    if (refreshStepWindows)
        refreshStepWindows();
}

void TMAIN_FM::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        FormKeyDown(event->key());
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TMAIN_FM::FormKeyDown(int key)
{
    if (key != Qt::Key_F5)
        return;
    // Hide and show again: a new login, and new menus for the new operator.
    hide();
    // This showing comes from the program and not from the window system, so showEvent takes it as
    // a new one and queues the login.
    showMaximized();
}

void TMAIN_FM::closeEvent(QCloseEvent *event)
{
    FormClose();
    QMainWindow::closeEvent(event);
}

void TMAIN_FM::FormClose()
{
    Timer1->stop();
    Timer2->stop();
    // LoginOK tells of the latest login: after F5 and a cancelled login there is no backup, even
    // if an earlier operator had got in.
    if (!login_fm || !login_fm->LoginOK || !backupDatabaseTo || !DataModule1)
        return;
    // A copy over the previous one. The shop must learn of a failed copy now,
    // not at the restore that finds none.
    QString reason;
    // Stays false when the backup throws, so an exception and a reported failure end in the same
    // message. Neither stops the window from closing.
    bool written = false;
    try {
        written = backupDatabaseTo(DataModule1->programFolder().path(QStringLiteral("Back/QUOMBACK.MDB")), &reason);
    } catch (const std::exception &e) {
        reason = errorText(e);
    }
    if (!written)
        Dialogs::applicationError(QStringLiteral("数据库备份失败，请确定设置数据库备份路径是否正确,或磁盘空间不足")
                                  + (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason));
}
