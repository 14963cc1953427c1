#include "Signmoney.h"

#include "counter/BillReceipt.h"

TSignMoneyForm *SignMoneyForm = nullptr;

namespace {

// The counter's grid without the unit, its line numbers shown.
QList<LineColumn> signMoneyColumns()
{
    QList<LineColumn> columns = counterLineColumns();
    columns.removeIf([](const LineColumn &c) { return c.field == QLatin1String("Unit"); });
    columns[1].shown = true;   // out_s_item_no
    columns[1].editable = false;
    return columns;
}

}

const BillRules TSignMoneyForm::rules{
    .caption = QStringLiteral("签单业务"),
    .page = QStringLiteral("签单业务"),
    .kind = QStringLiteral("正常"),
    .number = {.timing = NumberTiming::BySetting},
    .customer = {.cardPassword = true, .giftRemind = true},
    .lines = {.columns = signMoneyColumns(), .area = true, .areaRule = AreaRule::EveryEnter,
              .numbers = LineNumbers::Position},
    // Nothing is paid: the whole amount stays owed.
    .payment = {.money = {.paidNow = PaidNow::AsTyped}, .collect = false},
    .staff = {.staff = true,
              .staffOnly = {QStringLiteral("out_s_handle_No"), QStringLiteral("out_s_XP_No"),
                            QStringLiteral("out_s_KP_No")}},
    .receipt = {.templateNo = 1},
};

TSignMoneyForm::TSignMoneyForm(QWidget *parent)
    : TBillFrame(rules, parent), RzDBButtonEdit4(TBillFrame::RzDBButtonEdit5), RzEdit5(TBillFrame::RzEdit6)
{
    showHeaderField(DBEdit10, false);
    DBEdit8->setEnabled(false);
}

void TSignMoneyForm::receiptObjects()
{
    const int receipt = rules.receipt.templateNo;
    receiptContact();
    // Summed from the bills up to a second after this one, which they include:
    // the stored totals know nothing of a bill on account.
    receiptBalance();
    // Set at every print: another window's print may have left its own.
    BillReceipt::setText(receipt, QStringLiteral("Memo20"), QStringLiteral("[ADOQuery1.good_special]"));
    BillReceipt::setVisible(receipt, QStringLiteral("Memo30"), true);
}
