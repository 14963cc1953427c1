/*
 * Drives the account item window TAccountItemForm through its own widgets and checks what reaches
 * the AccountItem table and the tree. A test seeds rows with addItem, opens the window with
 * open(), picks a node with select() and then edits through saveAs() or deletes through
 * pressDelete(). The message boxes a click will raise are scripted before the click. Results are
 * read back by SQL and from the tree, and in two tests from a second window that starts from the
 * database.
 */
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "MasterFixture.h"
#include "masterdata/AccountItem.h"

namespace {

// SpeedButton1 starts a sibling of the selected node, SpeedButton8 a child, SpeedButton2 an edit;
// SpeedButton4 saves, SpeedButton5 gives the edit up and SpeedButton6 runs the query.
class AccountItemTest : public MasterTest
{
protected:
    void TearDown() override
    {
        // The window is destroyed first, so it does not outlive what the base fixture takes down.
        w.reset();
        MasterTest::TearDown();
    }
    // Writes straight to the table, past the window's own checks. A null parent makes a top-level
    // item, and without a name the code supplies one: "2" becomes 科目2.
    void addItem(const QString &code, const QVariant &parent, const QString &name = QString())
    {
        db().exec(QStringLiteral("insert into AccountItem(AccountItemNo, AccountItemParentNo, Name) values (?, ?, ?)"),
                  {code, parent, name.isEmpty() ? QStringLiteral("科目") + code : name});
    }
    void open()
    {
        w = std::make_unique<TAccountItemForm>();
        w->show();
    }
    // Looks for the code kept in the item's user data, not for the shown text, so it finds a node
    // whatever its name. Null when no node has the code.
    QTreeWidgetItem *node(const QString &code)
    {
        for (QTreeWidgetItemIterator it(w->RzTreeView1); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == code)
                return *it;
        return nullptr;
    }
    void select(const QString &code)
    {
        QTreeWidgetItem *n = node(code);
        // ASSERT_TRUE ends only this helper. With an unknown code the test is marked failed but
        // runs on with the earlier selection.
        ASSERT_TRUE(n) << code.toStdString();
        w->RzTreeView1->setCurrentItem(n);
    }
    // The tree as "code<parent" per node in tree order, from the window's own tree.
    static QStringList shape(const QTreeWidget *tree)
    {
        QStringList out;
        // The iterator accepts only a non-const tree; nothing is changed here. It visits a parent
        // before its children, and a top-level node ends in a bare '<'.
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it)
            out << (*it)->text(0) + QLatin1Char('<')
                    + ((*it)->parent() ? (*it)->parent()->data(0, Qt::UserRole).toString() : QString());
        return out;
    }
    // Needs the window in edit mode already. Both boxes must be scripted before the click, since
    // the question and the result come up inside it.
    void saveAs(const QString &code, const QString &name, const char *answer = "该科目基本信息保存成功！")
    {
        typeInto(w->DBEdit1, code);
        typeInto(w->DBEdit2, name);
        ScriptedDialogs boxes{{QMessageBox::Question, "确认", "是否保存该记录信息？", QMessageBox::Yes},
                              {QMessageBox::NoIcon, AppTitle, answer}};
        click(w->SpeedButton4);
    }
    QVariant parentOf(const QString &code)
    {
        return db().scalar(QStringLiteral("select AccountItemParentNo from AccountItem where AccountItemNo = ?"), {code});
    }
    // The question comes first whatever the answer; the boxes in "then" are added behind it. A
    // Cancel is passed with no further box, so nothing more is expected.
    void pressDelete(int answer = QMessageBox::Ok, const QList<ExpectedDialog> &then = {})
    {
        ScriptedDialogs boxes{{QMessageBox::Question, "确认", "确定要删除该科目以及其子类科目吗？", answer}};
        for (const ExpectedDialog &e : then)
            boxes.expect(e);
        w->RzTreeView1->setFocus();
        QTest::keyClick(w->RzTreeView1, Qt::Key_Delete);
    }

    std::unique_ptr<TAccountItemForm> w;
};

}

TEST_P(AccountItemTest, BuildsATreeOfSiblingsAndChildren)
{
    open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("科目资料"));
    // The first item of an empty tree needs no selection.
    click(w->SpeedButton1);
    saveAs(QStringLiteral("5501"), QStringLiteral("管理费用"));
    select(QStringLiteral("5501"));
    click(w->SpeedButton8);
    saveAs(QStringLiteral("550101"), QStringLiteral("办公费"));
    // A sibling of a top-level item is top-level again.
    select(QStringLiteral("5501"));
    click(w->SpeedButton1);
    saveAs(QStringLiteral("5502"), QStringLiteral("销售费用"));
    select(QStringLiteral("550101"));
    // 550101 lies under 5501, so its new sibling gets 5501 as parent too.
    click(w->SpeedButton1);
    saveAs(QStringLiteral("550102"), QStringLiteral("差旅费"));

    EXPECT_EQ(count(QStringLiteral("select count(*) from AccountItem where AccountItemParentNo is null")), 2);
    EXPECT_TRUE(parentOf(QStringLiteral("5502")).isNull());
    EXPECT_EQ(parentOf(QStringLiteral("550101")).toString(), QStringLiteral("5501"));
    EXPECT_EQ(parentOf(QStringLiteral("550102")).toString(), QStringLiteral("5501"));
    // Depth first: 550102 was saved after 5502 but stands before it, below 5501.
    const QStringList built = shape(w->RzTreeView1);
    EXPECT_EQ(built, (QStringList{QStringLiteral("5501  管理费用<"), QStringLiteral("550101  办公费<5501"),
                                  QStringLiteral("550102  差旅费<5501"), QStringLiteral("5502  销售费用<")}));
    // A fresh window reads the same tree, with the same separator.
    TAccountItemForm again;
    EXPECT_EQ(shape(again.RzTreeView1), built);
}

// Unlike the empty tree, a tree with one node leaves the place of a new item open until a node is
// chosen, so both buttons refuse.
TEST_P(AccountItemTest, NewItemsAndEditNeedASelectedNode)
{
    addItem(QStringLiteral("A"), QVariant());
    open();
    const struct { QAbstractButton *button; const char *message; } cases[] = {
        {w->SpeedButton1, "select a node first."}, {w->SpeedButton8, "select a node first."}};
    for (const auto &c : cases) {
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, c.message}};
        click(c.button);
        EXPECT_FALSE(w->editing());
    }
    // A record found by the query but no node chosen in the tree.
    w->Edit2->setText(QStringLiteral("A"));
    click(w->SpeedButton6);
    w->dxDBGrid1DblClick();
    ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "请先选择一个科目。"}};
    click(w->SpeedButton2);
    EXPECT_FALSE(w->editing());
}

TEST_P(AccountItemTest, SelectingANodeListsItsChildrenAndTheQuerySearchesBoth)
{
    addItem(QStringLiteral("A"), QVariant(), QStringLiteral("费用"));
    addItem(QStringLiteral("A2"), QStringLiteral("A"), QStringLiteral("水电"));
    addItem(QStringLiteral("A1"), QStringLiteral("A"), QStringLiteral("房租"));
    addItem(QStringLiteral("B"), QVariant(), QStringLiteral("房产"));
    open();
    select(QStringLiteral("A"));
    EXPECT_EQ(w->DBEdit2->text(), QStringLiteral("费用"));
    EXPECT_EQ(w->ADOQuery2->recordCount(), 2);
    // Each filled edit narrows; an empty one does not.
    w->Edit3->setText(QStringLiteral("房"));
    click(w->SpeedButton6);
    // 房租 under A and 房产 at the top both match, so the query is not limited to the selected node.
    // Adding code A then drops B.
    EXPECT_EQ(w->ADOQuery2->recordCount(), 2);
    w->Edit2->setText(QStringLiteral("A"));
    click(w->SpeedButton6);
    ASSERT_EQ(w->ADOQuery2->recordCount(), 1);
    EXPECT_EQ(w->ADOQuery2->asString(QStringLiteral("AccountItemNo")), QStringLiteral("A1"));
}

TEST_P(AccountItemTest, ACodeChangeIsRefusedOnceBookedAndCarriesTheChildrenAlong)
{
    const struct { const char *table, *message; } booked[] = {
        {"InstockItem", "该科目:6601 已经发生入库记录，不可以修改该科目信息。"},
        {"OutStockItem", "该科目:6601 已经发生领料记录，不可以修改该科目信息。"}};
    addItem(QStringLiteral("6601"), QVariant(), QStringLiteral("材料"));
    addItem(QStringLiteral("660101"), QStringLiteral("6601"), QStringLiteral("相纸"));
    open();
    for (const auto &b : booked) {
        SCOPED_TRACE(b.table);
        db().exec(QStringLiteral("insert into %1(AccountItemNo) values ('6601')").arg(QLatin1String(b.table)));
        select(QStringLiteral("6601"));
        click(w->SpeedButton2);
        typeInto(w->DBEdit1, QStringLiteral("6699"));
        ScriptedDialogs boxes{{QMessageBox::Question, "确认", "是否保存该记录信息？", QMessageBox::Yes},
                              {QMessageBox::NoIcon, AppTitle,
                               QStringLiteral("数据库保存出错，请稍候再试。\n") + QString::fromUtf8(b.message)}};
        click(w->SpeedButton4);
        EXPECT_TRUE(w->editing());
        EXPECT_EQ(rows(QStringLiteral("AccountItem"), QStringLiteral("AccountItemNo"), QStringLiteral("6601")), 1);
        click(w->SpeedButton5);
        // The name alone may change.
        click(w->SpeedButton2);
        // The same code goes in again, so the booking that is still there does not stop the save.
        saveAs(QStringLiteral("6601"), QStringLiteral("材料") + QLatin1String(b.table));
        EXPECT_EQ(read(QStringLiteral("select Name from AccountItem where AccountItemNo = '6601'")),
                  QStringLiteral("材料") + QLatin1String(b.table));
        // Without this the next pass would have bookings in both tables, and its message might
        // name the other one.
        db().exec(QStringLiteral("delete from %1").arg(QLatin1String(b.table)));
    }

    click(w->SpeedButton2);
    saveAs(QStringLiteral("6699"), QStringLiteral("材料"));
    EXPECT_EQ(parentOf(QStringLiteral("660101")).toString(), QStringLiteral("6699"));
    EXPECT_EQ(node(QStringLiteral("6699"))->text(0), QStringLiteral("6699") + DataModule1->TreeSeparator + "材料");
    TAccountItemForm restarted;
    EXPECT_EQ(shape(restarted.RzTreeView1),
              (QStringList{QStringLiteral("6699  材料<"), QStringLiteral("660101  相纸<6699")}));
}

TEST_P(AccountItemTest, ADuplicateCodeIsRefusedByTheDatabase)
{
    addItem(QStringLiteral("A"), QVariant());
    open();
    select(QStringLiteral("A"));
    click(w->SpeedButton1);
    // Differs from A in case only and still counts as the same code.
    typeInto(w->DBEdit1, QStringLiteral("a"));
    typeInto(w->DBEdit2, QStringLiteral("重复"));
    ScriptedDialogs boxes{{QMessageBox::Question, "确认", "是否保存该记录信息？", QMessageBox::Yes},
                          ExpectedDialog::startingWith(QMessageBox::NoIcon, AppTitle,
                                                       QStringLiteral("数据库保存出错，请稍候再试。\n"))};
    click(w->SpeedButton4);
    EXPECT_TRUE(w->editing());
    EXPECT_EQ(count(QStringLiteral("select count(*) from AccountItem")), 1);
    EXPECT_EQ(w->RzTreeView1->topLevelItemCount(), 1);
}

TEST_P(AccountItemTest, DeleteTakesTheWholeSubtreeOrNothing)
{
    // A chain four deep, with 2 beside it. The cost booking sits on 111, two levels below the item
    // to be deleted.
    addItem(QStringLiteral("1"), QVariant());
    addItem(QStringLiteral("11"), QStringLiteral("1"));
    addItem(QStringLiteral("111"), QStringLiteral("11"));
    addItem(QStringLiteral("1111"), QStringLiteral("111"));
    addItem(QStringLiteral("2"), QVariant());
    db().exec(QStringLiteral("insert into CostItem(AccountItemNo) values ('111')"));
    open();
    select(QStringLiteral("1"));
    pressDelete(QMessageBox::Cancel);
    pressDelete(QMessageBox::Ok, {{QMessageBox::NoIcon, AppTitle, "删除失败.\n该科目:111已经发生费用记录，不可以删除该科目信息。"}});
    EXPECT_EQ(count(QStringLiteral("select count(*) from AccountItem")), 5);
    EXPECT_EQ(shape(w->RzTreeView1).size(), 5);

    db().exec(QStringLiteral("delete from CostItem"));
    pressDelete(QMessageBox::Ok, {{QMessageBox::NoIcon, AppTitle, "删除成功!"}});
    // With the booking gone the four rows of the chain go together and only 2 is left.
    EXPECT_EQ(count(QStringLiteral("select count(*) from AccountItem")), 1);
    EXPECT_EQ(shape(w->RzTreeView1), QStringList{QStringLiteral("2  科目2<")});
}

QUOM_INSTANTIATE_ENGINES(AccountItemTest);
