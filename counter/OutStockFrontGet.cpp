/*
 * Builds the top-up and the bonus credit windows from one rules function and one shared class over
 * TBillFrame. The rules fix how the bill is booked, while Differences carries the amount's
 * caption, whether the unpaid field shows and where the ready time comes from. The frame calls
 * back through the overrides, which reset the balance field, fill a new bill's header and show the
 * resulting balance.
 */
#include "OutStockFrontGet.h"

#include "core/CustomerCodes.h"
#include "core/DataModule.h"

TOutStockFrontGet_FM *OutStockFrontGet_FM = nullptr;
TOutStockFrontGetSendForm *OutStockFrontGetSendForm = nullptr;

namespace {

QDateTime wholeSeconds(const QDateTime &t)
{
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

// The twins' rules differ only in their captions and kind.
BillRules moneyInRules(const QString &caption, const QString &page, const QString &kind)
{
    return {
        .caption = caption,
        .page = page,
        .kind = kind,
        .profile = BookingProfile::MoneyIn,
        // A failed save keeps the bill entered; a print failure after the
        // commit is the printer's, never a database error.
        .number = {.showStartsNew = false,
                   .failureMode = QStringLiteral("新增帐单"),
                   .failureText = QStringLiteral("数据库发生错误，请重新输入")},
        .customer = {.walkInName = false},
        .lines = {.grid = false, .memberPrices = false},
        .payment = {.money = {.paidNow = PaidNow::AsTyped}},
        .staff = {.handleTime = false, .readyTime = false},
        .receipt = {.templateNo = 4, .memoList = false},
    };
}

}

const BillRules TOutStockFrontGet_FM::rules =
    moneyInRules(QStringLiteral("充值业务"), QStringLiteral("充值业务"), QStringLiteral("收款"));
const BillRules TOutStockFrontGetSendForm::rules =
    moneyInRules(QStringLiteral("赠送金额"), QStringLiteral("优惠金额"), QStringLiteral("优惠"));

// Both names are aliases bound to fields the frame has already created: DBEdit9 here is the
// frame's DBEdit8, and DBEdit3 is its DBEdit6.
TMoneyInFront::TMoneyInFront(const BillRules &rules, const Differences &differences, QWidget *parent)
    : TBillFrame(rules, parent), DBEdit9(DBEdit8), DBEdit3(DBEdit6), m_readyTime(differences.readyTime)
{
    showHeaderField(DBEdit10, false);
    // The qualifier matters: plain DBEdit9 means this class's alias, so without it the amount
    // field would be hidden instead of the frame's own DBEdit9.
    showHeaderField(TBillFrame::DBEdit9, false);
    setHeaderCaption(DBEdit9, differences.amountCaption);
    setHeaderCaption(RzEdit2, QStringLiteral("上期余额"));
    setHeaderCaption(DBEdit3, QStringLiteral("本单欠收金额"));
    showHeaderField(DBEdit3, differences.unpaidShown);
    RzEdit3 = new QLineEdit(QStringLiteral("0"), Panel2);
    RzEdit3->setEnabled(false);
    RzEdit3->setAlignment(Qt::AlignRight);
    placeHeaderField(RzEdit3, QStringLiteral("本期余额"), 2, 4);
}

void TMoneyInFront::FormShow()
{
    TBillFrame::FormShow();
    RzEdit3->setText(QStringLiteral("0"));
}

void TMoneyInFront::newBillDefaults()
{
    RzEdit3->setText(QStringLiteral("0"));
    setHeader(QStringLiteral("out_s_prepaid_no"), QStringLiteral("收款单据"));
    // With BillTime the ready time is copied from out_s_time, so the header must hold that time
    // before this runs. OwnRead asks the server again and may therefore differ from the bill's
    // time.
    setHeader(QStringLiteral("out_s_readytime"), m_readyTime == ReadyTime::BillTime
                                                     ? ADOQuery1->value(QStringLiteral("out_s_time"))
                                                     : QVariant(wholeSeconds(DataModule1->GetServerTime())));
}

void TMoneyInFront::moneyShown(const BillMoneyFigures &figures)
{
    // A bill that is not new, or one for the walk-in, leaves the field's text untouched.
    if (!headerIsNew() || CustomerCodes::isWalkIn(ADOQuery1->asString(QStringLiteral("out_s_cust_no"))))
        return;
    RzEdit3->setText(figures.balanceAfter.toString());
}

TOutStockFrontGet_FM::TOutStockFrontGet_FM(QWidget *parent)
    : TMoneyInFront(rules, {QStringLiteral("本单收取金额"), true, ReadyTime::BillTime}, parent)
{
}

TOutStockFrontGetSendForm::TOutStockFrontGetSendForm(QWidget *parent)
    : TMoneyInFront(rules, {QStringLiteral("本单优惠金额"), false, ReadyTime::OwnRead}, parent)
{
}
