#include "OrderYSCheck.h"

#include <QGridLayout>

#include "core/DataModule.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"

TOrderYSCheckForm *OrderYSCheckForm = nullptr;

TOrderYSCheckForm::TOrderYSCheckForm(QWidget *parent)
    : TOrderSettleForm(QStringLiteral("预收结帐"), QStringLiteral("预收"), QStringLiteral("追收款F9"), parent)
{
    declareBillFields(ADOQuery1);
    ADOQuery3 = new Dataset(&DataModule1->db(), this);
    ADOQuery3->setCachedUpdates(true);
    declareBillFields(ADOQuery3);
    // While a pick-up is typed, what it leaves owed; once stored, what it stored.
    ADOQuery3->addCalculatedField(QStringLiteral("Unpaid"), QMetaType::fromType<Money>(),
                                  [this](const Dataset &d, int row) {
                                      if (settling() && row == d.recNo())
                                          return QVariant::fromValue(money().owed);
                                      return QVariant::fromValue(Money::fromVariant(
                                          d.valueAt(row, d.fieldIndex(QStringLiteral("out_s_unpaid")))));
                                  });
    buildPanels();
    openFollowUp();
    setSettling(false);
}

void TOrderYSCheckForm::buildPanels()
{
    Panel3 = new QWidget(this);
    QGridLayout *grid = panelGrid(Panel3);
    DBEdit1 = boundEdit(Panel3, ADOQuery1, "out_s_no", false);
    DBEdit2 = boundEdit(Panel3, ADOQuery1, "out_s_empl_no", false);
    DBEdit3 = boundEdit(Panel3, ADOQuery1, "out_s_time", false);
    DBEdit4 = boundEdit(Panel3, ADOQuery1, "out_s_cust_no", false);
    DBEdit5 = boundEdit(Panel3, ADOQuery1, "out_s_readytime", false);
    DBEdit6 = boundEdit(Panel3, ADOQuery1, "out_s_amount", false, "0.00");
    DBEdit7 = boundEdit(Panel3, ADOQuery1, "out_s_prepaid", false, "0.00");
    placeField(grid, QStringLiteral("单据号"), DBEdit1, 0, 0);
    placeField(grid, QStringLiteral("操作员编码"), DBEdit2, 0, 1);
    placeField(grid, QStringLiteral("业务时间"), DBEdit3, 0, 2);
    placeField(grid, QStringLiteral("客户编码"), DBEdit4, 0, 3);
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

    connect(CheckBox1, &QCheckBox::clicked, this, &TOrderYSCheckForm::CheckBox1Click);
    connect(DBEdit20, &QLineEdit::editingFinished, this, &TOrderYSCheckForm::DBEdit20Exit);
    // The payment, the waiver and what is left owed follow every figure typed.
    connect(DBEdit20, &QLineEdit::textEdited, this, &TOrderYSCheckForm::applyMoney);
}

void TOrderYSCheckForm::openFollowUp()
{
    try {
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
    openFollowUp();
    ADOQuery3->append();
    ADOQuery3->setValue(QStringLiteral("out_s_no"), OrderSql::followUpNo(orderNo));
    ADOQuery3->setValue(QStringLiteral("out_s_empl_no"), DataModule1->LoginNo);
    ADOQuery3->setValue(QStringLiteral("out_s_time"), DataModule1->GetServerTime());
    ADOQuery3->setValue(QStringLiteral("out_s_amount"), QVariant::fromValue(Money()));
    ADOQuery3->setValue(QStringLiteral("out_s_addpaid"), QVariant::fromValue(money().due));
    DBEdit20Exit();
    DBEdit20->setFocus();
    DBEdit20->selectAll();
}

Money TOrderYSCheckForm::typedPayment() const
{
    return ADOQuery3->isEmpty() ? Money() : ADOQuery3->asMoney(QStringLiteral("out_s_addpaid"));
}

bool TOrderYSCheckForm::waiverTicked() const
{
    return CheckBox1->isChecked();
}

void TOrderYSCheckForm::applyMoney()
{
    if (!settling() || !ADOQuery3->isEditing())
        return;
    const SettlementMoney m = money();
    ADOQuery3->setValue(QStringLiteral("out_s_thispaid"), QVariant::fromValue(m.payment));
    ADOQuery3->setValue(QStringLiteral("out_s_freepaid"), QVariant::fromValue(m.waived));
}

void TOrderYSCheckForm::CheckBox1Click()
{
    DBEdit20Exit();
}

void TOrderYSCheckForm::DBEdit20Exit()
{
    if (!settling() || !ADOQuery3->isEditing())
        return;
    DBEdit::firstUntaken(Panel5, nullptr);
    // Shown as it will be stored: in whole cents.
    ADOQuery3->setValue(QStringLiteral("out_s_addpaid"), QVariant::fromValue(money().payment));
    applyMoney();
}

TOrderSettleForm::Stored TOrderYSCheckForm::storeSettlement()
{
    DBEdit20Exit();
    const SettlementMoney m = money();
    OrderSql::PrepaidSettlement s;
    s.orderNo = ADOQuery1->asString(QStringLiteral("out_s_no"));
    s.addPaid = typedPayment();
    s.waive = waiverTicked();
    s.cashier = DataModule1->LoginNo;
    s.site = DataModule1->Position;
    try {
        s.time = DataModule1->GetServerTime();
        if (!OrderSql::settlePrepaid(DataModule1->db(), s)) {
            dropPayment();
            return Stored::Gone;
        }
    } catch (const std::exception &) {
        Dialogs::showMessage(QStringLiteral("数据库发生错误，请重新输入"));
        return Stored::Failed;
    }
    // The stored pick-up stays on view until the next one begins.
    ADOQuery3->setValue(QStringLiteral("out_s_time"), s.time);
    ADOQuery3->setValue(QStringLiteral("out_s_paid"), QVariant::fromValue(m.carried));
    ADOQuery3->setValue(QStringLiteral("out_s_unpaid"), QVariant::fromValue(m.owed));
    ADOQuery3->post();
    return Stored::Yes;
}

void TOrderYSCheckForm::dropPayment()
{
    openFollowUp();
}
