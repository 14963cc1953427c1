#include <QScrollBar>
#include <QTreeView>

#include "MasterFixture.h"
#include "core/CodeConfirm.h"
#include "masterdata/LookupDialogs.h"
#include "platform/base/PasswordHash.h"

namespace {
class LookupDialogsTest : public MasterTest
{
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        if (HasFatalFailure())
            return;
        db().exec(QStringLiteral("insert into customer_master(cust_no, cust_name, cust_club_name) values "
                                 "('C01', '王五', '金卡'), ('C02', '赵六', null), ('C03', 'O''Brien', '普通'), "
                                 "('C_4', '阿五', null)"));
        db().exec(QStringLiteral("insert into employee_master(empl_no, empl_name) values ('E01', '张三'), ('E02', '李四')"));
        db().exec(QStringLiteral("insert into supply_master(supp_no, supp_name) values ('S01', '柯达'), ('S02', '富士')"));
        db().exec(QStringLiteral("insert into good_master(good_no, good_name, good_special, good_type) values "
                                 "('P01', '彩扩', '5寸', '数码冲印'), ('P02', '证件照', '1寸', '照相'), "
                                 "('P03', '相框', null, '器材')"));
    }
};

// Both filter boxes filled, then Enter in the second: the filter runs at once.
void filter(LookupForm &w, const QString &code, const QString &name)
{
    w.Edit1->setText(code);
    w.Edit2->setText(name);
    QTest::keyClick(w.Edit2, Qt::Key_Return);
}

QStringList keys(LookupForm &w)
{
    QStringList out;
    const int key = w.ADOQuery1->fieldIndex(w.rules().keyField);
    for (int row = 0; row < w.ADOQuery1->recordCount(); ++row)
        out << Dataset::toText(w.ADOQuery1->valueAt(row, key));
    return out;
}
}

TEST_P(LookupDialogsTest, CustomerListFiltersAsTheOperatorTypesAndHandsBackTheCurrentKey)
{
    TCustomerSelectForm w;
    EXPECT_EQ(TCustomerSelectForm::instance(), &w);
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("客户查找"));
    EXPECT_EQ(w.ADOQuery1->recordCount(), 5);   // with the walk-in customer
    // Untouched, the row on top (sorted by name) is the one handed back.
    EXPECT_EQ(w.key(), w.dxDBGrid1->cellText(w.dxDBGrid1->shownRows().first(), 0));

    const struct { const char *code, *name; QStringList keys; } cases[] = {
        {"", "五", {QStringLiteral("C01"), QStringLiteral("C_4")}},
        {"_", "", {QStringLiteral("C_4")}},       // typed "_" is itself, not any one character
        {"", "O'B", {QStringLiteral("C03")}},    // a quote is searched for literally
        {"C0", "", {QStringLiteral("C01"), QStringLiteral("C02"), QStringLiteral("C03")}},
        {"zz", "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.code) + "|" + c.name);
        filter(w, QString::fromUtf8(c.code), QString::fromUtf8(c.name));
        QStringList found = keys(w);
        found.sort();
        EXPECT_EQ(found, c.keys);
        if (c.keys.size() <= 1) {
            EXPECT_EQ(w.key(), c.keys.value(0));
        }
    }
    // A double-click closes the dialog on the clicked row.
    filter(w, QStringLiteral("C0"), QString());
    w.dxDBGrid1->selectRow(2);
    const QString picked = w.ADOQuery1->asString(QStringLiteral("cust_no"));
    w.DBGrid1DblClick();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.key(), picked);
}

TEST_P(LookupDialogsTest, ALongCustomerListIsReadAPageAtATimeAndTypingFilters)
{
    // 320 members in name order after the four above; two without a name come first.
    Transaction tx(db());
    for (int i = 1; i <= 320; ++i)
        db().exec(QStringLiteral("insert into customer_master(cust_no, cust_name) values (?, ?)"),
                  {QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')),
                   i <= 2 ? QVariant() : QVariant(QStringLiteral("客户%1").arg(i, 3, 10, QLatin1Char('0')))});
    tx.commit();
    QStringList all;
    Dataset everyone(&db());
    everyone.open(QStringLiteral("select cust_no from customer_master "
                                 "order by case when cust_name is null then 0 else 1 end, cust_name, cust_no"));
    for (everyone.first(); !everyone.eof(); everyone.next())
        all << everyone.asString(QStringLiteral("cust_no"));
    ASSERT_EQ(all.size(), 325);

    TCustomerSelectForm w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::processEvents();
    // Shown, it holds what the grid needs, not the whole table; the nameless first.
    EXPECT_LT(w.ADOQuery1->recordCount(), all.size());
    EXPECT_EQ(keys(w).mid(0, 2), all.mid(0, 2));
    EXPECT_EQ(w.key(), all.first());

    QScrollBar *bar = w.dxDBGrid1->view()->verticalScrollBar();
    for (int scrolled = 0; scrolled < 20 && w.ADOQuery1->recordCount() < all.size(); ++scrolled) {
        bar->setValue(bar->maximum());
        QApplication::processEvents();
    }
    EXPECT_EQ(keys(w), all);   // every row once, in name order
    EXPECT_EQ(w.key(), all.first());   // scrolling keeps the current row

    // Typed and Enter at once: the list is the filtered one, whatever the pause.
    w.Edit2->setFocus();
    typeInto(w.Edit2, QStringLiteral("客户1"));
    QTest::keyClick(w.Edit2, Qt::Key_Return);
    for (int scrolled = 0; scrolled < 5; ++scrolled) {
        bar->setValue(bar->maximum());
        QApplication::processEvents();
    }
    QStringList hundreds;
    for (int i = 100; i <= 199; ++i)
        hundreds << QStringLiteral("M%1").arg(i);
    EXPECT_EQ(keys(w), hundreds);   // every match once, and nothing after the last

    typeInto(w.Edit2, QStringLiteral("客户250"));
    QTest::keyClick(w.Edit2, Qt::Key_Return);
    QTest::keyClick(w.dxDBGrid1->view(), Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.key(), QStringLiteral("M250"));

    // Closed while the pause runs, the caller still gets the row of the text typed.
    w.show();
    w.Edit2->setText(QStringLiteral("客户3"));
    w.close();
    EXPECT_EQ(w.ADOQuery1->asString(QStringLiteral("cust_no")), QStringLiteral("M300"));
}

TEST_P(LookupDialogsTest, ShownAgainTheListIsAsFetchedUntilAFilterChanges)
{
    TCustomerSelectForm w;
    w.show();
    w.close();
    db().exec(QStringLiteral("insert into customer_master(cust_no, cust_name) values ('C09', '新客')"));
    w.show();
    EXPECT_EQ(w.ADOQuery1->recordCount(), 5);
    w.Edit2->setText(QStringLiteral("新"));
    EXPECT_EQ(w.key(), QStringLiteral("C09"));
    // Typing only in the second box drops rows whose name is null, keeps those whose code is set.
    filter(w, QString(), QString());
    EXPECT_EQ(w.ADOQuery1->recordCount(), 6);
}

TEST_P(LookupDialogsTest, EveryLookupFiltersOnItsTwoColumnsAndEnterInTheListCloses)
{
    TEmployeeSelectForm employees;
    TSupplySelectForm suppliers;
    TGoodsSelectForm goods;
    EXPECT_TRUE(suppliers.ADOQuery1->isOpen());   // opened at creation
    EXPECT_FALSE(goods.ADOQuery1->isOpen());      // at its first showing
    const struct { LookupForm *dialog; const char *caption, *first, *second; int rows; const char *key; } cases[] = {
        {&employees, "员工查找", "", "李", 1, "E02"},
        {&suppliers, "供货商查找", "S", "富", 1, "S02"},
        {&goods, "商品查找", "", "1寸", 1, "P02"},
        {&goods, "商品查找", "P0", "", 2, "P01"},   // P03 has no model (规格型号): it drops out
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        c.dialog->show();
        EXPECT_EQ(c.dialog->windowTitle(), QString::fromUtf8(c.caption));
        filter(*c.dialog, QString::fromUtf8(c.first), QString::fromUtf8(c.second));
        EXPECT_EQ(c.dialog->ADOQuery1->recordCount(), c.rows);
        EXPECT_EQ(c.dialog->key(), QString::fromUtf8(c.key));
        c.dialog->close();
    }
    goods.show();
    QTest::keyClick(goods.dxDBGrid1->view(), Qt::Key_Return);
    EXPECT_FALSE(goods.isVisible());
}

TEST_P(LookupDialogsTest, EnterWalksFromCodeToNameToTheListExceptInTheSupplierDialog)
{
    TCustomerSelectForm customers;
    TSupplySelectForm suppliers;
    customers.show();
    customers.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&customers));
    ASSERT_TRUE(customers.Edit1->hasFocus());
    QTest::keyClick(customers.Edit1, Qt::Key_Return);
    EXPECT_TRUE(customers.Edit2->hasFocus());
    QTest::keyClick(customers.Edit2, Qt::Key_Return);
    EXPECT_TRUE(customers.dxDBGrid1->view()->hasFocus());
    EXPECT_TRUE(customers.isVisible());
    customers.close();

    suppliers.show();
    suppliers.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&suppliers));
    ASSERT_TRUE(suppliers.Edit1->hasFocus());
    QTest::keyClick(suppliers.Edit1, Qt::Key_Return);
    EXPECT_TRUE(suppliers.Edit1->hasFocus());
    EXPECT_TRUE(suppliers.isVisible());
}

TEST_P(LookupDialogsTest, CardPasswordPromptVerifiesTheStoredHash)
{
    TCodeConfirmForm w;
    EXPECT_EQ(TCodeConfirmForm::instance(), &w);
    const QString stored = PasswordHash::hash(QStringLiteral("8888"));
    struct Case { QString expected; const char *typed; int key; bool confirmed; bool wrong; };
    const Case cases[] = {
        {stored, "8888", Qt::Key_Return, true, false},
        {stored, "8889", Qt::Key_Return, false, true},
        {stored, "8888", Qt::Key_Escape, false, false},
        {QString(), "", Qt::Key_Return, true, false},    // no card password: an empty entry passes
        {QString(), "1", Qt::Key_Return, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.expected.isEmpty() ? " without password" : ""));
        w.ExpectedCode = c.expected;
        w.Confirmed = true;
        w.show();
        EXPECT_FALSE(w.Confirmed);   // reset at each showing
        typeInto(w.Edit1, QString::fromUtf8(c.typed));
        {
            ScriptedDialogs boxes;
            if (c.wrong)
                boxes.expect({QMessageBox::NoIcon, AppTitle, "密码不对！"});
            QTest::keyClick(w.Edit1, Qt::Key(c.key));
        }
        EXPECT_EQ(w.Confirmed, c.confirmed);
        EXPECT_EQ(w.isVisible(), c.wrong);   // a wrong password keeps the prompt open
        if (c.wrong) {
            EXPECT_TRUE(w.Edit1->text().isEmpty());
        }
        w.close();
    }
    w.show();
    click(w.SpeedButton2);
    EXPECT_FALSE(w.Confirmed);
    EXPECT_FALSE(w.isVisible());
}

QUOM_INSTANTIATE_ENGINES(LookupDialogsTest);
