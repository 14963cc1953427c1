#include "OutStockFrontCheck.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <cmath>

#include "PrepaidItemSql.h"
#include "counter/BillReceipt.h"
#include "core/CustomerCodes.h"
#include "core/DataModule.h"
#include "core/OutStockSql.h"
#include "membership/MemberPrice.h"
#include "membership/ScoreCards.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

TOutStockFrontCheck_FM *OutStockFrontCheck_FM = nullptr;

const BillRules TOutStockFrontCheck_FM::rules{
    .caption = QStringLiteral("预收取件"),
    .page = QStringLiteral("预收取件"),
    .kind = QStringLiteral("取件"),
    .numberTiming = NumberTiming::Continuation,
    .continues = {.kind = QStringLiteral("预收"),
                  .openOnly = true,
                  .letter = QStringLiteral("A"),
                  .notFound = QStringLiteral("查无此预收款单,是否继续？")},
    .headerAtContinuation = true,
    .customerBox = false,
    .profile = BookingProfile::Sale,
    .lineNumbers = LineNumbers::Position,
    .areaPricing = true,
    .paidNow = PaidNow::RestAfterDeposit,
    .waiver = true,
    .waiverKept = true,
    .deposit = true,
    .readyTime = false,
    .readyTimePreset = 0,
    .staffFields = true,
    .creditTest = true,
    .receipt = 3,
    .failureMode = QStringLiteral("新增帐单"),
    .failureText = QStringLiteral("数据库发生错误，请重新输入"),
};

TOutStockFrontCheck_FM::TOutStockFrontCheck_FM(QWidget *parent) : TBillFrame(rules, parent)
{
    RzBitBtn1->setText(QStringLiteral("追收款F9"));
    showHeaderField(DBEdit10, false);
    ADOQuery3 = new Dataset(&db(), this);
    for (const char *f : {"out_s_prepaid", "out_s_thispaid"})
        ADOQuery3->setFieldType(QLatin1String(f), QMetaType::fromType<Money>());
    for (const char *f : {"out_s_time", "out_s_readytime"})
        ADOQuery3->setFieldType(QLatin1String(f), QMetaType::fromType<QDateTime>());
    buildOrderGroup();
    continueIn(OrderNoBox);
}

void TOutStockFrontCheck_FM::buildOrderGroup()
{
    GroupBox1 = new QGroupBox(QStringLiteral("预收单据信息"), TabSheet1);
    auto *grid = new QGridLayout(GroupBox1);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    auto caption = [this](const QString &text) {
        auto *l = new QLabel(text, GroupBox1);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    auto view = [this](const char *field, const QString &format = QString()) {
        auto *e = new DBEdit(GroupBox1);
        e->bind(ADOQuery3, QLatin1String(field));
        e->setEnabled(false);
        if (!format.isEmpty()) {
            e->setDisplayFormat(format);
            e->setAlignment(Qt::AlignRight);
        }
        return e;
    };
    OrderNoBox = new QLineEdit(GroupBox1);
    OrderNoBox->setMaxLength(40);
    Label15 = caption(QStringLiteral("客户名称"));
    // The order's customer name and balance are the frame's boxes, shown here.
    RzEdit1->setParent(GroupBox1);
    RzEdit2->setParent(GroupBox1);
    RzEdit1->show();
    RzEdit2->show();
    grid->addWidget(caption(QStringLiteral("单据号")), 0, 0);
    grid->addWidget(OrderNoBox, 0, 1);
    grid->addWidget(caption(QStringLiteral("操作员编码")), 0, 2);
    grid->addWidget(view("out_s_empl_no"), 0, 3);
    grid->addWidget(caption(QStringLiteral("业务时间")), 0, 4);
    grid->addWidget(view("out_s_time"), 0, 5);
    grid->addWidget(caption(QStringLiteral("取送日期")), 0, 6);
    grid->addWidget(view("out_s_readytime"), 0, 7);
    grid->addWidget(caption(QStringLiteral("客户编码")), 1, 0);
    grid->addWidget(view("out_s_cust_no"), 1, 1);
    grid->addWidget(Label15, 1, 2);
    grid->addWidget(RzEdit1, 1, 3);
    grid->addWidget(caption(QStringLiteral("余额")), 1, 4);
    grid->addWidget(RzEdit2, 1, 5);
    grid->addWidget(caption(QStringLiteral("预收金额")), 1, 6);
    grid->addWidget(view("out_s_prepaid", QStringLiteral("0.00")), 1, 7);
    grid->addWidget(caption(QStringLiteral("单据备注")), 2, 0);
    grid->addWidget(view("out_s_memo"), 2, 1, 1, 5);
    grid->addWidget(caption(QStringLiteral("实际收款")), 2, 6);
    grid->addWidget(view("out_s_thispaid", QStringLiteral("0.00")), 2, 7);
    for (int c : {1, 3, 5, 7})
        grid->setColumnStretch(c, 1);
    static_cast<QVBoxLayout *>(TabSheet1->layout())->insertWidget(0, GroupBox1);
}

void TOutStockFrontCheck_FM::newBillDefaults()
{
    // Only the number box waits for the order; the bill is made when it is found.
    OrderNoBox->setEnabled(true);
    ADOQuery3->open(QStringLiteral("select * from out_stock where 1= 0 "));
    Label15->setText(QStringLiteral("客户名称"));
}

void TOutStockFrontCheck_FM::continuedFound(const Dataset &order)
{
    const QString orderNo = order.asString(QStringLiteral("out_s_no"));
    const QString custNo = order.asString(QStringLiteral("out_s_cust_no"));
    OrderNoBox->setEnabled(false);
    ADOQuery3->open(QStringLiteral(" select * from out_stock where out_s_no = ? "), {orderNo});
    m_orderCard = order.asString(QStringLiteral("ScoreCardNo"));

    Dataset customer(&db());
    customer.open(QStringLiteral(" select cust_name, cust_club_name, PrintPrice from customer_master CM "
                                 " left join Club_master CLBM on CM.cust_club_name = CLBM.club_name where cust_no = ? "),
                  {custNo});
    ClubName = customer.isEmpty() ? QString() : customer.asString(QStringLiteral("cust_club_name"));
    // A class without its own word prints the prices.
    PrintPriceFlag = customer.isEmpty() || customer.isNull(QStringLiteral("PrintPrice"))
        || customer.asString(QStringLiteral("PrintPrice")).isEmpty() || customer.asBool(QStringLiteral("PrintPrice"));
    Label15->setText(ClubName + QStringLiteral("客户"));
    RzEdit1->setText(customer.isEmpty() ? QString() : customer.asString(QStringLiteral("cust_name")));
    RzEdit2->setText(DataModule1->GetUnpaidAmount(custNo, ADOQFree).toString());

    const QDateTime now = DataModule1->GetServerTime();
    const QDateTime time(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    for (const char *f : {"out_s_time", "out_s_readytime", "HandleTime"})
        setHeader(QLatin1String(f), time);
    setHeader(QStringLiteral("out_s_cust_no"), custNo);
    setHeader(QStringLiteral("out_s_paid"), QVariant::fromValue(order.asMoney(QStringLiteral("out_s_prepaid"))));
    buildLines(orderNo);
}

void TOutStockFrontCheck_FM::buildLines(const QString &orderNo)
{
    for (const PrepaidItemSql::Roll &roll : PrepaidItemSql::rolls(db(), orderNo)) {
        ADOQuery2->append();
        ADOQuery2->setValue(QStringLiteral("out_s_good_no"), roll.goodsNo);
        ADOQuery2->setValue(QStringLiteral("out_s_num"), std::nearbyint(roll.num));
        Money price = Money::fromVariant(
            db().scalar(QStringLiteral(" select good_costprice from good_master where good_no = ? "), {roll.goodsNo}));
        if (const std::optional<Money> member = MemberPrice::of(db(), roll.goodsNo, ClubName))
            price = *member;
        ADOQuery2->setValue(QStringLiteral("out_s_price"), QVariant::fromValue(price.rounded(3)));
        ADOQuery2->setValue(QStringLiteral("out_s_amount"), QVariant::fromValue(price.rounded(3) * std::nearbyint(roll.num)));
        ADOQuery2->post();
    }
    // The prints: their number is entered at the counter.
    if (const std::optional<QString> prints = PrepaidItemSql::printCode(db(), orderNo)) {
        ADOQuery2->append();
        ADOQuery2->setValue(QStringLiteral("out_s_good_no"), *prints);
        DBGrid1->setFocus();
        DBGrid1->setSelectedIndex(ColGoodsNo);
    }
}

void TOutStockFrontCheck_FM::beforeWrite()
{
    // The order's card, valid now, earns the points of the goods' formulas.
    CardType = m_orderCard.isEmpty()
        ? QString()
        : ScoreCards::typeOfCardInRange(db(), m_orderCard, DataModule1->GetServerTime());
}

void TOutStockFrontCheck_FM::writeBody(Connection &db, const QString &billNo)
{
    const QString orderNo = ADOQuery1->asString(QStringLiteral("out_s_prepaid_no"));
    db.exec(QStringLiteral(" update out_stock set Sended = 2 where out_s_no = ? "), {orderNo});
    // Found open at this counter; a sorting or a pick-up saved at another one
    // since would hand the same work out twice.
    if (OutStockSql::prepaidOrderContinued(db, orderNo, billNo))
        throw SaveRefused(QStringLiteral("该预收款单已经整理或取件！"));
    TBillFrame::writeBody(db, billNo);
}

void TOutStockFrontCheck_FM::receiptObjects()
{
    const int receipt = rules.receipt;
    BillReceipt::setVisible(receipt, QStringLiteral("Memo30"), PrintPriceFlag);
    BillReceipt::setText(receipt, QStringLiteral("KHYE"), QString());
    BillReceipt::setText(receipt, QStringLiteral("KHLJ"), QString());
    const QString custNo = ADOQuery1->asString(QStringLiteral("out_s_cust_no"));
    if (!CustomerCodes::isWalkIn(custNo)) {
        BillReceipt::setText(receipt, QStringLiteral("KHYE"), DataModule1->GetUnpaidAmount(custNo, ADOQFree).toString());
        BillReceipt::setText(receipt, QStringLiteral("KHLJ"), DataModule1->GetConsumeAmount(custNo, ADOQFree).toString());
    }
}

bool TOutStockFrontCheck_FM::memberKey(QKeyEvent *event)
{
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter && keyFocus() == DBEdit16) {
        RzDBButtonEdit2->setFocus();
        return true;
    }
    return false;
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
