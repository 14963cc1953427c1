#pragma once

#include <QDate>

#include "core/ListForm.h"
#include "platform/db/SqlConditions.h"
#include "platform/ui/GlobalInstance.h"

class QDateEdit;
class QTabWidget;
class QToolButton;
class TStaticForm;
extern TStaticForm *StaticForm;

// The browsing, backup and copies of "数据处理". A bill belongs to the days
// first to last when its time lies from the start of the first up to, not
// including, the midnight after the last.
namespace DataProcessing {
// One row per line of the period's live consumption bills (a bill without
// lines gives one row), with its customer, salesperson and goods.
SqlQuery consumptionLines(const QDate &first, const QDate &last);
// One row per live collection bill of the period.
SqlQuery collections(const QDate &first, const QDate &last);
// The second half of a move-out, after the copy of the customers' bills in
// the period (PeriodExport::write) is complete: those bills, of any kind and
// void too, leave the live database with their lines, in one transaction;
// a live one takes back what it booked, with its booking record.
// Throws DbError with nothing removed.
void removeMoved(Connection &live, const QDate &first, const QDate &last, const QStringList &customers);
// Merges the tables Contact lists from another database file, key by key, the
// source winning: the live rows of each key the source holds are replaced by
// the source's, columns matched by name, a null leaving the column's default.
// Only tables and key columns of our schema are merged. One transaction:
// throws DbError with nothing changed.
void import(Connection &live, const QString &sourceFile);
}

// "数据处理"
class TStaticForm : public ListForm
{
    Q_OBJECT
public:
    explicit TStaticForm(QWidget *parent = nullptr);

    QDateEdit *DateTimePicker1;     // 业务时间
    QDateEdit *DateTimePicker2;     // ==>>>
    QToolButton *SpeedButton6;      // 刷新
    QToolButton *SpeedButton1;      // 另存为
    QToolButton *SpeedButton2;      // 数据备份
    QToolButton *SpeedButton3;      // 移出数据 (hidden)
    QToolButton *SpeedButton7;      // 导出数据 (hidden)
    QToolButton *SpeedButton4;      // 导入数据 (hidden)
    QToolButton *SpeedButton5;      // 设定当前数据库 (hidden)
    QTabWidget *PageControl1;
    QWidget *TabSheet1;             // 消费单据
    DataGrid *dxDBGrid1;
    Dataset *ADOQuery1;
    QWidget *TabSheet2;             // 收款单据
    DataGrid *dxDBGrid2;
    Dataset *ADOQuery2;

public slots:
    void SpeedButton6Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton7Click();
    void SpeedButton4Click();
    void SpeedButton5Click();

private:
    void FormCreate();
    bool consumptionPage() const;
    GlobalInstance<TStaticForm> m_instance{StaticForm, this};
};
