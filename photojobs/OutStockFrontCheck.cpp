#include "OutStockFrontCheck.h"

#include <QVBoxLayout>

#include "counter/BillReceipt.h"
#include "core/CustomerCodes.h"
#include "core/DataModule.h"
#include "core/OutStockSql.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

TOutStockFrontCheck_FM *OutStockFrontCheck_FM = nullptr;

const BillRules TOutStockFrontCheck_FM::rules{
    .caption = QStringLiteral("预收取件"),
    .page = QStringLiteral("预收取件"),
    .kind = QStringLiteral("取件"),
    .profile = BookingProfile::Sale,
    .number = {.timing = NumberTiming::Continuation,
               .continues = {.kind = QStringLiteral("预收"),
                             .openOnly = true,
                             .letter = QStringLiteral("A"),
                             .notFound = QStringLiteral("查无此预收款单,是否继续？"),
                             .name = QStringLiteral("预收款单"),
                             .foundAtSave = true,
                             .takenElsewhere = QStringLiteral("该预收款单已经整理或取件！")},
               .headerAtContinuation = true,
               .failureMode = QStringLiteral("新增帐单"),
               .failureText = QStringLiteral("数据库发生错误，请重新输入")},
    .customer = {.box = false},
    // A line without a unit keeps its quantity as typed until one is chosen.
    .lines = {.area = true, .unit = QString(), .numbers = LineNumbers::Position},
    .payment = {.money = {.paidNow = PaidNow::RestAfterDeposit, .waiver = true, .creditTest = true},
                .deposit = true,
                .waiverKept = true},
    .staff = {.staff = true, .readyTime = false},
    .receipt = {.templateNo = 3},
};

TOutStockFrontCheck_FM::TOutStockFrontCheck_FM(QWidget *parent) : TBillFrame(rules, parent)
{
    RzBitBtn1->setText(QStringLiteral("追收款F9"));
    showHeaderField(DBEdit10, false);
    GroupBox1 = new PrepaidOrderGroup(db(), RzEdit1, RzEdit2,
                                      {QStringLiteral("单据号"), QStringLiteral("取送日期"), QStringLiteral("预收金额")},
                                      TabSheet1);
    static_cast<QVBoxLayout *>(TabSheet1->layout())->insertWidget(0, GroupBox1);
    OrderNoBox = GroupBox1->OrderNoBox;
    Label15 = GroupBox1->Label15;
    ADOQuery3 = GroupBox1->ADOQuery3;
    continueIn(OrderNoBox);
}

void TOutStockFrontCheck_FM::newBillDefaults()
{
    // Only the number box waits for the order; the bill is made when it is found.
    GroupBox1->clear();
}

void TOutStockFrontCheck_FM::continuedFound(const Dataset &order)
{
    const QString orderNo = order.asString(QStringLiteral("out_s_no"));
    const QString custNo = order.asString(QStringLiteral("out_s_cust_no"));
    GroupBox1->showOrder(orderNo);
    m_orderCard = order.asString(QStringLiteral("ScoreCardNo"));
    showContinuedCustomer(custNo, Label15);

    const QDateTime now = DataModule1->GetServerTime();
    const QDateTime time(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    for (const char *f : {"out_s_time", "out_s_readytime", "HandleTime"})
        setHeader(QLatin1String(f), time);
    setHeader(QStringLiteral("out_s_cust_no"), custNo);
    setHeader(QStringLiteral("out_s_paid"), QVariant::fromValue(order.asMoney(QStringLiteral("out_s_prepaid"))));
    // Without prints to count the money comes next: left to the focus chain
    // the lines would take it, and on the Exit button a second Enter would
    // drop the bill.
    const bool prints =
        PrepaidOrderGroup::appendWork(*this, orderNo, [this](const QString &goods) { return classPrice(goods); });
    // The rolls are priced: the bill's figures stand from now on.
    sumLines(true);
    if (!prints)
        DBEdit16->setFocus();
}

void TOutStockFrontCheck_FM::beforeWrite()
{
    // Stamped before the bill's header is written under the order's number
    // and "A": a pick-up saved at another counter since holds that number,
    // and the clerk reads why rather than the database's refusal of it.
    const QString orderNo = ADOQuery1->asString(QStringLiteral("out_s_prepaid_no"));
    const int stamped = db().exec(QStringLiteral(" update out_stock set Sended = 2 where out_s_no = ? "), {orderNo});
    // Found open at this counter; a sorting or a pick-up saved at another one
    // since would hand the same work out twice, and an order voided there
    // since (its number is gone) has had its deposit handed back.
    if (stamped == 0 || OutStockSql::prepaidOrderContinued(db(), orderNo, ADOQuery1->asString(QStringLiteral("out_s_no"))))
        throw SaveRefused(rules.number.continues.takenElsewhere);
    earnPointsWith(m_orderCard);
}

void TOutStockFrontCheck_FM::receiptObjects()
{
    BillReceipt::pickupCustomer(rules.receipt.templateNo, ADOQuery1->asString(QStringLiteral("out_s_cust_no")), PrintPriceFlag);
}

bool TOutStockFrontCheck_FM::enterIn(QWidget *field)
{
    if (field == OrderNoBox) {
        // The order found: the focus stays where the bill put it, on the prints.
        if (ADOQuery2->state() == Dataset::State::Insert)
            DBGrid1->setFocus();
        return true;
    }
    if (field != RzDBButtonEdit5)
        return false;
    DBEdit4->setFocus();   // the last staff box leads to the memo, not to a new line
    return true;
}
