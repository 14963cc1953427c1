#include "OrderForm.h"

TOrderForm *OrderForm = nullptr;

const BillRules TOrderForm::rules{
    .caption = QStringLiteral("订单管理"),
    .page = QStringLiteral("订单"),
    .kind = QStringLiteral("正常"),
    .numberTiming = NumberTiming::BySetting,
    .profile = BookingProfile::Sale,
    .lineNumbers = LineNumbers::Position,
    .areaPricing = true,
    // A prepaid order proposes the whole amount as its deposit; a normal
    // order, its payment field hidden, takes none.
    .paidNow = PaidNow::WholeAmount,
    .paidField = QStringLiteral("out_s_prepaid"),
    .paidCaption = QStringLiteral("本单预收"),
    .owed = Owed::MinusDeposit,
    .collectPrintButtons = false,
    .scoreCards = true,
    .cardPassword = true,
    .giftRemind = true,
    .creditTest = true,
    .receipt = 1,
};

TOrderForm::TOrderForm(QWidget *parent) : TBillFrame(rules, parent)
{
    setBillType(BillType);
}

void TOrderForm::setBillType(const QString &type)
{
    BillType = type;
    setPaidShown(type == QStringLiteral("预收"));
}

void TOrderForm::newBillDefaults()
{
    setHeader(QStringLiteral("out_s_type"), BillType);
    setHeader(QStringLiteral("DJState"), QStringLiteral("订单"));
    for (const char *step : {"XPState", "TSState", "KPState"})
        setHeader(QLatin1String(step), false);
}
