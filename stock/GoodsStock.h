#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

#include "PeriodEdit.h"
#include "StockReadSql.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/GlobalInstance.h"
#include "platform/ui/WindowBase.h"

class SiteBox;
class TGoodsStockForm;
extern TGoodsStockForm *GoodsStockForm;

// "库存统计": what each goods item holds at the matching sites, from the
// counters (all time) or from the documents of a period. Reads only.
class TGoodsStockForm : public WindowBase
{
    Q_OBJECT
public:
    explicit TGoodsStockForm(QWidget *parent = nullptr);

    QLineEdit *Edit2;             // 商品编码
    QLineEdit *Edit4;             // 商品名字
    QComboBox *ComboBox2;         // 商品类型
    QComboBox *ComboBox1;         // 站点
    QToolButton *SpeedButton6;    // 模糊查询
    QToolButton *SpeedButton7;    // 进销明细
    QToolButton *SpeedButton1;    // 查询打印
    QTabWidget *PageControl1;
    QWidget *TabSheet1;           // 所有时间范围
    DataGrid *dxDBGrid2;
    QWidget *TabSheet2;           // 时间段范围
    PeriodEdit *RzMaskEdit1;
    PeriodEdit *RzMaskEdit2;
    DataGrid *dxDBGrid1;
    Dataset *ADOQuery1;           // all time
    Dataset *ADOQuery2;           // the period's goods list

public slots:
    void SpeedButton6Click();
    void SpeedButton7Click();
    void SpeedButton1Click();

private:
    void FormCreate();
    QString sitePattern() const;
    QVariant periodSum(const QHash<QString, double> &sums, const Dataset &d, int row) const;

    SiteBox *m_sites;             // ComboBox1
    StockReadSql::PeriodSums m_sums;
    GlobalInstance<TGoodsStockForm> m_instance{GoodsStockForm, this};
};
