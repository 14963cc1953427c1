#include "POSFront.h"

#include <QKeyEvent>

#include "BillReceipt.h"
#include "core/DataModule.h"

TPOSFrontForm *POSFrontForm = nullptr;

const BillRules TPOSFrontForm::rules{
    .caption = QStringLiteral("POS销售"),
    .page = QStringLiteral("POS销售"),
    .kind = QStringLiteral("正常"),
    .profile = BookingProfile::PointOfSale,
    // A failed save keeps the bill as typed, ready to be saved again.
    .number = {.showStartsNew = false,
               .failureMode = QStringLiteral("新增帐单"),
               .failureText = QStringLiteral("数据库发生错误，请重新输入")},
    .customer = {.giftRemind = true},
    .lines = {.itemNo = true},
    .payment = {.money = {.creditTest = true}},
    .staff = {.handleTime = false, .readyTime = false},
    .receipt = {.templateNo = 1},
    .keys = {.customerEnterStartsLine = true},
};

TPOSFrontForm::TPOSFrontForm(QWidget *parent) : TBillFrame(rules, parent)
{
    RzBitBtn2 = addBarButton(QStringLiteral("签单保存F12"), RzBitBtn13, Beside::Before);
    RzBitBtn3 = addBarButton(QStringLiteral("检索剪贴板"), RzBitBtn6, Beside::After);
    showHeaderField(DBEdit10, false);
    setHeaderCaption(DBEdit6, QStringLiteral("本单欠收金额"));
    connect(RzBitBtn2, &QPushButton::clicked, this, [this] { RzBitBtn2Click(RzBitBtn2); });
}

void TPOSFrontForm::newBillDefaults()
{
    const QDateTime now = DataModule1->GetServerTime();
    setHeader(QStringLiteral("out_s_readytime"),
              QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second())));
}

void TPOSFrontForm::RzBitBtn2Click(QObject *sender)
{
    // The button is never off; with no bill being entered there is nothing to put on account.
    if (!headerIsNew())
        return;
    // What goes on account is the bill once its entry is finished and shown.
    if (!finishEntry(Finishing::PaymentReplaced))
        return;
    typePayment(Money());
    RzBitBtn12Click(sender);
}

bool TPOSFrontForm::memberKey(QKeyEvent *event)
{
    if (event->key() != Qt::Key_F12)
        return false;
    RzBitBtn2Click(this);
    return true;
}

bool TPOSFrontForm::enterIn(QWidget *field)
{
    // There is no ready time to go on to: the walk-in's name is typed while
    // the line the customer's Enter opened waits for its goods.
    if (field != Edit1)
        return false;
    startLine();
    return true;
}

void TPOSFrontForm::receiptObjects()
{
    const int receipt = rules.receipt.templateNo;
    const QString custNo = ADOQuery1->asString(QStringLiteral("out_s_cust_no"));
    receiptContact();
    // As stored after this bill's booking: the one balance every window shows.
    BillReceipt::memberFigures(receipt, custNo);
    // Set every time: another window's print may have left its own columns and hidden the prices.
    BillReceipt::setText(receipt, QStringLiteral("Memo20"), QStringLiteral("[ADOQuery1.good_special]"));
    BillReceipt::setVisible(receipt, QStringLiteral("Memo30"), true);
}
