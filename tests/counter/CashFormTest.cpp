#include <QDir>
#include <QFile>
#include <QTimer>
#include <QtTest/QTest>

#include "counter/CashCollect.h"
#include "counter/CashForm.h"
#include "tests/support/CoreFixture.h"

namespace {
class CashFormTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        m_defaultDrawer = TCashForm::startDrawer;
        TCashForm::startDrawer = [this](const QString &program) { drawers << program; };
    }
    void TearDown() override
    {
        TCashForm::startDrawer = m_defaultDrawer;
        CoreTest::TearDown();
    }

    // What a bill window writes before it shows the dialog.
    static void hand(TCashForm &w, const char *due)
    {
        w.Edit1->setText(QStringLiteral("0.00"));
        w.Edit2->setText(QString::fromUtf8(due));
        w.Edit3->setText(QStringLiteral("0.00"));
    }

    QStringList drawers;

private:
    std::function<void(const QString &)> m_defaultDrawer;
};

const char *const Invalid = "不是有效金额，请确认。";
const char *const TooSmall = "客户付款不得小于实际收款。";
const char *const Refund = "退款操作客户付款应该等于实际收款金额。";
}

// Steps: E Enter in the focused field, C Enter on the focused button, K a click
// on 确认, B the confirm handler run directly, X Esc. Confirming takes the cash
// and nothing more: the drawer opens once the bill is stored.
TEST_P(CashFormTest, TakesCashAndGivesChangeButLeavesTheDrawerToTheBillStored)
{
    const struct
    {
        const char *due, *typed, *steps;
        std::vector<const char *> boxes;
        bool confirmed;
        const char *change, *tenderedAfter = nullptr;
    } cases[] = {
        {"25.00", "25.00", "EC", {}, true, "0.00"},
        {"25.00", "abc", "EKB", {Invalid, Invalid, Invalid}, false, "0.00"},
        {"25.00", "", "EB", {Invalid, Invalid}, false, "0.00"},
        {"25.00", "20.00", "EKB", {TooSmall, TooSmall, TooSmall}, false, "0.00"},
        {"25.00", "100", "E", {}, false, "75.00"},   // Enter only walks on to 确认
        {"25.00", "100", "EC", {}, true, "75.00"},
        {"25.00", "30", "K", {}, true, "5.00"},
        {"-15.00", "0.00", "E", {}, false, "15.00"},   // leaving the field has no refund rule
        {"-15.00", "0.00", "ECEC", {Refund}, true, "0.00", "-15.00"},
        {"-15.125", "0", "KK", {Refund}, true, "0.00", "-15.125"},   // offered back whole, or never equal
        {"-15.00", "-10", "EC", {Refund}, false, "5.00", "-15.00"},
        {"0.00", "0.00", "EC", {}, true, "0.00"},
        {"10.00", "10.005", "EC", {}, true, "0.01"},   // exact 0.005, shown with two decimals
        {"25.00", "100", "X", {}, false, "0.00"},
        {"25.00", "100", "EX", {}, false, "75.00"},
        {"abc", "10", "EC", {Invalid}, false, "0.00"},   // the caller's amount is no amount
    };
    TCashForm w;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.due) + " / " + c.typed + " / " + c.steps);
        drawers.clear();
        ScriptedDialogs boxes;
        for (const char *text : c.boxes)
            boxes.expect({QMessageBox::NoIcon, AppTitle, text});
        hand(w, c.due);
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        ASSERT_TRUE(w.Edit1->hasFocus());
        EXPECT_FALSE(w.Confirmed);
        if (*c.typed)
            QTest::keyClicks(w.Edit1, QString::fromUtf8(c.typed));   // replaces the selected "0.00"
        else
            QTest::keyClick(w.Edit1, Qt::Key_Backspace);
        for (const char *step = c.steps; *step; ++step) {
            switch (*step) {
            case 'E': QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); break;
            case 'C': QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); break;
            case 'K': QTest::mouseClick(w.Button1, Qt::LeftButton); break;
            case 'B': w.Button1Click(); break;
            case 'X': QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); break;
            }
        }
        EXPECT_EQ(w.Confirmed, c.confirmed);
        EXPECT_EQ(w.Edit3->text(), QString::fromUtf8(c.change));
        EXPECT_EQ(w.Edit2->text(), QString::fromUtf8(c.due));
        if (c.tenderedAfter) {
            EXPECT_EQ(w.Edit1->text(), QString::fromUtf8(c.tenderedAfter));
        }
        EXPECT_TRUE(drawers.isEmpty());
        const bool escaped = QByteArray(c.steps).endsWith('X');
        EXPECT_EQ(w.isVisible(), !c.confirmed && !escaped);
        if (w.isVisible()) {
            // A refusal leaves the operator in the tendered field.
            if (!c.boxes.empty() && QByteArray(c.due) != "abc") {
                EXPECT_TRUE(w.Edit1->hasFocus());
            }
            w.close();
        }
        for (Dialogs::Kind kind : boxes.seenKinds())
            EXPECT_EQ(kind, Dialogs::Kind::Information);   // plain message boxes
    }
}

TEST_P(CashFormTest, ShownModallyAgainItStartsUnconfirmedAndKeepsItsTexts)
{
    // The shop's folder may spell the drawer program in any case.
    QDir(folder->path()).mkpath(QStringLiteral("Win2K"));
    QFile program(folder->file(QStringLiteral("Win2K/OPEN.EXE")));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();

    TCashForm &w = *TCashForm::instance();
    const std::unique_ptr<TCashForm> owned(&w);
    hand(w, "25.00");
    QTimer::singleShot(0, &w, [&] {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        QTest::keyClicks(w.Edit1, QStringLiteral("30"));
        QTest::keyClick(w.Edit1, Qt::Key_Return);
        QTest::keyClick(w.Button1, Qt::Key_Return);
    });
    EXPECT_EQ(w.exec(), QDialog::Rejected);   // confirmed or not, it closes as cancelled
    EXPECT_TRUE(w.Confirmed);
    EXPECT_EQ(w.Edit3->text(), QStringLiteral("5.00"));
    EXPECT_TRUE(drawers.isEmpty());
    // The bill stored, its window opens the drawer.
    CashCollect::openDrawer();
    EXPECT_EQ(drawers, QStringList{folder->file(QStringLiteral("Win2K/OPEN.EXE"))});

    QTimer::singleShot(0, &w, [&] {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(w.Edit1, Qt::Key_Escape);
    });
    w.exec();
    EXPECT_FALSE(w.Confirmed);
    EXPECT_EQ(drawers.size(), 1);
    EXPECT_EQ(w.Edit1->text(), QStringLiteral("30"));
    EXPECT_EQ(w.Edit3->text(), QStringLiteral("5.00"));
}

QUOM_INSTANTIATE_ENGINES(CashFormTest);
