#pragma once

#include <QDateTime>

#include "ReportControls.h"
#include "core/ListForm.h"
#include "platform/ui/GlobalInstance.h"

class QLineEdit;
class QToolButton;
class TGroupStaticForm;
extern TGroupStaticForm *GroupStaticForm;

// Every live bill of a range with its quantity and amount per goods type, the
// types being those of the goods table at the moment of the query.
namespace GoodsTypeStatistics {
// The goods types of the goods table, each once, in text order; goods
// without a type make no column.
QStringList types(Connection &db);
// Opens the rows of the bills from the start up to and including the end:
// 单号 预收单号 客户卡号 姓名 单据类型, a 数量 and a 金额 column per type,
// 总数 总额 本单收款 欠收 业务时间 操作员. The type texts never enter SQL.
// A transfer's "调出" half shows its quantities and no money: it sold nothing.
void open(Dataset &rows, const QDateTime &from, const QDateTime &to);
}

// "经营分组统计"
class TGroupStaticForm : public ListForm
{
    Q_OBJECT
public:
    explicit TGroupStaticForm(QWidget *parent = nullptr);

    QToolButton *SpeedButton1;   // 查询
    QToolButton *SpeedButton2;   // 导出
    QLineEdit *RzMaskEdit1;      // 时间起始
    QLineEdit *RzMaskEdit2;
    DataGrid *dxDBGrid1;
    Dataset *ADOQuery1;

public slots:
    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    void FormShow() override;

private:
    void FormCreate();
    ReportControls::ClockDefaults m_clock;
    GlobalInstance<TGroupStaticForm> m_instance{GroupStaticForm, this};
};
