#include "BillFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QTabWidget>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <limits>
#include <optional>

#include "BillReceipt.h"
#include "CashCollect.h"
#include "core/CodeConfirm.h"
#include "core/CustomerClass.h"
#include "core/CustomerCodes.h"
#include "core/DataModule.h"
#include "core/OutStockSql.h"
#include "core/PickupPreset.h"
#include "masterdata/LookupDialogs.h"
#include "membership/MemberPrice.h"
#include "membership/PointsFormula.h"
#include "membership/ScoreCards.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"

namespace {

const QString NewMode = QStringLiteral("新增帐单");
const QString SavedMode = QStringLiteral("保存");

QString padItemNo(const QString &last)
{
    const int next = last.toInt() + 1;
    const QString text = QString::number(next);
    return text.size() >= 5 ? text : text.rightJustified(5, QLatin1Char('0'));
}

// Whole points, half away from zero: a line's points are stored in an integer
// column, which refuses what it cannot hold instead of wrapping it round.
int wholePoints(double value)
{
    const double whole = std::round(value);
    if (!(whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max()))
        throw PointsFormula::Error(QStringLiteral("积分超出可记录的范围：%1").arg(value, 0, 'g', 15).toStdString());
    return int(whole);
}

QDateTime toTheSecond(const QDateTime &t)
{
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

QLabel *label(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// The counter's grid as an older member declares it in short: without
// prices the quantity completes the line; where the amount does, the price
// leads to it.
QList<LineColumn> lineColumnsOf(const BillRules &rules)
{
    if (!rules.columns.isEmpty())
        return rules.columns;
    QList<LineColumn> columns = counterLineColumns();
    columns[1].shown = rules.itemNoColumn;   // out_s_item_no
    if (!rules.prices) {
        for (int c : {TBillFrame::ColListPrice, TBillFrame::ColPrice, TBillFrame::ColAmount})
            columns[c].shown = false;
        columns[TBillFrame::ColNum].enter = columns[TBillFrame::ColNum].field;
    } else if (rules.lineEntry != LineEntry::PriceEnds) {
        columns[TBillFrame::ColPrice].enter = columns[TBillFrame::ColAmount].field;
    }
    return columns;
}

bool isSizeField(const QString &field)
{
    return field == QLatin1String("Length") || field == QLatin1String("Width") || field == QLatin1String("Unit");
}

}

QList<LineColumn> counterLineColumns()
{
    const auto s = [](const char *text) { return QString::fromUtf8(text); };
    return {
        {.field = s("out_s_no"), .caption = s("单据号"), .shown = false},
        {.field = s("out_s_item_no"), .caption = s("服务项目序号"), .width = 84, .shown = false},
        {.field = s("out_s_good_no"), .caption = s("商品编码"), .width = 69, .enter = s("Length")},
        {.field = s("good_brand"), .caption = s("品牌"), .width = 90},
        {.field = s("good_name"), .caption = s("商品名称"), .width = 160},
        {.field = s("goodspecial"), .caption = s("规格型号"), .width = 100},
        {.field = s("gooduse"), .caption = s("耗纸"), .width = 60, .shown = false, .format = s("0.0000")},
        {.field = s("out_good_price"), .caption = s("定价"), .width = 70, .format = s("0.00")},
        {.field = s("Length"), .caption = s("长"), .width = 60, .format = s("0.###")},
        {.field = s("Width"), .caption = s("宽"), .width = 60, .format = s("0.###")},
        {.field = s("Unit"), .caption = s("单位"), .width = 60, .enter = s("out_s_num")},
        {.field = s("out_s_num"), .caption = s("数量"), .width = 70, .format = s("0.###"), .enter = s("out_s_price")},
        {.field = s("out_s_discount"), .caption = s("折扣"), .width = 60, .shown = false, .format = s("0.00")},
        {.field = s("out_s_price"), .caption = s("实际单价"), .width = 80, .format = s("0.00"), .enter = s("out_s_price")},
        {.field = s("out_s_amount"), .caption = s("小计"), .width = 90, .editable = false, .format = s("0.00")},
    };
}

TBillFrame::TBillFrame(const BillRules &rules, QWidget *parent)
    : WindowBase(parent), m_rules(rules), m_columns(lineColumnsOf(rules)), m_presets(new QList<PickupPreset>)
{
    setFont(QFont(QStringLiteral("宋体"), 9));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    ADOQuery1 = new Dataset(&DataModule1->db(), this);
    ADOQuery1->setUpdateTable(QStringLiteral("out_stock"), {QStringLiteral("out_s_no")});
    ADOQuery2 = new Dataset(&DataModule1->db(), this);
    ADOQuery2->setCachedUpdates(true);
    Publicquery = new Dataset(&DataModule1->db(), this);
    ADOQFree = new Dataset(&DataModule1->db(), this);
    declareFields();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    buildToolBar(layout);
    PageControl1 = new QTabWidget(this);
    TabSheet1 = new QWidget(PageControl1);
    PageControl1->addTab(TabSheet1, m_rules.page);
    auto *page = new QVBoxLayout(TabSheet1);
    page->setContentsMargins(2, 2, 2, 2);
    page->setSpacing(4);
    buildPanel2(page);
    buildLines(page);
    layout->addWidget(PageControl1, 1);
    setWindowTitle(m_rules.caption);

    connect(RzBitBtn7, &QPushButton::clicked, this, &TBillFrame::RzBitBtn7Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { RzBitBtn1Click(RzBitBtn1); });
    connect(RzBitBtn12, &QPushButton::clicked, this, [this] { RzBitBtn12Click(RzBitBtn12); });
    connect(RzBitBtn13, &QPushButton::clicked, this, [this] { RzBitBtn13Click(RzBitBtn13); });
    connect(RzBitBtn14, &QPushButton::clicked, this, &TBillFrame::RzBitBtn14Click);
    connect(RzBitBtn5, &QPushButton::clicked, this, &TBillFrame::RzBitBtn5Click);
    connect(RzBitBtn6, &QPushButton::clicked, this, &TBillFrame::RzBitBtn6Click);
    connect(RzDBButtonEdit1, &DBButtonEdit::buttonClicked, this, &TBillFrame::RzDBButtonEdit1ButtonClick);
    connect(RzDBButtonEdit1, &QLineEdit::textEdited, this, [this] {
        m_customerOk = false;
        m_pending = RzDBButtonEdit1;
    });
    connect(CheckBox1, &QCheckBox::clicked, this, &TBillFrame::CheckBox1Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TBillFrame::SpeedButton1MouseUp);
    connect(DBGrid1, &DBGrid::editButtonClick, this, &TBillFrame::DBGrid1EditButtonClick);
    connect(ADOQuery2, &Dataset::newRecord, this, &TBillFrame::ADOQuery2NewRecord);
    connect(ADOQuery2, &Dataset::valueChanged, this, [this] {
        if (ADOQuery2->state() == Dataset::State::Insert)
            m_lineTouched = true;
    });
    for (DBButtonEdit *staff : {RzDBButtonEdit2, RzDBButtonEdit3, RzDBButtonEdit4, RzDBButtonEdit5}) {
        connect(staff, &QLineEdit::textEdited, this, [this, staff] { m_pending = staff; });
        connect(staff, &DBButtonEdit::buttonClicked, this, [this, staff] {
            TEmployeeSelectForm *lookup = TEmployeeSelectForm::instance();
            Dialogs::execModal(lookup);
            if (ADOQuery1->isEditing())
                ADOQuery1->setValue(staff->link().field(), lookup->key());
            m_pending = staff;
        });
    }
    // The memo list and the presets are read once, when the window is made.
    try {
        if (m_rules.memoList)
            DBEdit4->setOfferedItems(OutStockSql::memos(db(), m_rules.kind, m_rules.blankMemos));
        if (m_rules.readyTime)
            loadPresets();
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
    }
    RzDBButtonEdit1->findButton()->setVisible(m_rules.customerLookup);
    SetBillMode(SavedMode);
}

TBillFrame::~TBillFrame()
{
    delete m_presets;
}

Connection &TBillFrame::db() const
{
    return DataModule1->db();
}

void TBillFrame::declareFields()
{
    for (const char *f : {"out_s_amount", "out_s_prepaid", "out_s_addpaid", "out_s_paid", "out_s_thispaid",
                          "out_s_unpaid", "out_s_freepaid"})
        ADOQuery1->setFieldType(QLatin1String(f), QMetaType::fromType<Money>());
    for (const char *f : {"out_s_time", "out_s_readytime", "HandleTime", "DeleteTime", "GetTime"})
        ADOQuery1->setFieldType(QLatin1String(f), QMetaType::fromType<QDateTime>());
    // 本单欠收 as the money model reads it from the header, for a bill being
    // entered and a stored one alike.
    const bool minusDeposit = m_rules.owed == Owed::MinusDeposit;
    const QString paid = payField();
    ADOQuery1->addCalculatedField(QStringLiteral("Unpaid"), QMetaType::fromType<Money>(),
                                  [minusDeposit, paid](const Dataset &d, int row) {
        auto money = [&](const QString &f) { return Money::fromVariant(d.valueAt(row, d.fieldIndex(f))); };
        return QVariant::fromValue(BillMoney::owed(money(QStringLiteral("out_s_amount")),
                                                   minusDeposit ? Money() : money(QStringLiteral("out_s_paid")),
                                                   money(paid), money(QStringLiteral("out_s_freepaid"))));
    });

    for (const char *f : {"Length", "Width", "out_s_num", "out_s_discount"})
        ADOQuery2->setFieldType(QLatin1String(f), QMetaType::fromType<double>());
    for (const char *f : {"out_s_price", "out_s_amount"})
        ADOQuery2->setFieldType(QLatin1String(f), QMetaType::fromType<Money>());
    // Goods columns shown beside the code are looked up, never stored.
    auto goods = [this](const Dataset &d, int row) -> const Goods * {
        return goodsOf(d.valueAt(row, d.fieldIndex(QStringLiteral("out_s_good_no"))).toString());
    };
    const QMetaType text = QMetaType::fromType<QString>();
    ADOQuery2->addCalculatedField(QStringLiteral("good_brand"), text, [goods](const Dataset &d, int row) {
        const Goods *g = goods(d, row);
        return g ? QVariant(g->brand) : QVariant();
    });
    ADOQuery2->addCalculatedField(QStringLiteral("good_name"), text, [goods](const Dataset &d, int row) {
        const Goods *g = goods(d, row);
        return g ? QVariant(g->name) : QVariant();
    });
    ADOQuery2->addCalculatedField(QStringLiteral("goodspecial"), text, [goods](const Dataset &d, int row) {
        const Goods *g = goods(d, row);
        return g ? QVariant(g->special) : QVariant();
    });
    ADOQuery2->addCalculatedField(QStringLiteral("out_good_price"), QMetaType::fromType<double>(),
                                  [goods](const Dataset &d, int row) {
                                      const Goods *g = goods(d, row);
                                      return g ? g->listPrice : QVariant();
                                  });
    ADOQuery2->addCalculatedField(QStringLiteral("gooduse"), QMetaType::fromType<double>(),
                                  [goods](const Dataset &d, int row) {
                                      const Goods *g = goods(d, row);
                                      const QVariant num = d.valueAt(row, d.fieldIndex(QStringLiteral("out_s_num")));
                                      return g ? QVariant(g->use * num.toDouble()) : QVariant();
                                  });
}

void TBillFrame::buildToolBar(QVBoxLayout *layout)
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    m_toolBar = row;
    row->setContentsMargins(0, 0, 0, 0);
    auto button = [bar, row](const QString &caption) {
        auto *b = new QPushButton(caption, bar);
        b->setFlat(true);
        b->setMinimumSize(86, 30);
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b);
        return b;
    };
    // A bill worked with its buttons names no keys on them.
    const bool keys = m_rules.keys == BillKeys::Full;
    RzBitBtn7 = button(keys ? QStringLiteral("新增F8") : QStringLiteral("新增帐单"));
    RzBitBtn1 = button(QStringLiteral("收款F9"));
    RzBitBtn12 = button(keys ? QStringLiteral("保存F10") : QStringLiteral("保存"));
    RzBitBtn13 = button(keys ? QStringLiteral("打印F11") : QStringLiteral("打印"));
    RzBitBtn14 = button(keys ? QStringLiteral("退出ESC") : QStringLiteral("退出"));
    row->addStretch();
    RzBitBtn1->setVisible(m_rules.collect && m_rules.collectPrintButtons);
    RzBitBtn13->setVisible(m_rules.collectPrintButtons);
    layout->addWidget(bar);
}

QPushButton *TBillFrame::addToolButton(const QString &caption, QPushButton *before)
{
    auto *b = new QPushButton(caption, before->parentWidget());
    b->setFlat(true);
    b->setMinimumSize(before->minimumSize());
    b->setFocusPolicy(Qt::NoFocus);
    m_toolBar->insertWidget(m_toolBar->indexOf(before), b);
    return b;
}

void TBillFrame::buildPanel2(QVBoxLayout *layout)
{
    Panel2 = new QWidget(TabSheet1);
    auto *grid = new QGridLayout(Panel2);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    auto bound = [this](const char *field, bool enabled = true) {
        auto *e = new DBEdit(Panel2);
        e->bind(ADOQuery1, QLatin1String(field));
        e->setEnabled(enabled);
        return e;
    };
    auto off = [](QLineEdit *e) {
        e->setEnabled(false);
        return e;
    };
    m_headerGrid = grid;
    // A field's caption is kept with it, so a member can rename or hide both.
    auto caption = [this](QWidget *field, const QString &text, QWidget *parent) {
        QLabel *l = label(text, parent);
        m_captions.insert(field, l);
        return l;
    };

    DBEdit1 = bound("out_s_no", false);
    DBEdit1->setMaxLength(15);
    DBEdit5 = bound("out_s_empl_no", false);
    DBEdit2 = bound("out_s_time", false);
    DBEdit2->setReadOnly(true);
    DBEdit10 = bound("HandleTime");
    // Seconds are a fixed zero: a typed work time is to the minute.
    DBEdit10->setInputMask(QStringLiteral("9999-99-99 99:99:\\0\\0;_"));
    grid->addWidget(caption(DBEdit1, QStringLiteral("单据号"), Panel2), 0, 0);
    grid->addWidget(DBEdit1, 0, 1);
    grid->addWidget(caption(DBEdit5, QStringLiteral("操作员编码"), Panel2), 0, 2);
    grid->addWidget(DBEdit5, 0, 3);
    grid->addWidget(caption(DBEdit2, QStringLiteral("业务时间"), Panel2), 0, 4);
    grid->addWidget(DBEdit2, 0, 5);
    grid->addWidget(caption(DBEdit10, QStringLiteral("作业时间"), Panel2), 0, 6);
    grid->addWidget(DBEdit10, 0, 7);

    RzDBButtonEdit1 = new DBButtonEdit(Panel2);
    RzDBButtonEdit1->bind(ADOQuery1, QStringLiteral("out_s_cust_no"));
    Label6 = label(QStringLiteral("客户名称"), Panel2);
    RzEdit1 = off(new QLineEdit(Panel2));
    RzEdit2 = off(new QLineEdit(QStringLiteral("0"), Panel2));
    RzEdit2->setAlignment(Qt::AlignRight);
    Edit1 = new QLineEdit(Panel2);
    // The walk-in customer's name lies over the name and the balance.
    auto *info = new QWidget(Panel2);
    auto *infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(0, 0, 0, 0);
    infoRow->addWidget(RzEdit1, 2);
    infoRow->addWidget(caption(RzEdit2, QStringLiteral("余额"), info));
    infoRow->addWidget(RzEdit2, 1);
    m_customerInfo = new QStackedWidget(Panel2);
    m_customerInfo->addWidget(info);
    m_customerInfo->addWidget(Edit1);
    m_customerInfo->setFixedHeight(RzEdit1->sizeHint().height());
    Edit1->setVisible(false);
    DBEdit3 = bound("out_s_readytime");
    DBEdit3->setInputMask(QStringLiteral("9999-99-99 99:99:99;_"));
    // Times show whole, seconds included; so do a day's bill number and a
    // customer code of full length beside its look-up button, however narrow
    // the member's window.
    for (DBEdit *time : {DBEdit2, DBEdit10, DBEdit3})
        time->setMinimumWidth(time->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 14);
    DBEdit1->setMinimumWidth(DBEdit1->fontMetrics().horizontalAdvance(QStringLiteral("DG20000000000G")) + 14);
    RzDBButtonEdit1->setMinimumWidth(RzDBButtonEdit1->fontMetrics().horizontalAdvance(QStringLiteral("M000000000"))
                                     + 40);
    SpeedButton1 = new QToolButton(Panel2);
    SpeedButton1->setText(QStringLiteral("…"));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    PopupMenu1 = new QMenu(this);
    auto *ready = new QWidget(Panel2);
    auto *readyRow = new QHBoxLayout(ready);
    readyRow->setContentsMargins(0, 0, 0, 0);
    readyRow->setSpacing(1);
    readyRow->addWidget(DBEdit3, 1);
    readyRow->addWidget(SpeedButton1);
    grid->addWidget(caption(RzDBButtonEdit1, QStringLiteral("客户编码"), Panel2), 1, 0);
    grid->addWidget(RzDBButtonEdit1, 1, 1);
    grid->addWidget(Label6, 1, 2);
    grid->addWidget(m_customerInfo, 1, 3, 1, 3);
    auto *readyLabel = caption(DBEdit3, QStringLiteral("取送日期"), Panel2);
    grid->addWidget(readyLabel, 1, 6);
    grid->addWidget(ready, 1, 7);
    readyLabel->setVisible(m_rules.readyTime);
    ready->setVisible(m_rules.readyTime);

    DBEdit9 = bound("out_s_amount", false);
    DBEdit8 = bound(m_rules.paidField.toLatin1().constData());
    DBEdit7 = bound("out_s_freepaid", false);
    DBEdit6 = bound("Unpaid", false);
    for (DBEdit *money : {DBEdit9, DBEdit8, DBEdit7, DBEdit6}) {
        money->setDisplayFormat(QStringLiteral("0.00"));
        money->setAlignment(Qt::AlignRight);
    }
    CheckBox1 = new QCheckBox(QStringLiteral("优惠"), Panel2);
    auto *waiver = new QWidget(Panel2);
    auto *waiverRow = new QHBoxLayout(waiver);
    waiverRow->setContentsMargins(0, 0, 0, 0);
    waiverRow->addWidget(CheckBox1);
    waiverRow->addWidget(DBEdit7, 1);
    waiver->setVisible(m_rules.waiver);
    grid->addWidget(caption(DBEdit9, QStringLiteral("单据总额"), Panel2), 2, 0);
    grid->addWidget(DBEdit9, 2, 1);
    grid->addWidget(caption(DBEdit8, m_rules.paidCaption, Panel2), 2, 2);
    grid->addWidget(DBEdit8, 2, 3);
    grid->addWidget(waiver, 2, 4, 1, 2);
    grid->addWidget(caption(DBEdit6, QStringLiteral("本单欠收"), Panel2), 2, 6);
    grid->addWidget(DBEdit6, 2, 7);

    DBEditPaid = bound("out_s_paid", false);
    DBEdit16 = bound("out_s_addpaid");
    for (DBEdit *money : {DBEditPaid, DBEdit16}) {
        money->setDisplayFormat(QStringLiteral("0.00"));
        money->setAlignment(Qt::AlignRight);
    }
    // A bill that takes its customer from the bill it continues shows the
    // deposit in the customer's row.
    const int depositRow = m_rules.customerBox ? 5 : 1;
    grid->addWidget(caption(DBEditPaid, QStringLiteral("已收金额"), Panel2), depositRow, 0);
    grid->addWidget(DBEditPaid, depositRow, 1);
    grid->addWidget(caption(DBEdit16, QStringLiteral("追加收款"), Panel2), depositRow, 2);
    grid->addWidget(DBEdit16, depositRow, 3);

    int staffColumn = 0;   // the shown ones side by side
    auto staff = [&](DBButtonEdit *&code, QLineEdit *&name, const char *field, const QString &caption) {
        const bool shown = m_rules.staffFields
            && (m_rules.staffOnly.isEmpty() || m_rules.staffOnly.contains(QLatin1String(field)));
        const int column = shown ? staffColumn : 6;
        if (shown)
            staffColumn += 2;
        code = new DBButtonEdit(Panel2);
        code->bind(ADOQuery1, QLatin1String(field));
        name = off(new QLineEdit(Panel2));
        auto *box = new QWidget(Panel2);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        row->addWidget(code, 1);
        row->addWidget(name, 1);
        auto *l = label(caption, Panel2);
        m_captions.insert(code, l);
        grid->addWidget(l, 3, column);
        grid->addWidget(box, 3, column + 1);
        l->setVisible(shown);
        box->setVisible(shown);
    };
    staff(RzDBButtonEdit2, RzEdit3, "out_s_handle_No", QStringLiteral("业务员"));
    staff(RzDBButtonEdit3, RzEdit4, "out_s_XP_No", QStringLiteral("修片员"));
    staff(RzDBButtonEdit4, RzEdit5, "out_s_TS_No", QStringLiteral("调色员"));
    staff(RzDBButtonEdit5, RzEdit6, "out_s_KP_No", QStringLiteral("扩片员"));

    DBEdit4 = new DBComboBox(Panel2);
    DBEdit4->bind(ADOQuery1, QStringLiteral("out_s_memo"));
    if (DBEdit4->lineEdit())
        DBEdit4->lineEdit()->setMaxLength(m_rules.memoLength);
    grid->addWidget(caption(DBEdit4, QStringLiteral("单据备注"), Panel2), 4, 0);
    grid->addWidget(DBEdit4, 4, 1, 1, 7);
    for (int c : {1, 3, 5, 7})
        grid->setColumnStretch(c, 1);
    layout->addWidget(Panel2);
    showHeaderField(DBEditPaid, m_rules.deposit);
    showHeaderField(DBEdit16, m_rules.deposit);
    if (m_rules.deposit)
        DBEdit8->setEnabled(false);   // this payment follows 追加收款
    if (!m_rules.customerBox) {
        showHeaderField(RzDBButtonEdit1, false);
        Label6->setVisible(false);
        m_customerInfo->setVisible(false);
    }

    setTabOrder(RzDBButtonEdit1, Edit1);
    setTabOrder(Edit1, DBEdit3);
    setTabOrder(DBEdit3, RzDBButtonEdit2);
    setTabOrder(RzDBButtonEdit2, RzDBButtonEdit3);
    setTabOrder(RzDBButtonEdit3, RzDBButtonEdit4);
    setTabOrder(RzDBButtonEdit4, RzDBButtonEdit5);
    setTabOrder(RzDBButtonEdit5, DBEdit8);
    setTabOrder(DBEdit8, DBEdit4);
}

void TBillFrame::buildLines(QVBoxLayout *layout)
{
    auto *bar = new QWidget(TabSheet1);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    RzBitBtn5 = new QPushButton(QStringLiteral("新增明细"), bar);
    RzBitBtn6 = new QPushButton(QStringLiteral("删除明细"), bar);
    for (QPushButton *b : {RzBitBtn5, RzBitBtn6}) {
        b->setFlat(true);
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b);
    }
    row->addStretch();
    layout->addWidget(bar);

    DBGrid1 = new DBGrid(TabSheet1);
    DBGrid1->setDataset(ADOQuery2);
    for (const LineColumn &c : m_columns) {
        DataGridColumn &column = DBGrid1->addColumn(c.field, c.caption, c.width);
        column.visible = c.shown && !isSizeField(c.field);
        column.displayFormat = c.format;
        column.readOnly = !c.editable;
        if (c.field == QLatin1String("out_s_good_no"))
            column.editButton = true;
        if (c.field == QLatin1String("Unit"))
            column.pickList = {QStringLiteral("米"), QStringLiteral("英寸")};
    }
    for (int c = 0; c < DBGrid1->columnCount(); ++c)
        DBGrid1->setColumnVisible(c, DBGrid1->column(c).visible);
    layout->addWidget(DBGrid1, 1);
    bar->setVisible(m_rules.lines && m_rules.lineButtons);
    DBGrid1->setVisible(m_rules.lines);
    if (!m_rules.lines)
        layout->addStretch(1);
}

// --- Show, New, modes ---

void TBillFrame::FormShow()
{
    clearCustomerName();
    RzEdit3->clear();
    RzEdit2->setText(QStringLiteral("0"));
    Closing = false;
    for (int c = 0; c < m_columns.size(); ++c)
        if (isSizeField(m_columns[c].field))
            DBGrid1->setColumnVisible(c, m_columns[c].shown && areaShown());
    try {
        refreshGoods();
        ADOQuery1->open(QStringLiteral("select * from out_stock where 1 = 0 "));
        ADOQuery2->open(QStringLiteral("select * from out_stock_item where 1 = 0  "));
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
        return;
    }
    if (m_rules.showStartsNew) {
        SetBillMode(SavedMode);
        RzBitBtn7Click();
    } else {
        SetBillMode(SavedMode);
    }
}

void TBillFrame::clearCustomerName()
{
    RzEdit1->clear();
    // The class before "客户" belonged to the customer whose name is gone.
    if (m_rules.classCaption)
        Label6->setText(QStringLiteral("客户名称"));
}

void TBillFrame::showEvent(QShowEvent *event)
{
    WindowBase::showEvent(event);
    // Only the first time: a later showing keeps the size the operator gave it.
    if (!m_fitted && !event->spontaneous()) {
        m_fitted = true;
        fitLines();
    }
}

void TBillFrame::fitLines()
{
    if (!m_rules.lines)
        return;
    layout()->activate();
    const int missing = DBGrid1->fullWidth() - DBGrid1->width();
    if (missing <= 0)
        return;
    int wanted = width() + missing;
    if (const QScreen *screen = this->screen())
        wanted = qMin(wanted, screen->availableGeometry().width());
    resize(qMax(wanted, width()), height());
}

const TBillFrame::Goods *TBillFrame::goodsOf(const QString &code) const
{
    const auto it = m_goods.constFind(code);
    return it == m_goods.constEnd() ? nullptr : &*it;
}

void TBillFrame::refreshGoods()
{
    m_goods.clear();
    Dataset goods(&db());
    goods.open(QStringLiteral("select good_no, good_brand, good_name, good_special, good_costprice, good_use "
                              "from good_master"));
    for (goods.first(); !goods.eof(); goods.next())
        m_goods.insert(goods.asString(QStringLiteral("good_no")),
                       {goods.asString(QStringLiteral("good_brand")), goods.asString(QStringLiteral("good_name")),
                        goods.asString(QStringLiteral("good_special")), goods.value(QStringLiteral("good_costprice")),
                        goods.isNull(QStringLiteral("good_use")) ? 0.0 : goods.asFloat(QStringLiteral("good_use"))});
}

void TBillFrame::SetBillMode(const QString &mode)
{
    const bool entering = mode == NewMode || m_rules.entryModes.contains(mode);
    if (!entering && mode != SavedMode && !m_rules.restModes.contains(mode))
        return;
    m_mode = mode;
    DBGrid1->setEnabled(entering);
    Panel2->setEnabled(entering);
    RzBitBtn7->setEnabled(!entering);
    RzBitBtn1->setEnabled(entering);
    RzBitBtn12->setEnabled(entering);
    RzBitBtn13->setEnabled(true);
    RzBitBtn5->setEnabled(entering);
    RzBitBtn6->setEnabled(entering);
    modeSet(mode);
}

void TBillFrame::RzBitBtn7Click()
{
    if (!RzBitBtn7->isEnabled())
        return;
    Edit1->clear();
    clearCustomerName();
    CardType.clear();
    RzEdit2->setText(QStringLiteral("0"));
    Closing = false;
    m_pending = nullptr;
    if (!m_rules.waiverKept)
        CheckBox1->setChecked(false);
    for (DBButtonEdit *staff : {RzDBButtonEdit2, RzDBButtonEdit3, RzDBButtonEdit4, RzDBButtonEdit5})
        staffName(staff)->clear();
    try {
        if (m_rules.headerAtContinuation || m_rules.headerLoaded)
            ADOQuery1->open(QStringLiteral("select * from out_stock where 1= 0 "));
        else
            appendHeader();
        if (m_continuedBox) {
            // Job numbers begin with the workstation's letter, "G" and the day:
            // the operator types only the end.
            const QString preset = DataModule1->Head + QStringLiteral("G")
                + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
            auto *bound = qobject_cast<DBEdit *>(m_continuedBox);
            if (bound && bound->link().bound())
                setHeader(bound->link().field(), preset);
            else
                m_continuedBox->setText(preset);
        }
        newBillDefaults();
        ADOQuery2->open(QStringLiteral("select * from out_stock_item where 1= 0 "));
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
        return;
    }
    m_customerOk = true;
    m_continuedOk = false;
    LastItemNo = QStringLiteral("00000");
    SetBillMode(NewMode);
    if (m_rules.newStartsLine) {
        startLine();
        return;
    }
    QLineEdit *first = m_continuedBox ? m_continuedBox : RzDBButtonEdit1;
    first->setFocus();
    // A continued bill's number is completed after its preset; the walk-in
    // code is typed over by a member's.
    if (first == m_continuedBox)
        first->setCursorPosition(first->text().size());
    else
        first->selectAll();
    m_pending = first;
}

void TBillFrame::appendHeader()
{
    ADOQuery1->append();
    const QDateTime time = toTheSecond(DataModule1->GetServerTime());
    setHeader(QStringLiteral("out_s_type"), m_rules.kind);
    setHeader(QStringLiteral("Position"), DataModule1->Position);
    setHeader(QStringLiteral("out_s_time"), time);
    if (m_rules.handleTime)
        setHeader(QStringLiteral("HandleTime"), time);
    // Fewer presets than the default's row leave the ready time empty.
    if (m_rules.readyTime && m_rules.readyTimePreset > 0 && m_presets->size() >= m_rules.readyTimePreset)
        applyPreset(m_presets->at(m_rules.readyTimePreset - 1));
    if (m_rules.readyTimeNow)
        setHeader(QStringLiteral("out_s_readytime"), toTheSecond(DataModule1->GetServerTime()));
    setHeader(QStringLiteral("out_s_empl_no"), DataModule1->LoginNo);
    setHeader(QStringLiteral("out_s_cust_no"), CustomerCodes::walkIn());
    for (const char *f : {"out_s_amount", "out_s_prepaid", "out_s_thispaid", "out_s_addpaid", "out_s_paid",
                          "out_s_unpaid", "out_s_freepaid"})
        setHeader(QLatin1String(f), QVariant::fromValue(Money()));
    if (m_rules.numberTiming == NumberTiming::BySetting && DataModule1->NOOrder != 0)
        setHeader(QStringLiteral("out_s_no"), DataModule1->NewBillNo(m_rules.numberKey));
}

void TBillFrame::setHeader(const QString &field, const QVariant &value)
{
    ADOQuery1->setValue(field, value);
}

Money TBillFrame::classPrice(const QString &goodsNo)
{
    if (const std::optional<Money> member = MemberPrice::of(db(), goodsNo, ClubName))
        return member->rounded(3);
    return Money::fromVariant(
               db().scalar(QStringLiteral(" select good_costprice from good_master where good_no = ? "), {goodsNo}))
        .rounded(3);
}

void TBillFrame::RzBitBtn14Click()
{
    Closing = true;
    close();
}

void TBillFrame::closeEvent(QCloseEvent *event)
{
    Closing = true;
    SetBillMode(SavedMode);
    WindowBase::closeEvent(event);
}

// --- keys and focus ---

QWidget *TBillFrame::keyFocus() const
{
    return m_keyTarget ? m_keyTarget.data() : QApplication::focusWidget();
}

bool TBillFrame::windowKey(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    QWidget *focus = m_keyTarget ? m_keyTarget.data() : QApplication::focusWidget();
    if (key == Qt::Key_Escape) {
        RzBitBtn14Click();
        return true;
    }
    if (memberKey(event))
        return true;
    const bool inGrid = focus && DBGrid1->owns(focus);
    const bool lineEditing = ADOQuery2->isEditing();
    if (key == Qt::Key_F4 && m_rules.f4FindsCustomer && mods == Qt::NoModifier) {
        if (RzDBButtonEdit1->isEnabled() && !RzDBButtonEdit1->isHidden())
            RzDBButtonEdit1ButtonClick();
        return true;
    }
    // The key goes on into the line it opened.
    if (m_rules.firstLineByTyping && inGrid && ADOQuery2->isEmpty() && billOpen() && !event->text().isEmpty()
        && event->text().at(0).isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier)))
        startLine();
    if (m_rules.keys == BillKeys::EscOnly) {
        switch (key) {
        case Qt::Key_F8:
        case Qt::Key_F9:
        case Qt::Key_F10:
        case Qt::Key_F11:
        case Qt::Key_Delete:
            return false;
        case Qt::Key_Insert:
        case Qt::Key_Up:
        case Qt::Key_Down:
            // A line being entered is finished with Enter, not left or pushed down.
            return inGrid && (lineEditing || DBGrid1->isEditorOpen());
        default:
            break;
        }
    }
    switch (m_rules.keys == BillKeys::Full ? key : 0) {
    case Qt::Key_F8:
        RzBitBtn7Click();
        return true;
    case Qt::Key_F9:
        RzBitBtn1Click(this);
        return true;
    case Qt::Key_F10:
        RzBitBtn12Click(RzBitBtn12);
        return true;
    case Qt::Key_F11:
        RzBitBtn13Click(RzBitBtn13);
        return true;
    case Qt::Key_Insert:
        if (!m_rules.lineButtons)
            return inGrid;
        if (inGrid)
            DBGrid1->commitEditor();
        RzBitBtn5Click();
        return true;
    case Qt::Key_Delete:
        // Without line buttons a line goes only when its code is cleared.
        if (!m_rules.lineButtons)
            return inGrid;
        if (inGrid && !lineEditing && !DBGrid1->isEditorOpen()) {
            RzBitBtn6Click();
            return true;
        }
        return false;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // A line being entered is finished with Enter, not left by the arrows.
        return inGrid && (lineEditing || DBGrid1->isEditorOpen());
    default:
        break;
    }
    if (mods == Qt::AltModifier && key == Qt::Key_Space && focus == DBEdit3 && !SpeedButton1->isHidden()) {
        SpeedButton1MouseUp();
        return true;
    }
    if (mods != Qt::NoModifier)
        return false;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const QList<DBButtonEdit *> staff = staffFields();
    const bool checkedField = focus
        && (focus == RzDBButtonEdit1 || (m_continuedBox && focus == m_continuedBox)
            || staff.contains(qobject_cast<DBButtonEdit *>(focus)));
    // The walk-in's name, when the entry asks for it, takes the focus back from the line.
    auto customerLine = [&] {
        startLine();
        if (Edit1->isVisible())
            Edit1->setFocus();
        return true;
    };
    if ((enter || key == Qt::Key_Right) && checkedField && m_pending == focus) {
        if (!runPendingCheck())
            return true;
        // The check took the operator on itself (the walk-in's name). Asked
        // of the window: a box the check showed (the gift reminder) leaves the
        // window inactive until the desktop hands the activation back.
        if (focusWidget() != focus) {
            if (enter && focus == RzDBButtonEdit1 && m_rules.customerEnterStartsLine)
                customerLine();
            return true;
        }
    }
    if (enter) {
        if (inGrid) {
            DBGrid1->commitEditor();
            DBGrid1KeyPress();
            return true;
        }
        if (focus && enterIn(focus))
            return true;
        if (focus == RzDBButtonEdit1 && m_rules.customerEnterStartsLine)
            return customerLine();
        if (focus == RzDBButtonEdit1 || focus == Edit1) {
            if (m_rules.readyTime)
                DBEdit3->setFocus();
            else
                DBEdit8->setFocus();
            return true;
        }
        if (focus == DBEdit3) {
            if (!staff.isEmpty())
                staff.first()->setFocus();
            else if (m_rules.lines)
                startLine();
            else
                DBEdit8->setFocus();
            return true;
        }
        const int at = staff.indexOf(qobject_cast<DBButtonEdit *>(focus));
        if (at >= 0) {
            if (at + 1 < staff.size())
                staff[at + 1]->setFocus();
            else
                startLine();
            return true;
        }
        if (focus == DBEdit8) {
            DBEdit4->setFocus();
            return true;
        }
        if (focus == DBEdit16) {
            if (!staff.isEmpty())
                staff.first()->setFocus();
            else
                DBEdit4->setFocus();
            return true;
        }
        if (focus && (focus == DBEdit4 || DBEdit4->isAncestorOf(focus))) {
            RzBitBtn12Click(DBEdit4);
            return true;
        }
        return false;
    }
    if (key == Qt::Key_Right && m_rules.lines && m_rules.rightStartsLine) {
        const int at = staff.indexOf(qobject_cast<DBButtonEdit *>(focus));
        if (focus == DBEdit3 || (at >= 0 && at < 3)) {
            startLine();
            return true;
        }
    }
    return false;
}

bool TBillFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Every event of the application passes here while the window is shown
    // (a save disabling the panel sends one to each of its boxes): only
    // focus changes are looked at further. The boxes watched below have no
    // filter of their own, which would run their handlers twice.
    const bool focusChange = event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut;
    auto *widget = focusChange ? qobject_cast<QWidget *>(watched) : nullptr;
    const bool checked = widget
        && (widget == RzDBButtonEdit1 || widget == DBEdit8 || widget == DBEdit16
            || staffFields().contains(qobject_cast<DBButtonEdit *>(widget)) || (m_continuedBox && widget == m_continuedBox));
    if (checked) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (event->type() == QEvent::FocusIn) {
            if (widget == DBEdit8)
                DBEdit8Enter();
            else if (widget == DBEdit16)
                DBEdit16Enter();
            // The amount proposed on entering a payment field is typed over,
            // not prefixed with the digits typed; a click places the caret.
            if ((widget == DBEdit8 || widget == DBEdit16) && reason != Qt::MouseFocusReason
                && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                static_cast<QLineEdit *>(widget)->selectAll();
            if (widget == m_continuedBox) {
                // The preset is completed, never typed over: the caret goes
                // to its end once the box has taken the focus.
                QMetaObject::invokeMethod(
                    m_continuedBox, [box = m_continuedBox] { box->end(false); }, Qt::QueuedConnection);
            }
            else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                m_pending = widget;
        } else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            m_inFocusChange = true;
            if (widget == DBEdit8)
                sumLines();
            else if (widget == DBEdit16)
                DBEdit16Exit();
            else if (m_pending == widget)
                runPendingCheck();
            m_inFocusChange = false;
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress)
        m_keyTarget = qobject_cast<QWidget *>(watched);
    const bool handled = WindowBase::eventFilter(watched, event);
    m_keyTarget = nullptr;
    return handled;
}

bool TBillFrame::runPendingCheck()
{
    QWidget *field = m_pending;
    m_pending = nullptr;
    if (!field || Closing || m_checking)
        return true;
    if (m_continuedBox && field == m_continuedBox)
        return findContinued();
    if (!billEntered())
        return true;
    if (field == RzDBButtonEdit1) {
        RzDBButtonEdit1Exit();
        return m_customerOk;
    }
    if (auto *staff = qobject_cast<DBButtonEdit *>(field))
        return staffCodeCheck(staff);
    return true;
}

void TBillFrame::focusTo(QWidget *field)
{
    // Inside a focus change the new focus is not ours to move yet: it goes
    // back to the field once that change is done.
    if (m_inFocusChange)
        QMetaObject::invokeMethod(field, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
    else
        field->setFocus();
}

QList<DBButtonEdit *> TBillFrame::staffFields() const
{
    if (!m_rules.staffFields)
        return {};
    QList<DBButtonEdit *> shown;
    for (DBButtonEdit *field : {RzDBButtonEdit2, RzDBButtonEdit3, RzDBButtonEdit4, RzDBButtonEdit5})
        if (m_rules.staffOnly.isEmpty() || m_rules.staffOnly.contains(field->link().field()))
            shown << field;
    return shown;
}

QLineEdit *TBillFrame::staffName(DBButtonEdit *field) const
{
    if (field == RzDBButtonEdit2)
        return RzEdit3;
    if (field == RzDBButtonEdit3)
        return RzEdit4;
    if (field == RzDBButtonEdit4)
        return RzEdit5;
    return RzEdit6;
}

bool TBillFrame::staffCodeCheck(DBButtonEdit *field)
{
    if (Closing)
        return true;
    const QString code = field->text().trimmed();
    if (code.isEmpty()) {
        staffName(field)->clear();
        return true;
    }
    try {
        DataModule1->OpenQuery(QStringLiteral(" Select empl_no,empl_name  from employee_master where empl_no = ? "),
                               Publicquery, {code});
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
        return false;
    }
    if (Publicquery->isEmpty()) {
        m_checking = true;
        Dialogs::showMessage(QStringLiteral("该员工编码不存在！"));
        m_checking = false;
        focusTo(field);
        m_pending = field;
        return false;
    }
    staffName(field)->setText(Publicquery->asString(QStringLiteral("empl_name")));
    return true;
}

// --- customer ---

void TBillFrame::RzDBButtonEdit1ButtonClick()
{
    if (!m_rules.customerLookup)
        return;
    TCustomerSelectForm *lookup = TCustomerSelectForm::instance();
    Dialogs::execModal(lookup);
    if (ADOQuery1->isEditing()) {
        setHeader(QStringLiteral("out_s_cust_no"), lookup->key());
        m_customerOk = false;
    }
    RzDBButtonEdit1->setFocus();
    m_pending = RzDBButtonEdit1;
}

Money TBillFrame::customerBalance(const QString &custNo)
{
    return DataModule1->GetUnpaidAmount(custNo, ADOQFree);
}

QString TBillFrame::scoreCardType(const QString &code, bool range)
{
    if (!m_rules.scoreCards)
        return {};
    const QDateTime now = DataModule1->GetServerTime();
    return range ? ScoreCards::typeOfCardInRange(db(), code, now) : ScoreCards::typeOfSingleCard(db(), code, now);
}

void TBillFrame::RzDBButtonEdit1Exit()
{
    if (Closing || !headerIsNew())
        return;
    m_customerOk = false;
    const QString code = RzDBButtonEdit1->text();
    // A points card follows its customer: the one typed for the customer
    // before does not earn this one's points.
    CardType.clear();
    if (headerIsNew())
        setHeader(QStringLiteral("ScoreCardNo"), QVariant());
    const QString walkIn = CustomerCodes::walkIn();
    try {
        const QString select =
            QStringLiteral(" Select cust_no,cust_name,Cust_club_name,Card_Code,PrintPrice  from customer_master CM "
                           "Left Join Club_master CLBM  On CM.Cust_club_name = CLBM.Club_name ");
        if (m_rules.cardNumbers)
            DataModule1->OpenQuery(select + QStringLiteral(" where (cust_no = ? Or Card_No = ?) And Card_state = '正常' "),
                                   Publicquery, {code, code});
        else
            DataModule1->OpenQuery(select + QStringLiteral(" where cust_no = ? "), Publicquery, {code});
        if (Publicquery->isEmpty()) {
            const QString type = scoreCardType(code, true);
            if (type.isEmpty()) {
                m_checking = true;
                Dialogs::showMessage(m_rules.unknownCustomer);
                m_checking = false;
                focusTo(RzDBButtonEdit1);
                m_pending = RzDBButtonEdit1;
                return;
            }
            // A points card without a member: a walk-in bill that carries the card,
            // priced as the walk-in customer.
            CardType = type;
            setHeader(QStringLiteral("ScoreCardNo"), code);
            setHeader(QStringLiteral("out_s_cust_no"), walkIn);
            DataModule1->OpenQuery(
                QStringLiteral(" Select Cust_club_name,PrintPrice  from customer_master CM Left Join Club_master CLBM "
                               " On CM.Cust_club_name = CLBM.Club_name where cust_no = ? "),
                Publicquery, {walkIn});
            if (!Publicquery->isEmpty()) {
                ClubName = Publicquery->asString(QStringLiteral("Cust_club_name"));
                PrintPriceFlag = Publicquery->isNull(QStringLiteral("PrintPrice"))
                    || Publicquery->asString(QStringLiteral("PrintPrice")).isEmpty()
                    || Publicquery->asBool(QStringLiteral("PrintPrice"));
            }
        } else {
            const QString custNo = Publicquery->asString(QStringLiteral("cust_no"));
            const QString club = Publicquery->asString(QStringLiteral("Cust_club_name"));
            const QString name = Publicquery->asString(QStringLiteral("cust_name"));
            const bool noPrintPrice = Publicquery->isNull(QStringLiteral("PrintPrice"))
                || Publicquery->asString(QStringLiteral("PrintPrice")).isEmpty();
            const bool printPrice = noPrintPrice || Publicquery->asBool(QStringLiteral("PrintPrice"));
            if (m_rules.cardPassword && DataModule1->ConfirmCode && custNo != walkIn) {
                TCodeConfirmForm *prompt = TCodeConfirmForm::instance();
                prompt->ExpectedCode = Publicquery->asString(QStringLiteral("Card_Code"));
                m_checking = true;
                Dialogs::execModal(prompt);
                m_checking = false;
                if (!prompt->Confirmed) {
                    setHeader(QStringLiteral("out_s_cust_no"), QVariant(QString()));
                    focusTo(RzDBButtonEdit1);
                    m_pending = RzDBButtonEdit1;
                    return;
                }
            }
            const QString type = scoreCardType(code, false);
            if (!type.isEmpty()) {
                CardType = type;
                setHeader(QStringLiteral("ScoreCardNo"), code);
            }
            setHeader(QStringLiteral("out_s_cust_no"), custNo);
            ClubName = club;
            PrintPriceFlag = printPrice;
            if (m_rules.classCaption)
                Label6->setText(club + QStringLiteral("客户"));
            RzEdit1->setText(name);
        }
        const QString custNo = ADOQuery1->asString(QStringLiteral("out_s_cust_no"));
        m_customerOk = true;
        if (!CustomerCodes::isWalkIn(custNo)) {
            Edit1->setVisible(false);
            m_customerInfo->setCurrentIndex(0);
            RzEdit2->setText(customerBalance(custNo).toString());
            if (m_rules.giftRemind)
                DataModule1->GiftRemind(custNo, ADOQFree);
        } else if (m_rules.walkInName) {
            Edit1->setText(QStringLiteral("普客"));
            // A name typed replaces the placeholder rather than following it.
            Edit1->selectAll();
            m_customerInfo->setCurrentWidget(Edit1);
            Edit1->setVisible(true);
            focusTo(Edit1);
            RzEdit2->setText(QStringLiteral("0"));
        } else if (m_rules.walkInZeroBalance) {
            RzEdit2->setText(QStringLiteral("0"));
        }
        customerEntered(custNo);
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
    }
}

void TBillFrame::setPaidShown(bool shown)
{
    m_paidShown = shown;
    showHeaderField(DBEdit8, shown);
    showHeaderField(DBEdit6, shown);
}

Money TBillFrame::shownBalance() const
{
    Money balance;
    Money::tryParse(RzEdit2->text().trimmed(), &balance);
    return balance;
}

// --- ready time ---

void TBillFrame::loadPresets()
{
    *m_presets = PickupPreset::load(db());
    PopupMenu1->clear();
    for (int i = 0; i < m_presets->size(); ++i) {
        QAction *item = PopupMenu1->addAction(m_presets->at(i).describe);
        connect(item, &QAction::triggered, this, [this, i] {
            if (i < m_presets->size() && headerIsNew())
                applyPreset(m_presets->at(i));
        });
    }
}

void TBillFrame::applyPreset(const PickupPreset &preset)
{
    try {
        if (m_rules.presetsOnWorkstationDate) {
            setHeader(QStringLiteral("out_s_readytime"), preset.fixedTimeFrom(QDate::currentDate()));
            return;
        }
        const QDateTime now = DataModule1->GetServerTime();
        setHeader(QStringLiteral("out_s_readytime"),
                  preset.readyTime(now, ADOQuery1->asDateTime(QStringLiteral("out_s_readytime"))));
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
    }
}

void TBillFrame::SpeedButton1MouseUp()
{
    try {
        if (m_rules.presetsAtEachClick)
            loadPresets();
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
        return;
    }
    if (!Dialogs::scripted())
        PopupMenu1->popup(SpeedButton1->mapToGlobal(QPoint(SpeedButton1->width(), SpeedButton1->height())));
}

// --- lines ---

void TBillFrame::ADOQuery2NewRecord()
{
    LastItemNo = padItemNo(LastItemNo);
    ADOQuery2->setValue(QStringLiteral("out_s_item_no"), LastItemNo);
    if (lineColumnOf(QStringLiteral("Unit")) >= 0)
        ADOQuery2->setValue(QStringLiteral("Unit"), QStringLiteral("米"));
    ADOQuery2->setValue(QStringLiteral("out_s_discount"), m_rules.lineDiscount);
    ADOQuery2->setValue(QStringLiteral("out_s_price"), QVariant::fromValue(Money()));
    ADOQuery2->setValue(QStringLiteral("out_s_num"), 1.0);
    if (!m_rules.prices)
        ADOQuery2->setValue(QStringLiteral("out_s_amount"), QVariant::fromValue(Money()));
    m_lineTouched = false;
    DBGrid1->setFocus();
    toLineColumn(QStringLiteral("out_s_good_no"));
}

int TBillFrame::lineColumnOf(const QString &field) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].field == field)
            return c;
    return -1;
}

void TBillFrame::toLineColumn(const QString &field)
{
    DBGrid1->setSelectedIndex(lineColumnOf(field));
}

bool TBillFrame::areaShown() const
{
    return m_rules.areaPricing && DataModule1->UsePF != 0;
}

int TBillFrame::enterTarget(int column) const
{
    const LineColumn &c = m_columns[column];
    int target = c.enter.isEmpty() ? column + 1 : lineColumnOf(c.enter);
    if (target < 0 || target == column)
        return column;
    while (target < m_columns.size() && DBGrid1->isColumnHidden(target))
        ++target;
    return target < m_columns.size() ? target : column;
}

void TBillFrame::startLine()
{
    if (!m_rules.lines || !billOpen())
        return;
    postPendingLine();
    LastItemNo = lastLineNo();
    DBGrid1->setEnabled(true);
    ADOQuery2->append();
}

QString TBillFrame::lastLineNo()
{
    if (ADOQuery2->isEmpty())
        return QStringLiteral("00000");
    ADOQuery2->last();
    return ADOQuery2->asString(QStringLiteral("out_s_item_no"));
}

void TBillFrame::RzBitBtn5Click()
{
    if (!m_rules.lines || !RzBitBtn5->isEnabled())
        return;
    if (!billOpen()) {
        addLineToSaved();
        return;
    }
    startLine();
}

void TBillFrame::RzBitBtn6Click()
{
    if (!m_rules.lines || !RzBitBtn6->isEnabled())
        return;
    if (ADOQuery2->isEmpty()) {
        if (!m_rules.noLineToDelete.isEmpty())
            Dialogs::showMessage(m_rules.noLineToDelete);
        return;
    }
    if (!billOpen()) {
        deleteLineOfSaved();
        return;
    }
    if (ADOQuery2->state() == Dataset::State::Insert)
        ADOQuery2->cancel();
    else
        ADOQuery2->deleteRecord();
    sumLines();
}

void TBillFrame::DBGrid1KeyPress()
{
    if (!m_rules.lines || !billOpen() || ADOQuery2->recNo() < 0)
        return;
    lineColumn(DBGrid1->SelectedIndex());
}

void TBillFrame::lineColumn(int column)
{
    const QString field = m_columns[column].field;
    const QString price = QStringLiteral("out_s_price");
    ADOQuery2->edit();
    try {
        if (m_rules.lineEntry == LineEntry::ListPriceAmountEnds && field != price && field != QLatin1String("out_s_amount")) {
            // Only a price typed into the price column outlives the next Enter.
            const QString code = ADOQuery2->asString(QStringLiteral("out_s_good_no"));
            if (!code.isEmpty() && !m_goods.contains(code))
                refreshGoods();   // goods added since the window was shown
            const auto it = m_goods.constFind(code);
            const Money list = it == m_goods.constEnd() ? Money() : Money::fromVariant(it->listPrice);
            const Money discount = Money::fromDouble(ADOQuery2->asFloat(QStringLiteral("out_s_discount")));
            ADOQuery2->setValue(price, QVariant::fromValue(list.times(discount)));
        }
        // The amount is brought up to date with the values as Enter found them;
        // the Enter that completes the line always leaves it right.
        lineAmount();
    } catch (const std::out_of_range &e) {
        // The value just typed gives an amount no bill can hold: it is taken
        // back (the quantity, where it was not a factor), so that no line
        // keeps an amount of the values before it.
        Dialogs::applicationError(errorText(e));
        const bool factor = field == price || field == QLatin1String("out_s_num") || field == QLatin1String("out_s_discount");
        ADOQuery2->setValue(factor ? field : QStringLiteral("out_s_num"), QVariant());
        lineAmount();
        DBGrid1->setSelectedIndex(column);
        return;
    }
    if (areaShown())
        sizeQuantity(field);

    if (field == QLatin1String("out_s_good_no")) {
        const QString code = DBGrid1->cellText(ADOQuery2->recNo(), column);
        try {
            DataModule1->OpenQuery(QStringLiteral(" select good_no,good_costprice from good_master where good_no = ? "),
                                   Publicquery, {code});
            if (Publicquery->isEmpty()) {
                Dialogs::showMessage(QStringLiteral("没有此编码的商品，请重新输入编码！"));
                DBGrid1->setSelectedIndex(column);
                return;
            }
            if (!m_goods.contains(code))
                refreshGoods();
            if (m_rules.prices) {
                Money listPrice = Money::fromVariant(Publicquery->value(QStringLiteral("good_costprice")));
                if (m_rules.memberPrices)
                    if (const std::optional<Money> member = MemberPrice::of(db(), code, ClubName))
                        listPrice = *member;
                ADOQuery2->setValue(price, QVariant::fromValue(listPrice.rounded(3)));
            }
        } catch (const DbError &e) {
            Dialogs::applicationError(e.message());
            return;
        }
    }
    const int next = enterTarget(column);
    if (next == column)
        endLine();
    else
        DBGrid1->setSelectedIndex(next);
}

void TBillFrame::lineAmount()
{
    const Money unitPrice = ADOQuery2->asMoney(QStringLiteral("out_s_price"));
    const Money quantity = Money::fromDouble(ADOQuery2->asFloat(QStringLiteral("out_s_num")));
    const Money product = unitPrice.times(quantity);
    ADOQuery2->setValue(QStringLiteral("out_s_amount"), QVariant::fromValue(product.rounded(2)));
}

void TBillFrame::finishPendingLine()
{
    if (!m_rules.lines || !billOpen() || ADOQuery2->recNo() < 0)
        return;
    DBGrid1->commitEditor();
    if (!ADOQuery2->isEditing() || (ADOQuery2->state() == Dataset::State::Insert && !m_lineTouched))
        return;
    // The size comes before the amount here: Enter in a size cell prices the
    // line with the quantity the size replaces, and only a later Enter in
    // the line mends that.
    const int column = DBGrid1->SelectedIndex();
    if (areaShown() && column >= 0)
        sizeQuantity(m_columns[column].field);
    lineAmount();
}

void TBillFrame::postPendingLine()
{
    finishPendingLine();
    if (ADOQuery2->state() == Dataset::State::Insert && !m_lineTouched)
        ADOQuery2->cancel();
    else if (ADOQuery2->isEditing())
        ADOQuery2->post();
}

void TBillFrame::sizeQuantity(const QString &field)
{
    const double length = ADOQuery2->asFloat(QStringLiteral("Length"));
    const double width = ADOQuery2->asFloat(QStringLiteral("Width"));
    if (m_rules.areaRule == AreaRule::EveryEnter) {
        // The quantity is the area whatever was typed into it.
        ADOQuery2->setValue(QStringLiteral("out_s_num"), length * width);
        return;
    }
    if (!isSizeField(field))
        return;
    const QString unit = ADOQuery2->asString(QStringLiteral("Unit"));
    if (unit == QStringLiteral("英寸"))
        ADOQuery2->setValue(QStringLiteral("out_s_num"), double(length * width * (1.0L / 1550.0L)));
    else if (unit == QStringLiteral("米"))
        ADOQuery2->setValue(QStringLiteral("out_s_num"), length * width);
}

void TBillFrame::endLine()
{
    if (ADOQuery2->asString(QStringLiteral("out_s_good_no")).trimmed().isEmpty()) {
        Dialogs::showMessage(QStringLiteral("请输入商品编码！"));
        toLineColumn(QStringLiteral("out_s_good_no"));
        return;
    }
    if (ADOQuery2->isNull(QStringLiteral("out_s_num"))
        || (m_rules.positiveQuantity && std::lround(ADOQuery2->asFloat(QStringLiteral("out_s_num"))) <= 0)) {
        Dialogs::showMessage(QStringLiteral("请输入商品数量！"));
        toLineColumn(QStringLiteral("out_s_num"));
        return;
    }
    ADOQuery2->post();
    if (!sumLines(true)) {
        // The line would take the bill beyond what an amount holds: its
        // quantity is taken back, as a line beyond range is.
        ADOQuery2->edit();
        ADOQuery2->setValue(QStringLiteral("out_s_num"), QVariant());
        lineAmount();
        ADOQuery2->post();
        sumLines();
        toLineColumn(QStringLiteral("out_s_num"));
        return;
    }
    LastItemNo = lastLineNo();
    ADOQuery2->append();
}

void TBillFrame::cleanLines()
{
    finishPendingLine();
    if (ADOQuery2->isEditing())
        ADOQuery2->post();
    for (int row = ADOQuery2->recordCount() - 1; row >= 0; --row) {
        ADOQuery2->setRecNo(row);
        const QString code = ADOQuery2->asString(QStringLiteral("out_s_good_no")).trimmed();
        const bool known = !code.isEmpty()
            && db().scalar(QStringLiteral(" Select count(*) as CNT From good_master Where Good_no = ? "),
                           {ADOQuery2->asString(QStringLiteral("out_s_good_no"))})
                       .toInt()
                > 0;
        if (!known)
            ADOQuery2->deleteRecord();
    }
}

void TBillFrame::DBGrid1EditButtonClick()
{
    TGoodsSelectForm *lookup = TGoodsSelectForm::instance();
    Dialogs::execModal(lookup);
    if (ADOQuery2->recNo() < 0)
        return;
    ADOQuery2->edit();
    ADOQuery2->setValue(QStringLiteral("out_s_good_no"), lookup->key());
}

// --- collect, save, print ---

bool TBillFrame::checkedForSave(QObject *sender)
{
    try {
        return saveChecks(sender);
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
        return false;
    }
}

bool TBillFrame::saveChecks(QObject *)
{
    // Nothing to save before the continued bill is found.
    if ((m_rules.headerAtContinuation || m_rules.headerLoaded) && !billEntered())
        return false;
    auto noCustomer = [this] {
        if (!m_rules.customerBox || !RzDBButtonEdit1->text().trimmed().isEmpty())
            return false;
        Dialogs::showMessage(m_rules.noCustomerMessage);
        RzDBButtonEdit1->setFocus();
        m_pending = nullptr;
        return true;
    };
    if (noCustomer())
        return false;
    // The field that has the focus is checked first, as leaving it would.
    QWidget *pending = m_pending;
    const bool passed = runPendingCheck();
    if (noCustomer() || !passed)
        return false;
    if (m_continuedBox && !m_continuedOk && (!findContinued() || noCustomer()))
        return false;
    if (m_rules.customerBox && !m_customerOk) {
        if (pending != RzDBButtonEdit1)
            RzDBButtonEdit1Exit();
        if (noCustomer() || !m_customerOk)
            return false;
    }
    for (DBButtonEdit *staff : staffFields())
        if (!staffCodeCheck(staff))
            return false;
    QString error;
    if (DBEdit *bad = DBEdit::firstUntaken(Panel2, &error)) {
        Dialogs::showMessage(error);
        bad->setFocus();
        return false;
    }
    // Money keeps four decimals and a bill two: a payment typed finer is
    // not rounded unseen.
    if (const Money typed = headerMoney(payField()); typed != typed.rounded(2)) {
        Dialogs::showMessage(QStringLiteral("收款金额最多两位小数：") + typed.toString(4));
        paymentField()->setFocus();
        return false;
    }
    m_pending = nullptr;
    DBEdit4->setFocus();
    if (m_rules.lines)
        cleanLines();
    if (!sumLines())
        return false;
    if (const QString refused = refusal(); !refused.isEmpty()) {
        Dialogs::showMessage(refused);
        return false;
    }
    if (const QString refused = creditRefusal(); !refused.isEmpty()) {
        Dialogs::showMessage(refused);
        return false;
    }
    return true;
}

void TBillFrame::RzBitBtn12Click(QObject *sender)
{
    if (!RzBitBtn12->isEnabled())
        return;
    Saved = 0;
    if (!checkedForSave(sender))
        return;
    if (billOpen()) {
        const bool isNew = billEntered();
        QString failure;
        SaveFailure kind = SaveFailure::Error;
        if (!saveEntered(&failure, &kind)) {
            Dialogs::showMessage(kind != SaveFailure::Error       ? failure
                                 : m_rules.failureText.isEmpty() ? QStringLiteral("发生错误在：") + failure
                                                                      + QStringLiteral("，请退出重新输入")
                                                                 : m_rules.failureText);
            // A stored bill being changed stays with the changes typed; a new
            // one stays in entry when the database could not take it for the
            // moment, or the save's own credit test refused it.
            if (kind != SaveFailure::Kept)
                SetBillMode(isNew ? m_rules.failureMode : m_mode);
            return;
        }
        if (isNew && m_rules.printQuestion && sender != RzBitBtn13
            && Dialogs::question(QStringLiteral("该单据保存成功！是否打印帐单？")) == QMessageBox::Yes)
            RzBitBtn13Click(sender);
        return;
    }
    SetBillMode(SavedMode);
}

bool TBillFrame::saveEntered(QString *failure, SaveFailure *kind)
{
    if (!storeEntered(failure, kind))
        return false;
    showStored();
    return true;
}

void TBillFrame::showStored()
{
    // Leaving the edit state shows every bound box again, read-only.
    ADOQuery1->setPosted();
    Saved = 1;
    try {
        saved();
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
    }
    SetBillMode(SavedMode);
}

QString TBillFrame::drawNumber(Connection &db)
{
    // A continuation's number is free while the bill it continues is open;
    // when it is not, the header's insert fails and the save with it.
    if (m_rules.numberTiming == NumberTiming::Continuation)
        return ADOQuery1->asString(QStringLiteral("out_s_prepaid_no")) + m_rules.continues.letter;
    const QString shown = ADOQuery1->asString(QStringLiteral("out_s_no"));
    if (!shown.isEmpty()
        && db.scalar(QStringLiteral("select count(*) from out_stock where out_s_no = ?"), {shown}).toInt() == 0)
        return shown;
    // Drawn here, or drawn at New and taken meanwhile by another window of this counter.
    return DataModule1->NewBillNo(m_rules.numberKey);
}

bool TBillFrame::storeEntered(QString *failure, SaveFailure *kind)
{
    Connection &db = this->db();
    const QVariant shownNumber = ADOQuery1->value(QStringLiteral("out_s_no"));
    const bool stored = !headerIsNew();
    // A loaded bill is written whole, as a new one is; a saved one being
    // changed writes only its changes.
    const bool changes = stored && !m_rules.headerLoaded;
    // The save sets the number, the rounded amounts and the member's values
    // one by one: the bound boxes show the header once it is through, not
    // at each value.
    std::optional<QSignalBlocker> quiet(ADOQuery1);
    // A failed save keeps the header in edit: its boxes show it once more.
    const auto showUnsaved = [&] {
        quiet.reset();
        emit ADOQuery1->valueChanged(ADOQuery1->recNo(), -1);
    };
    try {
        Transaction tx(db);
        const QString billNo = stored ? shownNumber.toString() : drawNumber(db);
        // The checks before the save wrote the figures into the header; the
        // credit test counts them on the balance as stored now.
        m_money = BillMoney::compute(moneyRule(), moneyInput(false));
        if (billEntered())
            creditTestAtSave(db);
        setHeader(QStringLiteral("out_s_no"), billNo);
        beforeWrite();
        for (const char *f : {"out_s_amount", "out_s_prepaid", "out_s_addpaid", "out_s_paid", "out_s_thispaid",
                              "out_s_freepaid"})
            if (!ADOQuery1->isNull(QLatin1String(f)))
                setHeader(QLatin1String(f), QVariant::fromValue(headerMoney(QLatin1String(f)).rounded(2)));
        if (payField() != QStringLiteral("out_s_thispaid"))
            setHeader(QStringLiteral("out_s_thispaid"), QVariant::fromValue(headerMoney(payField())));
        setHeader(QStringLiteral("out_s_unpaid"), QVariant::fromValue(m_money.onAccount.rounded(2)));
        ADOQuery1->write();
        if (changes)
            writeChanges(db, billNo);
        else
            writeBody(db, billNo);
        tx.commit();
    } catch (const SaveRefused &e) {
        ADOQuery1->setValue(QStringLiteral("out_s_no"), shownNumber);
        *failure = QString::fromStdString(e.what());
        if (kind)
            *kind = e.billStaysOpen() ? SaveFailure::Kept : SaveFailure::Refused;
        showUnsaved();
        return false;
    } catch (const std::exception &e) {
        // Nothing of the save is stored: the header is the same unsaved row,
        // without a number drawn in the rolled-back transaction.
        ADOQuery1->setValue(QStringLiteral("out_s_no"), shownNumber);
        *failure = errorText(e);
        if (const auto *error = dynamic_cast<const DbError *>(&e); kind && error && error->passing())
            *kind = SaveFailure::Kept;
        showUnsaved();
        return false;
    }
    return true;
}

namespace {
// The line fields a save reads, found by name once per bill instead of once
// per field of each line; -1 for a field the lines lack.
struct LineColumns
{
    explicit LineColumns(const Dataset &lines)
        : itemNo(lines.fieldIndex(QStringLiteral("out_s_item_no"))),
          goodNo(lines.fieldIndex(QStringLiteral("out_s_good_no"))), num(lines.fieldIndex(QStringLiteral("out_s_num"))),
          length(lines.fieldIndex(QStringLiteral("Length"))), width(lines.fieldIndex(QStringLiteral("Width"))),
          discount(lines.fieldIndex(QStringLiteral("out_s_discount"))),
          price(lines.fieldIndex(QStringLiteral("out_s_price"))), amount(lines.fieldIndex(QStringLiteral("out_s_amount")))
    {
    }
    int itemNo, goodNo, num, length, width, discount, price, amount;
};

int pointsOfLine(Connection &db, const Dataset &lines, const LineColumns &c, int row, const QString &cardType)
{
    if (cardType.isEmpty())
        return 0;
    auto field = [&](int column) { return lines.valueAt(row, column); };
    const QString goodsNo = field(c.goodNo).toString();
    const std::optional<QString> formula = PointsFormula::formulaFor(db, goodsNo, cardType);
    if (!formula)
        return 0;
    PointsFormula::LineValues line;
    line.out_s_num = field(c.num).toDouble();
    line.Length = field(c.length).toDouble();
    line.Width = field(c.width).toDouble();
    line.out_s_price = Money::fromVariant(field(c.price)).rounded(3);
    line.out_s_amount = Money::fromVariant(field(c.amount)).rounded(2);
    line.out_s_discount = Money::fromVariant(field(c.discount)).rounded(2);
    try {
        return wholePoints(PointsFormula::evaluate(*formula, line));
    } catch (const PointsFormula::Error &e) {
        throw DbError(QStringLiteral("商品 %1 的积分公式“%2”：%3").arg(goodsNo, *formula, QString::fromUtf8(e.what())));
    }
}

// One line of the grid under the bill's number; without sizes, a grid leaves them unset.
void insertLineRow(Connection &db, const Dataset &lines, const LineColumns &c, int row, const QString &billNo,
                   bool numberedByPosition, bool sizes, const QVariant &score)
{
    auto field = [&](int column) { return lines.valueAt(row, column); };
    const QString itemNo = numberedByPosition ? QString::number(row + 1) : field(c.itemNo).toString();
    const auto size = [&](int column) { return sizes ? QVariant(field(column).toDouble()) : QVariant(); };
    db.exec(QStringLiteral("insert into out_stock_item(out_s_no, out_s_item_no, out_s_good_no, Length, Width, "
                           "out_s_num, out_s_discount, out_s_price, out_s_amount, Score) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {billNo, itemNo, field(c.goodNo).toString(), size(c.length), size(c.width), field(c.num).toDouble(),
             field(c.discount).toDouble(), QVariant::fromValue(Money::fromVariant(field(c.price)).rounded(3)),
             QVariant::fromValue(Money::fromVariant(field(c.amount)).rounded(2)), score});
}
}

void TBillFrame::writeBody(Connection &db, const QString &billNo)
{
    if (m_rules.lines) {
        db.exec(QStringLiteral(" delete from out_stock_item where out_s_no = ? "), {billNo});
        const LineColumns columns(*ADOQuery2);
        const bool byPosition = m_rules.lineNumbers == LineNumbers::Position;
        const bool sizes = lineColumnOf(QStringLiteral("Length")) >= 0;
        const int count = ADOQuery2->recordCount();
        for (int i = 0; i < count; ++i) {
            const int row = m_rules.linesLastToFirst ? count - 1 - i : i;
            const int score = pointsOfLine(db, *ADOQuery2, columns, row, CardType);
            insertLineRow(db, *ADOQuery2, columns, row, billNo, byPosition, sizes,
                          CardType.isEmpty() ? QVariant() : QVariant(score));
        }
    }
    BillBooking::book(db, billNo, m_rules.profile);
}

void TBillFrame::insertLine(Connection &db, const QString &billNo, int row, const QVariant &score)
{
    insertLineRow(db, *ADOQuery2, LineColumns(*ADOQuery2), row, billNo, m_rules.lineNumbers == LineNumbers::Position,
                  lineColumnOf(QStringLiteral("Length")) >= 0, score);
}

void TBillFrame::RzBitBtn13Click(QObject *sender)
{
    if (!RzBitBtn13->isEnabled())
        return;
    if (billOpen())
        RzBitBtn12Click(RzBitBtn13);
    // A save of an earlier showing counts only while its bill is shown.
    if (Saved == 0 || ADOQuery1->isEmpty())
        return;
    Q_UNUSED(sender);
    printReceipt();
}

void TBillFrame::receiptObjects()
{
    if (m_rules.receipt == 1)
        BillReceipt::consumeCustomer(ADOQuery1->asString(QStringLiteral("out_s_cust_no")), Edit1->text(),
                                     PrintPriceFlag);
}

void TBillFrame::printReceipt()
{
    // A window that makes its header when the continued bill is found has
    // none to print before.
    if (m_rules.receipt <= 0 || ADOQuery1->isEmpty())
        return;
    try {
        BillReceipt::open(ADOQuery1->asString(QStringLiteral("out_s_no")), receiptQuery());
        receiptObjects();
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
        return;
    }
    BillReceipt::print(m_rules.receipt, m_rules.receiptCopies);
}

// --- continuation ---

void TBillFrame::continueIn(QLineEdit *box)
{
    m_continuedBox = box;
    connect(box, &QLineEdit::textEdited, this, [this, box] {
        m_continuedOk = false;
        m_pending = box;
    });
}

bool TBillFrame::findContinued()
{
    if (!m_continuedBox || Closing)
        return true;
    const Continuation &c = m_rules.continues;
    const QString number = m_continuedBox->text();
    Dataset found(&db());
    // One bill by its number, whatever number is typed.
    found.setPlanShared(true);
    try {
        if (c.openOnly)
            found.open(OutStockSql::openPrepaidOrder(), {number + c.sought});
        else
            found.open(QStringLiteral(" select * from out_stock where out_s_type = ? and out_s_no = ? ")
                           + (c.liveOnly ? QStringLiteral(" and ") + OutStockSql::liveFilter() : QString()),
                       {c.kind, number + c.sought});
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
        return false;
    }
    if (found.isEmpty()) {
        m_checking = true;
        const int answer = Dialogs::messageBox(c.notFound, QStringLiteral("错误"),
                                               QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Critical);
        m_checking = false;
        if (answer == QMessageBox::Ok) {
            focusTo(m_continuedBox);
            m_continuedBox->setCursorPosition(m_continuedBox->text().size());
            m_pending = m_continuedBox;
            return false;
        }
        // The operator gives up: nothing of the bill is kept.
        SetBillMode(SavedMode);
        Closing = true;
        close();
        return false;
    }
    try {
        if (m_rules.headerAtContinuation && !headerIsNew()) {
            appendHeader();
            ADOQuery2->open(QStringLiteral("select * from out_stock_item where 1= 0 "));
            LastItemNo = QStringLiteral("00000");
        } else if (m_rules.headerLoaded) {
            const QString billNo = found.asString(QStringLiteral("out_s_no"));
            ADOQuery1->open(QStringLiteral(" select * from out_stock where out_s_no = ? "), {billNo});
            ADOQuery1->edit();
            ADOQuery2->open(QStringLiteral(" select * from out_stock_item where out_s_no = ? order by ")
                                + OutStockSql::lineOrder(),
                            {billNo});
            LastItemNo = QStringLiteral("00000");
        }
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
        return false;
    }
    const QString customer = ADOQuery1->asString(QStringLiteral("out_s_cust_no"));
    try {
        continuedFound(found);
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
        return false;
    }
    if (headerIsNew()) {
        setHeader(QStringLiteral("out_s_prepaid_no"), found.asString(QStringLiteral("out_s_no")));
        if (ADOQuery1->asString(QStringLiteral("out_s_cust_no")) != customer)
            m_customerOk = false;
    }
    m_continuedOk = true;
    return true;
}

// --- header layout and receipt steps ---

void TBillFrame::placeHeaderField(QWidget *field, const QString &caption, int row, int column, int columnSpan)
{
    QLabel *l = m_captions.value(field);
    if (!l) {
        l = label(caption, Panel2);
        m_captions.insert(field, l);
    }
    l->setText(caption);
    // A field placed before is moved, not laid twice.
    m_headerGrid->removeWidget(l);
    m_headerGrid->removeWidget(field);
    m_headerGrid->addWidget(l, row, column);
    m_headerGrid->addWidget(field, row, column + 1, 1, columnSpan);
}

void TBillFrame::showHeaderField(QWidget *field, bool visible)
{
    field->setVisible(visible);
    if (QLabel *l = m_captions.value(field))
        l->setVisible(visible);
}

void TBillFrame::setHeaderCaption(QWidget *field, const QString &caption)
{
    if (QLabel *l = m_captions.value(field))
        l->setText(caption);
}

void TBillFrame::receiptBalance()
{
    const QString custNo = ADOQuery1->asString(QStringLiteral("out_s_cust_no"));
    QString balance, spending;
    // As stored after the bill's booking: the one balance the windows show.
    if (!CustomerCodes::isWalkIn(custNo)) {
        balance = DataModule1->GetUnpaidAmount(custNo, ADOQFree).toString();
        spending = DataModule1->GetConsumeAmount(custNo, ADOQFree).toString();
    }
    BillReceipt::setText(m_rules.receipt, QStringLiteral("KHYE"), balance);
    BillReceipt::setText(m_rules.receipt, QStringLiteral("KHLJ"), spending);
}

void TBillFrame::earnPointsWith(const QString &card)
{
    CardType = card.isEmpty() ? QString() : ScoreCards::typeOfCardInRange(db(), card, DataModule1->GetServerTime());
    if (!CardType.isEmpty())
        setHeader(QStringLiteral("ScoreCardNo"), card);
}

void TBillFrame::showContinuedCustomer(const QString &custNo, QLabel *classLabel)
{
    Dataset customer(&db());
    customer.open(QStringLiteral(" select cust_name, cust_club_name from customer_master where cust_no = ? "), {custNo});
    ClubName = customer.isEmpty() ? QString() : customer.asString(QStringLiteral("cust_club_name"));
    PrintPriceFlag = CustomerClass::printsPrices(db(), custNo);
    classLabel->setText(ClubName + QStringLiteral("客户"));
    RzEdit1->setText(customer.isEmpty() ? QString() : customer.asString(QStringLiteral("cust_name")));
    RzEdit2->setText(DataModule1->GetUnpaidAmount(custNo, ADOQFree).toString());
}

void TBillFrame::receiptContact()
{
    const QString custNo = ADOQuery1->asString(QStringLiteral("out_s_cust_no"));
    BillReceipt::setText(m_rules.receipt, QStringLiteral("NormalContact"),
                         CustomerCodes::isWalkIn(custNo) ? Edit1->text()
                                                         : QStringLiteral("[ADOQuery1.CustomerName]"));
}
