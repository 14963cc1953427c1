#include "HandleCheck.h"

#include <QGridLayout>
#include <QLabel>

#include "counter/BillReceipt.h"
#include "core/DataModule.h"
#include "core/OutStockSql.h"
#include "platform/db/Connection.h"

THandleCheckForm *HandleCheckForm = nullptr;

namespace {
const QString Sorted = QStringLiteral("待取");
}

const BillRules THandleCheckForm::rules{
    .caption = QStringLiteral("整理取件"),
    .page = QStringLiteral("整理取件"),
    .kind = QStringLiteral("取件"),
    .profile = BookingProfile::Sale,
    .number = {.continues = {.kind = Sorted,
                             .notFound = QStringLiteral("查无此待取整理单,是否继续？"),
                             .name = QStringLiteral("待取整理单"),
                             .sought = QStringLiteral("H"),
                             .liveOnly = true,
                             .foundAtSave = true,
                             .takenElsewhere = QStringLiteral("该待取整理单已经取件！")},
               .headerLoaded = true},
    .customer = {.box = false, .walkInName = false},
    .lines = {.itemNo = true},
    .payment = {.money = {.paidNow = PaidNow::RestAfterDeposit, .waiver = true, .creditTest = true},
                .deposit = true,
                .waiverKept = true},
    .staff = {.staff = true,
              .staffOnly = {QStringLiteral("out_s_handle_No"), QStringLiteral("out_s_XP_No"),
                            QStringLiteral("out_s_KP_No")},
              .readyTime = false},
    .receipt = {.templateNo = 3, .memoList = false},
};

THandleCheckForm::THandleCheckForm(QWidget *parent) : TBillFrame(rules, parent)
{
    RzBitBtn1->setText(QStringLiteral("追收款F9"));
    // The number typed lies over the bill's own.
    OrderNoBox = new QLineEdit(Panel2);
    OrderNoBox->setMaxLength(40);
    showHeaderField(DBEdit1, false);
    placeHeaderField(OrderNoBox, QStringLiteral("单据号"), 0, 0);
    setHeaderCaption(DBEdit10, QStringLiteral("整理时间"));
    DBEdit10->setEnabled(false);

    // The customer comes with the bill: shown, never typed.
    CustomerView = new DBEdit(Panel2);
    CustomerView->bind(ADOQuery1, QStringLiteral("out_s_cust_no"));
    CustomerView->setEnabled(false);
    placeHeaderField(CustomerView, QStringLiteral("客户编码"), 1, 4);
    Label15 = new QLabel(QStringLiteral("客户名称"), Panel2);
    Label15->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    RzEdit1->setParent(Panel2);
    RzEdit2->setParent(Panel2);
    auto *balance = new QLabel(QStringLiteral("余额"), Panel2);
    balance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The name has a box of its own, as wide as the other header boxes, and
    // the balance sits below it, beside the staff: a firm's name or a long
    // full name reads whole, and a debt is never cut to read as credit.
    RzEdit2->setMinimumWidth(RzEdit2->fontMetrics().horizontalAdvance(QStringLiteral("-000000.00")) + 12);
    RzEdit1->show();
    RzEdit2->show();
    headerGrid()->addWidget(Label15, 1, 6);
    headerGrid()->addWidget(RzEdit1, 1, 7);
    headerGrid()->addWidget(balance, 3, 6);
    headerGrid()->addWidget(RzEdit2, 3, 7);

    continueIn(OrderNoBox);
}

void THandleCheckForm::newBillDefaults()
{
    OrderNoBox->setEnabled(true);
    Label15->setText(QStringLiteral("客户名称"));
}

void THandleCheckForm::continuedFound(const Dataset &)
{
    const QString custNo = ADOQuery1->asString(QStringLiteral("out_s_cust_no"));
    showContinuedCustomer(custNo, Label15);
    for (DBButtonEdit *staff : staffFields()) {
        const QString code = staff->text().trimmed();
        staffName(staff)->setText(
            code.isEmpty() ? QString()
                           : db().scalar(QStringLiteral(" select empl_name from employee_master where empl_no = ? "), {code})
                                 .toString());
    }
    m_orderCard = db().scalar(QStringLiteral(" select ScoreCardNo from out_stock where out_s_no = ? "),
                              {ADOQuery1->asString(QStringLiteral("out_s_prepaid_no"))})
                      .toString();

    const QDateTime now = DataModule1->GetServerTime();
    setHeader(QStringLiteral("out_s_type"), rules.kind);
    setHeader(QStringLiteral("Position"), DataModule1->Position);
    setHeader(QStringLiteral("out_s_time"),
              QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second())));
    setHeader(QStringLiteral("out_s_empl_no"), DataModule1->LoginNo);
    priceLines();
    // Only a bill taken up closes the number: one refused leaves it open for the next.
    OrderNoBox->setEnabled(false);
    // After the look-up the whole rest is proposed, whatever the balance
    // holds: what 追收款 asks for, the rest a customer without a balance
    // would pay, and more where his limit needs it.
    setHeader(QStringLiteral("out_s_addpaid"), QVariant::fromValue(recomputeMoney().wholeRest));
    sumLines();
    DBEdit16->setFocus();
}

void THandleCheckForm::priceLines()
{
    // The prices the sorting stored (none) give way to the customer's. A
    // product no amount holds throws, and the bill is not taken up.
    for (int row = 0; row < ADOQuery2->recordCount(); ++row) {
        ADOQuery2->setRecNo(row);
        const Money price = classPrice(ADOQuery2->asString(QStringLiteral("out_s_good_no")));
        const Money quantity = Money::fromDouble(ADOQuery2->asFloat(QStringLiteral("out_s_num")));
        ADOQuery2->edit();
        ADOQuery2->setValue(QStringLiteral("out_s_price"), QVariant::fromValue(price));
        ADOQuery2->setValue(QStringLiteral("out_s_amount"),
                            QVariant::fromValue(price.times(quantity).rounded(2)));
        ADOQuery2->post();
    }
}

void THandleCheckForm::beforeWrite()
{
    // Turned only while it is the live sorting bill loaded: a pick-up saved
    // at another counter since, or a void, leaves nothing to turn.
    const int turned = db().exec(QStringLiteral(" update out_stock set out_s_type = ? where out_s_no = ? "
                                                " and out_s_type = ? and %1 ")
                                     .arg(OutStockSql::liveFilter()),
                                 {rules.kind, ADOQuery1->asString(QStringLiteral("out_s_no")), Sorted});
    if (turned != 1)
        throw SaveRefused(rules.number.continues.takenElsewhere);
    earnPointsWith(m_orderCard);
}

void THandleCheckForm::writeBody(Connection &db, const QString &billNo)
{
    db.exec(QStringLiteral(" update out_stock set Sended = 2 where out_s_no = ? "),
            {ADOQuery1->asString(QStringLiteral("out_s_prepaid_no"))});
    // The sorting booked nothing; the pick-up books as the direct one does.
    BillBooking::unbook(db, billNo);
    TBillFrame::writeBody(db, billNo);
}

void THandleCheckForm::receiptObjects()
{
    BillReceipt::pickupCustomer(rules.receipt.templateNo, ADOQuery1->asString(QStringLiteral("out_s_cust_no")), PrintPriceFlag);
}

bool THandleCheckForm::enterIn(QWidget *field)
{
    if (field == OrderNoBox)
        return true;   // found: the focus is in 追加收款
    if (field != RzDBButtonEdit5)
        return false;
    DBEdit4->setFocus();
    return true;
}
