/*
 * Settles a prepaid order by way of a second bill typed in Panel5. The base form drives the steps:
 * beginPayment puts a fresh row in ADOQuery3, the cashier types the extra payment into it, and
 * once OrderSql::settlePrepaid has written the settlement, settlementStored copies the stored
 * figures back into that row. ADOQuery1 holds the orders and ADOQuery3 just the bill on screen.
 */
#include "OrderYSCheck.h"

#include <QGridLayout>

#include "core/BillMoney.h"
#include "core/DataModule.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"

TOrderYSCheckForm *OrderYSCheckForm = nullptr;

TOrderYSCheckForm::TOrderYSCheckForm(QWidget *parent)
    : TOrderSettleForm({.caption = QStringLiteral("预收结帐"),
                        .kind = QStringLiteral("预收"),
                        .payCaption = QStringLiteral("追收款F9"),
                        .settle = &OrderSql::settlePrepaid,
                        .failureText = QStringLiteral("数据库发生错误，请重新输入")},
                       parent)
{
    declareBillFields(ADOQuery1);
    ADOQuery3 = new Dataset(&DataModule1->db(), this);
    // Caching keeps the appended row in memory. Without it the post in settlementStored would go
    // to out_stock as well, on top of what the settle function wrote.
    ADOQuery3->setCachedUpdates(true);
    declareBillFields(ADOQuery3);
    // A pick-up stored owes what it put on the account less the deposit it used up.
    addOwedField(ADOQuery3, [](const Dataset &d, int row) {
        // Argument order matters: the account figure first, the used deposit second. With 80.00 in
        // out_s_unpaid and 50.00 in out_s_paid the row owes 30.00.
        auto field = [&](const char *f) { return Money::fromVariant(d.valueAt(row, d.fieldIndex(QLatin1String(f)))); };
        return BillMoney::owedOf(field("out_s_unpaid"), field("out_s_paid"));
    });
    // The panels come first because openFollowUp unticks CheckBox1, which buildPanels creates.
    buildPanels();
    openFollowUp();
    setSettling(false);
}

void TOrderYSCheckForm::buildPanels()
{
    Panel3 = new QWidget(this);
    QGridLayout *grid = orderFields(Panel3);
    DBEdit7 = boundEdit(Panel3, ADOQuery1, "out_s_prepaid", false, "0.00");
    // DBEdit5 and DBEdit6 already exist here: orderFields made them and left their placing to this
    // window.
    placeField(grid, QStringLiteral("取送日期"), DBEdit5, 1, 0);
    placeField(grid, QStringLiteral("单据总额"), DBEdit6, 1, 1);
    placeField(grid, QStringLiteral("预收金额"), DBEdit7, 1, 2);
    Panel3->setEnabled(false);

    Panel5 = new QWidget(this);
    grid = panelGrid(Panel5);
    DBEdit15 = boundEdit(Panel5, ADOQuery3, "out_s_no", false);
    DBEdit16 = boundEdit(Panel5, ADOQuery3, "out_s_empl_no", false);
    DBEdit17 = boundEdit(Panel5, ADOQuery3, "out_s_time", false);
    DBEdit18 = boundEdit(Panel5, ADOQuery3, "out_s_amount", false, "0.00");
    DBEdit20 = boundEdit(Panel5, ADOQuery3, "out_s_addpaid", true, "0.00");
    DBEdit19 = boundEdit(Panel5, ADOQuery3, "out_s_thispaid", false, "0.00");
    CheckBox1 = new QCheckBox(QStringLiteral("优惠"), Panel5);
    DBEdit21 = boundEdit(Panel5, ADOQuery3, "out_s_freepaid", false, "0.00");
    DBEdit22 = boundEdit(Panel5, ADOQuery3, "Unpaid", false, "0.00");
    placeField(grid, QStringLiteral("单据号"), DBEdit15, 0, 0);
    placeField(grid, QStringLiteral("操作员编码"), DBEdit16, 0, 1);
    placeField(grid, QStringLiteral("业务时间"), DBEdit17, 0, 2);
    placeField(grid, QStringLiteral("单据总额"), DBEdit18, 0, 3);
    placeField(grid, QStringLiteral("追加收款"), DBEdit20, 1, 0);
    placeField(grid, QStringLiteral("实际收款"), DBEdit19, 1, 1);
    grid->addWidget(waiverBox(Panel5, CheckBox1, DBEdit21), 1, 4, 1, 2);
    placeField(grid, QStringLiteral("本单欠收"), DBEdit22, 1, 3);
    addPanel(Panel3);
    addPanel(Panel5);
    setPaymentBox(ADOQuery3, QStringLiteral("out_s_addpaid"), DBEdit20, CheckBox1);
}

void TOrderYSCheckForm::openFollowUp()
{
    try {
        // The condition matches no row, so the query brings the columns of out_stock without data,
        // ready for an append. Opening again also discards whatever row was there, which is how a
        // payment is dropped.
        ADOQuery3->open(QStringLiteral(" Select * From out_stock Where 1=0 "));
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
    }
    CheckBox1->setChecked(false);
}

void TOrderYSCheckForm::FormShow()
{
    TOrderSettleForm::FormShow();
    // A pick-up begun and not saved is dropped.
    openFollowUp();
}

void TOrderYSCheckForm::beginPayment()
{
    const QString orderNo = ADOQuery1->asString(QStringLiteral("out_s_no"));
    // Clears the previous pick-up and its waiver tick first, so neither carries over to this
    // order.
    openFollowUp();
    ADOQuery3->append();
    ADOQuery3->setValue(QStringLiteral("out_s_no"), OrderSql::followUpNo(orderNo));
    ADOQuery3->setValue(QStringLiteral("out_s_empl_no"), DataModule1->LoginNo);
    ADOQuery3->setValue(QStringLiteral("out_s_time"), DataModule1->GetServerTime());
    // The pick-up bill has no amount of its own; the settlement is worked out from the order's
    // figures kept by the base form. The row stays unposted until settlementStored.
    ADOQuery3->setValue(QStringLiteral("out_s_amount"), QVariant::fromValue(Money()));
}

void TOrderYSCheckForm::settlementStored(const SettlementMoney &m, const QDateTime &time)
{
    // The stored pick-up stays on view until the next one begins.
    ADOQuery3->setValue(QStringLiteral("out_s_time"), time);
    // These two fields are what the constructor's owed reader takes, so both must be set for 本单欠收
    // to show the stored debt.
    ADOQuery3->setValue(QStringLiteral("out_s_paid"), QVariant::fromValue(m.carried));
    ADOQuery3->setValue(QStringLiteral("out_s_unpaid"), QVariant::fromValue(m.onAccount));
    ADOQuery3->post();
}

void TOrderYSCheckForm::dropPayment()
{
    openFollowUp();
}
