/*
 * Walks one rights change through the running program: the administrator logs in, ticks two
 * windows for employee E1 in the rights dialog, and E1 then logs in and finds just those two in
 * the menus, with the side bar checked as well. The dialogs are modal, so each is scripted in a
 * ScriptedDialogs before the step that opens it. The steps build on each other, since E1's menus
 * depend on the rights saved just before.
 */
#include <QAction>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "app/SchemaSetup.h"
#include "app/WindowTable.h"
#include "core/Authority.h"
#include "core/Login.h"
#include "core/MainForm.h"
#include "platform/base/PasswordHash.h"
#include "platform/ui/GroupBar.h"
#include "tests/support/CoreFixture.h"

namespace {
// The program as a shop starts it: every table, every window line, the main
// window with its login.
class OperatorRightsFlowTest : public CoreTest
{
protected:
    void SetUp() override
    {
        registerProgramSchema();
        registerProgramWindows();
        CoreTest::SetUp();
        QImage(8, 8, QImage::Format_RGB32).save(folder->file(QStringLiteral("ini/Picture.jpg")), "JPG");
        // The code column takes the hash, while the login dialog is later given the plain pw1.
        db().exec(QStringLiteral("insert into employee_master(empl_no, empl_name, code) values ('E1', '小王', ?)"),
                  {PasswordHash::hash(QStringLiteral("pw1"))});
        main = std::make_unique<TMAIN_FM>();
        login = new Tlogin_fm(main.get());
    }
    void TearDown() override
    {
        // The main window goes first, while the base fixture it was built on is still up.
        main.reset();
        CoreTest::TearDown();
    }
    static ExpectedDialog loginAs(const char *code, const char *password)
    {
        return ExpectedDialog::modal(QStringLiteral("登录"), [code, password](QDialog *d) {
            auto *l = static_cast<Tlogin_fm *>(d);
            l->show();
            l->Edit1->setText(QString::fromUtf8(code));
            l->Edit2->setText(QString::fromUtf8(password));
            QTest::mouseClick(l->SpeedButton1, Qt::LeftButton);
            return l->result();
        });
    }
    // Looks one level below the menu bar and gives null when no entry has the key, which the test
    // uses to see whether a window is offered.
    QAction *menuItem(const QString &key)
    {
        for (QAction *top : main->MainMenu1->actions())
            if (top->menu())
                for (QAction *a : top->menu()->actions())
                    if (a->objectName() == key)
                        return a;
        return nullptr;
    }
    // The iterator visits nested nodes too, so a code is found at whatever depth it sits.
    static QTreeWidgetItem *node(QTreeWidget *tree, const QString &code)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == code)
                return *it;
        return nullptr;
    }
    std::unique_ptr<TMAIN_FM> main;
    Tlogin_fm *login = nullptr;
};
}

TEST_P(OperatorRightsFlowTest, AdministratorGrantsAWindowAndTheEmployeeSeesOnlyThat)
{
    main->show();
    {
        ScriptedDialogs boxes{loginAs("admin", "admin")};
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(menuItem(QStringLiteral("QXSZ")));

    // The rights window from the menu: E1 gets the password change and the customer window.
    const ExpectedDialog rights = ExpectedDialog::modal(QStringLiteral("授权设置"), [](QDialog *d) {
        auto *w = static_cast<TAuthorityForm *>(d);
        w->show();
        // E1 is made current before the boxes are ticked, so that the ticks are made for E1.
        w->RzCheckTreePP->setCurrentItem(node(w->RzCheckTreePP, QStringLiteral("E1")));
        node(w->RzCheckTreeObj, QStringLiteral("CODESET"))->setCheckState(0, Qt::Checked);
        node(w->RzCheckTreeObj, QStringLiteral("CUSTOMER"))->setCheckState(0, Qt::Checked);
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    {
        ScriptedDialogs boxes{rights, {QMessageBox::NoIcon, AppTitle, "权限设置成功！"}};
        menuItem(QStringLiteral("QXSZ"))->trigger();
    }

    {
        ScriptedDialogs boxes{loginAs("E1", "pw1")};
        // F5 brings the login up again in the same main window, so E1 takes over from the
        // administrator without a restart.
        QTest::keyClick(main.get(), Qt::Key_F5);
        QCoreApplication::processEvents();
    }
    QStringList tops;
    // Each top menu becomes name:entries, so N8:1 is menu N8 with one entry; a further menu or
    // entry would break the comparison.
    for (QAction *a : main->MainMenu1->actions())
        tops << a->objectName() + QLatin1Char(':') + QString::number(a->menu() ? a->menu()->actions().size() : 0);
    EXPECT_EQ(tops, (QStringList{"N8:1", "N9:1"}));
    EXPECT_TRUE(menuItem(QStringLiteral("CUSTOMER")));
    EXPECT_TRUE(menuItem(QStringLiteral("CODESET")));
    ASSERT_EQ(main->RzGroupBar1->groupCount(), 2);
    EXPECT_EQ(main->RzGroupBar1->group(1)->item(0)->key(), QStringLiteral("CODESET"));

    // E1 opens the password change from the side bar, titled as the item.
    ScriptedDialogs boxes{
        ExpectedDialog::modal(QStringLiteral("密码设置"), [](QDialog *) { return int(QDialog::Rejected); })};
    // The scripted answer rejects the dialog untouched, so only its title is checked.
    main->RzGroupBar1->group(1)->item(0)->click();
}

QUOM_INSTANTIATE_ENGINES(OperatorRightsFlowTest);
