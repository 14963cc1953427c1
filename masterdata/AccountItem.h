#pragma once

#include "MasterWindow.h"
#include "platform/ui/GlobalInstance.h"

class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

class TAccountItemForm;
extern TAccountItemForm *AccountItemForm;

// The account-item window "科目资料": the tree of cost and expense headings.
// Items are made as siblings or children of the selected node, and the tree
// follows each save and delete without being read again.
class TAccountItemForm : public MasterWindow
{
    Q_OBJECT
public:
    explicit TAccountItemForm(QWidget *parent = nullptr);

    // Panel1: SpeedButton1 新建同级, SpeedButton8 新建子级, SpeedButton2 修改,
    // SpeedButton4 保存, SpeedButton5 取消; the pattern's 删除 is not offered.
    QToolButton *SpeedButton8;   // 新建子级
    QSplitter *RzSplitter1;      // the tree | the entry, query and list
    QTreeWidget *RzTreeView1;    // data: the item's code
    // SpeedButton7 (below the tree): 选中
    QSplitter *RzSplitter2;      // the pages above, the list below
    // TabSheet1, in tab order
    DBEdit *DBEdit1;             // 科目编码 AccountItemNo, the key
    DBEdit *DBEdit2;             // 科目名称 Name
    DBEdit *DBEdit3;             // 备注 Memo
    // TabSheet2: Edit2 科目编码, Edit3 科目名称, SpeedButton6 模糊查询
    DataGrid *DBGrid2;           // the list on ADOQuery2: children of the node or the query's rows

    // The selected node; nullptr when none is.
    QTreeWidgetItem *selectedNode() const;

public slots:
    void FormCreate() override;
    void SpeedButton1Click() override;
    void SpeedButton8Click();
    void SpeedButton2Click() override;
    void SpeedButton7Click() override;
    void RzTreeView1Change();
    void RzTreeView1KeyDown();

protected:
    void FormShow() override;
    // The Delete key in the tree.
    bool eventFilter(QObject *watched, QEvent *event) override;
    QWidget *firstField() const override { return DBEdit1; }
    QWidget *keyField() const override { return DBEdit1; }
    QList<Required> requiredFields() const override;
    void writeRecord() override;
    void modeChanged(bool editing) override;

private:
    void showItem(const QString &code);
    QString nodeText() const;
    QTreeWidgetItem *nodeOf(const QString &code) const;

    bool m_filled = false;
    GlobalInstance<TAccountItemForm> m_instance{AccountItemForm, this};
};
