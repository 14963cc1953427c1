/*
 * Tests the main window from login to closing: the menus and side bar built for the operator, the
 * windows and actions their keys open, the exit backup, the timers and the background picture.
 * SetUp registers probe windows and counters with the shared WindowDispatch in place of business
 * windows, and grants E1 a small menu. Tests then either call FormShow, which runs the login at
 * once, or show the window and let the event queue start it. The login script must be in place
 * before that happens.
 */
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <gtest/gtest.h>

#include "LoginScript.h"
#include "core/MainForm.h"
#include "core/WindowDispatch.h"
#include "platform/ui/GlobalInstance.h"
#include "platform/ui/GroupBar.h"
#include "platform/ui/WindowBase.h"

namespace {
// A business window that counts how often it is made.
class TProbe : public WindowBase
{
public:
    explicit TProbe(QWidget *parent) : WindowBase(parent)
    {
        setWindowTitle(QStringLiteral("设计标题"));
        ++made;
    }
    // TProbeForm::made and TBirthdayProbe::made are this same counter, so a window of either kind
    // raises it.
    static int made;
    QString kind;
};
int TProbe::made = 0;

// Two windows kept for the run, each owning its global pointer as a real one does.
class TProbeForm;
// Declared ahead of the class because the member initialiser inside it names this pointer.
TProbeForm *ProbeForm = nullptr;
class TProbeForm : public TProbe
{
public:
    explicit TProbeForm(QWidget *parent = nullptr) : TProbe(parent) {}
    // Ties the pointer to the window's life: once the window is deleted, ProbeForm is null again.
    GlobalInstance<TProbeForm> m_instance{ProbeForm, this};
};
class TBirthdayProbe;
TBirthdayProbe *BirthdayProbe = nullptr;
class TBirthdayProbe : public TProbe
{
public:
    explicit TBirthdayProbe(QWidget *parent = nullptr) : TProbe(parent) {}
    GlobalInstance<TBirthdayProbe> m_instance{BirthdayProbe, this};
};

// Answers a modal window by recording its caption.
ExpectedDialog shown(const char *caption, QStringList *log)
{
    // The entry keeps the log's address, so the list must outlive the script it is used in.
    return ExpectedDialog::modal(QString::fromUtf8(caption), [log](QDialog *d) {
        *log << d->windowTitle();
        return int(QDialog::Accepted);
    });
}

class MainFormTest : public LoginTestBase
{
protected:
    void SetUp() override
    {
        LoginTestBase::SetUp();
        TProbeForm::made = 0;
        WindowDispatch &dispatch = WindowDispatch::instance();
        // The function runs at each opening, not just when the window is made, so two openings
        // give prepared == 2 with made == 1. It holds this fixture's address while the dispatch is
        // shared between tests, which is why each SetUp registers its keys anew.
        dispatch.addWindow(QStringLiteral("CUSTOMER"), windowOf(ProbeForm, std::function<void(TProbeForm &)>(
                                                                               [this](TProbeForm &w) {
                                                                                   w.kind = QStringLiteral("客户");
                                                                                   ++prepared;
                                                                               })));
        dispatch.addPending(QStringLiteral("GOODS"));
        dispatch.addAction(QStringLiteral("BFSJK"), [this] { ++backupsRun; });
        addEmployee(QStringLiteral("E1"), QStringLiteral("pw1"));
        // N8 is the top menu the other two hang under; the F5 test finds one menu named N8 and one
        // group of two items.
        grant(QStringLiteral("E1"), {"N8", "CUSTOMER", "GOODS"});
        login = std::make_unique<Tlogin_fm>();
        main = std::make_unique<TMAIN_FM>();
        main->backupDatabaseTo = [this](const QString &path, QString *) {
            backups << path;
            return true;
        };
    }
    void TearDown() override
    {
        // A probe opened through the dispatch is a child of main and goes with it. Its pointer is
        // then null, so the deletes that follow do nothing instead of deleting it twice.
        main.reset();
        delete ProbeForm;   // the dispatch's pointer empties itself
        delete BirthdayProbe;
        login.reset();
        LoginTestBase::TearDown();
    }
    // Looks through the top menus and one level below them, and returns null if the key is not
    // there, as for a key the operator was not granted.
    QAction *menuItem(const QString &key)
    {
        for (QAction *top : main->MainMenu1->actions()) {
            if (top->objectName() == key)
                return top;
            if (top->menu())
                for (QAction *a : top->menu()->actions())
                    if (a->objectName() == key)
                        return a;
        }
        return nullptr;
    }
    std::unique_ptr<Tlogin_fm> login;
    std::unique_ptr<TMAIN_FM> main;
    QStringList backups;
    int prepared = 0;
    int backupsRun = 0;
};
}

TEST_P(MainFormTest, DispatchMakesAWindowOnceAndShowsItAgain)
{
    {
        ScriptedDialogs boxes{loginAs(QStringLiteral("E1"), QStringLiteral("pw1"))};
        main->FormShow();
    }
    ASSERT_TRUE(menuItem(QStringLiteral("CUSTOMER")));
    QStringList log;
    {
        ScriptedDialogs boxes{shown("客户资料", &log), shown("客户资料", &log)};
        menuItem(QStringLiteral("CUSTOMER"))->trigger();
        // trigger() comes back only after the scripted window has been answered, so the count can
        // be checked straight away.
        ASSERT_EQ(TProbeForm::made, 1);
        TProbeForm *first = ProbeForm;
        // The side bar entry for CUSTOMER: it must lead to the same window as the menu item.
        main->RzGroupBar1->group(0)->item(0)->click();
        EXPECT_EQ(ProbeForm, first);
    }
    EXPECT_EQ(TProbeForm::made, 1);
    EXPECT_EQ(prepared, 2);
    EXPECT_EQ(ProbeForm->kind, QStringLiteral("客户"));
    EXPECT_EQ(ProbeForm->parent(), main.get());

    // A key whose window is not part of the program, and a key nobody knows,
    // open nothing (an unexpected window would fail the test).
    menuItem(QStringLiteral("GOODS"))->trigger();
    QAction stray;
    stray.setObjectName(QStringLiteral("NOSUCHKEY"));
    main->MenuClick(&stray);
    main->MenuClick(nullptr);
    // A pending key is known to the dispatch and still opens nothing, unlike NOSUCHKEY.
    EXPECT_TRUE(WindowDispatch::instance().knows(QStringLiteral("GOODS")));
    EXPECT_FALSE(WindowDispatch::instance().opensSomething(QStringLiteral("GOODS")));

    // The menu gives its shortened caption, the side bar the whole one.
    db().exec(QStringLiteral("update AppObject set ObjCaption = '客户(&C)' where ObjNo = 'CUSTOMER'"));
    {
        ScriptedDialogs boxes{loginAs(QStringLiteral("E1"), QStringLiteral("pw1")), shown("客户", &log),
                              shown("客户(&C)", &log)};
        // A further FormShow asks for the login again and rebuilds the menus, which is how the
        // changed caption gets in.
        main->FormShow();
        menuItem(QStringLiteral("CUSTOMER"))->trigger();
        main->RzGroupBar1->group(0)->item(0)->click();
    }
    EXPECT_EQ(TProbeForm::made, 1);

    // An action key runs its action and opens no window.
    QAction backup;
    backup.setObjectName(QStringLiteral("BFSJK"));
    main->MenuClick(&backup);
    EXPECT_EQ(backupsRun, 1);

    delete ProbeForm;
    EXPECT_EQ(ProbeForm, nullptr);
}

TEST_P(MainFormTest, F5LogsInAgainAndRebuildsTheMenusForTheNewOperator)
{
    // The login waits in the event queue, so the script can still be set up after show().
    main->show();
    {
        ScriptedDialogs boxes{loginAs(QStringLiteral("admin"), QStringLiteral("admin"))};
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(DataModule1->LoginNo, QStringLiteral("admin"));
    EXPECT_EQ(main->RzGroupBar1->groupCount(), 9);   // the administrator holds the whole menu
    EXPECT_GT(main->MainMenu1->actions().size(), 0);

    {
        ScriptedDialogs boxes{loginWindow([](Tlogin_fm &l) {
            // The window has been used by admin before; a new showing must start with no tries
            // counted and an empty code box.
            EXPECT_EQ(l.LoginTries, 0);
            EXPECT_TRUE(l.Edit1->text().isEmpty());
            typeAndPress(l, QStringLiteral("E1"), QStringLiteral("pw1"));
        })};
        QTest::keyClick(main.get(), Qt::Key_F5);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(DataModule1->LoginNo, QStringLiteral("E1"));
    ASSERT_EQ(main->MainMenu1->actions().size(), 1);
    EXPECT_EQ(main->MainMenu1->actions()[0]->objectName(), QStringLiteral("N8"));
    ASSERT_EQ(main->RzGroupBar1->groupCount(), 1);
    EXPECT_EQ(main->RzGroupBar1->group(0)->itemCount(), 2);

    // Closing after a successful login asks for exactly one backup.
    main->close();
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(backups[0].endsWith(QStringLiteral("/Back/QUOMBACK.MDB"))) << backups[0].toStdString();
}

TEST_P(MainFormTest, TheExitBackupTellsWhenItFailed)
{
    // Replaces the recorder from SetUp with the real backup, since this test is about its
    // failures.
    main->backupDatabaseTo = [](const QString &path, QString *reason) {
        return DataModule1->BackupDatabaseTo(path, reason);
    };
    const QString back = DataModule1->programFolder().path(QStringLiteral("Back"));
    const QByteArray path = qgetenv("PATH");
    const struct
    {
        const char *why;
        std::function<void()> before;
        bool told;
        const char *reason;   // how the second line begins: what failed, in Chinese
    } cases[] = {
        {"no Back folder", [] {}, true, "无法创建文件 "},
        {"no pg_dump", [&] {
             QDir().mkpath(back);
             qputenv("PATH", "/nonexistent");
         }, engine() == Engine::Postgres, "无法运行 pg_dump"},
        {"written", [&] { QDir().mkpath(back); }, false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        main->show();
        {
            ScriptedDialogs boxes{loginAs(QStringLiteral("E1"), QStringLiteral("pw1"))};
            QCoreApplication::processEvents();
        }
        // Runs after the login, so the changed folder and PATH are met by the exit backup alone.
        c.before();
        {
            ScriptedDialogs boxes;
            if (c.told)
                boxes.expect(ExpectedDialog::startingWith(
                    QMessageBox::Critical, AppTitle,
                    QString::fromUtf8("数据库备份失败，请确定设置数据库备份路径是否正确,或磁盘空间不足\n")));
            main->close();
            if (c.told) {
                // Drops the first line of the box and compares what follows. If no box was seen,
                // value(0) is an empty string and the check fails without reading past the end.
                EXPECT_TRUE(boxes.seen().value(0).section(QLatin1Char('\n'), 1).startsWith(QString::fromUtf8(c.reason)))
                    << boxes.seen().value(0).toStdString();
            }
        }
        // The change applies to the whole process, so it is undone before the next row and the
        // tests after it.
        qputenv("PATH", path);
        EXPECT_EQ(QFile::exists(QDir(back).filePath(QStringLiteral("QUOMBACK.MDB"))), !c.told);
        // Takes the folder away again so that each row starts without one and creates it only if
        // its own step does.
        QDir(back).removeRecursively();
    }
}

TEST_P(MainFormTest, RestoringFromTheTaskBarIsNoNewShowing)
{
    main->show();
    {
        ScriptedDialogs boxes{loginAs(QStringLiteral("E1"), QStringLiteral("pw1"))};
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(DataModule1->LoginNo, QStringLiteral("E1"));
    // Minimised and restored, the window is the same showing: no login comes
    // up (an unexpected login window would fail the test).
    main->showMinimized();
    QCoreApplication::processEvents();
    main->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(main->isVisible());
    // The menus are still those of E1, with N8 as the single top entry.
    EXPECT_EQ(main->MainMenu1->actions().size(), 1);
}

TEST_P(MainFormTest, BirthdayListOnceAndTimersFromTheSettings)
{
    // No caption comes with this window, so the one logged below is the title the probe gave
    // itself.
    main->birthdayList = windowOf(BirthdayProbe);
    main->refreshStepWindows = [this] { ++prepared; };
    DataModule1->Remind = 1;
    DataModule1->RemindFrequency = 5;
    DataModule1->Refresh = 0;
    QStringList log;
    {
        ScriptedDialogs boxes{loginAs(QStringLiteral("E1"), QStringLiteral("pw1")), shown("设计标题", &log)};
        main->FormShow();
    }
    EXPECT_TRUE(main->Timer1->isActive());
    // The setting counts minutes and the timer milliseconds: 5 becomes 300000. A Refresh of 0
    // leaves the other timer stopped.
    EXPECT_EQ(main->Timer1->interval(), 5 * 60000);
    EXPECT_FALSE(main->Timer2->isActive());

    DataModule1->Remind = 0;
    DataModule1->Refresh = 1;
    {
        // Shown once per run: no birthday list at the next login.
        DataModule1->Remind = 1;
        ScriptedDialogs boxes{loginAs(QStringLiteral("E1"), QStringLiteral("pw1"))};
        main->FormShow();
    }
    EXPECT_TRUE(main->Timer2->isActive());
    EXPECT_EQ(main->Timer2->interval(), 60000);
    // Called directly to save waiting a minute; the step windows' refresh raises prepared from 0
    // to 1.
    main->Timer2Timer();
    EXPECT_EQ(prepared, 1);
}

TEST_P(MainFormTest, PictureFillsTheWindowOrTheErrorIsShown)
{
    EXPECT_FALSE(main->Image1->pixmap().isNull());
    EXPECT_TRUE(main->Image1->hasScaledContents());
    QFile::remove(folder->file(QStringLiteral("ini/Picture.jpg")));
    // The script has to stand before the window is made, because the constructor itself reads the
    // picture and shows the error.
    ScriptedDialogs boxes{ExpectedDialog::startingWith(QMessageBox::Critical, AppTitle, "无法读取图片文件")};
    TMAIN_FM without;
    EXPECT_TRUE(without.Image1->pixmap().isNull());
    // The failed picture does not stop the constructor: the window still gets its title.
    EXPECT_EQ(without.windowTitle(), QStringLiteral("数码冲印业务管理"));
}

QUOM_INSTANTIATE_ENGINES(MainFormTest);
