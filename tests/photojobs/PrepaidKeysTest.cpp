#include <QRadioButton>
#include <QTabBar>

#include "photojobs/OutStockFrontPrepaid.h"
#include "tests/photojobs/PrepaidFixture.h"

namespace {

// The prepaid order at the keyboard alone, with two requirement tabs of two
// choices each.
class PrepaidKeysTest : public PrepaidTest
{
protected:
    void SetUp() override
    {
        PrepaidTest::SetUp();
        if (HasFatalFailure())
            return;
        addRequire(QStringLiteral("1纸面"), QStringLiteral("光面"), 1);
        addRequire(QStringLiteral("1纸面"), QStringLiteral("绒面"), 2);
        addRequire(QStringLiteral("2边框"), QStringLiteral("有边"), 1);
        addRequire(QStringLiteral("2边框"), QStringLiteral("无边"), 2);
        receiptPrinter();
    }

    static QWidget *focus() { return QApplication::focusWidget(); }
    static bool inMemo(TOutStockFrontPrepaid_FM &w) { return focus() == w.DBEdit4 || w.DBEdit4->isAncestorOf(focus()); }
};

}

// Customer, Enter to the ready time, Enter to the rolls' quantity, Enter
// ends the roll; Tab leaves the rolls for the print code and goes on
// through the requirement tabs, whose choices the arrows take, to the
// deposit, where Enter saves; Yes to the print question prints the receipt.
TEST_P(PrepaidKeysTest, AnOrderFromNewToItsReceipt)
{
    TOutStockFrontPrepaid_FM w;
    show(w);
    ASSERT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    ASSERT_EQ(focus(), w.RzDBButtonEdit1);
    type(QStringLiteral("M001"));
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), w.DBEdit3);
    EXPECT_EQ(w.RzEdit2->text(), QStringLiteral("50.00"));
    key(Qt::Key_Return);
    ASSERT_TRUE(w.RollGrid->owns(focus()));
    ASSERT_EQ(w.RollGrid->SelectedIndex(), int(TOutStockFrontPrepaid_FM::RollNum));
    type(QStringLiteral("3"));
    key(Qt::Key_Return);
    EXPECT_EQ(money(w, "out_s_prepaid"), QStringLiteral("10.00"));   // 3 rolls at 20.00 less the balance
    ASSERT_EQ(w.RollGrid->SelectedIndex(), int(TOutStockFrontPrepaid_FM::RollGoodsNo));

    // Shift+Tab goes back to the ready time and Tab from the rolls on to the
    // print code, never into the cells.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focus(), w.DBEdit3);
    key(Qt::Key_Tab);
    ASSERT_TRUE(w.RollGrid->owns(focus()));
    key(Qt::Key_Tab);
    ASSERT_EQ(focus(), w.RzButtonEdit1);
    EXPECT_EQ(w.RollItems->recordCount(), 1);   // the line nobody typed in went with the grid

    // Each tab's choices follow its tab; the arrows take a choice, and Shift+Tab
    // goes back to the tabs, where Right shows the next one.
    key(Qt::Key_Tab);
    ASSERT_EQ(focus(), w.RzPageControl1->tabBar());
    for (int tab = 0; tab < 2; ++tab) {
        SCOPED_TRACE(tab);
        ASSERT_EQ(w.RzPageControl1->currentIndex(), tab);
        key(Qt::Key_Tab);
        ASSERT_EQ(focus(), w.RequireGroups[tab]->button(0));
        key(Qt::Key_Right);   // the second choice
        EXPECT_EQ(focus(), w.RequireGroups[tab]->button(1));
        EXPECT_EQ(w.RequireGroups[tab]->ItemIndex(), 1);
        if (tab == 0) {
            key(Qt::Key_Backtab, Qt::ShiftModifier);
            ASSERT_EQ(focus(), w.RzPageControl1->tabBar());
            key(Qt::Key_Right);
        }
    }
    EXPECT_EQ(header(w, "out_s_memo"), QStringLiteral("3卷，5寸光面5R    要求：  绒面  无边"));
    key(Qt::Key_Tab);
    ASSERT_EQ(focus(), w.DBEdit9);
    key(Qt::Key_Tab);
    EXPECT_TRUE(inMemo(w));
    key(Qt::Key_Return);   // the memo's Enter saves nothing here
    EXPECT_EQ(bills(), 0);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(focus(), w.DBEdit9);
    {
        ScriptedDialogs boxes{printQuestion(QMessageBox::Yes)};
        key(Qt::Key_Return);
    }
    EXPECT_EQ(w.billMode(), QStringLiteral("保存"));
    const QString no = header(w, "out_s_no");
    ASSERT_FALSE(no.isEmpty());
    EXPECT_EQ(stored("out_s_type", no), QStringLiteral("预收"));
    EXPECT_EQ(storedMoney("out_s_prepaid", no), QStringLiteral("10.00"));
    EXPECT_EQ(storedMoney("out_s_thispaid", no), QStringLiteral("10.00"));
    EXPECT_EQ(stored("out_s_memo", no), QStringLiteral("3卷，5寸光面5R    要求：  绒面  无边"));
    Dataset items(&db());
    items.open(QStringLiteral("select ItemNo, GoodsNo, Num, Type from PrepaidItem where Out_s_no = ? order by ItemNo"), {no});
    QStringList rows;
    for (items.first(); !items.eof(); items.next())
        rows << QStringList{items.asString(QStringLiteral("ItemNo")), items.asString(QStringLiteral("GoodsNo")),
                            QString::number(items.asFloat(QStringLiteral("Num"))), items.asString(QStringLiteral("Type"))}
                    .join(QLatin1Char(' '));
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1 135 3 冲卷"), QStringLiteral("X 0135 0 冲洗")}));
    EXPECT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("60.00"));
    EXPECT_EQ(amount("PaidAmount", QStringLiteral("M001")), QStringLiteral("90.00"));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(printed[0].model.texts().join(QString()).contains(no));

    key(Qt::Key_F8);   // the next order
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    EXPECT_EQ(focus(), w.RzDBButtonEdit1);
    key(Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(bills(), 1);
}

QUOM_INSTANTIATE_ENGINES(PrepaidKeysTest);
