#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include "core/BillReprint.h"
#include "core/BillSearchSql.h"
#include "core/ListForm.h"

class DateField;

// Where the twins of the bill list differ.
struct BillListRules
{
    QString caption;
    const char *prepaidCaption;        // caption of the continued bill's number
    bool operatorFilter = false;       // the operator filter is offered, preset to the login at each showing
    bool toNextMidnight = false;       // the business time's range ends at the midnight after its last day, inclusive
    bool siteColumn = false;           // the list shows the bill's site
    bool scoreColumn = false;          // the lines show their points
    // After a search the lines show the first bill's, or stay as they were
    // unless exactly one bill was found.
    bool linesOfFirstBill = false;
    ReprintOptions reprint;
};

// The bill list screen the search and the void windows share: filters over
// the bills, the bills found with footers over their money, the lines of the
// current bill, and its reprint in the preview.
class BillListForm : public ListForm
{
    Q_OBJECT
public:
    // Panel1
    QToolButton *RzBitBtn15;        // 模糊检索
    QToolButton *RzBitBtn1;         // 打印本单
    // the filters
    QLineEdit *Edit1;               // 业务单据号
    QLineEdit *Edit2;               // 客户编码
    QLineEdit *Edit3;               // 操作员
    QComboBox *ComboBox1;           // 单据类型
    QCheckBox *CheckBox1;           // 有效
    DateField *DateTimePicker1;     // 业务时间 from
    DateField *DateTimePicker2;     // 业务时间 to
    DateField *DateTimePicker3;     // 取送时间 from
    DateField *DateTimePicker4;     // 取送时间 to
    // the bills and the lines of the current one
    Dataset *ADOQuery1;
    DataGrid *DBGrid1;
    Dataset *ADOQuery2;
    DataGrid *DBGrid2;

    const BillListRules &rules() const { return m_rules; }

public slots:
    void RzBitBtn15Click();
    void RzBitBtn1Click();
    virtual void CheckBox1Click();
    void ADOQuery1AfterScroll();

protected:
    BillListForm(const BillListRules &rules, QWidget *parent);

    void FormCreate();
    void FormShow() override;
    void listRowChanged() override { ADOQuery1AfterScroll(); }

private:
    void buildFilters();
    // Reads the filters; false when the search cannot run (the reason told).
    bool readFilter(BillSearchSql::Filter *filter);

    BillListRules m_rules;
};
