/*
 * Runs a searchable list of bills with the lines of the current bill in a second grid, and a rules
 * object sets its title, optional columns, operator filter and reprint. The filter fields are
 * gathered into one BillSearchSql::Filter, the query made from it fills the bill grid, and the
 * current row's out_s_no then picks the lines or the receipt to preview. The constructor has to
 * create the queries, grids and filter fields before FormCreate writes into them.
 */
#include "BillList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "core/DataModule.h"
#include "core/ReceiptPrinter.h"
#include "platform/db/DbError.h"
#include "platform/ui/DateField.h"
#include "platform/ui/Dialogs.h"

namespace {

// Every reprint reaches the receipt printer here, and only here.
void previewReceipt(const QString &billNo, const ReceiptQuery &query, const ReceiptSetup &setup)
{
    ReceiptPrinter &printer = DataModule1->receiptPrinter();
    printer.OpenReceipt(billNo, query);
    // Template number 0 ends the job after the receipt is opened: no texts are set and no preview
    // appears.
    if (setup.templateNo == 0)
        return;
    // Texts and visibility are set before PreviewReceipt is called, so that the preview is drawn
    // with this bill's settings.
    for (const auto &[name, text] : setup.texts)
        printer.SetReceiptText(setup.templateNo, name, text);
    for (const auto &[name, shown] : setup.shown)
        printer.SetReceiptObjectVisible(setup.templateNo, name, shown);
    printer.PreviewReceipt(setup.templateNo);
}

}

BillListForm::BillListForm(const BillListRules &rules, QWidget *parent) : ListForm(true, parent), m_rules(rules)
{
    setWindowTitle(rules.caption);
    resize(1000, 640);
    ADOQuery1 = listQuery();
    // Amounts whatever the first row holds: on the embedded engine a column
    // worked out in the select takes the type of its first value, and a
    // transfer's is empty.
    for (const char *listed : {"ListAmount", "ListPrepaid", "ListPaid", "ListAddPaid", "ListThisPaid"})
        ADOQuery1->setFieldType(QLatin1String(listed), QMetaType::fromType<Money>());
    DBGrid1 = listGrid();
    ADOQuery2 = detailQuery();
    DBGrid2 = detailGrid();

    RzBitBtn15 = addToolButton(QStringLiteral("模糊检索"), QStyle::SP_FileDialogContentsView);
    RzBitBtn1 = addToolButton(QStringLiteral("打印本单"), QStyle::SP_FileDialogDetailedView);
    buildFilters();

    // The fields ListAmount to ListThisPaid are the ones typed as Money above, so renaming one
    // means changing both places and the select that yields it.
    QList<ListColumn> bills{
        {"out_s_no", "单据号码", 150},
        {"out_s_prepaid_no", rules.prepaidCaption, 140},
        {"out_s_type", "单据类型", 70},
        {"out_s_cust_no", "客户编码", 80},
        {"cust_name", "姓名", 80},
        {"out_s_readytime", "取件时间", 120, "yyyy-MM-dd HH:mm"},
        {"ListAmount", "业务金额", 80, "0.00", Summary::Sum},
        {"ListPrepaid", "本单预收款", 80, "0.00", Summary::Sum},
        {"ListPaid", "已收款", 80, "0.00", Summary::Sum},
        {"ListAddPaid", "追收款", 80, "0.00", Summary::Sum},
        {"ListThisPaid", "本次实际收款", 90, "0.00", Summary::Sum},
        {"BillOwed", "本单欠收", 80, "0.00", Summary::Sum},
        {"out_s_XP_No", "修片员", 60},
        {"out_s_KP_No", "扩片员", 60},
        {"HandleTime", "整理时间", 140, "yyyy-MM-dd HH:mm:ss"},
        {"out_s_empl_no", "开单人员", 70},
        {"out_s_time", "单据时间", 140, "yyyy-MM-dd HH:mm:ss"},
        {"out_s_memo", "单据备注", 160},
    };
    if (rules.siteColumn)
        bills.append({"Position", "站点", 80});
    setColumns(DBGrid1, bills);

    QList<ListColumn> lines{
        {"out_s_item_no", "服务项目序号", 90},
        {"out_s_good_no", "商品编码", 80},
        {"good_brand", "品牌", 80},
        {"good_name", "商品名称", 140},
        {"good_special", "规格型号", 100},
        {"good_costprice", "定价", 70, "0.00"},
        {"out_s_num", "数量", 60, "0.####"},   // an area to the four decimals it is stored with
        {"out_s_discount", "折扣", 60, "0.00"},
        {"out_s_price", "实际单价", 70, "0.00#"},
        {"out_s_amount", "小计", 80, "0.00"},
    };
    if (rules.scoreColumn)
        lines.append({"Score", "积分", 60});
    setColumns(DBGrid2, lines);

    connect(RzBitBtn15, &QToolButton::clicked, this, &BillListForm::RzBitBtn15Click);
    connect(RzBitBtn1, &QToolButton::clicked, this, &BillListForm::RzBitBtn1Click);
    // Qt emits clicked for the user's action but not for setChecked, so code that sets the box
    // starts no search.
    connect(CheckBox1, &QCheckBox::clicked, this, &BillListForm::CheckBox1Click);
    // Called last because it fills the date fields and the combo box that buildFilters made. It
    // runs no search, so opening the form does not load bills by itself.
    FormCreate();
}

void BillListForm::buildFilters()
{
    Edit1 = new QLineEdit;
    Edit2 = new QLineEdit;
    Edit3 = new QLineEdit;
    ComboBox1 = new QComboBox;
    ComboBox1->setEditable(true);
    // A kind can be typed freely, and pressing Enter does not add the typed text to the choices.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    CheckBox1 = new QCheckBox(QStringLiteral("有效"));
    CheckBox1->setChecked(true);
    DateTimePicker1 = new DateField;
    DateTimePicker2 = new DateField;
    DateTimePicker3 = new DateField;
    DateTimePicker4 = new DateField;

    // Puts two date fields into one widget, because addFilter takes a single editor for each
    // caption. Adding them to the row layout makes the box their parent.
    auto range = [](DateField *from, DateField *to) {
        auto *box = new QWidget;
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(from, 1);
        row->addWidget(new QLabel(QStringLiteral("至")));
        row->addWidget(to, 1);
        return box;
    };
    addFilter(0, 0, QStringLiteral("业务单据号"), Edit1);
    addFilter(0, 1, QStringLiteral("客户编码"), Edit2);
    addFilter(0, 2, QStringLiteral("操作员"), Edit3);
    // Laid in the order Tab walks them: the box ends the first row.
    filterLayout()->addWidget(CheckBox1, 0, 6);
    addFilter(1, 0, QStringLiteral("单据类型"), ComboBox1);
    addFilter(1, 1, QStringLiteral("业务时间"), range(DateTimePicker1, DateTimePicker2));
    addFilter(1, 2, QStringLiteral("取送时间"), range(DateTimePicker3, DateTimePicker4));

    // Without the operator rule the field stays in its place but disabled, and readFilter passes
    // an empty operator code.
    Edit3->setEnabled(m_rules.operatorFilter);
}

void BillListForm::FormCreate()
{
    try {
        // The range starts from the server's date, not this machine's clock, and ends a day later:
        // on 5 March it reads 5 to 6 March.
        const QDate today = DataModule1->GetServerTime().date();
        DateTimePicker1->setDate(today);
        DateTimePicker2->setDate(today.addDays(1));
        ComboBox1->addItems(BillSearchSql::kinds(DataModule1->db()));
        // Adding items to an empty combo box makes the first one current. Unless that is cleared,
        // its text would go into the search as the kind.
        ComboBox1->setCurrentIndex(-1);
        ComboBox1->setEditText(QString());
    } catch (const std::exception &e) {
        showError(errorText(e));
    }
}

void BillListForm::FormShow()
{
    if (m_rules.operatorFilter) {
        Edit3->setEnabled(true);
        // Each call puts the login code back, replacing what was typed in the field.
        Edit3->setText(DataModule1->LoginNo);
    }
}

// Returns false once the user has been told why, so the caller just stops. The filter may be
// partly filled by then and must not be used.
bool BillListForm::readFilter(BillSearchSql::Filter *f)
{
    // Both ends of the business time are required, while the pick-up dates below are passed on
    // even when empty.
    if (DateTimePicker1->isEmpty() || DateTimePicker2->isEmpty()) {
        Dialogs::showMessage(QStringLiteral("请输入业务时间范围"));
        DateTimePicker1->setFocus();
        return false;
    }
    try {
        f->from = DateTimePicker1->date();
        f->to = DateTimePicker2->date();
        f->readyFrom = DateTimePicker3->date();
        f->readyTo = DateTimePicker4->date();
        if (!DataModule1->isServiceOperator()) {
            const QDate start = BillSearchSql::limitedStart(f->from, BillSearchSql::newestBillTime(DataModule1->db()));
            // A start date moved by the limit is written back to the field, so the user sees the
            // range that is really searched.
            if (start != f->from) {
                f->from = start;
                DateTimePicker1->setDate(start);
            }
        }
    } catch (const std::exception &e) {
        showError(errorText(e));
        return false;
    }
    f->toNextMidnight = m_rules.toNextMidnight;
    f->number = Edit1->text();
    f->customer = Edit2->text();
    f->operatorCode = m_rules.operatorFilter ? Edit3->text() : QString();
    f->kind = ComboBox1->currentText();
    f->live = CheckBox1->isChecked();
    return true;
}

void BillListForm::RzBitBtn15Click()
{
    BillSearchSql::Filter filter;
    if (!readFilter(&filter))
        return;
    // Red text marks a list searched with the box unticked, and a default QColor carries no colour
    // of its own.
    DBGrid1->setTextColor(filter.live ? QColor() : QColor(Qt::red));
    const SqlQuery q = BillSearchSql::search(filter);
    if (!openList(q.sql, q.params))
        return;
    // Lines are loaded at once if the rules ask for it or exactly one bill was found. With five
    // bills and the rule off, this search loads none.
    if (m_rules.linesOfFirstBill || ADOQuery1->recordCount() == 1)
        ADOQuery1AfterScroll();
}

void BillListForm::ADOQuery1AfterScroll()
{
    // With no current bill the detail is closed, so the lines of an earlier bill do not stay on
    // view.
    if (!ADOQuery1->isOpen() || ADOQuery1->isEmpty()) {
        closeDetail();
        return;
    }
    const SqlQuery q = BillSearchSql::lines(ADOQuery1->asString(QStringLiteral("out_s_no")));
    openDetail(q.sql, q.params);
}

void BillListForm::CheckBox1Click()
{
    // The box has already changed when clicked arrives, so the new search reads the new state. It
    // goes through the same date checks as the search button.
    RzBitBtn15Click();
}

void BillListForm::RzBitBtn1Click()
{
    if (!ADOQuery1->isOpen() || ADOQuery1->isEmpty())
        return;
    const QString billNo = ADOQuery1->asString(QStringLiteral("out_s_no"));
    // The setup is read in full before the printer is touched, so a failure there opens no
    // receipt. Errors thrown by the printer calls are shown the same way.
    try {
        const ReceiptSetup setup =
            BillReprint::setup(DataModule1->db(), billNo, m_rules.reprint, DataModule1->UsePF != 0);
        previewReceipt(billNo, m_rules.reprint.query, setup);
    } catch (const std::exception &e) {
        showError(errorText(e));
    }
}
