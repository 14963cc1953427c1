#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolButton>
#include <QVector>

#include "PeriodEdit.h"
#include "StockReadSql.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/GlobalInstance.h"
#include "platform/ui/WindowBase.h"

class SiteBox;
class TStockStaticForm;
extern TStockStaticForm *StockStaticForm;

// "商品进销存合计", the goods ledger: one goods item's receipts and bills at
// the matching sites in a period, each with the running totals of everything
// the item received and issued up to its time.
class TStockStaticForm : public WindowBase
{
    Q_OBJECT
public:
    explicit TStockStaticForm(QWidget *parent = nullptr);

    // The entry other windows use: writes what is given (a null site keeps
    // the box as it is), runs the query and shows the window modally.
    static void ShowLedger(const QString &goodsNo, const QString &start, const QString &end,
                           const QString *site, QWidget *owner = nullptr);

    QToolButton *SpeedButton1;    // 查询
    QToolButton *SpeedButton2;    // 打印
    QLineEdit *Edit1;             // 商品编号
    PeriodEdit *RzMaskEdit1;      // 时间段
    PeriodEdit *RzMaskEdit2;      // 至
    QComboBox *ComboBox1;         // 站点
    DataGrid *dxDBGrid1;
    QStatusBar *StatusBar1;
    Dataset *ADOQuery1;

public slots:
    void SpeedButton1Click();
    void SpeedButton2Click();
    void DBGrid1DblClick();

protected:
    void FormShow() override;
    bool windowKey(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormCreate();
    void computeTotals(const StockReadSql::Totals &before);
    QVariant total(int row, int which) const;

    QVector<StockReadSql::Totals> m_totals;   // by dataset row
    bool m_narrow = false;                    // the columns at their narrow widths
    SiteBox *m_sites;             // ComboBox1
    QLabel *m_operator;
    QLabel *m_copyright;
    GlobalInstance<TStockStaticForm> m_instance{StockStaticForm, this};
};
