#pragma once

#include <QGroupBox>
#include <memory>

#include "platform/ui/GlobalInstance.h"
#include "ReceiptPrinter.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/WindowBase.h"

class Dataset;
class QListWidget;
class QPlainTextEdit;
class QLineEdit;
class QPushButton;
class QDoubleSpinBox;
class QSpinBox;
class QTabWidget;
class QTableView;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TableEditModel;

class TSystemSetForm;
extern TSystemSetForm *SystemSetForm;

// The settings window ("系统设置"), created at start-up and kept for the run.
// It shows the program's receipt printer, which lives without it.
class TSystemSetForm : public WindowBase
{
    Q_OBJECT
public:
    explicit TSystemSetForm(QWidget *parent = nullptr);

    // Panel1
    QToolButton *SpeedButton1;          // 保存
    QTabWidget *PageControl1;
    // TabSheet1 "站点信息"
    QLineEdit *Edit1;                   // 打头字母
    QLineEdit *Edit2;                   // 站点名称
    RadioGroup *RadioGroup2;            // 钱箱使用
    RadioGroup *RadioGroup6;            // 验证密码
    RadioGroup *RadioGroup3;            // 单号产生次序
    RadioGroup *RadioGroup4;            // 计算面积
    QSpinBox *RzNumericEdit5;           // 1积分消费额
    // TabSheet2 "报表设计"
    RadioGroup *RadioGroup1;            // 打印预览
    QPlainTextEdit *Memo1;              // 票据页眉
    QPlainTextEdit *Memo2;              // 票据页脚
    QSpinBox *RzNumericEdit1;           // 打印份数
    QPushButton *Button1;               // 报表设置
    // TabSheet3 "提醒设置"
    QSpinBox *RzNumericEdit3;           // 生日提醒 天数
    QSpinBox *RzNumericEdit4;           // 预收未整理提醒 天
    QSpinBox *RzNumericEdit2;           // 提醒频率 分钟
    RadioGroup *RadioGroup5;            // 是否提醒
    RadioGroup *RadioGroup7;            // 是否自动刷新
    // TabSheet4 "取件时间", on ADOQQJ
    QToolButton *RzBitBtn1;             // 新增
    QToolButton *RzBitBtn2;             // 保存
    QToolButton *RzBitBtn5;             // 删除
    QTableView *DBGrid1;
    Dataset *ADOQQJ;
    // TabSheet5 "顾客要求", on ADOQRequire
    QToolButton *RzBitBtn3;             // 新增
    QToolButton *RzBitBtn4;             // 保存
    QToolButton *RzBitBtn6;             // 删除
    QTableView *DBGrid2;
    Dataset *ADOQRequire;
    // TabSheet6 "默认设置"
    QDoubleSpinBox *RzNumericEdit6;     // 冲卷每个预收金额, money with its cents
    QLineEdit *Edit3;                   // 冲卷默认编号
    QLineEdit *Edit4;                   // 冲洗规格默认编号
    // TabSheet7 "数据清理"
    QListWidget *CheckListBox1;
    QToolButton *SpeedButton2;          // 清除
    // TabSheet8 "单价打印设置", on ADOQPrintPrice
    QTableView *dxDBGrid1;
    Dataset *ADOQPrintPrice;

    // The run's receipt printer, shown under the names the bill windows and
    // report windows have always used here.
    ReceiptPrinter &printer() const { return m_printer; }
    Report *frReport1, *frReport2, *frReport3, *frReport4, *frReport5, *frReport6, *frReport7, *frReport8,
        *frReport9, *frReport10;
    Report *frReportFree;
    Report *frReportDesign;
    Dataset *ADOQuery1;
    Dataset *ADOQuery2;
    Dataset *ADOQuery3;
    Dataset *ADOQuery4;
    Report *receipt(int templateNo) const { return m_printer.receipt(templateNo); }
    static QString receiptFile(int templateNo) { return ReceiptPrinter::receiptFile(templateNo); }
    void LoadReceiptTemplates() { m_printer.LoadReceiptTemplates(); }
    void OpenReceipt(const QString &billNo, const ReceiptQuery &query) { m_printer.OpenReceipt(billNo, query); }
    void SetReceiptText(int templateNo, const QString &objectName, const QString &text)
    {
        m_printer.SetReceiptText(templateNo, objectName, text);
    }
    void SetReceiptObjectVisible(int templateNo, const QString &objectName, bool visible)
    {
        m_printer.SetReceiptObjectVisible(templateNo, objectName, visible);
    }
    bool PrintReceipt(int templateNo, int copies) { return m_printer.PrintReceipt(templateNo, copies); }
    bool PreviewReceipt(int templateNo) { return m_printer.PreviewReceipt(templateNo); }

public slots:
    void SpeedButton1Click();
    void Button1Click();
    void RzBitBtn1Click();
    void RzBitBtn2Click();
    void RzBitBtn5Click();
    void RzBitBtn3Click();
    void RzBitBtn4Click();
    void RzBitBtn6Click();
    void SpeedButton2Click();

protected:
    void FormCreate();
    void FormShow() override;
    void FormClose();
    void done(int result) override;

private:
    void buildPanel1(QVBoxLayout *layout);
    void buildTabSheet1(QWidget *page);
    void buildTabSheet2(QWidget *page);
    void buildTabSheet3(QWidget *page);
    void buildTabSheet4(QWidget *page);
    void buildTabSheet5(QWidget *page);
    void buildTabSheet6(QWidget *page);
    void buildTabSheet7(QWidget *page);
    void buildTabSheet8(QWidget *page);
    QTableView *makeGrid(QWidget *page, TableEditModel *model);
    void showSettings();
    // Runs a grid action; its error goes to the application's error box.
    template<typename F> void gridAction(F &&action);

    ReceiptPrinter &m_printer;
    TableEditModel *m_presets = nullptr;
    TableEditModel *m_requires = nullptr;
    TableEditModel *m_printPrice = nullptr;

private:
    GlobalInstance<TSystemSetForm> m_instance{SystemSetForm, this};
};
