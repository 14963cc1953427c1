/*
 * Drives the password window as an operator would and checks what ends up in employee_master.
 * open() sets the login, shows the window and fills the boxes; the test then scripts the expected
 * message boxes, presses Button2 and reads the code column back through stored(). The script has
 * to exist before the press, because the boxes come up while the click is still being handled.
 * Refusals are checked by comparing the stored value before and after.
 */
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "LoginScript.h"
#include "core/ChgPwd.h"

namespace {
class ChgPwdTest : public LoginTestBase
{
protected:
    void SetUp() override
    {
        LoginTestBase::SetUp();
        addEmployee(QStringLiteral("E1"), QStringLiteral("old"));
        // An employee with an empty password, for the case where there is no old one to type.
        addEmployee(QStringLiteral("NEW"), QString());
    }
    // The window as the operator opens it, with the three password boxes typed.
    std::unique_ptr<Tchgpwd_fm> open(const QString &login, const QString &old, const QString &typed,
                                     const QString &again)
    {
        // Set before the window is made, so the login is in place whenever the window reads it;
        // Edit1 is expected to show it.
        DataModule1->LoginNo = login;
        auto w = std::make_unique<Tchgpwd_fm>();
        w->show();
        w->Edit2->setText(old);
        w->Edit3->setText(typed);
        w->Edit4->setText(again);
        return w;
    }
    QString stored(const QString &login)
    {
        return db().scalar(QStringLiteral("select code from employee_master where empl_no = ?"), {login}).toString();
    }
    // The question asked before storing. Passing Cancel as the answer plays the operator who
    // changes his mind.
    static ExpectedDialog confirm(int button = QMessageBox::Ok)
    {
        return {QMessageBox::Question, "提示", "您确认修改吗？", button};
    }
};
}

TEST_P(ChgPwdTest, NewPasswordIsStoredHashedWithoutBlanks)
{
    auto w = open(QStringLiteral("E1"), QStringLiteral("old"), QStringLiteral(" new pw "), QStringLiteral(" new pw "));
    EXPECT_EQ(w->Edit1->text(), QStringLiteral("E1"));
    EXPECT_FALSE(w->Edit1->isEnabled());
    {
        ScriptedDialogs boxes{confirm(), {QMessageBox::Information, "提示", "密码改变成功!"}};
        QTest::mouseClick(w->Button2, Qt::LeftButton);
    }
    const QString hash = stored(QStringLiteral("E1"));
    EXPECT_TRUE(PasswordHash::isHash(hash));
    // The blanks around the typed text are dropped before hashing while the one in the middle
    // stays: " new pw " is stored as "new pw", so the untrimmed text must fail to verify.
    EXPECT_TRUE(PasswordHash::verify(hash, QStringLiteral("new pw")));
    EXPECT_FALSE(PasswordHash::verify(hash, QStringLiteral(" new pw ")));
    EXPECT_EQ(w->Edit3->text(), QStringLiteral(" new pw "));   // the window keeps what was typed
    EXPECT_TRUE(w->isVisible());
}

TEST_P(ChgPwdTest, EnterWalksTheBoxesAndPressesTheButton)
{
    auto w = open(QStringLiteral("E1"), QString(), QString(), QString());
    w->activateWindow();
    w->Edit2->setFocus();
    for (QLineEdit *edit : {w->Edit2, w->Edit3, w->Edit4}) {
        // Return in one box has to move the focus to the next; the assertion stops the test here
        // rather than typing into the wrong box.
        ASSERT_EQ(w->focusWidget(), edit);
        QTest::keyClicks(edit, edit == w->Edit2 ? QStringLiteral("old") : QStringLiteral("kbd"));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    ASSERT_EQ(w->focusWidget(), w->Button2);
    {
        ScriptedDialogs boxes{confirm(), {QMessageBox::Information, "提示", "密码改变成功!"}};
        QTest::keyClick(w->Button2, Qt::Key_Return);
    }
    EXPECT_TRUE(PasswordHash::verify(stored(QStringLiteral("E1")), QStringLiteral("kbd")));
}

TEST_P(ChgPwdTest, EmployeeWithoutPasswordSetsOneWithAnEmptyOldPassword)
{
    auto w = open(QStringLiteral("NEW"), QString(), QStringLiteral("first"), QStringLiteral("first"));
    {
        ScriptedDialogs boxes{confirm(), {QMessageBox::Information, "提示", "密码改变成功!"}};
        QTest::mouseClick(w->Button2, Qt::LeftButton);
    }
    EXPECT_TRUE(PasswordHash::verify(stored(QStringLiteral("NEW")), QStringLiteral("first")));
}

TEST_P(ChgPwdTest, RefusalsLeaveThePasswordAsItWas)
{
    const QString nineChinese = QStringLiteral("一二三四五六七八九");
    // The boxes show the order of the checks: empty, mismatch and wrong old password are refused
    // before the question, the length after it. Three blanks pass the check for empty, but trimmed
    // they have length 0 and fail the range of 1 to 16.
    const struct { const char *old, *typed, *again; QList<ExpectedDialog> boxes; } cases[] = {
        {"old", "", "", {{QMessageBox::Critical, "警告", "新密码不能为空!"}}},
        {"old", "abc", "abd", {{QMessageBox::Critical, "警告", "新密码与新密码验证不一致!"}}},
        {"bad", "abc", "abc", {{QMessageBox::Critical, "登陆失败", "登陆失败！\n\n请确认密码是否正确！"}}},
        {"old", "abc", "abc", {confirm(QMessageBox::Cancel)}},
        // Too long only shows after the question was answered.
        {"old", "12345678901234567", "12345678901234567",
         {confirm(), {QMessageBox::Critical, "错误", "输入错误！\n\n密码应该是1～16个字符。"}}},
        {"old", "一二三四五六七八九", "一二三四五六七八九",
         {confirm(), {QMessageBox::Critical, "错误", "输入错误！\n\n密码应该是1～16个字符。"}}},
        {"old", "   ", "   ", {confirm(), {QMessageBox::Critical, "错误", "输入错误！\n\n密码应该是1～16个字符。"}}},
    };
    const QString before = stored(QStringLiteral("E1"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // A new window for each case, so text emptied by one refusal does not reach the next.
        auto w = open(QStringLiteral("E1"), QString::fromUtf8(c.old), QString::fromUtf8(c.typed),
                      QString::fromUtf8(c.again));
        {
            ScriptedDialogs boxes;
            for (const ExpectedDialog &e : c.boxes)
                boxes.expect(e);
            QTest::mouseClick(w->Button2, Qt::LeftButton);
        }
        EXPECT_EQ(stored(QStringLiteral("E1")), before);
    }
    // The limit counts bytes, two for a Chinese character: nine make 18 and are refused above,
    // eight make 16 and just fit.
    EXPECT_EQ(PasswordChange::byteLength(nineChinese), 18);
    EXPECT_EQ(PasswordChange::byteLength(QStringLiteral("一二三四五六七八")), 16);
}

TEST_P(ChgPwdTest, WrongOldPasswordEmptiesOldAndNewButKeepsTheConfirmation)
{
    // The new password matches its confirmation here, so the old one is the sole reason for the
    // refusal.
    auto w = open(QStringLiteral("E1"), QStringLiteral("bad"), QStringLiteral("abc"), QStringLiteral("abc"));
    {
        ScriptedDialogs boxes{{QMessageBox::Critical, "登陆失败", "登陆失败！\n\n请确认密码是否正确！"}};
        QTest::mouseClick(w->Button2, Qt::LeftButton);
    }
    EXPECT_TRUE(w->Edit2->text().isEmpty());
    EXPECT_TRUE(w->Edit3->text().isEmpty());
    EXPECT_EQ(w->Edit4->text(), QStringLiteral("abc"));

    // An operator whose row is gone is told so; the boxes are emptied.
    auto gone = open(QStringLiteral("GONE"), QStringLiteral("x"), QStringLiteral("abc"), QStringLiteral("abc"));
    {
        ScriptedDialogs boxes{{QMessageBox::Critical, "登陆失败", "登陆失败！\n\n数据库中没有该用户！"}};
        QTest::mouseClick(gone->Button2, Qt::LeftButton);
    }
    EXPECT_TRUE(gone->Edit1->text().isEmpty());
    EXPECT_TRUE(gone->Edit2->text().isEmpty());
}

// Tests written with TEST_P run only once they are instantiated; this runs them for the database
// engines.
QUOM_INSTANTIATE_ENGINES(ChgPwdTest);
