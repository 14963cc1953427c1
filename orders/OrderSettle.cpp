/*
 * Runs the settlement of an order from choosing it to storing it and printing its receipt; derived
 * windows supply the panel, the payment box and the store function. The pay button notes the
 * order's money, switches to settling and proposes the amount due. While settling, the list is
 * locked and each change of payment or waiver is recalculated into the row. Saving checks the
 * input, asks whether the settlement is refused, stores it, then rereads the list and leaves
 * settling. A derived constructor must call setPaymentBox before a payment can begin.
 */
#include "OrderSettle.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "core/BillBooking.h"
#include "core/BillMoney.h"
#include "core/CustomerClass.h"
#include "core/CustomerCodes.h"
#include "core/DataModule.h"
#include "core/ReceiptPrinter.h"
#include "counter/BillReceipt.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"

TOrderSettleForm::TOrderSettleForm(const Declared &declared, QWidget *parent)
    : TOrderListForm(parent), m_declared(declared)
{
    setWindowTitle(declared.caption);
    RzBitBtn5 = addToolButton(QStringLiteral("查询F5"), QStyle::SP_FileDialogContentsView);
    RzBitBtn3 = addToolButton(declared.payCaption, QStyle::SP_DialogApplyButton);
    RzBitBtn12 = addToolButton(QStringLiteral("保存F10"), QStyle::SP_DialogSaveButton);
    RzBitBtn13 = addToolButton(QStringLiteral("打印F11"), QStyle::SP_FileIcon);
    RzBitBtn14 = addToolButton(QStringLiteral("退出ESC"), QStyle::SP_DialogCloseButton);

    const QStringList yesNo{QStringLiteral("是"), QStringLiteral("否")};
    RadioGroup3 = new RadioGroup(QStringLiteral("是否扩片"), yesNo, this);
    RadioGroup3->setItemIndex(0);
    RadioGroup1 = new RadioGroup(QStringLiteral("是否结帐"), yesNo, this);
    RadioGroup1->setItemIndex(1);
    // The groups show fixed choices the user cannot change: enlarged yes, settled no. listFilter()
    // reads them back. Each group goes in at the current column count, so the second lands to the
    // right of the first.
    for (RadioGroup *g : {RadioGroup3, RadioGroup1}) {
        g->setEnabled(false);
        filterLayout()->addWidget(g, 0, filterLayout()->columnCount());
    }

    setOrderColumns({{"out_s_no", "单据号码", 130},
                     {"out_s_cust_no", "客户编码", 80},
                     {"CustName", "姓名", 80},
                     {"out_s_amount", "业务金额", 80, "0.00", Summary::Sum},
                     {"out_s_thispaid", "本次实际收款", 90, "0.00", Summary::Sum},
                     {"BillOwed", "本单欠收", 80, "0.00", Summary::Sum},
                     {"out_s_empl_no", "开单人员", 70},
                     {"out_s_KP_No", "扩片员", 60},
                     {"KPState", "是否扩片", 60, nullptr, Summary::None, true},
                     {"out_s_time", "单据时间", 140},
                     {"out_s_SY_No", "收银员", 60},
                     {"DJState", "单据状态", 60}});

    connect(RzBitBtn5, &QToolButton::clicked, this, &TOrderSettleForm::RzBitBtn5Click);
    connect(RzBitBtn3, &QToolButton::clicked, this, &TOrderSettleForm::RzBitBtn3Click);
    connect(RzBitBtn12, &QToolButton::clicked, this, &TOrderSettleForm::RzBitBtn12Click);
    connect(RzBitBtn13, &QToolButton::clicked, this, &TOrderSettleForm::RzBitBtn13Click);
    connect(RzBitBtn14, &QToolButton::clicked, this, &TOrderSettleForm::RzBitBtn14Click);
    connect(dxDBGrid1, &DataGrid::doubleClicked, this, &TOrderSettleForm::dxDBGrid1DblClick);
}

TOrderSettleForm::~TOrderSettleForm()
{
    // The window hides as it goes, and the payment box loses the focus: by
    // then the member's panels are gone, and nothing is left to take the
    // payment into. A settlement begun and not stored goes unstored.
    m_settling = false;
    if (m_paymentBox)
        disconnect(m_paymentBox, nullptr, this, nullptr);
    if (m_waiver)
        disconnect(m_waiver, nullptr, this, nullptr);
}

OrderSql::ListFilter TOrderSettleForm::listFilter() const
{
    OrderSql::ListFilter f;
    f.kind = m_declared.kind;
    // Index 1 is "否", not yet settled, and lists the rows in state 订单.
    f.state = RadioGroup1->ItemIndex() == 1 ? QStringLiteral("订单") : QStringLiteral("结帐");
    f.KPState = RadioGroup3->ItemIndex() == 0;
    // A prepaid order picked up elsewhere is settled there.
    f.openPrepaid = m_declared.kind == QStringLiteral("预收");
    return f;
}

void TOrderSettleForm::FormShow()
{
    setSettling(false);
}

// The one switch between browsing and settling. The list is locked while settling, so the current
// row cannot change under a payment being typed. Query and pay work only outside a settlement,
// save and print only within one.
void TOrderSettleForm::setSettling(bool on)
{
    m_settling = on;
    settlingPanel()->setEnabled(on);
    RzBitBtn5->setEnabled(!on);
    RzBitBtn3->setEnabled(!on);
    RzBitBtn12->setEnabled(on);
    RzBitBtn13->setEnabled(on);
    dxDBGrid1->setEnabled(!on);
}

void TOrderSettleForm::RzBitBtn5Click()
{
    // F5 calls this slot directly, and a disabled button does not stop a direct call. The pay,
    // save and print slots test their buttons for the same reason.
    if (!RzBitBtn5->isEnabled())
        return;
    runQuery();
}

void TOrderSettleForm::dxDBGrid1DblClick()
{
    PageControl1->setCurrentIndex(1);
}

void TOrderSettleForm::RzBitBtn3Click()
{
    if (!RzBitBtn3->isEnabled() || ADOQuery1->isEmpty())
        return;
    // Taken before the payment is typed into the row, so the order's own figures are kept apart
    // from the new ones.
    m_order = OrderSql::orderMoney(*ADOQuery1);
    // Has to come before paymentTaken, which does nothing outside a settlement.
    setSettling(true);
    try {
        // Puts the row into edit mode, which the value set next and paymentTaken both rely on.
        beginPayment();
        // The whole due is proposed; the cashier may type another amount.
        m_paymentData->setValue(m_paymentField, QVariant::fromValue(money().due));
        paymentTaken();
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
    }
    m_paymentBox->setFocus();
    // The proposal is selected whole, so the first digit typed replaces it.
    m_paymentBox->selectAll();
}

// Typing runs applyMoney alone, which updates the waiver and, where the payment has a field of its
// own, out_s_thispaid. The payment itself is rewritten in whole cents only on leaving the box or
// clicking the waiver, so the text does not change under the cashier's hands.
void TOrderSettleForm::setPaymentBox(Dataset *data, const QString &field, DBEdit *box, QCheckBox *waiver)
{
    m_paymentData = data;
    m_paymentField = field;
    m_paymentBox = box;
    m_waiver = waiver;
    connect(waiver, &QCheckBox::clicked, this, &TOrderSettleForm::paymentTaken);
    connect(box, &QLineEdit::editingFinished, this, &TOrderSettleForm::paymentTaken);
    connect(box, &QLineEdit::textEdited, this, &TOrderSettleForm::applyMoney);
}

// The row being settled shows what the typed payment would leave owed; the other rows, and the
// same row outside a settlement, show what the given function works out from the stored fields.
void TOrderSettleForm::addOwedField(Dataset *data, const std::function<Money(const Dataset &, int)> &stored)
{
    data->addCalculatedField(QStringLiteral("Unpaid"), QMetaType::fromType<Money>(),
                             [this, stored](const Dataset &d, int row) {
                                 if (settling() && row == d.recNo())
                                     return QVariant::fromValue(money().owed);
                                 return QVariant::fromValue(stored(d, row));
                             });
}

Money TOrderSettleForm::typedPayment() const
{
    // A payment box not yet set or a dataset without rows gives a default Money instead of a read
    // from a missing row.
    return !m_paymentData || m_paymentData->isEmpty() ? Money() : m_paymentData->asMoney(m_paymentField);
}

bool TOrderSettleForm::waiverTicked() const
{
    return m_waiver && m_waiver->isChecked();
}

void TOrderSettleForm::paymentTaken()
{
    if (!settling() || !m_paymentData->isEditing())
        return;
    // Text still in the boxes is taken in before money() is asked. A box that cannot be taken is
    // passed over here; the save makes the same call and stops on it.
    DBEdit::firstUntaken(settlingPanel(), nullptr);
    // Shown as it will be stored: in whole cents.
    m_paymentData->setValue(m_paymentField, QVariant::fromValue(money().payment));
    applyMoney();
}

void TOrderSettleForm::applyMoney()
{
    if (!settling() || !m_paymentData->isEditing())
        return;
    // Worked out once before the fields are written, so both values come from the same state.
    const SettlementMoney m = money();
    // Typed elsewhere (追加收款), the payment is what is paid now.
    if (m_paymentField != QLatin1String("out_s_thispaid"))
        m_paymentData->setValue(QStringLiteral("out_s_thispaid"), QVariant::fromValue(m.payment));
    m_paymentData->setValue(QStringLiteral("out_s_freepaid"), QVariant::fromValue(m.waived));
}

// Stores the settlement. Each early return leaves the window settling with the input intact, so
// the cashier can correct it and save again. Only a settlement stored, or an order found no longer
// open, ends it.
void TOrderSettleForm::RzBitBtn12Click()
{
    if (!RzBitBtn12->isEnabled())
        return;
    QString error;
    if (DBEdit *bad = DBEdit::firstUntaken(settlingPanel(), &error)) {
        Dialogs::applicationError(error);
        bad->setFocus();
        return;
    }
    // Taken to the cent, as every bill window takes it: typed finer, it is
    // refused rather than rounded where the cashier does not see it.
    if (const QString finer = BillMoney::finerThanCents(typedPayment()); !finer.isEmpty()) {
        Dialogs::showMessage(finer);
        m_paymentBox->setFocus();
        return;
    }
    paymentTaken();
    const SettlementMoney m = money();
    // Read after paymentTaken, so the amount stored is the one on screen.
    OrderSql::Settlement s{.billNo = ADOQuery1->asString(QStringLiteral("out_s_no")),
                           .paid = typedPayment(),
                           .waive = waiverTicked(),
                           .cashier = DataModule1->LoginNo,
                           .site = DataModule1->Position};
    bool open = false;
    try {
        // The derived window adds its own fields first, so the refusal test sees the complete
        // settlement.
        completeSettlement(s);
        // Refused, the settlement stays on screen: the cashier may take more.
        if (const QString refused = OrderSql::settlementRefusal(DataModule1->db(), s); !refused.isEmpty()) {
            Dialogs::showMessage(refused);
            return;
        }
        // The server's clock gives the time, so counters whose own clocks differ stamp alike.
        s.time = DataModule1->GetServerTime();
        open = m_declared.settle(DataModule1->db(), s);
    } catch (const BillBooking::Refused &e) {
        Dialogs::showMessage(errorText(e));
        return;
    } catch (const std::exception &e) {
        // Another counter holding a row past the wait, a server gone or a
        // full disk is said as it is: the same save goes through once that
        // has passed. Any other failure says what the window declares.
        const auto *error = dynamic_cast<const DbError *>(&e);
        if (m_declared.failureText.isEmpty() || (error && (error->passing() || error->noRoom())))
            Dialogs::applicationError(errorText(e));
        else
            Dialogs::showMessage(m_declared.failureText);
        return;
    }
    // The store function returns false when the order was no longer open to settle. What was typed
    // is then dropped, and the list read below shows where the order stands.
    if (open) {
        settlementStored(m, s.time);
        m_waiver->setChecked(false);
    } else {
        dropPayment();
        Dialogs::showMessage(QStringLiteral("该订单已经结帐或退单。"));
    }
    requery();
    // Runs whether or not the list could be read again, so a finished settlement does not leave
    // the window locked.
    setSettling(false);
}

void TOrderSettleForm::RzBitBtn13Click()
{
    // A negative record number means there is no current row to print.
    if (!RzBitBtn13->isEnabled() || ADOQuery1->recNo() < 0)
        return;
    const QString custNo = ADOQuery1->asString(QStringLiteral("out_s_cust_no"));
    // The receipt shows the settlement as it stands: what is paid and waived
    // now, what is left owed and the balance it leaves.
    DBEdit::firstUntaken(settlingPanel(), nullptr);
    try {
        Connection &db = DataModule1->db();
        // The customer's present debt goes in here so that balanceAfter can be worked out for the
        // receipt.
        const SettlementMoney m = money(DataModule1->GetUnpaidAmount(custNo));
        const SqlQuery receipt = OrderSql::settlementReceipt(ADOQuery1->asString(QStringLiteral("out_s_no")), m);
        DataModule1->OpenQuery(receipt.sql, DataModule1->receiptPrinter().ADOQuery1, receipt.params);
        BillReceipt::consumeCustomer(custNo, QString(), CustomerClass::printsPrices(db, custNo));
        // A walk-in has no balance of his own, so that line of the receipt is not filled.
        if (!CustomerCodes::isWalkIn(custNo))
            BillReceipt::setText(1, QStringLiteral("KHYE"), m.balanceAfter.toString());
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
        // Nothing is printed when preparing the receipt failed halfway.
        return;
    }
    BillReceipt::print(1);
}

// A key named here counts as handled even when its slot does nothing because the button is
// disabled, so it does not go on to the base class.
bool TOrderSettleForm::windowKey(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        RzBitBtn14Click();
        return true;
    case Qt::Key_F5:
        RzBitBtn5Click();
        return true;
    case Qt::Key_F9:
        RzBitBtn3Click();
        return true;
    case Qt::Key_F10:
        RzBitBtn12Click();
        return true;
    case Qt::Key_F11:
        RzBitBtn13Click();
        return true;
    default:
        return TOrderListForm::windowKey(event);
    }
}

void TOrderSettleForm::closeEvent(QCloseEvent *event)
{
    // A window closed in mid-settlement discards the typed payment, so it is not still waiting at
    // the next showing.
    if (m_settling) {
        dropPayment();
        setSettling(false);
    }
    TOrderListForm::closeEvent(event);
}

QGridLayout *TOrderSettleForm::panelGrid(QWidget *panel)
{
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(6);
    // Captions sit in the even columns and boxes in the odd ones; only the boxes, columns 1 to 9,
    // take up spare width.
    for (int c = 1; c < 10; c += 2)
        grid->setColumnStretch(c, 1);
    return grid;
}

// Creates all six shared boxes but places just the four of the first row. DBEdit5 and DBEdit6 are
// left for the derived window to place where its layout wants them.
QGridLayout *TOrderSettleForm::orderFields(QWidget *panel)
{
    QGridLayout *grid = panelGrid(panel);
    DBEdit1 = boundEdit(panel, ADOQuery1, "out_s_no", false);
    DBEdit2 = boundEdit(panel, ADOQuery1, "out_s_empl_no", false);
    DBEdit3 = boundEdit(panel, ADOQuery1, "out_s_time", false);
    DBEdit4 = boundEdit(panel, ADOQuery1, "out_s_cust_no", false);
    DBEdit5 = boundEdit(panel, ADOQuery1, "out_s_readytime", false);
    DBEdit6 = boundEdit(panel, ADOQuery1, "out_s_amount", false, "0.00");
    placeField(grid, QStringLiteral("单据号"), DBEdit1, 0, 0);
    placeField(grid, QStringLiteral("操作员编码"), DBEdit2, 0, 1);
    placeField(grid, QStringLiteral("业务时间"), DBEdit3, 0, 2);
    placeField(grid, QStringLiteral("客户编码"), DBEdit4, 0, 3);
    return grid;
}

DBEdit *TOrderSettleForm::boundEdit(QWidget *panel, Dataset *data, const char *field, bool editable, const char *format)
{
    auto *e = new DBEdit(panel);
    e->bind(data, QLatin1String(field));
    // A box not meant for typing is disabled as well as read-only, so it never takes the focus.
    e->setReadOnly(!editable);
    e->setEnabled(editable);
    if (format) {
        e->setDisplayFormat(QLatin1String(format));
        e->setAlignment(Qt::AlignRight);
    }
    // The bill's times (out_s_time, out_s_readytime, HandleTime) show whole,
    // seconds included, however narrow the grid's other boxes are.
    if (QLatin1String(field).endsWith(QLatin1String("time"), Qt::CaseInsensitive))
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 14);
    // Likewise the bill number, a follow-up's letter included.
    if (QLatin1String(field) == QLatin1String("out_s_no"))
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("DG20261214001A")) + 14);
    return e;
}

// Columns are counted in pairs of caption and box. Column 3 puts the caption in grid column 6 and
// the box in 7; a span of 5 from column 0 stretches the box over 2 * 5 - 1 = 9 grid columns, 1 to
// 9.
void TOrderSettleForm::placeField(QGridLayout *grid, const QString &caption, QWidget *box, int row, int column, int span)
{
    auto *l = new QLabel(caption, box->parentWidget());
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(l, row, column * 2);
    grid->addWidget(box, row, column * 2 + 1, 1, span * 2 - 1);
}

// Joins tick box and amount into one widget, so together they fill the place of a single caption
// and box.
QWidget *TOrderSettleForm::waiverBox(QWidget *panel, QCheckBox *check, DBEdit *amount)
{
    auto *box = new QWidget(panel);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(check);
    row->addWidget(amount, 1);
    return box;
}

// Types are set by field name, so the money fields are handled as Money and the times as date and
// time.
void TOrderSettleForm::declareBillFields(Dataset *data)
{
    for (const char *f : {"out_s_amount", "out_s_prepaid", "out_s_addpaid", "out_s_thispaid", "out_s_freepaid",
                          "out_s_unpaid", "BillOwed"})
        data->setFieldType(QLatin1String(f), QMetaType::fromType<Money>());
    for (const char *f : {"out_s_time", "out_s_readytime", "HandleTime"})
        data->setFieldType(QLatin1String(f), QMetaType::fromType<QDateTime>());
}

// The panel must already have its grid layout and its fields: the casts below assume a grid, and
// boxes added later are not measured.
void TOrderSettleForm::addPanel(QWidget *panel)
{
    // Panels stack below the filters in the order they are added.
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    // m_panels still lacks the new panel here. With the filters at index 1, the first panel goes
    // to 2 and the second to 3.
    layout->insertWidget(layout->indexOf(filterPanel()) + 1 + int(m_panels.size()), panel);
    m_panels << panel;
    // Panels one under the other keep their boxes in the same columns.
    QList<int> widths;
    // Earlier panels are measured again too, since a later one may need wider columns.
    for (QWidget *p : m_panels) {
        auto *grid = static_cast<QGridLayout *>(p->layout());
        for (int i = 0; i < grid->count(); ++i) {
            int row, column, rows, columns;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            // A box across several columns says nothing about the width of any one of them; a long
            // memo would blow up the column it starts in.
            if (columns != 1)
                continue;
            while (widths.size() <= column)
                widths << 0;
            // If one panel needs 60 for a column and another 85, both get at least 85.
            widths[column] = std::max(widths[column], grid->itemAt(i)->sizeHint().width());
        }
    }
    for (QWidget *p : m_panels)
        for (int c = 0; c < widths.size(); ++c)
            static_cast<QGridLayout *>(p->layout())->setColumnMinimumWidth(c, widths[c]);
}
