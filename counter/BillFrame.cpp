/*
 * Builds the counter's bill window from a set of BillRules and takes it through showing, starting
 * a bill and closing. ADOQuery1 holds the bill's header and ADOQuery2 its lines; the edit boxes
 * and the grid are bound to them, so the datasets and their fields are set up before the widgets.
 * FormShow opens both empty and, where the rules ask for it, presses New itself. RzBitBtn7Click
 * resets what the last bill left, appends a header and then switches the mode, and SetBillMode
 * decides which controls can be used in each mode.
 */
#include "BillFrame.h"
#include "BillFrameParts.h"

#include <QApplication>
#include <QCheckBox>
#include <QTabBar>
#include <QTabWidget>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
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

using namespace BillFrameParts;

namespace {

// Modes are told apart by their text. SetBillMode treats this one as entry in every window,
// whatever entryModes lists.
const QString NewMode = QStringLiteral("新增帐单");

// Drops the milliseconds: 14:05:09.730 becomes 14:05:09.
QDateTime toTheSecond(const QDateTime &t)
{
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

}

// The order matters: datasets, then their fields, then the widgets bound to them, then the
// connections, and last the lists and the mode. m_rules is initialised before the body because
// nearly every step below asks it what to build.
TBillFrame::TBillFrame(const BillRules &rules, QWidget *parent)
    : WindowBase(parent), m_rules(rules), m_columns(lineColumnsOf(rules)), m_presets(new QList<PickupPreset>)
{
    setFont(QFont(QStringLiteral("宋体"), 9));
    // The counter works in this window all day: it covers the desktop's work
    // area without a title bar, and closes by Esc or its exit button.
    setWindowFlag(Qt::FramelessWindowHint, true);
    openMaximised();
    ADOQuery1 = new Dataset(&DataModule1->db(), this);
    // The header query selects from out_stock, and out_s_no is given as the key that identifies
    // its row there.
    ADOQuery1->setUpdateTable(QStringLiteral("out_stock"), {QStringLiteral("out_s_no")});
    ADOQuery2 = new Dataset(&DataModule1->db(), this);
    // The lines are edited in the dataset's cache, so typing in the grid does not by itself write
    // out_stock_item.
    ADOQuery2->setCachedUpdates(true);
    Publicquery = new Dataset(&DataModule1->db(), this);
    ADOQFree = new Dataset(&DataModule1->db(), this);
    // Has to precede buildPanel2, which binds a box to the calculated field Unpaid.
    declareFields();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    buildToolBar(layout);
    PageControl1 = new QTabWidget(this);
    PageControl1->tabBar()->setFocusPolicy(Qt::NoFocus);   // one page: its tab is no stop for Tab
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
    // textEdited fires for typing but not for text set by the program. A typed code makes the
    // customer unconfirmed and marks the box as still to be looked at, while the preset code of a
    // new bill leaves both alone.
    connect(RzDBButtonEdit1, &QLineEdit::textEdited, this, [this] {
        m_customerOk = false;
        m_pending = RzDBButtonEdit1;
    });
    // Both payment boxes are watched, but payBox() is asked at each keystroke, so only typing in
    // the box this bill pays through counts as a payment typed by hand. RzBitBtn7Click resets the
    // mark.
    for (DBEdit *box : {DBEdit8, DBEdit16})
        connect(box, &QLineEdit::textEdited, this, [this, box] {
            if (box == payBox())
                m_paidTyped = true;
        });
    connect(CheckBox1, &QCheckBox::clicked, this, &TBillFrame::CheckBox1Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TBillFrame::SpeedButton1MouseUp);
    connect(DBGrid1, &DBGrid::editButtonClick, this, &TBillFrame::DBGrid1EditButtonClick);
    connect(ADOQuery2, &Dataset::newRecord, this, &TBillFrame::ADOQuery2NewRecord);
    // On each move to another line both snapshots start out equal to the line as it stands, so
    // that later states can be compared with them.
    connect(ADOQuery2, &Dataset::currentChanged, this, [this] { m_lineStart = m_lineEntered = lineState(); });
    // A line still being inserted counts as touched once a value in it changes. The column test
    // guards against a negative column, which would otherwise match fieldIndex() if that reports a
    // missing field as negative.
    connect(ADOQuery2, &Dataset::valueChanged, this, [this](int row, int column) {
        if (ADOQuery2->state() == Dataset::State::Insert)
            m_lineTouched = true;
        // A price set for the line is its goods' price from then on, typed
        // or worked out.
        if (column >= 0 && column == ADOQuery2->fieldIndex(QStringLiteral("out_s_price")))
            codeEntered(row);
    });
    // The lines of a bill loaded are entered as they were stored.
    connect(ADOQuery2, &Dataset::opened, this, [this] { m_enteredCodes.clear(); });
    // Typing a code and choosing one from the list both end with the box pending. The header is
    // written only while it is being edited, because the look-up button can be pressed when there
    // is no row to take the value.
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
    // A database that cannot be reached does not stop the window from being made. m_listsRead
    // stays false in that case, and RzBitBtn7Click reads the lists again.
    try {
        readLists();
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
    }
    RzDBButtonEdit1->findButton()->setVisible(m_rules.customer.lookup);
    if (m_rules.keys.set == BillKeys::EscOnly) {
        // Without function keys the buttons are the keyboard's too: Tab
        // reaches them and Space presses them, from the memo on, 保存 first.
        QWidget *before = DBEdit4;
        // Each button is chained after the one before it, so the order of this list is the Tab
        // order. It overrides the NoFocus that buildToolBar and buildLines gave these buttons.
        for (QPushButton *button : {RzBitBtn12, RzBitBtn13, RzBitBtn7, RzBitBtn5, RzBitBtn6, RzBitBtn14}) {
            button->setFocusPolicy(Qt::TabFocus);
            setTabOrder(before, button);
            before = button;
        }
    }
    // A new window starts at rest: header and lines are disabled and 新增 is the way into a bill.
    SetBillMode(SavedMode);
}

TBillFrame::~TBillFrame()
{
    // The presets are a plain list made in the constructor's initialiser list, with no QObject
    // parent to free them.
    delete m_presets;
}

// Fills the offered memos and the ready-time presets, each only where the rules use them.
// m_listsRead is set at the very end, so an exception from either read leaves it false and both
// are read again at the next New.
void TBillFrame::readLists()
{
    if (m_rules.receipt.memoList)
        DBEdit4->setOfferedItems(OutStockSql::memos(db(), m_rules.kind, m_rules.receipt.blankMemos));
    if (m_rules.staff.readyTime)
        loadPresets();
    m_listsRead = true;
}

Connection &TBillFrame::db() const
{
    return DataModule1->db();
}

void TBillFrame::declareFields()
{
    // The types are declared by field name, so they hold for each query opened later on this
    // dataset, the empty one of a new bill included.
    for (const char *f : {"out_s_amount", "out_s_prepaid", "out_s_addpaid", "out_s_paid", "out_s_thispaid",
                          "out_s_unpaid", "out_s_freepaid"})
        ADOQuery1->setFieldType(QLatin1String(f), QMetaType::fromType<Money>());
    for (const char *f : {"out_s_time", "out_s_readytime", "HandleTime", "DeleteTime", "GetTime"})
        ADOQuery1->setFieldType(QLatin1String(f), QMetaType::fromType<QDateTime>());
    // 本单欠收 as the money model reads it from the header, for a bill being
    // entered and a stored one alike.
    const bool minusDeposit = m_rules.payment.money.owed == Owed::MinusDeposit;
    const QString paid = payField();
    // Computed from the header row itself and not stored. The list at the end names the fields it
    // is worked out from; a field the formula starts to use has to be added there too.
    // minusDeposit and paid are captured by value because both are locals of this function.
    ADOQuery1->addCalculatedField(QStringLiteral("Unpaid"), QMetaType::fromType<Money>(),
                                  [minusDeposit, paid](const Dataset &d, int row) {
        auto money = [&](const QString &f) { return Money::fromVariant(d.valueAt(row, d.fieldIndex(f))); };
        // Under this rule the total, the amount received before and the waiver play no part: a
        // payment of 50.00 shows as -50.00.
        if (minusDeposit)
            return QVariant::fromValue(-money(paid));
        return QVariant::fromValue(BillMoney::owed(money(QStringLiteral("out_s_amount")),
                                                   money(QStringLiteral("out_s_paid")), money(paid),
                                                   money(QStringLiteral("out_s_freepaid"))));
    }, {QStringLiteral("out_s_amount"), QStringLiteral("out_s_paid"), paid, QStringLiteral("out_s_freepaid")});

    for (const char *f : {"Length", "Width", "out_s_num", "out_s_discount"})
        ADOQuery2->setFieldType(QLatin1String(f), QMetaType::fromType<double>());
    for (const char *f : {"out_s_price", "out_s_amount"})
        ADOQuery2->setFieldType(QLatin1String(f), QMetaType::fromType<Money>());
    // Goods columns shown beside the code are looked up, never stored.
    auto goods = [this](const Dataset &d, int row) -> const Goods * {
        // Yields null when the code has no goods, for example while it is still empty or half
        // typed. The columns below then show nothing, so each must test the pointer before using
        // it.
        return goodsOf(d.valueAt(row, d.fieldIndex(QStringLiteral("out_s_good_no"))).toString());
    };
    const QMetaType text = QMetaType::fromType<QString>();
    const QString goodsCode = QStringLiteral("out_s_good_no");
    ADOQuery2->addCalculatedField(QStringLiteral("good_brand"), text, [goods](const Dataset &d, int row) {
        const Goods *g = goods(d, row);
        return g ? QVariant(g->brand) : QVariant();
    }, {goodsCode});
    ADOQuery2->addCalculatedField(QStringLiteral("good_name"), text, [goods](const Dataset &d, int row) {
        const Goods *g = goods(d, row);
        return g ? QVariant(g->name) : QVariant();
    }, {goodsCode});
    ADOQuery2->addCalculatedField(QStringLiteral("goodspecial"), text, [goods](const Dataset &d, int row) {
        const Goods *g = goods(d, row);
        return g ? QVariant(g->special) : QVariant();
    }, {goodsCode});
    // The list price is passed on as the variant it is stored in, so a price that is null in the
    // goods stays null here and does not turn into 0.
    ADOQuery2->addCalculatedField(QStringLiteral("out_good_price"), QMetaType::fromType<double>(),
                                  [goods](const Dataset &d, int row) {
                                      const Goods *g = goods(d, row);
                                      return g ? g->listPrice : QVariant();
                                  },
                                  {goodsCode});
    // The goods' use per unit times the line's quantity: a use of 0.5 and a quantity of 3 give
    // 1.5. An empty quantity converts to 0 and gives 0. It depends on two fields, so both are
    // named below.
    ADOQuery2->addCalculatedField(QStringLiteral("gooduse"), QMetaType::fromType<double>(),
                                  [goods](const Dataset &d, int row) {
                                      const Goods *g = goods(d, row);
                                      const QVariant num = d.valueAt(row, d.fieldIndex(QStringLiteral("out_s_num")));
                                      return g ? QVariant(g->use * num.toDouble()) : QVariant();
                                  },
                                  {goodsCode, QStringLiteral("out_s_num")});
}

void TBillFrame::buildToolBar(QVBoxLayout *layout)
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // The buttons take no focus, so a click leaves the cursor in the box or cell being edited.
    // Code that relies on a box losing focus is therefore not triggered by the click itself.
    auto button = [bar, row](const QString &caption) {
        auto *b = new QPushButton(caption, bar);
        b->setFlat(true);
        b->setMinimumSize(86, 30);
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b);
        return b;
    };
    // A bill worked with its buttons names no keys on them.
    const bool keys = m_rules.keys.set == BillKeys::Full;
    RzBitBtn7 = button(keys ? QStringLiteral("新增F8") : QStringLiteral("新增帐单"));
    RzBitBtn1 = button(QStringLiteral("收款F9"));
    RzBitBtn12 = button(keys ? QStringLiteral("保存F10") : QStringLiteral("保存"));
    RzBitBtn13 = button(keys ? QStringLiteral("打印F11") : QStringLiteral("打印"));
    RzBitBtn14 = button(keys ? QStringLiteral("退出ESC") : QStringLiteral("退出"));
    row->addStretch();
    // 收款 needs both rules, 打印 only the second. The buttons are made in either case, because
    // SetBillMode and the connections use them without asking whether they are shown.
    RzBitBtn1->setVisible(m_rules.payment.collect && m_rules.payment.collectPrintButtons);
    RzBitBtn13->setVisible(m_rules.payment.collectPrintButtons);
    layout->addWidget(bar);
}

// Puts a further button on the tool bar, looking and behaving like the others. The neighbour must
// already be on that bar: its parent's layout is cast to QHBoxLayout without a check. The caller
// connects the button and switches it with the mode.
QPushButton *TBillFrame::addBarButton(const QString &caption, QPushButton *neighbour, Beside where)
{
    QWidget *bar = neighbour->parentWidget();
    auto *row = static_cast<QHBoxLayout *>(bar->layout());
    auto *b = new QPushButton(caption, bar);
    b->setFlat(true);
    b->setMinimumSize(neighbour->minimumSize());
    b->setFocusPolicy(Qt::NoFocus);
    // With the neighbour at position 2, After inserts at 3; otherwise the new button takes
    // position 2 and the neighbour moves to 3.
    row->insertWidget(row->indexOf(neighbour) + (where == Beside::After ? 1 : 0), b);
    return b;
}

// Lays the header out in a grid of eight columns, captions in the even ones and fields in the odd
// ones. Row 0 holds number and times, row 1 the customer and ready time, row 2 the money, row 3
// the staff and row 4 the memo. Fields a kind of bill does not use are still created and then
// hidden, so that the rest of the class can use them without null tests.
void TBillFrame::buildPanel2(QVBoxLayout *layout)
{
    Panel2 = new QWidget(TabSheet1);
    auto *grid = new QGridLayout(Panel2);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // Makes a box bound to one header field. A box created disabled stays so when SetBillMode
    // enables the whole panel, because Qt keeps an explicit disable apart from the parent's state;
    // this is how computed fields remain display only.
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
        // Stored under the field's pointer. Fields whose captions are made outside this lambda
        // have to be entered in m_captions separately, as the staff boxes do below.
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
    // Page 0 shows the name and the balance, page 1 the typed name of a walk-in customer. Only one
    // is seen at a time, and both take the same cells of the grid.
    m_customerInfo = new QStackedWidget(Panel2);
    m_customerInfo->addWidget(info);
    m_customerInfo->addWidget(Edit1);
    // Fixed to one box's height, so the row does not grow with the taller page or its margins.
    m_customerInfo->setFixedHeight(RzEdit1->sizeHint().height());
    Edit1->setVisible(false);
    DBEdit3 = bound("out_s_readytime");
    // Unlike the work time above, the seconds can be typed here.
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
    // Next in the Tab chain after the ready time, pressed by Space or Enter.
    SpeedButton1->setFocusPolicy(Qt::TabFocus);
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
    readyLabel->setVisible(m_rules.staff.readyTime);
    ready->setVisible(m_rules.staff.readyTime);

    DBEdit9 = bound("out_s_amount", false);
    // Which header column takes the payment depends on the kind of bill. The calculated Unpaid
    // asks payField() for its column, so what this box writes and what that formula reads have to
    // stay in step.
    DBEdit8 = bound(m_rules.payment.field.toLatin1().constData());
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
    waiver->setVisible(m_rules.payment.money.waiver);
    grid->addWidget(caption(DBEdit9, QStringLiteral("单据总额"), Panel2), 2, 0);
    grid->addWidget(DBEdit9, 2, 1);
    grid->addWidget(caption(DBEdit8, m_rules.payment.caption, Panel2), 2, 2);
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
    const int depositRow = m_rules.customer.box ? 5 : 1;
    // With a customer box the deposit goes into row 5, below the memo. Without one it takes row 1,
    // columns 0 to 3, which are free because the customer's widgets are hidden at the end of this
    // method.
    grid->addWidget(caption(DBEditPaid, QStringLiteral("已收金额"), Panel2), depositRow, 0);
    grid->addWidget(DBEditPaid, depositRow, 1);
    grid->addWidget(caption(DBEdit16, QStringLiteral("追加收款"), Panel2), depositRow, 2);
    grid->addWidget(DBEdit16, depositRow, 3);

    int staffColumn = 0;   // the shown ones side by side
    // Builds one staff member's code box and name box and hands them back through the reference
    // parameters. An empty staffOnly means all four are shown; otherwise only those whose field it
    // lists.
    auto staff = [&](DBButtonEdit *&code, QLineEdit *&name, const char *field, const QString &caption) {
        const bool shown = m_rules.staff.staff
            && (m_rules.staff.staffOnly.isEmpty() || m_rules.staff.staffOnly.contains(QLatin1String(field)));
        // Each shown pair uses two columns, so four fill 0, 2, 4 and 6. If only out_s_XP_No and
        // out_s_KP_No are listed, they get 0 and 2 with no gap. Hidden pairs all go to column 6,
        // where they may overlap unseen.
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
    // A combo box has a line edit only while it is editable. The limit keeps a typed memo within
    // the length the rules allow.
    if (DBEdit4->lineEdit())
        DBEdit4->lineEdit()->setMaxLength(m_rules.receipt.memoLength);
    grid->addWidget(caption(DBEdit4, QStringLiteral("单据备注"), Panel2), 4, 0);
    grid->addWidget(DBEdit4, 4, 1, 1, 7);
    for (int c : {1, 3, 5, 7})
        grid->setColumnStretch(c, 1);
    layout->addWidget(Panel2);
    // These calls come after the captions have been entered in m_captions, since field and caption
    // are shown or hidden together.
    showHeaderField(DBEditPaid, m_rules.payment.deposit);
    showHeaderField(DBEdit16, m_rules.payment.deposit);
    if (m_rules.payment.deposit)
        DBEdit8->setEnabled(false);   // this payment follows 追加收款
    if (!m_rules.customer.box) {
        showHeaderField(RzDBButtonEdit1, false);
        Label6->setVisible(false);
        m_customerInfo->setVisible(false);
    }

    // Each call places its second widget straight after its first, so the calls must run from the
    // front of the chain to the back. Hidden or disabled boxes can stay in it, because Qt passes
    // over them when Tab is pressed.
    setTabOrder(RzDBButtonEdit1, Edit1);
    setTabOrder(Edit1, DBEdit3);
    setTabOrder(DBEdit3, SpeedButton1);
    setTabOrder(SpeedButton1, RzDBButtonEdit2);
    setTabOrder(RzDBButtonEdit2, RzDBButtonEdit3);
    setTabOrder(RzDBButtonEdit3, RzDBButtonEdit4);
    setTabOrder(RzDBButtonEdit4, RzDBButtonEdit5);
    // Then the money, the memo and the lines, as Enter walks them.
    setTabOrder(RzDBButtonEdit5, DBEdit16);
    setTabOrder(DBEdit16, DBEdit8);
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
    // One grid column for each entry of m_columns, in the same order: FormShow uses the same index
    // for both. Size columns start hidden even where the rules show them, and FormShow decides on
    // them at each showing.
    for (const LineColumn &c : m_columns) {
        DataGridColumn &column = DBGrid1->addColumn(c.field, c.caption, c.width);
        column.visible = c.shown && !isSizeField(c.field);
        column.displayFormat = c.format;
        column.readOnly = !c.editable;
        // A quantity or a size keeps what its cell shows, as a price keeps
        // its three decimals: the line is worked out from the figure seen.
        column.typedAsShown = c.field == QLatin1String("out_s_num") || c.field == QLatin1String("Length")
            || c.field == QLatin1String("Width");
        // The format is chosen row by row, because on the same bill one line's quantity may come
        // from its sizes while another's is typed.
        if (c.field == QLatin1String("out_s_num") && m_rules.lines.area)
            column.rowFormat = [this](int row) { return quantityBySizes(row) ? AreaQuantityFormat : QString(); };
        if (c.field == QLatin1String("out_s_good_no"))
            column.editButton = true;
        if (c.field == QLatin1String("Unit"))
            column.pickList = {QStringLiteral("米"), QStringLiteral("英寸")};
    }
    // The loop above only set the flag in each column's description; this passes it on to the grid
    // through its own setter.
    for (int c = 0; c < DBGrid1->columnCount(); ++c)
        DBGrid1->setColumnVisible(c, DBGrid1->column(c).visible);
    layout->addWidget(DBGrid1, 1);
    setTabOrder(DBEdit4, DBGrid1);
    // The buttons need the grid too: without lines there is nothing to add or delete.
    bar->setVisible(m_rules.lines.grid && m_rules.lines.buttons);
    DBGrid1->setVisible(m_rules.lines.grid);
    // Takes up the room the hidden grid leaves, so the header stays at the top of the page.
    if (!m_rules.lines.grid)
        layout->addStretch(1);
}

// --- Show, New, modes ---

void TBillFrame::FormShow()
{
    // Runs for each showing of a window that may have been used before, so what the last customer
    // left in the boxes is cleared first.
    clearCustomerName();
    RzEdit3->clear();
    RzEdit2->setText(QStringLiteral("0"));
    Closing = false;
    // Asked again at each showing, since areaShown() may answer differently from the time the grid
    // was built. A size column needs both its own shown flag and that answer.
    for (int c = 0; c < m_columns.size(); ++c)
        if (isSizeField(m_columns[c].field))
            DBGrid1->setColumnVisible(c, m_columns[c].shown && areaShown());
    try {
        refreshGoods();
        // Only a window that goes straight into a new bill does this, and it does so before the
        // datasets are opened.
        if (m_rules.number.showStartsNew)
            rehearseSave();
        openEmpty();
    } catch (const DbError &e) {
        // Leaves without starting a bill. The window stays open, and a later press of 新增 reads the
        // goods and opens the datasets if the header is still closed.
        Dialogs::applicationError(e.message());
        return;
    }
    if (m_rules.number.showStartsNew) {
        // RzBitBtn7Click does nothing while its button is disabled, as it is during entry. Going
        // to the saved mode first makes sure the call below takes effect.
        SetBillMode(SavedMode);
        RzBitBtn7Click();
    } else {
        SetBillMode(SavedMode);
    }
}

// The condition is false for every row, so the queries return the tables' columns and no data.
// That gives the bound boxes and the grid their fields, and appendHeader a dataset to append to.
void TBillFrame::openEmpty()
{
    ADOQuery1->open(QStringLiteral("select * from out_stock where 1 = 0 "));
    ADOQuery2->open(QStringLiteral("select * from out_stock_item where 1 = 0  "));
}

void TBillFrame::clearCustomerName()
{
    RzEdit1->clear();
    // The class before "客户" belonged to the customer whose name is gone.
    if (m_rules.customer.classCaption)
        Label6->setText(QStringLiteral("客户名称"));
}

void TBillFrame::SetBillMode(const QString &mode)
{
    const bool entering = mode == NewMode || m_rules.number.entryModes.contains(mode);
    // A mode that this window's rules do not list is ignored, and the previous mode and button
    // states stay in place.
    if (!entering && mode != SavedMode && !m_rules.number.restModes.contains(mode))
        return;
    m_mode = mode;
    DBGrid1->setEnabled(entering);
    Panel2->setEnabled(entering);
    RzBitBtn7->setEnabled(!entering);
    RzBitBtn1->setEnabled(entering);
    RzBitBtn12->setEnabled(entering);
    // Printing stays possible in every mode, unlike the buttons around it.
    RzBitBtn13->setEnabled(true);
    RzBitBtn5->setEnabled(entering);
    RzBitBtn6->setEnabled(entering);
    // Comes last, so whatever it changes is not overwritten by the common states above.
    modeSet(mode);
}

// Starts a new bill in three stages: clear what the last one left, prepare header and lines from
// the database, then switch to entry and place the cursor. If the second stage throws, the mode
// has not changed and 新增 can be pressed again.
void TBillFrame::RzBitBtn7Click()
{
    // The method is also called directly, by FormShow for instance, where Qt's own check for a
    // disabled button does not apply.
    if (!RzBitBtn7->isEnabled())
        return;
    Edit1->clear();
    clearCustomerName();
    CardType.clear();
    RzEdit2->setText(QStringLiteral("0"));
    Closing = false;
    m_pending = nullptr;
    // No payment has been worked out or typed for the new bill yet. A mark left over from the last
    // bill would make the first amount look typed by hand.
    m_paidBasis.reset();
    m_paidTyped = false;
    m_numberNote.clear();
    // With waiverKept the box stays as the operator left it, from one bill to the next.
    if (!m_rules.payment.waiverKept)
        CheckBox1->setChecked(false);
    for (DBButtonEdit *staff : {RzDBButtonEdit2, RzDBButtonEdit3, RzDBButtonEdit4, RzDBButtonEdit5})
        staffName(staff)->clear();
    try {
        // A window made or shown while the database could not be reached
        // read nothing: what it could not read is read now, before the new
        // bill takes its ready time from the presets.
        if (!m_listsRead)
            readLists();
        // Only a closed header needs the full preparation. On ordinary later bills the goods read
        // before are used again.
        if (!ADOQuery1->isOpen()) {
            refreshGoods();
            openEmpty();
        }
        // Where the header comes from another bill, it is left without a row for now. Code that
        // follows has to allow for an empty ADOQuery1, as the line setting m_moneyCustomer does.
        if (m_rules.number.headerAtContinuation || m_rules.number.headerLoaded)
            ADOQuery1->open(QStringLiteral("select * from out_stock where 1= 0 "));
        else
            appendHeader();
        if (m_continuedBox) {
            // Job numbers begin with the workstation's letter, "G" and the day:
            // the operator types only the end.
            const QString preset = DataModule1->Head + QStringLiteral("G")
                + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
            // On 2024-03-05 a workstation with the letter D presets DG20240305. A bound box gets
            // it through the header field, so that dataset and box agree; a plain box has only its
            // text. The day is this computer's, while the bill's own time comes from the server.
            auto *bound = qobject_cast<DBEdit *>(m_continuedBox);
            if (bound && bound->link().bound())
                setHeader(bound->link().field(), preset);
            else
                m_continuedBox->setText(preset);
        }
        // Called after the header and the number preset, so the defaults set here can replace
        // those values.
        newBillDefaults();
        // Empties the lines of the last bill. Opening also fires the opened signal, which clears
        // m_enteredCodes.
        ADOQuery2->open(QStringLiteral("select * from out_stock_item where 1= 0 "));
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
        return;
    }
    // The walk-in code that appendHeader puts in needs no confirming. The number of a continued
    // bill is only a preset so far, so that one starts unconfirmed.
    m_customerOk = true;
    m_continuedOk = false;
    m_continuedNo.clear();
    // Remembers the customer the bill's money starts from. A header without a row has none, which
    // is kept as an empty string.
    m_moneyCustomer = ADOQuery1->isEmpty() ? QString() : ADOQuery1->asString(QStringLiteral("out_s_cust_no"));
    LastItemNo = QStringLiteral("00000");
    // Has to come before the focus is set below: Panel2 and the grid are disabled until now, and
    // Qt does not give the keyboard to a disabled widget. It also comes after the try block, so a
    // failed start never looks like a bill being entered.
    SetBillMode(NewMode);
    // A bill that begins in its lines skips the header boxes, and m_pending stays null.
    if (m_rules.lines.startAtNew) {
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
    // Set although nothing was typed: the cursor is in this box, and its content still counts as
    // not dealt with.
    m_pending = first;
}

// Adds the header row of a new bill and fills in its starting values. Presets are counted from 1
// in the rules: a preset of 3 takes list index 2 and needs at least three entries, and 0 means
// none.
void TBillFrame::appendHeader()
{
    // Drawn before the row is added: with the day's numbers used up there
    // is no empty bill left behind to print.
    const bool numberNow = m_rules.number.timing == NumberTiming::BySetting && DataModule1->NOOrder != 0;
    // Stays empty when the number is to be drawn at another time, and out_s_no is then not set
    // here.
    const QString number = numberNow ? DataModule1->NewBillNo(m_rules.number.key) : QString();
    ADOQuery1->append();
    // Read once from the server and used for each time set below, so they agree to the second.
    // Reading it separately for each column could give values a second apart.
    const QDateTime time = toTheSecond(DataModule1->GetServerTime());
    setHeader(QStringLiteral("out_s_type"), m_rules.kind);
    setHeader(QStringLiteral("Position"), DataModule1->Position);
    setHeader(QStringLiteral("out_s_time"), time);
    if (m_rules.staff.handleTime)
        setHeader(QStringLiteral("HandleTime"), time);
    // Fewer presets than the default's row leave the ready time empty.
    if (m_rules.staff.readyTime && m_rules.staff.preset > 0 && m_presets->size() >= m_rules.staff.preset)
        applyPreset(m_presets->at(m_rules.staff.preset - 1));
    // Follows the preset on purpose: where both rules apply, the current time replaces the
    // preset's.
    if (m_rules.staff.readyTimeNow)
        setHeader(QStringLiteral("out_s_readytime"), time);
    setHeader(QStringLiteral("out_s_empl_no"), DataModule1->LoginNo);
    setHeader(QStringLiteral("out_s_cust_no"), CustomerCodes::walkIn());
    // The money columns begin at zero and not null, so the boxes show 0.00 and the sums start from
    // a real amount.
    for (const char *f : {"out_s_amount", "out_s_prepaid", "out_s_thispaid", "out_s_addpaid", "out_s_paid",
                          "out_s_unpaid", "out_s_freepaid"})
        setHeader(QLatin1String(f), QVariant::fromValue(Money()));
    if (numberNow)
        setHeader(QStringLiteral("out_s_no"), number);
}

void TBillFrame::setHeader(const QString &field, const QVariant &value)
{
    ADOQuery1->setValue(field, value);
}

void TBillFrame::RzBitBtn14Click()
{
    // Set before close(), so that whatever closing sets off already finds it true. closeEvent sets
    // it again for closings that do not come from this button.
    Closing = true;
    close();
}

// Puts the window back at rest whichever way it is closed. Nothing is saved or asked here. The
// window object may be shown again, and it then starts from the saved mode with 新增 enabled.
void TBillFrame::closeEvent(QCloseEvent *event)
{
    Closing = true;
    SetBillMode(SavedMode);
    WindowBase::closeEvent(event);
}
