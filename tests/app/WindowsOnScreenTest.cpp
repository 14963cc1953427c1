#include <QRegularExpression>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "app/SchemaSetup.h"
#include "platform/db/Schema.h"
#include "app/WindowTable.h"
#include "core/WindowDispatch.h"
#include "platform/ui/DBGrid.h"
#include "tests/support/CoreFixture.h"

namespace {
// The windows opened from the menu as the main window opens them.
class WindowsOnScreenTest : public CoreTest
{
protected:
    void SetUp() override
    {
        registerProgramSchema();
        registerProgramWindows();
        CoreTest::SetUp();
    }

    // A box's own parts (a combo's edit, a find button), a table's insides
    // and a page control's bar are theirs to lay out.
    static bool partOfAControl(const QWidget *widget, const QWidget *window)
    {
        if (qobject_cast<const QTabBar *>(widget))
            return true;
        for (const QWidget *p = widget->parentWidget(); p && p != window; p = p->parentWidget())
            if (qobject_cast<const QLineEdit *>(p) || qobject_cast<const QComboBox *>(p)
                || qobject_cast<const QAbstractItemView *>(p) || qobject_cast<const QAbstractSpinBox *>(p)
                || qobject_cast<const QTabBar *>(p))
                return true;
        return false;
    }

    // Every box, button and caption lies inside the window at no less than
    // the width it needs, and a grid typed in shows its last column.
    static void seenWhole(QDialog *w)
    {
        w->layout()->activate();
        for (QWidget *field : w->findChildren<QWidget *>()) {
            const bool control = qobject_cast<QLineEdit *>(field) || qobject_cast<QComboBox *>(field)
                || qobject_cast<QAbstractButton *>(field) || qobject_cast<QLabel *>(field);
            if (!control || !field->isVisibleTo(w) || partOfAControl(field, w))
                continue;
            const QString what = QString::fromLatin1(field->metaObject()->className()) + QLatin1Char(' ')
                + (qobject_cast<QLabel *>(field) ? static_cast<QLabel *>(field)->text() : field->objectName());
            const QRect shown(field->mapTo(w, QPoint(0, 0)), field->size());
            EXPECT_TRUE(w->rect().contains(shown)) << what.toStdString();
            EXPECT_GE(field->width(), field->minimumSizeHint().width()) << what.toStdString();
        }
        for (DBGrid *grid : w->findChildren<DBGrid *>())
            if (grid->isVisibleTo(w))
                EXPECT_LE(grid->fullWidth(), grid->width());
    }
};
}

// The production desks, the two settlements, the stock documents and the
// stock statistics open maximised over the work area, as the bill windows
// do, and show what they hold whole on the shop's smallest screens; the
// stock documents also at their own size of 800 x 572. Pictures of the
// screen go to QUOM_SCREENSHOTS when it names a folder.
TEST_P(WindowsOnScreenTest, WindowsOfTheDayOpenMaximisedAndShowEverythingWhole)
{
    const struct { const char *key; bool small; } windows[] = {
        {"ORDERXP", false},    {"ORDERTS", false}, {"ORDERKP", false},         {"ORDERCHECK", false},
        {"ORDERYSCHECK", false}, {"INSTOCK", true}, {"DISTRIBUTESTOCK", true}, {"GOODSSTOCK", false},
    };
    const QString shots = qEnvironmentVariable("QUOM_SCREENSHOTS");
    for (const auto &c : windows) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        std::unique_ptr<QDialog> w(WindowDispatch::instance().window(key, nullptr));
        ASSERT_TRUE(w);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
        EXPECT_EQ(w->frameGeometry(), w->screen()->availableGeometry());
        if (!shots.isEmpty()) {
            QTest::qWait(200);
            QPixmap shot = w->screen()->grabWindow(0);
            if (shot.isNull())
                shot = w->grab();
            shot.save(QStringLiteral("%1/%2.png").arg(shots, key));
        }
        QList<QSize> sizes{QSize(1024, 768)};
        if (c.small)
            sizes << QSize(800, 572);
        for (const QSize size : sizes) {
            SCOPED_TRACE(size.width());
            w->setGeometry(QRect(QPoint(0, 0), size));
            EXPECT_EQ(w->size(), size);
            seenWhole(w.get());
        }
        w->hide();
    }
}

QUOM_INSTANTIATE_ENGINES(WindowsOnScreenTest);

// Every table an upgrade of the program's database may take a step on (one
// it computes, an index it builds, rows it moves into the key's tree) has
// the shop's words for the step in the upgrade's window, not the table's name.
TEST(UpgradeSteps, EveryTableAnUpgradeWorksOnIsNamedInTheShopsWords)
{
    registerProgramSchema();
    const QRegularExpression latin(QStringLiteral("[A-Za-z_]"));
    for (const TableDef &t : Schema::instance().tables())
        if (t.fill || !t.indexes.isEmpty() || t.clustered) {
            EXPECT_FALSE(t.caption.isEmpty()) << t.name.toStdString();
            EXPECT_FALSE(t.caption.contains(latin)) << t.name.toStdString();
        }
}
