/*
 * Tests who the login window lets in and what a refusal leaves behind. Two tests go through the
 * main window, whose first showing brings up the login, and look at both windows afterwards; the
 * other two run the login dialog directly with Dialogs::execModal. In each, the typing happens
 * inside a loginWindow entry, while the message boxes it provokes are answered by further entries
 * of the same script.
 */
#include <QMenuBar>
#include <gtest/gtest.h>

#include "LoginScript.h"
#include "core/MainForm.h"

namespace {
class LoginTest : public LoginTestBase
{
protected:
    void SetUp() override
    {
        LoginTestBase::SetUp();
        addEmployee(QStringLiteral("E1"), QStringLiteral("pw1"));
        addEmployee(QStringLiteral("NEW"), QString());
        login = std::make_unique<Tlogin_fm>();
    }
    void TearDown() override
    {
        main.reset();
        login.reset();
        LoginTestBase::TearDown();
    }
    // The main window shown as at start: its first showing runs the login.
    void showMain()
    {
        main = std::make_unique<TMAIN_FM>();
        // Stands in for the real backup: it only records the path, so a test can tell from backups
        // whether one was asked for.
        main->backupDatabaseTo = [this](const QString &path, QString *) {
            backups << path;
            return true;
        };
        main->show();
        // The login is not run inside show() but from the event queue, so without this call the
        // script would never be played.
        QCoreApplication::processEvents();
    }
    std::unique_ptr<Tlogin_fm> login;
    std::unique_ptr<TMAIN_FM> main;
    QStringList backups;
};

const char *wrongPassword = "登陆失败！\n\n请确认密码是否正确！";
const char *noSuchUser = "登陆失败！\n\n数据库中没有该用户！";
const char *emptyFields = "用户名和密码都不能为空!";
const char *thirdFailure = "您已经第3次登陆失败！\n\n请您按“确定”离开系统!";

// A code or password the database refuses; blank boxes are warned about instead.
ExpectedDialog refused(const char *text)
{
    return {QMessageBox::Critical, "登陆失败", text};
}
}

TEST_P(LoginTest, ThreeWrongPasswordsEndTheProgramWithoutBackup)
{
    // The login entry comes first because its boxes open while the typing is still going on: each
    // refused press brings up one box, and the third press is followed by the closing warning as
    // well.
    ScriptedDialogs boxes{loginWindow([](Tlogin_fm &l) {
                              typeAndPress(l, QStringLiteral("E1"), QStringLiteral("bad"));
                              // A wrong password keeps the code and clears only the password.
                              EXPECT_TRUE(l.isVisible());
                              EXPECT_EQ(l.Edit1->text(), QStringLiteral("E1"));
                              EXPECT_TRUE(l.Edit2->text().isEmpty());
                              // Differs from the stored password in case only, and the next try
                              // only by a trailing space; both must be refused.
                              typeAndPress(l, QStringLiteral("E1"), QStringLiteral("PW1"));
                              EXPECT_TRUE(l.isVisible());
                              typeAndPress(l, QStringLiteral("E1"), QStringLiteral("pw1 "));
                          }),
                          refused(wrongPassword), refused(wrongPassword), refused(wrongPassword),
                          {QMessageBox::Critical, "警告", thirdFailure}};
    showMain();
    EXPECT_TRUE(boxes.done());
    EXPECT_FALSE(login->LoginOK);
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(backups.isEmpty());
    EXPECT_EQ(DataModule1->LoginNo, QStringLiteral("KWEZ"));
    EXPECT_TRUE(main->MainMenu1->actions().isEmpty());
}

TEST_P(LoginTest, UnknownCodeClearsBothBoxesAndEmptyBoxesCountAsTries)
{
    ScriptedDialogs boxes{loginWindow([](Tlogin_fm &l) {
                              typeAndPress(l, QStringLiteral("NOBODY"), QStringLiteral("x"));
                              EXPECT_TRUE(l.Edit1->text().isEmpty());
                              EXPECT_TRUE(l.Edit2->text().isEmpty());
                              // The unknown code was the first try, so these two empty presses are
                              // the second and third and bring up the closing warning.
                              typeAndPress(l, QString(), QString());
                              EXPECT_TRUE(l.isVisible());
                              typeAndPress(l, QString(), QString());
                          }),
                          refused(noSuchUser), {QMessageBox::Critical, "警告", emptyFields},
                          {QMessageBox::Critical, "警告", emptyFields}, {QMessageBox::Critical, "警告", thirdFailure}};
    showMain();
    EXPECT_FALSE(main->isVisible());
}

TEST_P(LoginTest, WhoGetsIn)
{
    // refusedBy: the caption of the box that turns the operator away.
    const struct { const char *code, *password; bool ok; const char *operatorCode, *refusedBy; } cases[] = {
        {"  E1  ", "pw1", true, "E1", nullptr},       // code trimmed, password as typed
        {"e1", "pw1", true, "e1", nullptr},           // codes compare without regard to case
        {"E1", "", false, nullptr, "警告"},           // a password holder needs the password
        {"NEW", "", true, "NEW", nullptr},            // no stored password: the empty box lets a new employee in once
        {"NEW", "x", false, nullptr, "登陆失败"},
        {"", "pw1", false, nullptr, "警告"},
        {"admin", "admin", true, "admin", nullptr},   // the first administrator of a new database
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        // A row that got in has changed LoginNo; setting it back lets a refused row show that it
        // leaves the number alone.
        DataModule1->LoginNo = QStringLiteral("KWEZ");
        {
            // One login window serves all the rows. Three of them are refused, yet no closing
            // warning is scripted, so failed tries must not add up from one row to the next.
            ScriptedDialogs boxes{loginWindow([&](Tlogin_fm &l) {
                typeAndPress(l, QString::fromUtf8(c.code), QString::fromUtf8(c.password));
            })};
            if (!c.ok)
                boxes.expect(ExpectedDialog::startingWith(QMessageBox::Critical, c.refusedBy, ""));
            EXPECT_EQ(Dialogs::execModal(login.get()), c.ok ? QDialog::Accepted : QDialog::Rejected);
        }
        EXPECT_EQ(login->LoginOK, c.ok);
        // The number kept is the code as typed, less the outer blanks: "  E1  " gives E1, while
        // "e1" stays e1 although the table holds E1.
        EXPECT_EQ(DataModule1->LoginNo, c.ok ? QString::fromUtf8(c.operatorCode) : QStringLiteral("KWEZ"));
    }
}

TEST_P(LoginTest, EnterMovesToThePasswordThenLogsIn)
{
    ScriptedDialogs boxes{loginWindow([](Tlogin_fm &l) {
        l.activateWindow();
        l.Edit1->setFocus();
        QTest::keyClicks(l.Edit1, QStringLiteral("E1"));
        QTest::keyClick(l.Edit1, Qt::Key_Return);
        // focusWidget() names the child that last took the focus within this window, so the check
        // holds even if the test's window is not the active one.
        EXPECT_EQ(l.focusWidget(), l.Edit2);
        QTest::keyClicks(l.Edit2, QStringLiteral("pw1"));
        // Return alone has to log in here, as the button is never clicked. If it did not,
        // loginWindow would reject the open window and the result below would differ.
        QTest::keyClick(l.Edit2, Qt::Key_Return);
    })};
    EXPECT_EQ(Dialogs::execModal(login.get()), QDialog::Accepted);
    EXPECT_EQ(DataModule1->LoginNo, QStringLiteral("E1"));
}

QUOM_INSTANTIATE_ENGINES(LoginTest);
