#include "Signmoney.h"

#include "core/CustomerCodes.h"
#include "core/OutStockSql.h"
#include "counter/BillReceipt.h"

TSignMoneyForm *SignMoneyForm = nullptr;

namespace {

QList<LineColumn> signMoneyColumns()
{
    const auto s = [](const char *text) { return QString::fromUtf8(text); };
    return {
        {.field = s("out_s_no"), .caption = s("单据号"), .shown = false},
        {.field = s("out_s_item_no"), .caption = s("服务项目序号"), .width = 84, .editable = false},
        {.field = s("out_s_good_no"), .caption = s("商品编码"), .width = 69, .enter = s("Length")},
        {.field = s("good_brand"), .caption = s("品牌"), .width = 90},
        {.field = s("good_name"), .caption = s("商品名称"), .width = 160},
        {.field = s("goodspecial"), .caption = s("规格型号"), .width = 100},
        {.field = s("gooduse"), .caption = s("耗纸"), .width = 60, .shown = false, .format = s("0.0000")},
        {.field = s("out_good_price"), .caption = s("定价"), .width = 70, .format = s("0.00")},
        {.field = s("Length"), .caption = s("长"), .width = 60, .format = s("0.###")},
        {.field = s("Width"), .caption = s("宽"), .width = 60, .format = s("0.###")},
        {.field = s("out_s_num"), .caption = s("数量"), .width = 70, .format = s("0.###"), .enter = s("out_s_price")},
        {.field = s("out_s_discount"), .caption = s("折扣"), .width = 60, .shown = false, .format = s("0.00")},
        {.field = s("out_s_price"), .caption = s("实际单价"), .width = 80, .format = s("0.00"), .enter = s("out_s_price")},
        {.field = s("out_s_amount"), .caption = s("小计"), .width = 90, .editable = false, .format = s("0.00")},
    };
}

}

const BillRules TSignMoneyForm::rules{
    .caption = QStringLiteral("签单业务"),
    .page = QStringLiteral("签单业务"),
    .kind = QStringLiteral("正常"),
    .numberTiming = NumberTiming::BySetting,
    .profile = BookingProfile::Nothing,
    .lineNumbers = LineNumbers::Position,
    .areaPricing = true,
    .areaRule = AreaRule::EveryEnter,
    .columns = signMoneyColumns(),
    // Nothing is paid: the whole amount stays owed.
    .paidNow = PaidNow::AsTyped,
    .collect = false,
    .staffFields = true,
    .staffOnly = {QStringLiteral("out_s_handle_No"), QStringLiteral("out_s_XP_No"), QStringLiteral("out_s_KP_No")},
    .cardPassword = true,
    .giftRemind = true,
    .receipt = 1,
    .rightStartsLine = false,
};

TSignMoneyForm::TSignMoneyForm(QWidget *parent)
    : TBillFrame(rules, parent), RzDBButtonEdit4(TBillFrame::RzDBButtonEdit5), RzEdit5(TBillFrame::RzEdit6)
{
    showHeaderField(DBEdit10, false);
    DBEdit8->setEnabled(false);
}

void TSignMoneyForm::receiptObjects()
{
    const int receipt = rules.receipt;
    receiptContact();
    const QString custNo = ADOQuery1->asString(QStringLiteral("out_s_cust_no"));
    const bool walkIn = CustomerCodes::isWalkIn(custNo);
    // Summed from the bills up to a second after this one, which they include:
    // the stored totals know nothing of a bill on account.
    const QDateTime until = ADOQuery1->asDateTime(QStringLiteral("out_s_time")).addSecs(1);
    BillReceipt::setText(receipt, QStringLiteral("KHYE"),
                         walkIn ? QString() : OutStockSql::balanceAsOf(db(), custNo, until).toString());
    BillReceipt::setText(receipt, QStringLiteral("KHLJ"),
                         walkIn ? QString() : OutStockSql::consumptionAsOf(db(), custNo, until).toString());
    // Set at every print: another window's print may have left its own.
    BillReceipt::setText(receipt, QStringLiteral("Memo20"), QStringLiteral("[ADOQuery1.good_special]"));
    BillReceipt::setVisible(receipt, QStringLiteral("Memo30"), true);
}
