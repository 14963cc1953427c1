/*
 * Builds the settings window and carries its values between the widgets and the database. The
 * constructor makes the datasets, then the pages that use them, then the connections, and ends in
 * FormCreate; FormShow later fills the grids and calls showSettings, so values given to the
 * widgets while building last only until that load succeeds. The plain settings travel as one
 * SystemSettings value, read in showSettings and written whole by SpeedButton1Click. The three
 * grids save apart from it, row by row, through their TableEditModel, with errors caught in
 * gridAction. Reports and receipt queries come from the printer in DataModule1, which must exist
 * before this window.
 */
#include "SystemSet.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QDoubleSpinBox>
#include <QSqlDatabase>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

#include "CustomerClass.h"
#include "DataClearing.h"
#include "DataModule.h"
#include "SystemSettings.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/report/ReportEditor.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TableEditModel.h"
#include "platform/ui/ToolBar.h"

// Null until the form is built; the form's m_instance member is constructed with this variable and
// the form's own address.
TSystemSetForm *SystemSetForm = nullptr;

namespace {

// A whole number shown with thousands separators, as the shop's staff read
// money. It takes whatever number the start-up reads, so a stored value is
// shown, and saved again, as the program runs on it.
QSpinBox *numericEdit(QWidget *parent, int value)
{
    auto *e = new QSpinBox(parent);
    // The range has to be widened before the value is set: a new QSpinBox accepts only 0 to 99, so
    // the 100 passed for RzNumericEdit5 would be cut to 99.
    e->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    e->setGroupSeparatorShown(true);
    e->setValue(value);
    e->setAlignment(Qt::AlignRight);
    e->setMinimumWidth(110);
    return e;
}

// An amount with its cents ("20.50"), and the third and fourth decimal
// money keeps where a value has them.
class MoneyEdit : public QDoubleSpinBox
{
public:
    explicit MoneyEdit(QWidget *parent) : QDoubleSpinBox(parent)
    {
        // Decimals come before the range and any value, because the box rounds both to the
        // decimals in force. With the default two, 0.1250 would lose its third digit as soon as it
        // was set.
        setDecimals(4);
        // Limit counts in money's smallest units and Scale is how many of them make one whole, so
        // the quotient is the largest whole amount the box accepts, in either sign.
        const double most = double(Money::Limit / Money::Scale);
        setRange(-most, most);
        setGroupSeparatorShown(true);
        setAlignment(Qt::AlignRight);
        setMinimumWidth(110);
    }
    Money money() const { return Money::fromDouble(value()); }
    void setMoney(Money m) { setValue(m.toDouble()); }

protected:
    // Trims only the displayed text; the value keeps its four decimals. Zeros are dropped from the
    // end while more than two digits follow the decimal point: 20.5 arrives as "20.5000" and
    // leaves as "20.50", 0.125 arrives as "0.1250" and leaves as "0.125". Point and zero are taken
    // from the box's locale, since the base class writes the text with them.
    QString textFromValue(double value) const override
    {
        QString text = QDoubleSpinBox::textFromValue(value);
        const QString point = locale().decimalPoint();
        const qsizetype at = text.lastIndexOf(point);
        // With no decimal point in the text, at is -1 and the loop is skipped, so the zeros of a
        // whole number such as 100 are never eaten.
        while (at >= 0 && text.size() - at - point.size() > 2 && text.endsWith(locale().zeroDigit()))
            text.chop(locale().zeroDigit().size());
        return text;
    }
};

// The order matters: indexOf and isFirst take item 0 as true, so 是 must stay first.
QStringList yesNo()
{
    return {QStringLiteral("是"), QStringLiteral("否")};
}

// The first item (是, 先) for 1, the second for 0.
int indexOf(bool on)
{
    return on ? 0 : 1;
}

// The inverse of indexOf: true is shown as item 0 and read back as true. Any other index,
// including one that means no choice, reads as false.
bool isFirst(const RadioGroup *group)
{
    return group->ItemIndex() == 0;
}

}

// The printer is held by reference and fetched from DataModule1 in the initializer list, so
// DataModule1 must be set before this constructor runs and the printer must outlive the form.
TSystemSetForm::TSystemSetForm(QWidget *parent) : WindowBase(parent), m_printer(DataModule1->receiptPrinter())
{
    setWindowTitle(QStringLiteral("系统设置"));
    resize(688, 363);

    Connection *db = &DataModule1->db();
    // The datasets must exist before the pages are built: buildTabSheet4, 5 and 8 hand these
    // pointers to their table models. As children of the form they are deleted with it.
    ADOQQJ = new Dataset(db, this);
    ADOQRequire = new Dataset(db, this);
    ADOQPrintPrice = new Dataset(db, this);
    // Addresses of the ten report members, so that one loop can fill them. Templates are numbered
    // from 1 and the array from 0: receipt(1) goes to frReport1 and receipt(10) to frReport10.
    Report **shown[] = {&frReport1, &frReport2, &frReport3, &frReport4, &frReport5,
                        &frReport6, &frReport7, &frReport8, &frReport9, &frReport10};
    for (int t = 1; t <= 10; ++t)
        *shown[t - 1] = m_printer.receipt(t);
    // Borrowed pointers: the printer's smart pointers keep ownership, so the form must not delete
    // these reports.
    frReportFree = m_printer.frReportFree.get();
    frReportDesign = m_printer.frReportDesign.get();
    ADOQuery1 = m_printer.ADOQuery1;
    ADOQuery2 = m_printer.ADOQuery2;
    ADOQuery3 = m_printer.ADOQuery3;
    ADOQuery4 = m_printer.ADOQuery4;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    buildPanel1(layout);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1, 1);
    // Captions, pages and the build calls below are matched by position alone. Index 6, for
    // instance, is 数据清理 and must go to buildTabSheet7; moving a caption means moving its build
    // call too.
    const char *const captions[] = {"站点信息", "报表设计", "提醒设置", "取件时间",
                                    "顾客要求", "默认设置", "数据清理", "单价打印设置"};
    QWidget *pages[8];
    for (int i = 0; i < 8; ++i) {
        pages[i] = new QWidget(PageControl1);
        PageControl1->addTab(pages[i], QString::fromUtf8(captions[i]));
    }
    buildTabSheet1(pages[0]);
    buildTabSheet2(pages[1]);
    buildTabSheet3(pages[2]);
    buildTabSheet4(pages[3]);
    buildTabSheet5(pages[4]);
    buildTabSheet6(pages[5]);
    buildTabSheet7(pages[6]);
    buildTabSheet8(pages[7]);

    // Connected only after all pages are built, because the button members have no value before
    // their build function assigns them. SpeedButton2 is missing here since buildTabSheet7
    // connects it itself.
    connect(SpeedButton1, &QToolButton::clicked, this, &TSystemSetForm::SpeedButton1Click);
    connect(Button1, &QPushButton::clicked, this, &TSystemSetForm::Button1Click);
    connect(RzBitBtn1, &QToolButton::clicked, this, &TSystemSetForm::RzBitBtn1Click);
    connect(RzBitBtn2, &QToolButton::clicked, this, &TSystemSetForm::RzBitBtn2Click);
    connect(RzBitBtn5, &QToolButton::clicked, this, &TSystemSetForm::RzBitBtn5Click);
    connect(RzBitBtn3, &QToolButton::clicked, this, &TSystemSetForm::RzBitBtn3Click);
    connect(RzBitBtn4, &QToolButton::clicked, this, &TSystemSetForm::RzBitBtn4Click);
    connect(RzBitBtn6, &QToolButton::clicked, this, &TSystemSetForm::RzBitBtn6Click);

    // Must come last: it fills CheckListBox1, made in buildTabSheet7, and selects a page of
    // PageControl1.
    FormCreate();
}

void TSystemSetForm::buildPanel1(QVBoxLayout *layout)
{
    // Every button here takes the focus: that closes a grid's open cell editor
    // first, so what was typed there is in the row the button posts.
    auto *bar = new ToolBar(this);
    SpeedButton1 = bar->add(QStringLiteral("保存"), ToolBar::TakesFocus::Yes);
    layout->addWidget(bar);
}

void TSystemSetForm::buildTabSheet1(QWidget *page)
{
    auto *site = new QGroupBox(QStringLiteral("站点设置"), page);
    auto *form = new QFormLayout(site);
    Edit1 = new QLineEdit(QStringLiteral("D"), site);
    Edit1->setMaxLength(10);
    Edit2 = new QLineEdit(QStringLiteral("分店1"), site);
    Edit2->setMaxLength(50);
    form->addRow(QStringLiteral("打头字母"), Edit1);
    form->addRow(QStringLiteral("站点名称"), Edit2);
    // Made in screen order, down the left column and then the right, so
    // that Enter walks the boxes as the eye reads them.
    auto *points = new QGroupBox(QStringLiteral("积分设置"), page);
    auto *pointsForm = new QFormLayout(points);
    RzNumericEdit5 = numericEdit(points, 100);
    pointsForm->addRow(QStringLiteral("1积分消费额"), RzNumericEdit5);
    RadioGroup2 = new RadioGroup(QStringLiteral("钱箱使用"), yesNo(), page);
    RadioGroup6 = new RadioGroup(QStringLiteral("验证密码"), yesNo(), page);
    RadioGroup3 = new RadioGroup(QStringLiteral("单号产生次序"), {QStringLiteral("先"), QStringLiteral("后")}, page);
    RadioGroup4 = new RadioGroup(QStringLiteral("计算面积"), yesNo(), page);

    auto *left = new QVBoxLayout;
    left->addWidget(site);
    left->addWidget(points);
    left->addStretch();
    auto *right = new QVBoxLayout;
    for (QWidget *w : {RadioGroup2, RadioGroup6, RadioGroup3, RadioGroup4})
        right->addWidget(w);
    right->addStretch();
    auto *layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
}

void TSystemSetForm::buildTabSheet2(QWidget *page)
{
    RadioGroup1 = new RadioGroup(QStringLiteral("打印预览"), yesNo(), page);
    auto *receipt = new QGroupBox(QStringLiteral("票据设置"), page);
    auto *grid = new QGridLayout(receipt);
    Memo1 = new QPlainTextEdit(receipt);
    Memo2 = new QPlainTextEdit(receipt);
    grid->addWidget(new QLabel(QStringLiteral("票据页眉"), receipt), 0, 0, Qt::AlignTop);
    grid->addWidget(Memo1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("票据页脚"), receipt), 1, 0, Qt::AlignTop);
    grid->addWidget(Memo2, 1, 1);
    auto *copies = new QGroupBox(QStringLiteral("打印份数"), page);
    auto *copiesLayout = new QHBoxLayout(copies);
    RzNumericEdit1 = numericEdit(copies, 1);
    copiesLayout->addWidget(RzNumericEdit1);
    copiesLayout->addStretch();
    Button1 = new QPushButton(QStringLiteral("报表设置"), page);
    Button1->setMinimumHeight(30);

    auto *right = new QVBoxLayout;
    right->addWidget(RadioGroup1);
    right->addWidget(copies);
    right->addWidget(Button1);
    right->addStretch();
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(receipt, 2);
    layout->addLayout(right, 1);
}

void TSystemSetForm::buildTabSheet3(QWidget *page)
{
    // Makes one titled box with a number and its unit, and stores the new spin box through edit.
    // The caller passes the address of a member, so RzNumericEdit3, 4 and 2 are assigned as a side
    // effect of building the left column.
    auto group = [page](const QString &caption, QSpinBox **edit, int value, const QString &unit) {
        auto *box = new QGroupBox(caption, page);
        auto *l = new QHBoxLayout(box);
        *edit = numericEdit(box, value);
        l->addWidget(*edit);
        l->addWidget(new QLabel(unit, box));
        l->addStretch();
        return box;
    };
    auto *left = new QVBoxLayout;
    left->addWidget(group(QStringLiteral("生日提醒"), &RzNumericEdit3, 10, QStringLiteral("天数")));
    left->addWidget(group(QStringLiteral("预收未整理提醒"), &RzNumericEdit4, 20, QStringLiteral("天")));
    left->addWidget(group(QStringLiteral("提醒频率"), &RzNumericEdit2, 30, QStringLiteral("分钟")));
    left->addStretch();
    RadioGroup5 = new RadioGroup(QStringLiteral("是否提醒"), yesNo(), page);
    // Item 1 is 否, so both reminders and refreshing stay off on screen until showSettings puts in
    // the stored choice.
    RadioGroup5->setItemIndex(1);
    RadioGroup7 = new RadioGroup(QStringLiteral("是否自动刷新"), yesNo(), page);
    RadioGroup7->setItemIndex(1);
    auto *right = new QVBoxLayout;
    right->addWidget(RadioGroup5);
    right->addWidget(RadioGroup7);
    right->addStretch();
    auto *layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
}

// Sets up a grid for any of the three table models. The model brings the columns and their widths;
// the grid brings single-row selection, the cell editors of GridDelegate and posting when a row is
// left.
QTableView *TSystemSetForm::makeGrid(QWidget *page, TableEditModel *model)
{
    auto *grid = new QTableView(page);
    // Setting the model gives the view its columns and a new selection model, so the widths and
    // the currentRowChanged connection below must follow it. A later setModel would leave that
    // connection on the old selection model.
    grid->setModel(model);
    grid->setItemDelegate(new GridDelegate(model, grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(24);
    grid->verticalHeader()->setFixedWidth(18);
    grid->setAlternatingRowColors(true);
    for (int c = 0; c < model->columns().size(); ++c)
        grid->setColumnWidth(c, model->columns()[c].width);
    grid->horizontalHeader()->setStretchLastSection(false);
    // Leaving an edited row posts it, as a data-aware grid does.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, model](const QModelIndex &current, const QModelIndex &previous) {
                // Posts only when the row being left is the one under edit. Going from row 2 to
                // row 3 while row 2 is edited posts it; if the edit is already on a new row 4 and
                // the cursor comes to it from row 1, previous is 1, not editRow, and the new row
                // is left open for typing.
                if (model->editing() && previous.isValid() && current.row() != previous.row()
                    && previous.row() == model->editRow())
                    gridAction([model] { model->post(); });
            });
    return grid;
}

void TSystemSetForm::buildTabSheet4(QWidget *page)
{
    auto *bar = new ToolBar(page);
    RzBitBtn1 = bar->add(QStringLiteral("新增"), ToolBar::TakesFocus::Yes);
    RzBitBtn2 = bar->add(QStringLiteral("保存"), ToolBar::TakesFocus::Yes);
    RzBitBtn5 = bar->add(QStringLiteral("删除"), ToolBar::TakesFocus::Yes);
    // The key is ID, and the time column bears the same name as the table. Column 0 is the number
    // of days, where RzBitBtn1Click opens the editor, so putting another column first changes
    // where typing starts. FormShow sorts the rows by SOrder.
    m_presets = new TableEditModel(
        ADOQQJ, QStringLiteral("selecttime"), QStringLiteral("ID"),
        {{QStringLiteral("selectdate"), QStringLiteral("天数（加）"), 80, EditGridColumn::Integer},
         {QStringLiteral("selecttime"), QStringLiteral("时间（定/加）"), 94, EditGridColumn::Time, 10},
         {QStringLiteral("describe"), QStringLiteral("描述"), 123, EditGridColumn::Text, 50},
         {QStringLiteral("type"), QStringLiteral("类型"), 80, EditGridColumn::Pick, 50,
          {QStringLiteral("定时"), QStringLiteral("加时")}},
         {QStringLiteral("SOrder"), QStringLiteral("显示顺序"), 80, EditGridColumn::Integer}},
        this);
    DBGrid1 = makeGrid(page, m_presets);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(bar);
    layout->addWidget(DBGrid1, 1);
}

void TSystemSetForm::buildTabSheet5(QWidget *page)
{
    auto *bar = new ToolBar(page);
    RzBitBtn3 = bar->add(QStringLiteral("新增"), ToolBar::TakesFocus::Yes);
    RzBitBtn4 = bar->add(QStringLiteral("保存"), ToolBar::TakesFocus::Yes);
    RzBitBtn6 = bar->add(QStringLiteral("删除"), ToolBar::TakesFocus::Yes);
    // Same pattern as the presets page, keyed by ID, with Rorder as the column FormShow sorts by.
    m_requires = new TableEditModel(ADOQRequire, QStringLiteral("Require"), QStringLiteral("ID"),
                                    {{QStringLiteral("Content"), QStringLiteral("要求"), 122, EditGridColumn::Text, 50},
                                     {QStringLiteral("type"), QStringLiteral("类型"), 99, EditGridColumn::Text, 50},
                                     {QStringLiteral("Rorder"), QStringLiteral("顺序"), 99, EditGridColumn::Integer}},
                                    this);
    DBGrid2 = makeGrid(page, m_requires);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(bar);
    layout->addWidget(DBGrid2, 1);
}

void TSystemSetForm::buildTabSheet6(QWidget *page)
{
    auto *box = new QGroupBox(QStringLiteral("预收默认值"), page);
    auto *form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    auto *money = new MoneyEdit(box);
    // fromUnits takes the smallest units, so 20 * Scale stands for 20.00.
    money->setMoney(Money::fromUnits(20 * Money::Scale));
    // The member is declared as a plain QDoubleSpinBox because MoneyEdit is known only in this
    // file. showSettings and SpeedButton1Click cast it back, so whatever is assigned here must be
    // a MoneyEdit.
    RzNumericEdit6 = money;
    Edit3 = new QLineEdit(QStringLiteral("135"), box);
    Edit3->setMaxLength(10);
    Edit4 = new QLineEdit(QStringLiteral("0135"), box);
    Edit4->setMaxLength(10);
    Edit3->setFixedWidth(120);
    Edit4->setFixedWidth(120);
    form->addRow(QStringLiteral("冲卷每个预收金额"), RzNumericEdit6);
    form->addRow(QStringLiteral("冲卷默认编号"), Edit3);
    form->addRow(QStringLiteral("冲洗规格默认编号"), Edit4);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(box);
    layout->addStretch();
}

void TSystemSetForm::buildTabSheet8(QWidget *page)
{
    // The class name itself is the key. syncMemberClasses adds and removes the rows at each show
    // and takes only names of up to LongestName characters, the same limit as the column has here.
    m_printPrice = new TableEditModel(ADOQPrintPrice, QStringLiteral("Club_master"), QStringLiteral("club_name"),
                                      {{QStringLiteral("club_name"), QStringLiteral("会员类别"), 160, EditGridColumn::Text,
                                        CustomerClass::LongestName},
                                       {QStringLiteral("PrintPrice"), QStringLiteral("是否显示单价"), 100, EditGridColumn::Check}},
                                      this);
    // The class names come from the customers; the page only says whether each prints prices.
    m_printPrice->setReadOnly(0, true);
    m_printPrice->setPostChecksAtOnce(true);
    dxDBGrid1 = makeGrid(page, m_printPrice);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(dxDBGrid1);
}

// Errors have to stop here because these actions run inside Qt signal handlers, and an exception
// must not pass through Qt's event loop. The template body lives in this file, so only code in
// this file can call it.
template<typename F> void TSystemSetForm::gridAction(F &&action)
{
    try {
        action();
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
    }
}

// Collects the names of clearable tables and views and lists them with check boxes. Runs once,
// from the constructor, so a table created later does not appear until the next start.
void TSystemSetForm::FormCreate()
{
    // The templates were loaded when the printer was made, before this window.
    if (DataModule1->ADOConnection1) {
        try {
            QStringList names;
            const QSqlDatabase database = DataModule1->db().database();
            for (const QString &name : database.tables(QSql::Tables) + database.tables(QSql::Views)) {
                // The embedded engine lists its own bookkeeping as a table, and
                // the program's own is no test data either.
                if (!name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) && DataClearing::clearable(name))
                    names << name;
            }
            // Assigned only after the whole list has been read; if reading throws, TableNames
            // keeps what it held and the list below is filled from that.
            DataModule1->TableNames = names;
        } catch (const std::exception &e) {
            Dialogs::applicationError(errorText(e));
        }
        CheckListBox1->clear();
        // Row i of the list must stay name i of TableNames: SpeedButton2Click goes back from a
        // ticked row to the engine's spelling by this index. Sorting or filtering the list alone
        // would make it clear the wrong tables.
        for (const QString &name : DataModule1->TableNames) {
            auto *item = new QListWidgetItem(name.toUpper(), CheckListBox1);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    PageControl1->setCurrentIndex(0);
}

// Reloads everything from the database, so unsaved changes from an earlier showing are replaced.
// The steps share one try: the first failure is reported and the rest are skipped, leaving the
// later widgets as they were.
void TSystemSetForm::FormShow()
{
    try {
        // Goes before the Club_master query, so that the grid already has a row for each class it
        // just added and none for those it removed.
        syncMemberClasses(DataModule1->db());
        DataModule1->OpenQuery(QStringLiteral("select * from Club_master"), ADOQPrintPrice);
        ADOQRequire->close();
        DataModule1->OpenQuery(QStringLiteral("select * from Require order by Rorder"), ADOQRequire);
        ADOQQJ->close();
        DataModule1->OpenQuery(QStringLiteral("select * from selecttime Order by Sorder"), ADOQQJ);
        showSettings();
        LoadReceiptTemplates();
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
    }
    PageControl1->setCurrentIndex(0);
}

// Only Head and Position are looked up by ComputerNo; the other settings are stored by key alone
// and so are shared by all counters on this database.
void TSystemSetForm::showSettings()
{
    const SystemSettings s = SystemSettings::read(DataModule1->db(), DataModule1->ComputerNo);
    Edit1->setText(s.Head);
    Edit2->setText(s.Position);
    RadioGroup2->setItemIndex(indexOf(s.UseCashBox));
    RadioGroup6->setItemIndex(indexOf(s.ConfirmCode));
    RadioGroup3->setItemIndex(indexOf(s.NOOrder));
    RadioGroup4->setItemIndex(indexOf(s.UsePF));
    RzNumericEdit5->setValue(s.JF);
    RadioGroup1->setItemIndex(indexOf(s.Preview));
    Memo1->setPlainText(s.PJHead);
    Memo2->setPlainText(s.PJTail);
    RzNumericEdit1->setValue(s.Copy);
    RzNumericEdit3->setValue(s.BirthdayRemind);
    RzNumericEdit4->setValue(s.ZLRemind);
    RzNumericEdit2->setValue(s.RemindFrequency);
    RadioGroup5->setItemIndex(indexOf(s.Remind));
    RadioGroup7->setItemIndex(indexOf(s.Refresh));
    static_cast<MoneyEdit *>(RzNumericEdit6)->setMoney(s.DefaultJE);
    Edit3->setText(s.DefaultJJ);
    Edit4->setText(s.DefaultCXGG);
    // Comes after the widgets are filled, so the values the message asks to check are already in
    // place. Each entry names a setting whose stored text differs from the value the start-up
    // makes of it.
    if (!s.unreadable.isEmpty())
        Dialogs::messageBox(QStringLiteral("以下设置的值无法读取，程序启动时改用了默认值：\n") + s.unreadable.join(QLatin1Char('\n'))
                                + QStringLiteral("\n请核对本窗口中的设置后点“保存”。"),
                            QStringLiteral("警告"), QMessageBox::Ok, QMessageBox::Warning);
}

// Saves in two stages: the settings in one database transaction, then the header and footer in the
// receipt template files. If the second stage fails, the first is already committed; the error is
// shown and the success message is not.
void TSystemSetForm::SpeedButton1Click()
{
    // Bills are numbered by the letter and booked to the site: without
    // either, this counter's bills would belong to no counter.
    const struct { QLineEdit *edit; const char *message; } required[] = {
        {Edit1, "打头字母不能为空！"}, {Edit2, "站点名称不能为空！"}};
    for (const auto &r : required) {
        // Trimmed because save trims as well: a Head of three spaces would be stored empty.
        if (r.edit->text().trimmed().isEmpty()) {
            PageControl1->setCurrentIndex(0);
            Dialogs::showMessage(QString::fromUtf8(r.message));
            r.edit->setFocus();
            return;
        }
    }
    // Starts from a fresh value, not from the stored one, and save rewrites the row of every
    // setting that has a field here. A new setting must therefore be copied below too, or each
    // save would replace it with the field's initial value.
    SystemSettings s;
    s.Head = Edit1->text();
    s.Position = Edit2->text();
    s.UseCashBox = isFirst(RadioGroup2);
    s.ConfirmCode = isFirst(RadioGroup6);
    s.NOOrder = isFirst(RadioGroup3);
    s.UsePF = isFirst(RadioGroup4);
    s.JF = RzNumericEdit5->value();
    s.Preview = isFirst(RadioGroup1);
    s.PJHead = Memo1->toPlainText();
    s.PJTail = Memo2->toPlainText();
    s.Copy = RzNumericEdit1->value();
    s.BirthdayRemind = RzNumericEdit3->value();
    s.ZLRemind = RzNumericEdit4->value();
    s.RemindFrequency = RzNumericEdit2->value();
    s.Remind = isFirst(RadioGroup5);
    s.Refresh = isFirst(RadioGroup7);
    s.DefaultJE = static_cast<MoneyEdit *>(RzNumericEdit6)->money();
    s.DefaultJJ = Edit3->text();
    s.DefaultCXGG = Edit4->text();
    try {
        SystemSettings::save(DataModule1->db(), DataModule1->ComputerNo, s);
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
        return;
    }
    try {
        // Returns the paths it rewrote, in the order of their SysNo; blank names and files that do
        // not exist are left out. With an empty list the design report keeps what it has.
        const QStringList written =
            stampReceiptHeader(DataModule1->db(), DataModule1->programFolder(), Memo1->toPlainText(), Memo2->toPlainText());
        // The designer holds the template processed last, as it was written.
        if (!written.isEmpty())
            frReportDesign->loadFromFile(written.last());
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
        return;
    }
    Dialogs::showMessage(QStringLiteral("设置成功."));
}

// Opens the editor on the report the printer shares as frReportDesign. A missing file makes
// loadFromFile return false and an unreadable one throws; both are reported, and the editor opens
// all the same.
void TSystemSetForm::Button1Click()
{
    // Before any save of this run the design report holds nothing: the
    // editor then starts on the receipt the counter prints most.
    if (frReportDesign->fileName().isEmpty()) {
        const QString file = QStringLiteral("Report/") + receiptFile(1);
        try {
            // Said before the editor opens blank, so nobody takes the blank
            // page for the shop's receipt.
            if (!frReportDesign->loadFromFile(DataModule1->programFolder().path(file)))
                Dialogs::warning(QStringLiteral("报表模板文件不存在：%1").arg(file));
        } catch (const ReportError &e) {
            Dialogs::error(QStringLiteral("报表模板无法读取：") + e.message());
        }
    }
    // Lives on the stack: execModal returns only when the editor is closed, and the editor is then
    // destroyed while the design report stays.
    ReportEditor editor(frReportDesign, DataModule1->programFolder().path(QStringLiteral("Report")), this);
    Dialogs::execModal(&editor);
}

// Appends a row, makes it current and opens its first cell for typing. All three steps sit in
// gridAction, so if append throws, the cursor stays where it was.
void TSystemSetForm::RzBitBtn1Click()
{
    gridAction([this] {
        const int row = m_presets->append();
        DBGrid1->setCurrentIndex(m_presets->index(row, 0));
        DBGrid1->edit(m_presets->index(row, 0));
    });
}

void TSystemSetForm::RzBitBtn2Click()
{
    gridAction([this] { m_presets->post(); });
}

void TSystemSetForm::RzBitBtn5Click()
{
    gridAction([this] { m_presets->remove(DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : 0); });
}

// Like RzBitBtn1Click, but the new row is only made current; no cell editor is opened.
void TSystemSetForm::RzBitBtn3Click()
{
    gridAction([this] {
        const int row = m_requires->append();
        DBGrid2->setCurrentIndex(m_requires->index(row, 0));
    });
}

void TSystemSetForm::RzBitBtn4Click()
{
    gridAction([this] { m_requires->post(); });
}

void TSystemSetForm::RzBitBtn6Click()
{
    gridAction([this] { m_requires->remove(DBGrid2->currentIndex().isValid() ? DBGrid2->currentIndex().row() : 0); });
}

// Covers the price grid alone; the other two grids post through their save buttons or when the row
// is left.
void TSystemSetForm::FormClose()
{
    // An edit of an existing member class is posted; a half-typed new row is not.
    if (m_printPrice->editing())
        gridAction([this] { m_printPrice->post(); });
}

// The pending edit is posted before the base class ends the dialog. A failed post is reported by
// gridAction and does not keep the window open.
void TSystemSetForm::done(int result)
{
    FormClose();
    WindowBase::done(result);
}
