#include "masterdata/LookupDialogs.h"
#include "tests/counter/BillFrameFixture.h"

namespace {

// A member with a grid of its own: no sizes, the quantity leads past the
// price to the amount, which completes the line; the first line is opened
// by typing, F4 finds the customer, and the lines are stored with their
// five-digit numbers, the last first.
class OwnGridBill : public TBillFrame
{
public:
    static QList<LineColumn> columns()
    {
        const auto s = [](const char *text) { return QString::fromUtf8(text); };
        return {
            {.field = s("out_s_no"), .shown = false},
            {.field = s("out_s_item_no"), .caption = s("服务项目序号"), .width = 50, .editable = false},
            {.field = s("out_s_good_no"), .caption = s("商品编码"), .width = 69, .enter = s("out_s_num")},
            {.field = s("good_brand"), .caption = s("品牌"), .editable = false},
            {.field = s("good_name"), .caption = s("商品名称"), .editable = false},
            {.field = s("goodspecial"), .caption = s("规格型号"), .editable = false},
            {.field = s("gooduse"), .caption = s("耗纸"), .shown = false},
            {.field = s("out_good_price"), .caption = s("定价"), .shown = false},
            {.field = s("out_s_num"), .caption = s("数量"), .format = s("0.####"), .enter = s("out_s_amount")},
            {.field = s("out_s_discount"), .caption = s("折扣"), .shown = false},
            {.field = s("out_s_price"), .caption = s("实际单价"), .format = s("0.00")},
            {.field = s("out_s_amount"), .caption = s("小计"), .editable = false, .format = s("0.00")},
        };
    }
    static inline const BillRules rules{
        .caption = QStringLiteral("结帐"),
        .page = QStringLiteral("结帐"),
        .kind = QStringLiteral("签单结帐"),
        .customer = {.walkInName = false, .walkInZeroBalance = false},
        .lines = {.columns = columns(), .firstByTyping = true, .lastToFirst = true},
        .staff = {.readyTime = false},
        .keys = {.f4FindsCustomer = true},
    };
    OwnGridBill() : TBillFrame(rules) {}
};

class LineGridTest : public BillWindowTest<OwnGridBill>
{
protected:
    void SetUp() override
    {
        BillWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        addCounterShop();
    }
    // Opens a line by typing its code into the empty grid, or the next line.
    void typeCode(const QString &code)
    {
        window->DBGrid1->setFocus();
        QTest::keyClick(window->DBGrid1, code.at(0).toLatin1());
        QTest::keyClicks(QApplication::focusWidget(), code.mid(1));
        key(Qt::Key_Return);
    }
    QStringList storedInWriteOrder(const QString &billNo)
    {
        // The physical order the rows went in.
        const QString order = engine() == Engine::Sqlite ? QStringLiteral("rowid") : QStringLiteral("ctid");
        Dataset rows(&db());
        rows.open(QStringLiteral("select out_s_item_no from out_stock_item where out_s_no = ? order by ") + order, {billNo});
        QStringList out;
        for (rows.first(); !rows.eof(); rows.next())
            out << rows.asString(QStringLiteral("out_s_item_no"));
        return out;
    }
};

}

TEST_P(LineGridTest, EnterWalksTheWindowsOwnColumnsAndTheLinesGoInLastFirst)
{
    OwnGridBill &w = open();
    ASSERT_EQ(w.ADOQuery2->recordCount(), 0);
    typeCode(QStringLiteral("F7"));
    EXPECT_EQ(w.ADOQuery2->asString(QStringLiteral("out_s_item_no")), QStringLiteral("00001"));
    EXPECT_EQ(w.ADOQuery2->asString(QStringLiteral("out_s_good_no")), QStringLiteral("F7"));
    ASSERT_EQ(w.DBGrid1->SelectedIndex(), 8);   // the quantity, sizes and list price passed
    cell(8, QStringLiteral("4"));
    key(Qt::Key_Return);
    ASSERT_EQ(w.DBGrid1->SelectedIndex(), 11);   // past the price
    EXPECT_EQ(w.ADOQuery2->asMoney(QStringLiteral("out_s_amount")).toString(), QStringLiteral("10.00"));
    // A price typed after a click into its column counts at the next Enter.
    w.DBGrid1->setSelectedIndex(10);
    cell(10, QStringLiteral("3"));
    key(Qt::Key_Return);
    ASSERT_EQ(w.DBGrid1->SelectedIndex(), 11);
    EXPECT_EQ(w.ADOQuery2->asMoney(QStringLiteral("out_s_amount")).toString(), QStringLiteral("12.00"));
    key(Qt::Key_Return);   // the last column completes the line
    ASSERT_EQ(w.ADOQuery2->recordCount(), 2);
    EXPECT_EQ(w.ADOQuery2->asString(QStringLiteral("out_s_item_no")), QStringLiteral("00002"));
    EXPECT_EQ(money("out_s_amount"), QStringLiteral("12.00"));

    cell(2, QStringLiteral("P5"));
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    EXPECT_EQ(money("out_s_amount"), QStringLiteral("27.00"));

    ScriptedDialogs boxes{{QMessageBox::Question, QStringLiteral("确认"), QStringLiteral("该单据保存成功！是否打印帐单？"),
                           QMessageBox::No}};
    key(Qt::Key_F10);
    const QString billNo = header("out_s_no");
    ASSERT_FALSE(billNo.isEmpty());
    EXPECT_EQ(storedInWriteOrder(billNo), (QStringList{QStringLiteral("00002"), QStringLiteral("00001")}));
}

TEST_P(LineGridTest, F4FindsTheCustomerAndTheWalkInKeepsTheBalanceShown)
{
    OwnGridBill &w = open();
    {
        ScriptedDialogs boxes{ExpectedDialog::modal(QStringLiteral("客户查找"), [](QDialog *d) {
            auto *lookup = static_cast<LookupForm *>(d);
            lookup->Edit1->setText(QStringLiteral("M001"));
            lookup->Edit1Change();
            return 1;
        })};
        key(Qt::Key_F4);
    }
    EXPECT_EQ(w.RzDBButtonEdit1->text(), QStringLiteral("M001"));
    key(Qt::Key_Return);
    EXPECT_EQ(w.RzEdit1->text(), QStringLiteral("王芳"));
    EXPECT_EQ(w.RzEdit2->text(), QStringLiteral("20.00"));
    customer(QStringLiteral("999999999"));
    EXPECT_EQ(w.RzEdit2->text(), QStringLiteral("20.00"));

    // Nothing is being entered: F4 opens nothing.
    w.SetBillMode(QStringLiteral("保存"));
    key(Qt::Key_F4);
}

QUOM_INSTANTIATE_ENGINES(LineGridTest);
