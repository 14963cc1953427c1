#pragma once

#include <QDate>
#include <QStringList>

#include "core/ListForm.h"
#include "platform/db/SqlConditions.h"
#include "platform/ui/GlobalInstance.h"

class QDateEdit;
class QListWidget;
class QToolButton;
class SqlDialect;
class TPhotoNumForm;
extern TPhotoNumForm *PhotoNumForm;

// Prints per day and goods item, counted on the lines of the live bills by
// the day of their work time (HandleTime): handed out or billed at the
// counter (门市片量), spoiled (废片数量) and produced by the workshop (车间数量).
namespace PrintCounts {

// The bill kinds whose lines are counter prints.
QStringList counterKinds();
// The goods types of the goods table, each once, in text order; the empty
// type is always counted and is not among them.
QStringList goodsTypes(Connection &db);
// One row per day from the earlier to the later date, both whole, and goods
// item of the empty type or one of the types, where one count is not 0:
// 日期 ("yyyy-MM-dd"), the goods columns, 门市片量, 废片数量, 车间数量 (empty
// when no line of the group was counted), in the order of day and goods.
SqlQuery query(const SqlDialect &dialect, const QDate &first, const QDate &second, const QStringList &types);

}

// "照片数量统计"
class TPhotoNumForm : public ListForm
{
    Q_OBJECT
public:
    explicit TPhotoNumForm(QWidget *parent = nullptr);

    QToolButton *SpeedButton1;            // 查询
    QToolButton *SpeedButton2;            // 导出
    QDateEdit *RzDateTimePicker1;         // 日期起始
    QDateEdit *RzDateTimePicker2;         // ＝＝》》
    QListWidget *CheckListBox1;           // goods types, ticked to be counted
    DataGrid *dxDBGrid1;
    Dataset *ADOQuery1;

public slots:
    void SpeedButton1Click();
    void SpeedButton2Click();

private:
    void FormCreate();
    GlobalInstance<TPhotoNumForm> m_instance{PhotoNumForm, this};
};
