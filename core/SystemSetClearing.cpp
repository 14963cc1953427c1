// Page "数据清理" of the settings window: the tables to empty and the clearing.
#include "SystemSet.h"

#include <QGroupBox>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "DataClearing.h"
#include "DataModule.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"

void TSystemSetForm::buildTabSheet7(QWidget *page)
{
    auto *box = new QGroupBox(QStringLiteral("测试数据清除"), page);
    CheckListBox1 = new QListWidget(box);
    // Four columns: the names run down a column and wrap into the next.
    CheckListBox1->setFlow(QListView::TopToBottom);
    CheckListBox1->setWrapping(true);
    CheckListBox1->setResizeMode(QListView::Adjust);
    CheckListBox1->setUniformItemSizes(true);
    CheckListBox1->setGridSize(QSize(170, 22));
    SpeedButton2 = new QToolButton(box);
    SpeedButton2->setText(QStringLiteral("清除"));
    SpeedButton2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    auto *inner = new QVBoxLayout(box);
    inner->addWidget(CheckListBox1);
    inner->addWidget(SpeedButton2, 0, Qt::AlignLeft);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(box);
    connect(SpeedButton2, &QToolButton::clicked, this, &TSystemSetForm::SpeedButton2Click);
}

void TSystemSetForm::SpeedButton2Click()
{
    if (Dialogs::messageBox(QStringLiteral("是否确认删除所选表中所有记录信息？"), QStringLiteral("警告"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning)
        != QMessageBox::Yes)
        return;
    try {
        if (!DataModule1->BackupDatabase()) {
            Dialogs::showMessage(QStringLiteral("未作备份，不可以删除数据。"));
            return;
        }
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
        return;
    }
    // The list shows the names upper-cased in the order of TableNames; the
    // delete needs the name as the engine keeps it.
    QStringList tables;
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        if (CheckListBox1->item(i)->checkState() == Qt::Checked)
            tables << DataModule1->TableNames.value(i, CheckListBox1->item(i)->text());
    }
    try {
        DataClearing::clearTables(DataModule1->db(), tables, DataModule1->LoginNo);
    } catch (const std::exception &e) {
        Dialogs::showMessage(QStringLiteral("错误描述： ") + errorText(e) + QLatin1Char('\n')
                             + QStringLiteral("数据库保存出错，请重试！"));
        return;
    }
    Dialogs::showMessage(QStringLiteral("清除成功！"));
}
