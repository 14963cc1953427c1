/*
 * Shows employees beside a tree of program functions and stores which functions the chosen
 * employee may use. Each showing refills both trees through DataModule1, which must exist by then.
 * Choosing an employee loads that login's rights into the right tree, and the set button hands the
 * checked functions back to be saved. The login is read from the current employee node each time,
 * so the tree selection is the only record of whose rights are on screen.
 */
#include "Authority.h"

#include <QHeaderView>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "DataModule.h"
#include "platform/ui/Dialogs.h"

TAuthorityForm *AuthorityForm = nullptr;

TAuthorityForm::TAuthorityForm(QWidget *parent) : WindowBase(parent)
{
    setWindowTitle(QStringLiteral("授权设置"));
    resize(613, 509);

    auto *toolbar = new QToolBar(this);
    toolbar->setIconSize(QSize(24, 24));
    SpeedButton1 = new QToolButton(toolbar);
    SpeedButton1->setText(QStringLiteral("设置"));
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    SpeedButton2 = new QToolButton(toolbar);
    SpeedButton2->setText(QStringLiteral("退出"));
    SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    for (QToolButton *b : {SpeedButton1, SpeedButton2}) {
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        b->setMinimumWidth(72);
        toolbar->addWidget(b);
    }

    RzSplitter1 = new QSplitter(Qt::Horizontal, this);
    RzCheckTreePP = new QTreeWidget(RzSplitter1);
    RzCheckTreePP->setHeaderLabel(QStringLiteral("员工"));
    RzCheckTreePP->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Hot tracking: the employee under the mouse lights up before it is chosen.
    RzCheckTreePP->setMouseTracking(true);
    RzCheckTreePP->setStyleSheet(
        QStringLiteral("QTreeView::item:hover:!selected { background: rgb(255, 228, 200); }"));
    RzCheckTreeObj = new QTreeWidget(RzSplitter1);
    RzCheckTreeObj->setHeaderLabel(QStringLiteral("功能权限"));
    for (QTreeWidget *tree : {RzCheckTreePP, RzCheckTreeObj}) {
        tree->setSortingEnabled(false);
        // Lets the view skip measuring each row, which holds only while all rows are equally high.
        tree->setUniformRowHeights(true);
        tree->header()->setStretchLastSection(true);
    }
    RzSplitter1->addWidget(RzCheckTreePP);
    RzSplitter1->addWidget(RzCheckTreeObj);
    // The two widths add up to the form's initial 613 pixels: 200 + 413.
    RzSplitter1->setSizes({200, 413});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(toolbar);
    layout->addWidget(RzSplitter1, 1);

    connect(SpeedButton1, &QToolButton::clicked, this, &TAuthorityForm::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TAuthorityForm::SpeedButton2Click);
    // The signal fires for keyboard moves as well as clicks; Qt drops its two item arguments
    // because the slot takes none.
    connect(RzCheckTreePP, &QTreeWidget::currentItemChanged, this, &TAuthorityForm::RzCheckTreePPChange);
}

// Empty both when no node is current and when the current node carries no login in its user data,
// so callers need one test for both.
QString TAuthorityForm::selectedLogin() const
{
    const QTreeWidgetItem *node = RzCheckTreePP->currentItem();
    return node ? node->data(0, Qt::UserRole).toString() : QString();
}

void TAuthorityForm::FormShow()
{
    {
        // Filling the tree can change its current item; without the blocker that would load rights
        // into the right tree before it is refilled below.
        const QSignalBlocker quiet(RzCheckTreePP);
        DataModule1->FillObjectTree(RzCheckTreePP, QStringLiteral("Employee_Master"));
        RzCheckTreePP->setCurrentItem(nullptr);
    }
    DataModule1->FillObjectTree(RzCheckTreeObj, QStringLiteral("AppObject"));
    DataModule1->LoadUserRights(RzCheckTreeObj, QString());
    RzCheckTreePP->expandAll();
    RzCheckTreeObj->expandAll();
}

// A node without a login leaves the right tree as it was; saving is refused for such a node too.
void TAuthorityForm::RzCheckTreePPChange()
{
    const QString login = selectedLogin();
    if (!login.isEmpty())
        DataModule1->LoadUserRights(RzCheckTreeObj, login);
}

void TAuthorityForm::SpeedButton1Click()
{
    const QString login = selectedLogin();
    if (login.isEmpty()) {
        // Rights belong to a login: without a chosen employee nothing is stored.
        Dialogs::messageBox(QStringLiteral("请先在左边选择一个员工！"), QStringLiteral("提示"));
        return;
    }
    DataModule1->SaveUserRights(login, TDataModule1::CheckedObjects(RzCheckTreeObj));
}

void TAuthorityForm::SpeedButton2Click()
{
    close();
}
