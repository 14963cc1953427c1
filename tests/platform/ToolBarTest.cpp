#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "platform/ui/ToolBar.h"

// A click on a button that takes the focus ends the edit being typed in; one
// on a button that does not leaves the edit open and its check unrun.
TEST(ToolBar, ClickEndsTheOpenEditOnlyWhereTheButtonTakesFocus)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *bar = new ToolBar(&window);
    QToolButton *keeps = bar->add(QStringLiteral("取消"), ToolBar::TakesFocus::No);
    QToolButton *takes = bar->add(QStringLiteral("保存"), ToolBar::TakesFocus::Yes, QStyle::SP_DialogSaveButton);
    auto *edit = new QLineEdit(&window);
    layout->addWidget(bar);
    layout->addWidget(edit);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    int finished = 0;
    QObject::connect(edit, &QLineEdit::editingFinished, [&] { ++finished; });
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("C001"));

    QTest::mouseClick(keeps, Qt::LeftButton);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(finished, 0);

    QTest::mouseClick(takes, Qt::LeftButton);
    EXPECT_TRUE(takes->hasFocus());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(takes->text(), QStringLiteral("保存"));
    EXPECT_FALSE(takes->icon().isNull());
}
