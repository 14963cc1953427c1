/*
 * Lets a test play the operator at the login window, and supplies the fixture for it. loginAs
 * wraps typeAndPress in loginWindow, whose entry goes into a ScriptedDialogs and runs once the
 * dialog comes up. LoginTestBase provides the picture file and the helpers that write employees
 * and their rights.
 */
#pragma once

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QToolButton>
#include <QTest>
#include <functional>

#include "core/Login.h"
#include "platform/base/PasswordHash.h"
#include "tests/support/CoreFixture.h"

// The login window as a script entry: shows it (which runs its upgrade and
// reset) and hands it to work, which types and clicks.
inline ExpectedDialog loginWindow(std::function<void(Tlogin_fm &)> work)
{
    return ExpectedDialog::modal(QStringLiteral("登录"), [work](QDialog *dialog) {
        auto &login = static_cast<Tlogin_fm &>(*dialog);
        login.show();
        work(login);
        // After a refused try the window is still open; rejecting it ends the dialog with a result
        // to return.
        if (login.isVisible())
            login.reject();
        return login.result();
    });
}

inline void typeAndPress(Tlogin_fm &login, const QString &code, const QString &password)
{
    login.Edit1->setText(code);
    login.Edit2->setText(password);
    QTest::mouseClick(login.SpeedButton1, Qt::LeftButton);
}

inline ExpectedDialog loginAs(const QString &code, const QString &password)
{
    // Both strings are captured by copy because the entry runs after loginAs has returned.
    return loginWindow([code, password](Tlogin_fm &login) { typeAndPress(login, code, password); });
}

// Core tests that log in: an operator table and the main window's picture.
class LoginTestBase : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        QImage picture(16, 12, QImage::Format_RGB32);
        picture.fill(QColor(70, 90, 140));
        // QImage::save creates no folders, so ini has to exist first.
        QDir(folder->path()).mkpath(QStringLiteral("ini"));
        picture.save(folder->file(QStringLiteral("ini/Picture.jpg")), "JPG");
    }
    void addEmployee(const QString &code, const QString &password, const QString &parent = QString())
    {
        // A missing parent is stored as NULL, a missing password as an empty string and not as the
        // hash of one.
        db().exec(QStringLiteral("insert into employee_master(empl_no, empl_name, ParentNo, code) values (?, ?, ?, ?)"),
                  {code, QStringLiteral("员工") + code, parent.isEmpty() ? QVariant() : QVariant(parent),
                   password.isEmpty() ? QString() : PasswordHash::hash(password)});
    }
    void grant(const QString &login, const QStringList &objects)
    {
        for (const QString &o : objects)
            db().exec(QStringLiteral("insert into UserObject(LoginNo, ObjNo) values (?, ?)"), {login, o});
    }
};
