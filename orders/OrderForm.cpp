#include "OrderForm.h"

TOrderForm *OrderForm = nullptr;

const BillRules TOrderForm::rules{
    .caption = QStringLiteral("订单管理"),
    .page = QStringLiteral("订单"),
    .kind = QStringLiteral("正常"),
    .profile = BookingProfile::Sale,
    .number = {.timing = NumberTiming::BySetting},
    .customer = {.scoreCards = true, .cardPassword = true, .giftRemind = true},
    .lines = {.area = true, .numbers = LineNumbers::Position},
    // A prepaid order proposes the whole amount as its deposit; a normal
    // order, its payment field hidden, takes none.
    .payment = {.money = {.owed = Owed::MinusDeposit, .creditTest = true},
                .field = QStringLiteral("out_s_prepaid"),
                .caption = QStringLiteral("本单预收"),
                .collectPrintButtons = false},
    .receipt = {.templateNo = 1},
    .keys = {.rightStartsLine = true},
};

TOrderForm::TOrderForm(QWidget *parent) : TBillFrame(rules, parent)
{
    // The work time is the bill time stamped at New; the order keeps it out of sight.
    showHeaderField(DBEdit10, false);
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
