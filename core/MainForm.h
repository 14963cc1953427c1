#pragma once

#include <QMainWindow>
#include <functional>

#include "platform/ui/GlobalInstance.h"
#include "WindowDispatch.h"

class GroupBar;
class QLabel;
class QMenuBar;
class QSplitter;
class QTimer;

class TMAIN_FM;
extern TMAIN_FM *MAIN_FM;

// The main window: at each showing it logs an operator in and builds the
// menu and side bar of their rights; every click of a leaf opens its window
// through the dispatch.
class TMAIN_FM : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMAIN_FM(QWidget *parent = nullptr);

    QMenuBar *MainMenu1;       // drawn by the program
    QSplitter *RzSplitter1;
    GroupBar *RzGroupBar1;     // the side bar
    QLabel *Image1;            // "Ini/Picture.jpg", stretched
    QTimer *Timer1;            // reminder timer
    QTimer *Timer2;            // refresh of the production-step windows

    // Wired by the program: the birthday list shown once per run after a
    // good login, the list refresh of the production-step windows, and the
    // backup written when the window closes after a good login.
    WindowRef birthdayList;
    std::function<void()> refreshStepWindows;
    // False when no complete backup was written, the reason in *reason.
    std::function<bool(const QString &path, QString *reason)> backupDatabaseTo;

public slots:
    void FormShow();
    void MenuClick(QObject *sender);
    void Timer1Timer();
    void Timer2Timer();
    void FormKeyDown(int key);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    void FormClose();
    bool m_showPending = false;

private:
    GlobalInstance<TMAIN_FM> m_instance{MAIN_FM, this};
};
