/*
 * Runs a stock bill window whose entry page and query page work on the same two datasets:
 * ADOQuery1 holds the headers, ADOQuery2 the lines of a document. StockBillRules sets the
 * captions, the kind and the fields on view, so one class serves windows with and without a
 * supplier. SetBillMode() switches the controls between entry and browsing; New and Modify lead
 * into entry, Cancel and closing lead out of it. A move in ADOQuery1 reaches ADOQuery1AfterScroll
 * and headerShown() by signal, and m_loadingSuspended is raised while the code itself appends to
 * or closes the datasets.
 */
#include "StockBillFrame.h"
#include "StockBillParts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QSplitter>
#include <QVBoxLayout>

#include "core/DataModule.h"
#include "core/ItemNumbers.h"
#include "masterdata/LookupDialogs.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/DateField.h"
#include "platform/ui/Dialogs.h"

using namespace StockBillParts;

namespace {

// A mode is its text: SetBillMode() compares these strings, and ModifyMode also goes into the
// refusal messages as the name of the action.
const QString NewMode = QStringLiteral("新增帐单");
const QString CancelMode = QStringLiteral("取消");

// One column of the line grids on both pages. A null format is allowed and becomes an empty string
// through QLatin1String.
struct LineColumn
{
    const char *field;
    QString caption;
    int width;
    const char *format;
};

// The lines as both pages show them: narrow enough that 小计 is in view in
// the window at its smallest, 800 pixels wide.
QList<LineColumn> lineColumns(const StockBillRules &rules)
{
    // The widths add up to 730 pixels. What is left of the 800 has to hold the margins and the
    // grid's own edges, so widening one column means narrowing another.
    return {
        {"in_s_item_no", rules.itemNoCaption, 80, nullptr},
        {"in_s_good_no", QStringLiteral("商品编码"), 84, nullptr},
        {"good_brand", QStringLiteral("品牌"), 64, nullptr},
        {"good_name", QStringLiteral("商品名称"), 110, nullptr},
        {"goodspecial", QStringLiteral("规格型号"), 72, nullptr},
        {"in_good_price", QStringLiteral("定价"), 60, "0.00"},
        {"in_s_num", QStringLiteral("数量"), 50, "0.###"},
        {"in_s_discount", rules.discountCaption, 64, "0.00"},
        {"in_s_price", QStringLiteral("实际单价"), 70, "0.000"},
        {"in_s_amount", QStringLiteral("小计"), 76, "0.00"},
    };
}

QLabel *label(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

}

// The order matters: the datasets and their calculated fields come first because the pages bind to
// them, then the pages, then the connections that need their widgets. The header is opened last,
// when the signals it sends are already connected.
TStockBillFrame::TStockBillFrame(const StockBillRules &rules, QWidget *parent) : WindowBase(parent), m_rules(rules)
{
    setFont(QFont(QStringLiteral("宋体"), 9));
    resize(800, 572);
    openMaximised();
    setWindowTitle(m_rules.caption);
    ADOQuery1 = new Dataset(&db(), this);
    ADOQuery1->setUpdateTable(QStringLiteral("in_stock"), {QStringLiteral("in_s_no")});
    ADOQuery2 = new Dataset(&db(), this);
    // Changes to the lines are held in the dataset's cache during entry instead of going to the
    // table one by one.
    ADOQuery2->setCachedUpdates(true);
    Publicquery = new Dataset(&db(), this);
    declareFields();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    PageControl1 = new QTabWidget(this);
    PageControl1->setDocumentMode(true);
    TabSheet1 = buildEntry();
    TabSheet2 = buildQuery();
    PageControl1->addTab(TabSheet1, m_rules.entryPage);
    PageControl1->addTab(TabSheet2, m_rules.queryPage);
    layout->addWidget(PageControl1);

    connect(RzBitBtn7, &QPushButton::clicked, this, &TStockBillFrame::RzBitBtn7Click);
    connect(RzBitBtn8, &QPushButton::clicked, this, &TStockBillFrame::RzBitBtn8Click);
    connect(RzBitBtn17, &QPushButton::clicked, this, &TStockBillFrame::RzBitBtn17Click);
    connect(RzBitBtn12, &QPushButton::clicked, this, &TStockBillFrame::RzBitBtn12Click);
    connect(RzBitBtn11, &QPushButton::clicked, this, &TStockBillFrame::RzBitBtn11Click);
    connect(RzBitBtn9, &QPushButton::clicked, this, &TStockBillFrame::RzBitBtn9Click);
    connect(RzBitBtn10, &QPushButton::clicked, this, &TStockBillFrame::RzBitBtn10Click);
    connect(RzBitBtn14, &QPushButton::clicked, this, &TStockBillFrame::RzBitBtn14Click);
    connect(RzBitBtn5, &QPushButton::clicked, this, &TStockBillFrame::RzBitBtn5Click);
    connect(RzBitBtn6, &QPushButton::clicked, this, &TStockBillFrame::RzBitBtn6Click);
    connect(RzBitBtn15, &QPushButton::clicked, this, &TStockBillFrame::RzBitBtn15Click);
    connect(RzDBButtonEdit1, &DBButtonEdit::buttonClicked, this, &TStockBillFrame::RzDBButtonEdit1ButtonClick);
    connect(DBGrid1, &DBGrid::editButtonClick, this, &TStockBillFrame::DBGrid1EditButtonClick);
    connect(ADOQuery2, &Dataset::newRecord, this, &TStockBillFrame::ADOQuery2NewRecord);
    // m_unpriced holds the item numbers of lines whose goods or discount changed after their price
    // was last set. Changing the discount of item 00002 puts it in, setting its in_s_price takes
    // it out, and another change of discount puts it in again. A negative column names no single
    // field and is passed over.
    connect(ADOQuery2, &Dataset::valueChanged, this, [this](int row, int column) {
        if (column < 0)
            return;
        const QString item = ADOQuery2->valueAt(row, ADOQuery2->fieldIndex(QStringLiteral("in_s_item_no"))).toString();
        if (column == ADOQuery2->fieldIndex(QStringLiteral("in_s_good_no"))
            || column == ADOQuery2->fieldIndex(QStringLiteral("in_s_discount")))
            m_unpriced.insert(item);
        else if (column == ADOQuery2->fieldIndex(QStringLiteral("in_s_price")))
            m_unpriced.remove(item);
    });
    // Item numbers repeat from one document to the next, so marks left from the lines before would
    // fall on the wrong ones.
    connect(ADOQuery2, &Dataset::opened, this, [this] { m_unpriced.clear(); });
    // Qt calls slots in the order they were connected, so ADOQuery1AfterScroll has finished when
    // headerShown() runs for the same move.
    connect(ADOQuery1, &Dataset::currentChanged, this, &TStockBillFrame::ADOQuery1AfterScroll);
    connect(ADOQuery1, &Dataset::currentChanged, this, [this] { headerShown(); });
    connect(dxDBGrid1, &DataGrid::doubleClicked, this, &TStockBillFrame::dxDBGrid1DblClick);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TStockBillFrame::PageControl1Change);
    connect(DBEdit6, &QLineEdit::editingFinished, this, &TStockBillFrame::DBEdit6Exit);
    if (m_rules.memoAlwaysOpen) {
        // Typing in the memo of a shown document starts its modification.
        connect(DBEdit4, &QLineEdit::textEdited, this, [this](const QString &text) {
            // textEdited is sent for typing only, so filling the box from a record does not get
            // here. During entry the header is being edited already, and with no document shown
            // there is nothing to modify.
            if (inEntry() || !shown())
                return;
            if (refuseDeleted() || refuseOtherKind(ModifyMode)) {
                // The refused characters already stand in the box; refreshing the link brings back
                // the memo of the record.
                DBEdit4->link().refresh();
                return;
            }
            ADOQuery1->edit();
            ADOQuery1->setValue(QStringLiteral("in_s_memo"), text);
        });
    }

    // The date edits start at today and tomorrow by the server's clock.
    try {
        const QDate today = DataModule1->GetServerTime().date();
        RzDateTimeEdit1->setDate(today);
        RzDateTimeEdit2->setDate(today.addDays(1));
        DBComboBox1->setOfferedItems(InStockSql::receiptSites(db()));
        // This gives New an open dataset to append to. When it is not reached because of an error,
        // RzBitBtn7Click() opens the header itself.
        openHeader(InStockSql::none());
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
    }
    // Standing outside the try block, this sets the buttons even when the database could not be
    // read. The window is not visible yet, so the focus is left to FormShow().
    SetBillMode(CancelMode);
}

Connection &TStockBillFrame::db() const
{
    return DataModule1->db();
}

// Must run before the pages are built, since DBEdit3 and the grids refer to the calculated fields
// by name.
void TStockBillFrame::declareFields()
{
    for (const char *f : {"in_s_amount", "in_s_paid", "in_s_prepaid", "in_s_addpaid", "in_s_thispaid", "in_s_unpaid"})
        ADOQuery1->setFieldType(QLatin1String(f), QMetaType::fromType<Money>());
    for (const char *f : {"in_s_time", "DeleteTime"})
        ADOQuery1->setFieldType(QLatin1String(f), QMetaType::fromType<QDateTime>());
    ADOQuery1->addCalculatedField(QStringLiteral("SupplyName"), QMetaType::fromType<QString>(),
                                  [this](const Dataset &d, int row) {
                                      return QVariant(supplierName(
                                          d.valueAt(row, d.fieldIndex(QStringLiteral("in_s_supp_no"))).toString()));
                                  });

    for (const char *f : {"in_s_num", "in_s_discount"})
        ADOQuery2->setFieldType(QLatin1String(f), QMetaType::fromType<double>());
    for (const char *f : {"in_s_price", "in_s_amount"})
        ADOQuery2->setFieldType(QLatin1String(f), QMetaType::fromType<Money>());
    // Goods columns shown beside the code are looked up, never stored.
    const auto lookup = [this](const char *name, QMetaType type, QVariant (*pick)(const Goods &)) {
        // pick is copied into the closure as a plain function pointer, because the dataset calls
        // it long after this function has returned. Goods that are not found give an empty value,
        // so the row is still shown.
        ADOQuery2->addCalculatedField(QLatin1String(name), type, [this, pick](const Dataset &d, int row) {
            const Goods *g = shownGoods(d.valueAt(row, d.fieldIndex(QStringLiteral("in_s_good_no"))).toString());
            return g ? pick(*g) : QVariant();
        });
    };
    const QMetaType text = QMetaType::fromType<QString>();
    lookup("good_brand", text, [](const Goods &g) { return QVariant(g.brand); });
    lookup("good_name", text, [](const Goods &g) { return QVariant(g.name); });
    lookup("goodspecial", text, [](const Goods &g) { return QVariant(g.special); });
    lookup("in_good_price", QMetaType::fromType<double>(), [](const Goods &g) { return g.listPrice; });
}

// Answers from m_goods and reads good_master only on a miss. An unknown code gives null and is not
// stored, so goods added to the master later are found at the next call. The pointer leads into
// m_goods: use it before looking up another code, as an insertion may move the entries. A failed
// query throws DbError; shownGoods() is the variant that does not.
const TStockBillFrame::Goods *TStockBillFrame::goods(const QString &code) const
{
    if (code.isEmpty())
        return nullptr;
    auto it = m_goods.constFind(code);
    if (it == m_goods.constEnd()) {
        Dataset row(&db());
        row.open(QStringLiteral("select good_brand, good_name, good_special, good_costprice from good_master "
                                "where good_no = ?"),
                 {code});
        if (row.isEmpty())
            return nullptr;
        it = m_goods.insert(code, {row.asString(QStringLiteral("good_brand")), row.asString(QStringLiteral("good_name")),
                                   row.asString(QStringLiteral("good_special")),
                                   row.value(QStringLiteral("good_costprice"))});
    }
    return &*it;
}

// For the calculated columns, where a failed query should leave a cell empty and not throw out of
// the calculation of a field.
const TStockBillFrame::Goods *TStockBillFrame::shownGoods(const QString &code) const
{
    try {
        return goods(code);
    } catch (const DbError &) {
        return nullptr;   // the entry that asked for the goods tells the failure
    }
}

// Kept in m_suppliers because the header list asks for a name for each row. Unlike goods(), this
// stores an empty result as well, whether the code is unknown or the query failed, so a code is
// not queried again while its entry stays.
QString TStockBillFrame::supplierName(const QString &code) const
{
    if (code.isEmpty())
        return {};
    auto it = m_suppliers.constFind(code);
    if (it == m_suppliers.constEnd()) {
        QVariant name;
        try {
            name = db().scalar(QStringLiteral("select supp_name from supply_master where supp_no = ?"), {code});
        } catch (const DbError &) {
        }
        it = m_suppliers.insert(code, name.toString());
    }
    return *it;
}

// --- layout ---

QWidget *TStockBillFrame::buildEntry()
{
    auto *page = new QWidget(PageControl1);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(6);

    auto *bar = new QHBoxLayout;
    auto button = [page, bar](const QString &caption) {
        auto *b = new QPushButton(caption, page);
        b->setMinimumSize(76, 28);
        // Reached by Tab and pressed with Enter or Space, so the window is
        // worked without the mouse; a click leaves the focus where it was,
        // in the cell being typed. None is the dialog's default: Enter in a
        // field is the field's.
        b->setFocusPolicy(Qt::TabFocus);
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    RzBitBtn7 = button(QStringLiteral("新增帐单"));
    RzBitBtn8 = button(QStringLiteral("删除帐单"));
    RzBitBtn17 = button(QStringLiteral("修改"));
    RzBitBtn12 = button(QStringLiteral("保存"));
    RzBitBtn11 = button(QStringLiteral("取消"));
    RzBitBtn9 = button(QStringLiteral("上单"));
    RzBitBtn10 = button(QStringLiteral("下单"));
    RzBitBtn14 = button(QStringLiteral("退出"));
    bar->addStretch();
    column->addLayout(bar);

    auto *panel = new QWidget(page);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    auto bound = [this, panel](const char *field) {
        auto *e = new DBEdit(panel);
        // Bound boxes follow the current record of ADOQuery1, so stepping through the documents
        // fills them without further code.
        e->bind(ADOQuery1, QLatin1String(field));
        return e;
    };
    DBEdit1 = bound("in_s_no");
    DBEdit1->setEnabled(false);
    DBEdit1->setStyleSheet(QStringLiteral("QLineEdit { background: #c8f0c8; }"));
    RzDBButtonEdit1 = new DBButtonEdit(panel);
    RzDBButtonEdit1->bind(ADOQuery1, QStringLiteral("in_s_supp_no"));
    RzDBButtonEdit1->setMaxLength(10);
    DBEdit3 = bound("SupplyName");
    DBEdit3->setEnabled(false);
    DBEdit9 = bound("in_s_amount");
    DBEdit9->setEnabled(false);
    DBEdit5 = bound("in_s_empl_no");
    DBEdit5->setEnabled(false);
    // Stamped by New, never typed: greyed like the other stamped boxes (a
    // bound box opens itself for typing while its record is edited).
    DBEdit2 = bound("in_s_time");
    DBEdit2->setEnabled(false);
    DBEdit6 = bound("in_s_thispaid");
    DBEdit4 = bound("in_s_memo");
    DBEdit4->setMaxLength(50);
    for (DBEdit *money : {DBEdit9, DBEdit6}) {
        money->setDisplayFormat(QStringLiteral("0.00"));
        money->setAlignment(Qt::AlignRight);
    }
    DBComboBox1 = new DBComboBox(panel);
    DBComboBox1->bind(ADOQuery1, QStringLiteral("Position"));
    // Unlike DBComboBox1, this box is bound to no field, so its text does not follow the header by
    // itself.
    ComboBox2 = new QComboBox(panel);
    ComboBox2->setEditable(true);
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);

    grid->addWidget(label(QStringLiteral("单据号"), panel), 0, 0);
    grid->addWidget(DBEdit1, 0, 1);
    grid->addWidget(label(QStringLiteral("操作员编码"), panel), 0, 2);
    grid->addWidget(DBEdit5, 0, 3);
    grid->addWidget(label(QStringLiteral("业务时间"), panel), 0, 4);
    grid->addWidget(DBEdit2, 0, 5);
    // Both layouts use the same widgets, all created above. Those a window does not need are
    // hidden instead of left out, so code such as SetBillMode() can address them without a null
    // check.
    if (m_rules.supplier) {
        grid->addWidget(label(QStringLiteral("供货商编码"), panel), 1, 0);
        grid->addWidget(RzDBButtonEdit1, 1, 1);
        grid->addWidget(label(QStringLiteral("名称"), panel), 1, 2);
        grid->addWidget(DBEdit3, 1, 3, 1, 3);
        grid->addWidget(label(QStringLiteral("单据总额"), panel), 2, 0);
        grid->addWidget(DBEdit9, 2, 1);
        grid->addWidget(label(QStringLiteral("本单付款"), panel), 2, 2);
        grid->addWidget(DBEdit6, 2, 3);
        grid->addWidget(label(m_rules.siteCaption, panel), 2, 4);
        grid->addWidget(DBComboBox1, 2, 5);
        ComboBox2->setVisible(false);
    } else {
        grid->addWidget(label(m_rules.siteCaption, panel), 1, 0);
        grid->addWidget(DBComboBox1, 1, 1);
        grid->addWidget(label(QStringLiteral("调出位置"), panel), 1, 2);
        grid->addWidget(ComboBox2, 1, 3);
        grid->addWidget(label(QStringLiteral("单据总额"), panel), 1, 4);
        grid->addWidget(DBEdit9, 1, 5);
        // These have the panel as parent but no cell in the grid; left visible, they would be
        // drawn over its top left corner.
        for (QWidget *w : {static_cast<QWidget *>(RzDBButtonEdit1), static_cast<QWidget *>(DBEdit3),
                           static_cast<QWidget *>(DBEdit6)})
            w->setVisible(false);
    }
    grid->addWidget(label(QStringLiteral("单据备注"), panel), 3, 0);
    grid->addWidget(DBEdit4, 3, 1, 1, 5);
    // Tab walks the fields as they stand on screen, the memo last (the
    // creation order above puts it before the sites); hidden ones are passed.
    const QList<QWidget *> tabs{RzDBButtonEdit1, DBEdit6, DBComboBox1, ComboBox2, DBEdit4};
    // Five widgets make four pairs. They are linked from front to back, because each call places
    // its second widget behind the first.
    for (qsizetype i = 1; i < tabs.size(); ++i)
        setTabOrder(tabs[i - 1], tabs[i]);
    for (int c : {1, 3, 5})
        grid->setColumnStretch(c, 1);
    column->addWidget(panel);

    auto *lineBar = new QHBoxLayout;
    RzBitBtn5 = new QPushButton(QStringLiteral("新增明细"), page);
    RzBitBtn6 = new QPushButton(QStringLiteral("删除明细"), page);
    // These two cannot be reached by Tab either, and a click on them leaves the focus in the grid.
    for (QPushButton *b : {RzBitBtn5, RzBitBtn6}) {
        b->setMinimumSize(76, 26);
        b->setFocusPolicy(Qt::NoFocus);
        lineBar->addWidget(b);
    }
    lineBar->addStretch();
    column->addLayout(lineBar);

    DBGrid1 = new DBGrid(page);
    DBGrid1->addColumn(QStringLiteral("in_s_no"), QString()).visible = false;
    for (const LineColumn &c : lineColumns(m_rules)) {
        DataGridColumn &col = DBGrid1->addColumn(QLatin1String(c.field), c.caption, c.width);
        col.displayFormat = QLatin1String(c.format);
        // Item numbers identify the lines in m_unpriced, so they must not be changed by typing.
        col.readOnly = col.field == QLatin1String("in_s_item_no");
        // Only the goods code has a button in its cell; pressing it leads to
        // DBGrid1EditButtonClick.
        col.editButton = col.field == QLatin1String("in_s_good_no");
        // The hidden in_s_stock column follows directly after the quantity. It is added at the end
        // of the turn because col is a reference into the grid's columns, which another
        // addColumn() may move.
        if (col.field == QLatin1String("in_s_num"))
            DBGrid1->addColumn(QStringLiteral("in_s_stock"), QStringLiteral("货区")).visible = false;
    }
    DBGrid1->setDataset(ADOQuery2);
    column->addWidget(DBGrid1, 1);
    return page;
}

QWidget *TStockBillFrame::buildQuery()
{
    auto *page = new QWidget(PageControl1);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(4, 4, 4, 4);
    auto *filters = new QHBoxLayout;
    RzBitBtn15 = new QPushButton(QStringLiteral("模糊检索"), page);
    RzBitBtn15->setMinimumSize(76, 26);
    Edit1 = new QLineEdit(page);
    Edit2 = new QLineEdit(page);
    ComboBox1 = new QComboBox(page);
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    RzDateTimeEdit1 = new DateField(page);
    RzDateTimeEdit2 = new DateField(page);
    CheckBox1 = new QCheckBox(QStringLiteral("有效"), page);
    CheckBox1->setChecked(true);
    filters->addWidget(RzBitBtn15);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(QStringLiteral("业务单据号"), page));
    filters->addWidget(Edit1);
    // An empty searchSiteCaption selects the search by supplier, any other text the search by site
    // under that caption. Both boxes exist in either case, and the one not offered is hidden.
    if (m_rules.searchSiteCaption.isEmpty()) {
        filters->addWidget(new QLabel(QStringLiteral("供货商编码"), page));
        filters->addWidget(Edit2);
        ComboBox1->setVisible(false);
    } else {
        filters->addWidget(new QLabel(m_rules.searchSiteCaption, page));
        filters->addWidget(ComboBox1);
        Edit2->setVisible(false);
    }
    filters->addWidget(new QLabel(QStringLiteral("业务时间"), page));
    filters->addWidget(RzDateTimeEdit1);
    filters->addWidget(new QLabel(QStringLiteral("------------"), page));
    filters->addWidget(RzDateTimeEdit2);
    filters->addWidget(CheckBox1);
    filters->addStretch();
    column->addLayout(filters);

    dxDBGrid1 = new DataGrid(page);
    const struct { const char *field, *caption; int width; const char *format; Summary footer; } list[] = {
        {"in_s_no", "单据号码", 130, nullptr, Summary::None},
        {"in_s_supp_no", "供应商编码", 90, nullptr, Summary::None},
        {"SupplyName", "供应商名称", 120, nullptr, Summary::None},
        {"in_s_empl_no", "操作员", 70, nullptr, Summary::None},
        {"in_s_amount", "单据总额", 80, "0.00", Summary::None},
        {"in_s_thispaid", "本单实付", 80, "0.00", Summary::Sum},
        {"in_s_unpaid", "本单未付", 80, "0.00", Summary::Sum},
        {"Position", "站点", 70, nullptr, Summary::None},
        {"in_s_type", "入库类型", 60, nullptr, Summary::None},
        {"in_s_time", "入库时间", 140, nullptr, Summary::None},
        {"in_s_memo", "单据备注", 160, nullptr, Summary::None},
    };
    for (const auto &c : list) {
        // The captions in the table are plain char literals outside ASCII, hence fromUtf8(); the
        // field names are ASCII and can do with QLatin1String.
        DataGridColumn &col = dxDBGrid1->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.width);
        if (c.format)
            col.displayFormat = QLatin1String(c.format);
        col.footer = c.footer;
        if (c.footer != Summary::None)
            col.footerFormat = QStringLiteral("0.00");
    }
    // The columns were filled in through the references addColumn() returned, so the grid is told
    // once they are complete.
    dxDBGrid1->columnsChanged();
    dxDBGrid1->setFooterVisible(true);
    dxDBGrid1->setDataset(ADOQuery1);

    DBGrid3 = new DataGrid(page);
    for (const LineColumn &c : lineColumns(m_rules)) {
        DataGridColumn &col = DBGrid3->addColumn(QLatin1String(c.field), c.caption, c.width);
        col.displayFormat = QLatin1String(c.format);
    }
    DBGrid3->columnsChanged();
    // The same dataset as DBGrid1 on the entry page, so lines changed there show here without
    // being read again.
    DBGrid3->setDataset(ADOQuery2);

    auto *split = new QSplitter(Qt::Vertical, page);
    split->addWidget(dxDBGrid1);
    split->addWidget(DBGrid3);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    column->addWidget(split, 1);
    return page;
}

// --- modes ---

void TStockBillFrame::SetBillMode(const QString &mode)
{
    m_mode = mode;
    // Only these two modes count as entry. Any other text means browsing, so a further entry mode
    // has to be added here.
    const bool entry = mode == NewMode || mode == ModifyMode;
    // The two stepping buttons are switched on here without regard to the position.
    // updateNavigation() narrows that down afterwards and so has to stay behind this loop.
    for (QWidget *w : {RzBitBtn7, RzBitBtn8, RzBitBtn17, RzBitBtn9, RzBitBtn10})
        w->setEnabled(!entry);
    for (QWidget *w : {RzBitBtn11, RzBitBtn12})
        w->setEnabled(entry);
    RzBitBtn5->setEnabled(true);
    RzBitBtn6->setEnabled(true);
    for (QWidget *w : {static_cast<QWidget *>(RzDBButtonEdit1), static_cast<QWidget *>(DBEdit6),
                       static_cast<QWidget *>(DBComboBox1), static_cast<QWidget *>(DBGrid1)})
        w->setEnabled(entry);
    // With memoAlwaysOpen the memo can be typed in while browsing; the handler connected in the
    // constructor then puts the header into editing.
    DBEdit4->setEnabled(entry || m_rules.memoAlwaysOpen);
    // Out of entry only a neighbour there is may be stepped to.
    if (!entry)
        updateNavigation();
    // Out of entry the next thing to do is a new document: Enter starts it.
    if (!entry && isVisible())
        RzBitBtn7->setFocus();
    // The focus is set last because a disabled widget does not accept it, and the fields have only
    // just been enabled above.
    if (mode == NewMode) {
        if (m_rules.supplier) {
            // The placeholder code is typed over by the supplier's.
            RzDBButtonEdit1->setFocus();
            RzDBButtonEdit1->selectAll();
        } else {
            DBComboBox1->setFocus();
        }
    }
}

void TStockBillFrame::setHeader(const QString &field, const QVariant &value)
{
    // A record already being edited stays in the same edit, so one post or cancel covers all the
    // values set.
    if (!ADOQuery1->isEditing())
        ADOQuery1->edit();
    ADOQuery1->setValue(field, value);
}

bool TStockBillFrame::refuseDeleted()
{
    // The comparison ignores case, so "OFFLINE" counts as deleted too. An empty field or any other
    // text passes as live.
    if (ADOQuery1->asString(QStringLiteral("Delete")).compare(QStringLiteral("Offline"), Qt::CaseInsensitive) != 0)
        return false;
    Dialogs::showMessage(InStockSql::DeletedDocument::message());
    return true;
}

bool TStockBillFrame::refuseOtherKind(const QString &action)
{
    const QString kind = ADOQuery1->asString(QStringLiteral("in_s_type"));
    // A document without a kind is accepted as one of this window's own.
    if (kind.isEmpty() || kind == m_rules.kind)
        return false;
    Dialogs::showMessage(m_rules.otherKindMessage.arg(action));
    return true;
}

bool TStockBillFrame::liveShown(const QString &noneShown, const QString &action)
{
    // The checks run from nothing shown, to deleted, to another kind, and stop at the first that
    // refuses. The user therefore sees one message at most, and true means that the action may go
    // on.
    if (!shown()) {
        Dialogs::showMessage(noneShown);
        return false;
    }
    return !refuseDeleted() && !refuseOtherKind(action);
}

void TStockBillFrame::showNothing()
{
    // Pending edits are dropped first, the line before its header, so that nothing half typed is
    // left when the datasets close.
    if (ADOQuery2->isEditing())
        ADOQuery2->cancel();
    if (ADOQuery1->isEditing())
        ADOQuery1->cancel();
    // The flag spans both closes, so that they are not taken for a move to another document.
    // headerShown() is called by hand once both datasets are closed.
    m_loadingSuspended = true;
    ADOQuery1->close();
    ADOQuery2->close();
    m_loadingSuspended = false;
    headerShown();
    SetBillMode(CancelMode);
}

void TStockBillFrame::RzBitBtn7Click()
{
    // A disabled button stops a click but not a direct call of this function, so the state is
    // checked here as well.
    if (!RzBitBtn7->isEnabled())
        return;
    PageControl1->setCurrentWidget(TabSheet1);
    try {
        const QDateTime now = DataModule1->GetServerTime();
        // showNothing() and a failed start both leave the header closed, and there would be no
        // dataset to append to.
        if (!ADOQuery1->isOpen())
            openHeader(InStockSql::none());
        // Appending makes the new record the current one, but it has no stored lines to load. The
        // flag marks the move as the window's own, and the empty line list is opened further down.
        m_loadingSuspended = true;
        ADOQuery1->append();
        m_loadingSuspended = false;
        ADOQuery1->setValue(QStringLiteral("in_s_type"), m_rules.kind);
        if (m_rules.presetSite)
            ADOQuery1->setValue(QStringLiteral("Position"), DataModule1->Position);
        // The fraction of a second is cut off: 14:05:09.730 becomes 14:05:09.
        ADOQuery1->setValue(QStringLiteral("in_s_time"), QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second())));
        ADOQuery1->setValue(QStringLiteral("in_s_empl_no"), DataModule1->LoginNo);
        if (m_rules.supplier)
            ADOQuery1->setValue(QStringLiteral("in_s_supp_no"), QStringLiteral("000000000"));
        for (const char *f : {"in_s_amount", "in_s_paid", "in_s_unpaid", "in_s_thispaid", "in_s_prepaid", "in_s_addpaid"})
            ADOQuery1->setValue(QLatin1String(f), QVariant::fromValue(Money()));
        // Called after the common values are set, so it finds them in place and can replace them.
        newDefaults();
        // The condition matches no row but still delivers the columns, so lines can be added.
        // Opening also clears m_unpriced.
        ADOQuery2->open(QStringLiteral("select * from in_stock_item where 1 = 0 "));
    } catch (const DbError &e) {
        // append() may have thrown while the flag was raised; without this line it would stay
        // raised for every later document.
        m_loadingSuspended = false;
        Dialogs::applicationError(e.message());
        // The document shown before is no longer the one being worked on:
        // a line added next would change it.
        showNothing();
        return;
    }
    // Numbering starts over with each new document. This point is reached only when the header and
    // the empty line list are both ready.
    LastItemNo = QStringLiteral("00000");
    SetBillMode(NewMode);
}

void TStockBillFrame::RzBitBtn17Click()
{
    if (!RzBitBtn17->isEnabled())
        return;
    if (!liveShown(QStringLiteral("当前无可以修改的帐单。"), ModifyMode))
        return;
    PageControl1->setCurrentWidget(TabSheet1);
    // The header goes into editing even if only lines will be changed, because Cancel and
    // closeEvent() recognise an unfinished entry by it.
    ADOQuery1->edit();
    SetBillMode(ModifyMode);
}

void TStockBillFrame::RzBitBtn11Click()
{
    if (!RzBitBtn11->isEnabled())
        return;
    if (ADOQuery2->isEditing())
        ADOQuery2->cancel();
    // Has to be asked before cancel(), after which the appended record is gone and the answer
    // would be lost.
    const bool wasNew = headerIsNew();
    if (ADOQuery1->isEditing())
        ADOQuery1->cancel();
    // Comes after cancel(), so that updateNavigation() works with the record that is current now.
    SetBillMode(CancelMode);
    // After a modification the stored lines replace the edited ones. After a new document the
    // lines on screen belong to the dropped record, so they are loaded again even when no other
    // document is left to show.
    if (wasNew || shown())
        loadLines();
}

void TStockBillFrame::RzBitBtn14Click()
{
    close();
}

void TStockBillFrame::FormShow()
{
    // Nothing is entered when the window opens: Enter starts a new one.
    if (RzBitBtn7->isEnabled())
        RzBitBtn7->setFocus();
}

void TStockBillFrame::closeEvent(QCloseEvent *event)
{
    if (ADOQuery2->isEditing())
        ADOQuery2->cancel();
    // An unfinished entry is dropped without a question, and so is a memo typed while browsing,
    // since both leave the header in editing. The window goes back to browsing, ready to be shown
    // again.
    if (ADOQuery1->isEditing()) {
        ADOQuery1->cancel();
        SetBillMode(SavedMode);
        loadLines();
    }
    WindowBase::closeEvent(event);
}

void TStockBillFrame::updateNavigation()
{
    // recNo() counts from 0 and is negative without a current record. Of three documents, the
    // first (0) allows only the next, the last (2) only the previous. The test for 0 or more is
    // needed because -1 would also be below the last position.
    RzBitBtn9->setEnabled(ADOQuery1->recNo() > 0);
    RzBitBtn10->setEnabled(ADOQuery1->recNo() >= 0 && ADOQuery1->recNo() < ADOQuery1->recordCount() - 1);
}

void TStockBillFrame::RzBitBtn9Click()
{
    if (RzBitBtn9->isEnabled())
        step(-1);
}

void TStockBillFrame::RzBitBtn10Click()
{
    if (RzBitBtn10->isEnabled())
        step(1);
}

void TStockBillFrame::step(int by)
{
    if (!shown())
        return;
    // A memo typed into a shown document goes with it, and nothing else.
    if (ADOQuery1->isEditing() && !headerIsNew()) {
        // When the memo cannot be stored, the window stays on this document with the typed text
        // still there. Moving on would lose it.
        try {
            ADOQuery1->post();
        } catch (const DbError &e) {
            Dialogs::applicationError(e.message());
            return;
        }
    }
    // The range is checked again here, so a step beyond either end leaves the position as it is.
    // With 3 documents, going on from recNo() 2 gives 3, which is refused.
    const int target = ADOQuery1->recNo() + by;
    if (target >= 0 && target < ADOQuery1->recordCount())
        ADOQuery1->setRecNo(target);
    updateNavigation();
}
