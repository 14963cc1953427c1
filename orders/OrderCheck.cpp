/*
 * Settles normal orders at pick-up, with the payment typed straight into the current row of the
 * order list. The base class runs the settlement and calls back here: beginPayment opens the row,
 * completeSettlement adds the staff and work time, and then settlementStored or dropPayment ends
 * it. The row is only a buffer; OrderSql::settle does the storing.
 */
#include "OrderCheck.h"

#include <QGridLayout>

#include "core/DataModule.h"

TOrderCheckForm *OrderCheckForm = nullptr;

TOrderCheckForm::TOrderCheckForm(QWidget *parent)
    : TOrderSettleForm({.caption = QStringLiteral("订单结帐"),
                        .kind = QStringLiteral("正常"),
                        .payCaption = QStringLiteral("收款F9"),
                        .settle = &OrderSql::settle},
                       parent)
{
    declareBillFields(ADOQuery1);
    // The settlement is typed into the list's row in memory; the save writes it.
    ADOQuery1->setCachedUpdates(true);
    // An order not being settled shows what is due on it.
    addOwedField(ADOQuery1, [](const Dataset &d, int row) {
        auto field = [&](const char *f) { return Money::fromVariant(d.valueAt(row, d.fieldIndex(QLatin1String(f)))); };
        // With 100.00 ordered, 60.00 paid and 10.00 waived, the row shows 30.00 owed.
        return field("out_s_amount") - field("out_s_thispaid") - field("out_s_freepaid");
    });
    buildPanel3();
    // Must follow buildPanel3, since it enables or disables Panel3 through settlingPanel().
    setSettling(false);
}

void TOrderCheckForm::buildPanel3()
{
    Panel3 = new QWidget(this);
    QGridLayout *grid = orderFields(Panel3);
    auto bound = [this](const char *field, bool editable, const char *format = nullptr) {
        return boundEdit(Panel3, ADOQuery1, field, editable, format);
    };
    DBEdit8 = bound("out_s_thispaid", true, "0.00");
    CheckBox1 = new QCheckBox(QStringLiteral("优惠"), Panel3);
    // Not typed: applyMoney in the base fills it when the waiver is ticked or the payment changes.
    DBEdit7 = bound("out_s_freepaid", false, "0.00");
    DBEdit9 = bound("Unpaid", false, "0.00");
    DBEdit10 = bound("out_s_handle_No", true);
    DBEdit11 = bound("out_s_XP_No", true);
    DBEdit12 = bound("out_s_TS_No", true);
    DBEdit13 = bound("out_s_KP_No", true);
    DBEdit14 = bound("HandleTime", true);
    // In a Qt input mask 9 demands a digit and 0 merely permits one, so the seconds may be left
    // out.
    DBEdit14->setInputMask(QStringLiteral("9999-99-99 99:99:00;_"));
    DBEdit15 = bound("out_s_memo", false);

    placeField(grid, QStringLiteral("取送日期"), DBEdit5, 0, 4);
    placeField(grid, QStringLiteral("单据总额"), DBEdit6, 1, 0);
    placeField(grid, QStringLiteral("实际收款"), DBEdit8, 1, 1);
    // Grid columns 4 and 5 are what placeField would use for its column 2.
    grid->addWidget(waiverBox(Panel3, CheckBox1, DBEdit7), 1, 4, 1, 2);
    placeField(grid, QStringLiteral("本单欠收"), DBEdit9, 1, 3);
    placeField(grid, QStringLiteral("业务员"), DBEdit10, 2, 0);
    placeField(grid, QStringLiteral("修片员"), DBEdit11, 2, 1);
    placeField(grid, QStringLiteral("调色员"), DBEdit12, 2, 2);
    placeField(grid, QStringLiteral("扩片员"), DBEdit13, 2, 3);
    placeField(grid, QStringLiteral("作业时间"), DBEdit14, 2, 4);
    placeField(grid, QStringLiteral("单据备注"), DBEdit15, 3, 0, 5);
    addPanel(Panel3);
    // Needs both boxes to exist, as it connects their signals.
    setPaymentBox(ADOQuery1, QStringLiteral("out_s_thispaid"), DBEdit8, CheckBox1);
}

void TOrderCheckForm::beginPayment()
{
    // Without edit mode the base's paymentTaken and applyMoney return at once.
    ADOQuery1->edit();
}

void TOrderCheckForm::completeSettlement(OrderSql::Settlement &s)
{
    auto staff = [this](const char *f) { return ADOQuery1->asString(QLatin1String(f)); };
    s.handleNo = staff("out_s_handle_No");
    s.XPNo = staff("out_s_XP_No");
    s.TSNo = staff("out_s_TS_No");
    s.KPNo = staff("out_s_KP_No");
    s.handleTime = ADOQuery1->asDateTime(QStringLiteral("HandleTime"));
}

void TOrderCheckForm::settlementStored(const SettlementMoney &, const QDateTime &)
{
    // The settlement is already in the database at this point, so the row is not written a second
    // time.
    ADOQuery1->setPosted();
}

void TOrderCheckForm::dropPayment()
{
    ADOQuery1->cancel();
    // The tick would otherwise carry over to the next order. Setting it by code emits no clicked
    // signal, so no payment is recalculated.
    CheckBox1->setChecked(false);
}
