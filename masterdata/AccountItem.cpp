/*
 * Keeps a tree of items beside a one-record entry page and a list, with the selected node as the
 * link between them: selecting a node loads its record into ADOQuery1 and its children into
 * ADOQuery2. For a new item the selection names the parent, so the two buttons for new items
 * settle it before the entry starts and writeRecord reads it when saving. Saves and deletes go to
 * the database first and the nodes are changed afterwards. Each node carries its code as user
 * data, and the methods look items up by that code, not by the shown text.
 */
#include "AccountItem.h"

#include <QKeyEvent>
#include <QSplitter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "AccountItemRecord.h"
#include "core/DataModule.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ToolBar.h"

TAccountItemForm *AccountItemForm = nullptr;

namespace {
// The tree is stored as one row per item: Code is the row's key and Parent holds the code of the
// item above it.
const QString Table = QStringLiteral("AccountItem");
const QString Code = QStringLiteral("AccountItemNo");
const QString Parent = QStringLiteral("AccountItemParentNo");

MasterRules accountItemRules()
{
    // A select with 1=0 returns the columns without a row, which gives an empty entry record;
    // recordSelect fetches the row whose code is bound to its parameter.
    return MasterRules{
        .caption = QStringLiteral("科目资料"),
        .table = Table,
        .keyField = Code,
        .entrySelect = QStringLiteral(" Select * from AccountItem Where 1=0"),
        .recordSelect = QStringLiteral(" select * from AccountItem where AccountItemNo = ?"),
        .queryBase = QStringLiteral(" select * from AccountItem where 1 = 1 "),
        .queryColumns = {Code, QStringLiteral("Name")},
        .queryLabels = {QStringLiteral("科目编码"), QStringLiteral("科目名称")},
        .queryGrid = {{"AccountItemNo", "科目编码", 120}, {"Name", "科目名称", 200}, {"Memo", "备注", 260}},
        // A duplicate code is refused by the database, with its own words.
        .successMessage = QStringLiteral("该科目基本信息保存成功！"),
        .failureMessage = QStringLiteral("数据库保存出错，请稍候再试。"),
        .hasExport = false,
    };
}

QString codeOf(const QTreeWidgetItem *node)
{
    return node->data(0, Qt::UserRole).toString();
}

// The node and everything below it, in the order the tree shows them.
void subtreeCodes(const QTreeWidgetItem *node, QStringList &codes)
{
    // The node goes in ahead of its children, so deleteItems works from the top down: for A with
    // children B and C, where B holds D, the list is A, B, D, C.
    codes << codeOf(node);
    for (int i = 0; i < node->childCount(); ++i)
        subtreeCodes(node->child(i), codes);
}
}

TAccountItemForm::TAccountItemForm(QWidget *parent) : MasterWindow(accountItemRules(), parent)
{
    openMaximised();
    SpeedButton1->setText(QStringLiteral("新建同级"));
    SpeedButton8 = static_cast<ToolBar *>(Panel1)->insert(1, QStringLiteral("新建子级"), ToolBar::TakesFocus::ByTab,
                                                           QStyle::SP_FileDialogNewFolder);
    // Deleting is done with the Delete key in the tree, and takes the items below the node along.
    SpeedButton3->hide();

    DBEdit1 = boundEdit(Code);
    DBEdit2 = boundEdit(QStringLiteral("Name"));
    DBEdit3 = boundEdit(QStringLiteral("Memo"));
    addField(QStringLiteral("科目编码"), DBEdit1, true);
    addField(QStringLiteral("科目名称"), DBEdit2, true);
    addField(QStringLiteral("备注"), DBEdit3, true);

    // The pattern's pages and grid are laid out again: the tree on the left,
    // the pages above the list on the right.
    RzSplitter1 = new QSplitter(Qt::Horizontal, this);
    // A widget created with the splitter as its parent takes the next pane, so this side has to be
    // created before RzSplitter2 to stand on the left.
    auto *left = new QWidget(RzSplitter1);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    RzTreeView1 = new QTreeWidget(left);
    RzTreeView1->setHeaderHidden(true);
    RzTreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    RzTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    leftLayout->addWidget(RzTreeView1, 1);
    SpeedButton7 = ToolBar::button(left, QStringLiteral("选中"), ToolBar::TakesFocus::ByTab, QStyle::SP_DialogOkButton);
    leftLayout->addWidget(SpeedButton7, 0, Qt::AlignRight);

    RzSplitter2 = new QSplitter(Qt::Vertical, RzSplitter1);
    RzSplitter2->addWidget(RzPageControl1);
    DBGrid2 = dxDBGrid1;
    RzSplitter2->addWidget(DBGrid2);
    // With stretch 0 for the pages, extra height goes to the list.
    RzSplitter2->setStretchFactor(0, 0);
    RzSplitter2->setStretchFactor(1, 1);
    RzSplitter1->addWidget(RzSplitter2);
    RzSplitter1->setStretchFactor(0, 37);
    RzSplitter1->setStretchFactor(1, 63);
    RzSplitter1->setSizes({370, 630});
    layout()->addWidget(RzSplitter1);
    static_cast<QBoxLayout *>(layout())->setStretchFactor(RzSplitter1, 1);

    connect(SpeedButton8, &QToolButton::clicked, this, &TAccountItemForm::SpeedButton8Click);
    connect(SpeedButton7, &QToolButton::clicked, this, &TAccountItemForm::SpeedButton7Click);
    connect(RzTreeView1, &QTreeWidget::itemSelectionChanged, this, &TAccountItemForm::RzTreeView1Change);
    resize(1000, 600);
    // FormCreate fills RzTreeView1, so the tree has to be built before this call.
    FormCreate();
    SetBrowseMode();
}

QTreeWidgetItem *TAccountItemForm::selectedNode() const
{
    const QList<QTreeWidgetItem *> selected = RzTreeView1->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void TAccountItemForm::FormCreate()
{
    MasterWindow::FormCreate();
    // m_filled is set after the fill succeeds, so a failed fill shows its error and is tried again
    // on the next call.
    if (m_filled)
        return;
    try {
        DataModule1->FillObjectTree(RzTreeView1, Table);
        RzTreeView1->expandAll();
        m_filled = true;
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
    }
}

void TAccountItemForm::FormShow()
{
    // The selected record is read afresh on each showing; without a selection an empty one takes
    // its place.
    if (QTreeWidgetItem *node = selectedNode())
        showItem(codeOf(node));
    else
        ADOQuery1->open(rules().entrySelect);
    SpeedButton5Click();
}

void TAccountItemForm::showItem(const QString &code)
{
    ADOQuery1->open(rules().recordSelect, {code});
    ADOQuery1->first();
}

void TAccountItemForm::RzTreeView1Change()
{
    // A record being edited must not be replaced by another one. A cleared selection also ends
    // here and leaves the former record and list in place.
    QTreeWidgetItem *node = selectedNode();
    if (!node || editing())
        return;
    const QString code = codeOf(node);
    // The list holds the direct children, not the node itself or deeper levels, so it is empty for
    // a leaf.
    ADOQuery2->open(QStringLiteral(" select * from AccountItem where AccountItemParentNo = ?"), {code});
    showItem(code);
    RzPageControl1->setCurrentWidget(TabSheet1);
}

void TAccountItemForm::SpeedButton1Click()
{
    QTreeWidgetItem *node = selectedNode();
    // An empty tree needs no selection, which is how the first item gets in at the top.
    if (RzTreeView1->topLevelItemCount() > 0 && !node) {
        Dialogs::showMessage(QStringLiteral("select a node first."));
        return;
    }
    // The new item stands beside the selected one: under its parent, or at the top.
    if (node && node->parent())
        RzTreeView1->setCurrentItem(node->parent());
    else
        RzTreeView1->clearSelection();
    // The selection now names the parent that writeRecord will store. With A01 selected under A it
    // has moved to A; with A itself selected at the top it is cleared, and no parent is set.
    MasterWindow::SpeedButton1Click();
}

void TAccountItemForm::SpeedButton8Click()
{
    if (!selectedNode()) {
        Dialogs::showMessage(QStringLiteral("select a node first."));
        return;
    }
    // The selection stays where it is, so the selected node itself becomes the parent.
    MasterWindow::SpeedButton1Click();
}

void TAccountItemForm::SpeedButton2Click()
{
    if (ADOQuery1->isEmpty())
        return;
    if (!selectedNode()) {
        Dialogs::showMessage(QStringLiteral("请先选择一个科目。"));
        return;
    }
    MasterWindow::SpeedButton2Click();
}

QList<MasterWindow::Required> TAccountItemForm::requiredFields() const
{
    return {{DBEdit1, QStringLiteral("科目编码不能为空！")}, {DBEdit2, QStringLiteral("科目名字不能为空！")}};
}

QString TAccountItemForm::nodeText() const
{
    return ADOQuery1->asString(Code) + DataModule1->TreeSeparator + ADOQuery1->asString(QStringLiteral("Name"));
}

QTreeWidgetItem *TAccountItemForm::nodeOf(const QString &code) const
{
    // Case is ignored, so the code a01 finds the node A01; the first match in tree order is taken.
    for (QTreeWidgetItemIterator it(RzTreeView1); *it; ++it) {
        if (codeOf(*it).compare(code, Qt::CaseInsensitive) == 0)
            return *it;
    }
    return nullptr;
}

void TAccountItemForm::writeRecord()
{
    Connection &db = DataModule1->db();
    // Both values are read before the save and used again after it to place the node. A changed
    // record keeps its stored parent, as the selection plays no part in it.
    const bool isNew = ADOQuery1->state() == Dataset::State::Insert;
    QTreeWidgetItem *parentNode = isNew ? selectedNode() : nullptr;
    if (parentNode)
        ADOQuery1->setValue(Parent, codeOf(parentNode));
    // Edits of the name or memo pass without this check, even on a booked item. The comparison
    // minds case, so a01 changed to A01 counts as a new code. A refusal is thrown before anything
    // is written.
    if (!isNew && ADOQuery1->asString(Code) != OldKey) {
        if (const QString refusal = AccountItemRecord::codeChangeRefusal(db, OldKey); !refusal.isEmpty())
            throw DbError(refusal);
    }
    // The children take a changed code along in the same transaction.
    MasterRecord::save(db, *ADOQuery1, Table, Code);

    // The tree follows what was stored; the node edited is the one of the
    // code as loaded, whichever node is selected.
    QTreeWidgetItem *node = nullptr;
    if (isNew) {
        node = parentNode ? new QTreeWidgetItem(parentNode) : new QTreeWidgetItem(RzTreeView1);
    } else {
        node = nodeOf(OldKey);
    }
    // The record is stored by now; when no node has the old code, the tree stays as it was.
    if (!node)
        return;
    node->setText(0, nodeText());
    // The user data must take the new code too, as selecting, deleting and the next edit find the
    // item by it.
    node->setData(0, Qt::UserRole, ADOQuery1->asString(Code));
    if (isNew) {
        // modeChanged disabled the tree for the entry, so it is enabled ahead of selecting the new
        // node.
        RzTreeView1->setEnabled(true);
        RzTreeView1->setCurrentItem(node);
    }
}

void TAccountItemForm::modeChanged(bool editing)
{
    SpeedButton8->setEnabled(!editing);
    // The selection cannot change under a record being edited.
    RzTreeView1->setEnabled(!editing);
}

bool TAccountItemForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == RzTreeView1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Delete with a modifier is passed on, and so is Delete on the numeric keypad, which Qt
        // reports with a keypad modifier.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            RzTreeView1KeyDown();
            return true;
        }
    }
    return MasterWindow::eventFilter(watched, event);
}

void TAccountItemForm::RzTreeView1KeyDown()
{
    // With no node selected there is nothing to delete.
    QTreeWidgetItem *node = selectedNode();
    if (!node)
        return;
    if (Dialogs::messageBox(QStringLiteral("确定要删除该科目以及其子类科目吗？"), QStringLiteral("确认"),
                            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question)
        != QMessageBox::Ok)
        return;
    // The codes are collected while the nodes still exist. The nodes go after the database has
    // deleted the items, so a failure leaves the tree untouched.
    QStringList codes;
    subtreeCodes(node, codes);
    try {
        AccountItemRecord::deleteItems(DataModule1->db(), codes);
    } catch (const std::exception &e) {
        Dialogs::showMessage(QStringLiteral("删除失败.\n") + errorText(e));
        return;
    }
    // Destroying a tree item also destroys its children and takes it out of the widget. The record
    // shown then follows whatever is selected afterwards.
    delete node;
    if (QTreeWidgetItem *now = selectedNode())
        showItem(codeOf(now));
    else
        ADOQuery1->open(rules().entrySelect);
    Dialogs::showMessage(QStringLiteral("删除成功!"));
}

void TAccountItemForm::SpeedButton7Click()
{
    close();
}
