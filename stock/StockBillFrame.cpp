#include "StockBillFrame.h"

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

namespace {

const QString NewMode = QStringLiteral("新增帐单");
const QString ModifyMode = QStringLiteral("修改");
const QString CancelMode = QStringLiteral("取消");
const QString SavedMode = QStringLiteral("保存");
const QString SaveFailed = QStringLiteral("数据库发生错误，请重新输入");
const QString UnknownGoods = QStringLiteral("没有此编码的商品，请重新输入编码！");

QLabel *label(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Price times a factor, cut toward zero at the fourth decimal.
Money times(Money value, double factor)
{
    return value.times(Money::fromDouble(factor));
}

}

TStockBillFrame::TStockBillFrame(const StockBillRules &rules, QWidget *parent) : WindowBase(parent), m_rules(rules)
{
    setFont(QFont(QStringLiteral("宋体"), 9));
    resize(800, 572);
    setWindowTitle(m_rules.caption);
    ADOQuery1 = new Dataset(&db(), this);
    ADOQuery1->setUpdateTable(QStringLiteral("in_stock"), {QStringLiteral("in_s_no")});
    ADOQuery2 = new Dataset(&db(), this);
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
    connect(ADOQuery2, &Dataset::valueChanged, this, [this](int, int column) {
        if (column == ADOQuery2->fieldIndex(QStringLiteral("in_s_good_no"))
            || column == ADOQuery2->fieldIndex(QStringLiteral("in_s_discount")))
            m_repriceLine = true;
        else if (column == ADOQuery2->fieldIndex(QStringLiteral("in_s_price")))
            m_repriceLine = false;
    });
    connect(ADOQuery2, &Dataset::currentChanged, this, [this] { m_repriceLine = false; });
    connect(ADOQuery1, &Dataset::currentChanged, this, &TStockBillFrame::ADOQuery1AfterScroll);
    connect(dxDBGrid1, &DataGrid::doubleClicked, this, &TStockBillFrame::dxDBGrid1DblClick);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TStockBillFrame::PageControl1Change);
    connect(DBEdit6, &QLineEdit::editingFinished, this, &TStockBillFrame::DBEdit6Exit);
    if (m_rules.memoAlwaysOpen) {
        // Typing in the memo of a shown document starts its modification.
        connect(DBEdit4, &QLineEdit::textEdited, this, [this](const QString &text) {
            if (inEntry() || !shown())
                return;
            if (refuseDeleted() || refuseOtherKind()) {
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
        openHeader(InStockSql::none());
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
    }
    SetBillMode(CancelMode);
}

Connection &TStockBillFrame::db() const
{
    return DataModule1->db();
}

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
        ADOQuery2->addCalculatedField(QLatin1String(name), type, [this, pick](const Dataset &d, int row) {
            const Goods *g = goods(d.valueAt(row, d.fieldIndex(QStringLiteral("in_s_good_no"))).toString());
            return g ? pick(*g) : QVariant();
        });
    };
    const QMetaType text = QMetaType::fromType<QString>();
    lookup("good_brand", text, [](const Goods &g) { return QVariant(g.brand); });
    lookup("good_name", text, [](const Goods &g) { return QVariant(g.name); });
    lookup("goodspecial", text, [](const Goods &g) { return QVariant(g.special); });
    lookup("in_good_price", QMetaType::fromType<double>(), [](const Goods &g) { return g.listPrice; });
}

const TStockBillFrame::Goods *TStockBillFrame::goods(const QString &code) const
{
    if (code.isEmpty())
        return nullptr;
    auto it = m_goods.constFind(code);
    if (it == m_goods.constEnd()) {
        Dataset row(&db());
        try {
            row.open(QStringLiteral("select good_brand, good_name, good_special, good_costprice from good_master "
                                    "where good_no = ?"),
                     {code});
        } catch (const DbError &) {
            return nullptr;
        }
        if (row.isEmpty())
            return nullptr;
        it = m_goods.insert(code, {row.asString(QStringLiteral("good_brand")), row.asString(QStringLiteral("good_name")),
                                   row.asString(QStringLiteral("good_special")),
                                   row.value(QStringLiteral("good_costprice"))});
    }
    return &*it;
}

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
        b->setFocusPolicy(Qt::NoFocus);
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
    DBEdit2 = bound("in_s_time");
    DBEdit2->setReadOnly(true);
    DBEdit6 = bound("in_s_thispaid");
    DBEdit4 = bound("in_s_memo");
    DBEdit4->setMaxLength(50);
    for (DBEdit *money : {DBEdit9, DBEdit6}) {
        money->setDisplayFormat(QStringLiteral("0.00"));
        money->setAlignment(Qt::AlignRight);
    }
    DBComboBox1 = new DBComboBox(panel);
    DBComboBox1->bind(ADOQuery1, QStringLiteral("Position"));
    ComboBox2 = new QComboBox(panel);
    ComboBox2->setEditable(true);
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);

    grid->addWidget(label(QStringLiteral("单据号"), panel), 0, 0);
    grid->addWidget(DBEdit1, 0, 1);
    grid->addWidget(label(QStringLiteral("操作员编码"), panel), 0, 2);
    grid->addWidget(DBEdit5, 0, 3);
    grid->addWidget(label(QStringLiteral("业务时间"), panel), 0, 4);
    grid->addWidget(DBEdit2, 0, 5);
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
        for (QWidget *w : {static_cast<QWidget *>(RzDBButtonEdit1), static_cast<QWidget *>(DBEdit3),
                           static_cast<QWidget *>(DBEdit6)})
            w->setVisible(false);
    }
    grid->addWidget(label(QStringLiteral("单据备注"), panel), 3, 0);
    grid->addWidget(DBEdit4, 3, 1, 1, 5);
    // Tab walks the fields as they stand on screen, the memo last (the
    // creation order above puts it before the sites); hidden ones are passed.
    const QList<QWidget *> tabs{DBEdit2, RzDBButtonEdit1, DBEdit6, DBComboBox1, ComboBox2, DBEdit4};
    for (qsizetype i = 1; i < tabs.size(); ++i)
        setTabOrder(tabs[i - 1], tabs[i]);
    for (int c : {1, 3, 5})
        grid->setColumnStretch(c, 1);
    column->addWidget(panel);

    auto *lineBar = new QHBoxLayout;
    RzBitBtn5 = new QPushButton(QStringLiteral("新增明细"), page);
    RzBitBtn6 = new QPushButton(QStringLiteral("删除明细"), page);
    for (QPushButton *b : {RzBitBtn5, RzBitBtn6}) {
        b->setMinimumSize(76, 26);
        b->setFocusPolicy(Qt::NoFocus);
        lineBar->addWidget(b);
    }
    lineBar->addStretch();
    column->addLayout(lineBar);

    DBGrid1 = new DBGrid(page);
    DBGrid1->addColumn(QStringLiteral("in_s_no"), QString()).visible = false;
    DBGrid1->addColumn(QStringLiteral("in_s_item_no"), m_rules.itemNoCaption, 90).readOnly = true;
    DBGrid1->addColumn(QStringLiteral("in_s_good_no"), QStringLiteral("商品编码"), 90).editButton = true;
    DBGrid1->addColumn(QStringLiteral("good_brand"), QStringLiteral("品牌"), 80);
    DBGrid1->addColumn(QStringLiteral("good_name"), QStringLiteral("商品名称"), 140);
    DBGrid1->addColumn(QStringLiteral("goodspecial"), QStringLiteral("规格型号"), 90);
    DBGrid1->addColumn(QStringLiteral("in_good_price"), QStringLiteral("定价"), 70).displayFormat = QStringLiteral("0.00");
    DBGrid1->addColumn(QStringLiteral("in_s_num"), QStringLiteral("数量"), 60).displayFormat = QStringLiteral("0.###");
    DBGrid1->addColumn(QStringLiteral("in_s_stock"), QStringLiteral("货区")).visible = false;
    DBGrid1->addColumn(QStringLiteral("in_s_discount"), m_rules.discountCaption, 70).displayFormat = QStringLiteral("0.00");
    DBGrid1->addColumn(QStringLiteral("in_s_price"), QStringLiteral("实际单价"), 80).displayFormat = QStringLiteral("0.000");
    DBGrid1->addColumn(QStringLiteral("in_s_amount"), QStringLiteral("小计"), 90).displayFormat = QStringLiteral("0.00");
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
        DataGridColumn &col = dxDBGrid1->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.width);
        if (c.format)
            col.displayFormat = QLatin1String(c.format);
        col.footer = c.footer;
        if (c.footer != Summary::None)
            col.footerFormat = QStringLiteral("0.00");
    }
    dxDBGrid1->columnsChanged();
    dxDBGrid1->setFooterVisible(true);
    dxDBGrid1->setDataset(ADOQuery1);

    DBGrid3 = new DataGrid(page);
    const struct { const char *field; QString caption; int width; const char *format; } lines[] = {
        {"in_s_item_no", m_rules.itemNoCaption, 90, nullptr},
        {"in_s_good_no", QStringLiteral("商品编码"), 90, nullptr},
        {"good_brand", QStringLiteral("品牌"), 80, nullptr},
        {"good_name", QStringLiteral("商品名称"), 140, nullptr},
        {"goodspecial", QStringLiteral("规格型号"), 90, nullptr},
        {"in_good_price", QStringLiteral("定价"), 70, "0.00"},
        {"in_s_num", QStringLiteral("数量"), 60, "0.###"},
        {"in_s_discount", m_rules.discountCaption, 70, "0.00"},
        {"in_s_price", QStringLiteral("实际单价"), 80, "0.000"},
        {"in_s_amount", QStringLiteral("小计"), 90, "0.00"},
    };
    for (const auto &c : lines) {
        DataGridColumn &col = DBGrid3->addColumn(QLatin1String(c.field), c.caption, c.width);
        if (c.format)
            col.displayFormat = QLatin1String(c.format);
    }
    DBGrid3->columnsChanged();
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
    const bool entry = mode == NewMode || mode == ModifyMode;
    for (QWidget *w : {RzBitBtn7, RzBitBtn8, RzBitBtn17, RzBitBtn9, RzBitBtn10})
        w->setEnabled(!entry);
    for (QWidget *w : {RzBitBtn11, RzBitBtn12})
        w->setEnabled(entry);
    RzBitBtn5->setEnabled(true);
    RzBitBtn6->setEnabled(true);
    for (QWidget *w : {static_cast<QWidget *>(RzDBButtonEdit1), static_cast<QWidget *>(DBEdit6),
                       static_cast<QWidget *>(DBComboBox1), static_cast<QWidget *>(DBGrid1)})
        w->setEnabled(entry);
    DBEdit4->setEnabled(entry || m_rules.memoAlwaysOpen);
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
    if (!ADOQuery1->isEditing())
        ADOQuery1->edit();
    ADOQuery1->setValue(field, value);
}

bool TStockBillFrame::refuseDeleted()
{
    if (ADOQuery1->asString(QStringLiteral("Delete")).compare(QStringLiteral("Offline"), Qt::CaseInsensitive) != 0)
        return false;
    Dialogs::showMessage(InStockSql::DeletedDocument::message());
    return true;
}

bool TStockBillFrame::refuseOtherKind()
{
    const QString kind = ADOQuery1->asString(QStringLiteral("in_s_type"));
    if (kind.isEmpty() || kind == m_rules.kind)
        return false;
    Dialogs::showMessage(m_rules.otherKindMessage);
    return true;
}

bool TStockBillFrame::liveShown(const QString &noneShown)
{
    if (!shown()) {
        Dialogs::showMessage(noneShown);
        return false;
    }
    return !refuseDeleted() && !refuseOtherKind();
}

void TStockBillFrame::RzBitBtn7Click()
{
    if (!RzBitBtn7->isEnabled())
        return;
    PageControl1->setCurrentWidget(TabSheet1);
    try {
        const QDateTime now = DataModule1->GetServerTime();
        m_loadingSuspended = true;
        ADOQuery1->append();
        m_loadingSuspended = false;
        ADOQuery1->setValue(QStringLiteral("in_s_type"), m_rules.kind);
        if (m_rules.presetSite)
            ADOQuery1->setValue(QStringLiteral("Position"), DataModule1->Position);
        ADOQuery1->setValue(QStringLiteral("in_s_time"), QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second())));
        ADOQuery1->setValue(QStringLiteral("in_s_empl_no"), DataModule1->LoginNo);
        if (m_rules.supplier)
            ADOQuery1->setValue(QStringLiteral("in_s_supp_no"), QStringLiteral("000000000"));
        for (const char *f : {"in_s_amount", "in_s_paid", "in_s_unpaid", "in_s_thispaid", "in_s_prepaid", "in_s_addpaid"})
            ADOQuery1->setValue(QLatin1String(f), QVariant::fromValue(Money()));
        newDefaults();
        ADOQuery2->open(QStringLiteral("select * from in_stock_item where 1 = 0 "));
    } catch (const DbError &e) {
        m_loadingSuspended = false;
        Dialogs::applicationError(e.message());
        return;
    }
    LastItemNo = QStringLiteral("00000");
    SetBillMode(NewMode);
}

void TStockBillFrame::RzBitBtn17Click()
{
    if (!RzBitBtn17->isEnabled())
        return;
    if (!liveShown(QStringLiteral("当前无可以修改的帐单。")))
        return;
    PageControl1->setCurrentWidget(TabSheet1);
    ADOQuery1->edit();
    SetBillMode(ModifyMode);
}

void TStockBillFrame::RzBitBtn11Click()
{
    if (!RzBitBtn11->isEnabled())
        return;
    if (ADOQuery2->isEditing())
        ADOQuery2->cancel();
    const bool wasNew = headerIsNew();
    if (ADOQuery1->isEditing())
        ADOQuery1->cancel();
    SetBillMode(CancelMode);
    if (wasNew || shown())
        loadLines();
}

void TStockBillFrame::RzBitBtn14Click()
{
    close();
}

void TStockBillFrame::closeEvent(QCloseEvent *event)
{
    if (ADOQuery2->isEditing())
        ADOQuery2->cancel();
    if (ADOQuery1->isEditing()) {
        ADOQuery1->cancel();
        SetBillMode(SavedMode);
        loadLines();
    }
    WindowBase::closeEvent(event);
}

void TStockBillFrame::updateNavigation()
{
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
        try {
            ADOQuery1->post();
        } catch (const DbError &e) {
            Dialogs::applicationError(e.message());
            return;
        }
    }
    const int target = ADOQuery1->recNo() + by;
    if (target >= 0 && target < ADOQuery1->recordCount())
        ADOQuery1->setRecNo(target);
    updateNavigation();
}

// --- lines ---

void TStockBillFrame::ADOQuery1AfterScroll()
{
    if (m_loadingSuspended || headerIsNew())
        return;
    loadLines();
}

void TStockBillFrame::loadLines()
{
    try {
        const SqlQuery q = InStockSql::lines(shown() && !headerIsNew() ? DBEdit1->text() : QString());
        ADOQuery2->open(q.sql, q.params);
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
    }
}

void TStockBillFrame::ADOQuery2NewRecord()
{
    LastItemNo = ItemNumbers::next(LastItemNo);
    ADOQuery2->setValue(QStringLiteral("in_s_item_no"), LastItemNo);
    ADOQuery2->setValue(QStringLiteral("in_s_discount"), 1.0);
    ADOQuery2->setValue(QStringLiteral("in_s_price"), QVariant::fromValue(Money()));
    ADOQuery2->setValue(QStringLiteral("in_s_num"), 1.0);
    DBGrid1->setFocus();
    DBGrid1->setSelectedIndex(ColGoodsNo);
}

void TStockBillFrame::startLine()
{
    if (ADOQuery2->isEditing())
        ADOQuery2->post();
    LastItemNo = QStringLiteral("00000");
    if (!ADOQuery2->isEmpty()) {
        ADOQuery2->last();
        LastItemNo = ADOQuery2->asString(QStringLiteral("in_s_item_no"));
    }
    DBGrid1->setEnabled(true);
    ADOQuery2->append();
}

void TStockBillFrame::RzBitBtn5Click()
{
    if (inEntry()) {
        startLine();
        return;
    }
    if (!liveShown(QStringLiteral(" 空单不能新增明细")))
        return;
    PageControl1->setCurrentWidget(TabSheet1);
    ADOQuery1->edit();
    SetBillMode(ModifyMode);
    startLine();
}

void TStockBillFrame::RzBitBtn6Click()
{
    if (ADOQuery2->isEmpty()) {
        Dialogs::showMessage(QStringLiteral("当前无可以删除的明细。"));
        return;
    }
    if (!inEntry())
        return;
    if (ADOQuery2->state() == Dataset::State::Insert)
        ADOQuery2->cancel();
    else
        ADOQuery2->deleteRecord();
    sumLines();
}

void TStockBillFrame::DBGrid1KeyPress()
{
    if (!inEntry() || ADOQuery2->recNo() < 0)
        return;
    lineColumn(DBGrid1->SelectedIndex());
}

void TStockBillFrame::lineColumn(int column)
{
    ADOQuery2->edit();
    if (column == ColGoodsNo)
        m_goods.remove(ADOQuery2->asString(QStringLiteral("in_s_good_no")));
    try {
        if (m_repriceLine && column != ColPrice && column != ColAmount) {
            const Goods *g = goods(ADOQuery2->asString(QStringLiteral("in_s_good_no")));
            const Money listPrice = g ? Money::fromVariant(g->listPrice) : Money();
            const double discount = ADOQuery2->isNull(QStringLiteral("in_s_discount")) ? 0 : ADOQuery2->asFloat(QStringLiteral("in_s_discount"));
            ADOQuery2->setValue(QStringLiteral("in_s_price"), QVariant::fromValue(times(listPrice, discount).rounded(3)));
            m_repriceLine = false;
        }
        lineAmount();
    } catch (const std::out_of_range &e) {
        // The value just typed gives an amount no receipt can hold: it is
        // taken back (the quantity, where it was not a factor), so that no
        // line keeps an amount of the values before it.
        Dialogs::applicationError(errorText(e));
        const QString field = column == ColPrice ? QStringLiteral("in_s_price")
                              : column == ColDiscount ? QStringLiteral("in_s_discount")
                                                      : QStringLiteral("in_s_num");
        ADOQuery2->setValue(field, QVariant());
        lineAmount();
        DBGrid1->setSelectedIndex(column);
        return;
    }

    switch (column) {
    case ColGoodsNo: {
        if (!goods(ADOQuery2->asString(QStringLiteral("in_s_good_no")))) {
            Dialogs::showMessage(UnknownGoods);
            DBGrid1->setSelectedIndex(ColGoodsNo);
            return;
        }
        DBGrid1->setSelectedIndex(ColNum);
        break;
    }
    case ColAmount:
        endLine();
        break;
    default: {
        int next = column + 1;
        while (next < ColAmount && !DBGrid1->column(next).visible)
            ++next;
        DBGrid1->setSelectedIndex(next);
        break;
    }
    }
}

void TStockBillFrame::lineAmount()
{
    const double quantity = ADOQuery2->isNull(QStringLiteral("in_s_num")) ? 0 : ADOQuery2->asFloat(QStringLiteral("in_s_num"));
    ADOQuery2->setValue(QStringLiteral("in_s_amount"),
                        QVariant::fromValue(times(ADOQuery2->asMoney(QStringLiteral("in_s_price")), quantity).rounded(2)));
}

void TStockBillFrame::endLine()
{
    if (ADOQuery2->asString(QStringLiteral("in_s_good_no")).trimmed().isEmpty()) {
        Dialogs::showMessage(QStringLiteral("请输入商品编码！"));
        DBGrid1->setSelectedIndex(ColGoodsNo);
        return;
    }
    // A code changed after its own Enter was checked is checked again here.
    m_goods.remove(ADOQuery2->asString(QStringLiteral("in_s_good_no")));
    if (!goods(ADOQuery2->asString(QStringLiteral("in_s_good_no")))) {
        Dialogs::showMessage(UnknownGoods);
        DBGrid1->setSelectedIndex(ColGoodsNo);
        return;
    }
    if (ADOQuery2->isNull(QStringLiteral("in_s_num"))) {
        Dialogs::showMessage(QStringLiteral("请输入商品数量！"));
        DBGrid1->setSelectedIndex(ColNum);
        return;
    }
    ADOQuery2->post();
    sumLines();
    setHeader(QStringLiteral("in_s_thispaid"), ADOQuery1->value(QStringLiteral("in_s_amount")));
    startLine();
}

void TStockBillFrame::sumLines()
{
    Money total;
    const int amount = ADOQuery2->fieldIndex(QStringLiteral("in_s_amount"));
    for (int row = 0; row < ADOQuery2->recordCount(); ++row)
        total += Money::fromVariant(ADOQuery2->valueAt(row, amount));
    setHeader(QStringLiteral("in_s_amount"), QVariant::fromValue(total));
}

int TStockBillFrame::unknownGoodsLine()
{
    const int code = ADOQuery2->fieldIndex(QStringLiteral("in_s_good_no"));
    for (int row = 0; row < ADOQuery2->recordCount(); ++row) {
        const QString goodNo = ADOQuery2->valueAt(row, code).toString();
        if (goodNo.isEmpty())
            continue;
        if (db().scalar(QStringLiteral("select count(*) from good_master where good_no = ?"), {goodNo}).toInt() == 0)
            return row;
    }
    return -1;
}

void TStockBillFrame::cleanLines()
{
    if (ADOQuery2->isEditing())
        ADOQuery2->post();
    for (int row = ADOQuery2->recordCount() - 1; row >= 0; --row) {
        ADOQuery2->setRecNo(row);
        if (ADOQuery2->asString(QStringLiteral("in_s_good_no")).isEmpty())
            ADOQuery2->deleteRecord();
    }
}

QList<InStockSql::Line> TStockBillFrame::screenLines() const
{
    QList<InStockSql::Line> out;
    auto at = [this](int row, const char *field) {
        return ADOQuery2->valueAt(row, ADOQuery2->fieldIndex(QLatin1String(field)));
    };
    for (int row = 0; row < ADOQuery2->recordCount(); ++row) {
        const QString goodNo = at(row, "in_s_good_no").toString();
        if (goodNo.isEmpty())
            continue;
        out << InStockSql::Line{at(row, "in_s_item_no").toString(), goodNo, at(row, "in_s_num").toDouble(),
                                at(row, "in_s_discount"), Money::fromVariant(at(row, "in_s_price")),
                                Money::fromVariant(at(row, "in_s_amount"))};
    }
    return out;
}

void TStockBillFrame::DBGrid1EditButtonClick()
{
    TGoodsSelectForm *lookup = TGoodsSelectForm::instance();
    Dialogs::execModal(lookup);
    if (ADOQuery2->recNo() < 0)
        return;
    ADOQuery2->edit();
    ADOQuery2->setValue(QStringLiteral("in_s_good_no"), lookup->key());
}

// --- supplier and payment ---

void TStockBillFrame::RzDBButtonEdit1ButtonClick()
{
    TSupplySelectForm *lookup = TSupplySelectForm::instance();
    Dialogs::execModal(lookup);
    if (ADOQuery1->isEditing())
        ADOQuery1->setValue(QStringLiteral("in_s_supp_no"), lookup->key());
}

void TStockBillFrame::RzDBButtonEdit1KeyEnter()
{
    try {
        if (db().scalar(QStringLiteral("select count(*) from supply_master where supp_no = ?"),
                        {RzDBButtonEdit1->text()})
                .toInt()
            == 0) {
            Dialogs::showMessage(QStringLiteral("该供货商编码并不存在，请管理员开通！"));
            RzDBButtonEdit1->setFocus();
            return;
        }
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
        return;
    }
    startLine();
}

void TStockBillFrame::DBEdit6Exit()
{
    if (inEntry())
        setHeader(QStringLiteral("in_s_unpaid"),
                  QVariant::fromValue(headerMoney(QStringLiteral("in_s_amount")) - headerMoney(QStringLiteral("in_s_thispaid"))));
}

// --- save and delete ---

void TStockBillFrame::beforeHeader(Connection &, bool)
{
    // Unpaid follows the amount at every save, not only when the paid field is left.
    setHeader(QStringLiteral("in_s_unpaid"),
              QVariant::fromValue(headerMoney(QStringLiteral("in_s_amount")) - headerMoney(QStringLiteral("in_s_thispaid"))));
}

void TStockBillFrame::RzBitBtn12Click()
{
    if (!ADOQuery1->isEditing())
        return;
    if (!headerIsNew() && refuseOtherKind())
        return;
    DBGrid1->commitEditor();
    m_loadingSuspended = true;
    const auto resume = qScopeGuard([this] { m_loadingSuspended = false; });
    if (ADOQuery2->isEditing())
        ADOQuery2->post();
    sumLines();
    if (m_rules.supplier && RzDBButtonEdit1->text().isEmpty()) {
        Dialogs::showMessage(QStringLiteral("请输入供货商编码"));
        return;
    }
    if (const QString why = refusal(); !why.isEmpty()) {
        Dialogs::showMessage(why);
        return;
    }
    // A line of goods the shop does not have would book stock of nothing:
    // the receipt stays in entry on that line to have its code put right.
    try {
        if (const int row = unknownGoodsLine(); row >= 0) {
            Dialogs::showMessage(UnknownGoods);
            ADOQuery2->setRecNo(row);
            DBGrid1->setSelectedIndex(ColGoodsNo);
            return;
        }
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
        return;
    }
    const bool first = headerIsNew();
    cleanLines();
    sumLines();
    const QVariant drawn = ADOQuery1->value(QStringLiteral("in_s_no"));
    QString number;
    try {
        Transaction tx(db());
        if (first) {
            number = DataModule1->NewBillNo(QStringLiteral("In_Stock"));
            ADOQuery1->setValue(QStringLiteral("in_s_no"), number);
        } else {
            number = ADOQuery1->asString(QStringLiteral("in_s_no"));
            InStockSql::requireLive(db(), number);
        }
        beforeHeader(db(), first);
        ADOQuery1->write();
        InStockSql::writeAndBook(db(), number, ADOQuery1->asString(QStringLiteral("Position")), screenLines());
        writeBody(db(), number, first);
        tx.commit();
    } catch (const InStockSql::DeletedDocument &e) {
        if (first)
            ADOQuery1->setValue(QStringLiteral("in_s_no"), drawn);
        Dialogs::showMessage(e.message());
        return;
    } catch (const DbError &) {
        if (first)
            ADOQuery1->setValue(QStringLiteral("in_s_no"), drawn);
        Dialogs::showMessage(SaveFailed);
        return;
    }
    ADOQuery1->setPosted();
    try {
        openHeader(InStockSql::oneReceipt(number));
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
    }
    SetBillMode(SavedMode);
}

void TStockBillFrame::openHeader(const SqlQuery &query)
{
    m_loadingSuspended = true;
    try {
        ADOQuery1->open(query.sql, query.params);
    } catch (...) {
        m_loadingSuspended = false;
        throw;
    }
    m_loadingSuspended = false;
    updateNavigation();
}

void TStockBillFrame::RzBitBtn8Click()
{
    if (!RzBitBtn8->isEnabled())
        return;
    if (!liveShown(QStringLiteral("当前无可以删除的帐单。")))
        return;
    if (Dialogs::messageBox(QStringLiteral("是否删除该帐单？"), QStringLiteral("删除"),
                            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question)
        != QMessageBox::Ok)
        return;
    const QString number = ADOQuery1->asString(QStringLiteral("in_s_no"));
    try {
        Transaction tx(db());
        InStockSql::deleteReceipt(db(), number, DataModule1->LoginNo, DataModule1->GetServerTime());
        deleteBody(db(), number);
        tx.commit();
    } catch (const InStockSql::DeletedDocument &e) {
        Dialogs::showMessage(e.message());
        return;
    } catch (const DbError &) {
        Dialogs::showMessage(SaveFailed);
        return;
    }
    try {
        openHeader(InStockSql::none());
        loadLines();
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
    }
    if (!m_rules.deletedMessage.isEmpty())
        Dialogs::showMessage(m_rules.deletedMessage);
}

// --- search ---

void TStockBillFrame::RzBitBtn15Click()
{
    if (inEntry())
        return;
    InStockSql::Filter filter;
    const auto text = [this](const QString &typed) { return m_rules.trimSearchTexts ? typed.trimmed() : typed; };
    filter.number = text(Edit1->text());
    filter.supplier = text(Edit2->text());
    filter.live = CheckBox1->isChecked();
    try {
        if (!RzDateTimeEdit1->isEmpty() && !RzDateTimeEdit2->isEmpty()) {
            filter.from = RzDateTimeEdit1->date();
            filter.to = RzDateTimeEdit2->date();
        }
        searchFilter(filter);
        const SqlQuery q = InStockSql::search(filter);
        openHeader(q);
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
        return;
    }
    dxDBGrid1->setTextColor(filter.live ? QColor() : QColor(Qt::red));
    if (m_rules.linesOfFirstResult || ADOQuery1->recordCount() == 1)
        loadLines();
}

void TStockBillFrame::showReceipt(const QString &receiptNo)
{
    try {
        openHeader(InStockSql::oneReceipt(receiptNo));
        loadLines();
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
    }
    PageControl1->setCurrentWidget(TabSheet2);
}

void TStockBillFrame::dxDBGrid1DblClick()
{
    PageControl1->setCurrentWidget(TabSheet1);
}

void TStockBillFrame::PageControl1Change()
{
    if (inEntry() && PageControl1->currentWidget() != TabSheet1)
        PageControl1->setCurrentWidget(TabSheet1);
}

// --- keys ---

bool TStockBillFrame::windowKey(QKeyEvent *event)
{
    const int key = event->key();
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    QWidget *focus = QApplication::focusWidget();
    const bool inGrid = focus && DBGrid1->owns(focus);
    const bool lineEditing = ADOQuery2->isEditing() || DBGrid1->isEditorOpen();
    if (inGrid && lineEditing && (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Insert))
        return true;   // a line being entered is left only through Enter
    if (inGrid && key == Qt::Key_Insert) {
        RzBitBtn5Click();
        return true;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (inGrid) {
        DBGrid1->commitEditor();
        DBGrid1KeyPress();
        return true;
    }
    if (focus == RzDBButtonEdit1) {
        RzDBButtonEdit1KeyEnter();
        return true;
    }
    if (focus == DBEdit6) {
        DBEdit4->setFocus();
        return true;
    }
    if (focus == DBEdit4) {
        RzBitBtn12Click();
        return true;
    }
    return false;
}
