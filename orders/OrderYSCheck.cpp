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
    ADOQuery3->addCalculatedField(QStringLiteral("Unpaid"), QMetaType::fromType<Money>(),
                                  [this](const Dataset &d, int row) {
                                      auto money = [&](const char *f) {
                                          return Money::fromVariant(d.valueAt(row, d.fieldIndex(QLatin1String(f))));
                                      };
                                      return QVariant::fromValue(m_due - money("out_s_thispaid") - money("out_s_freepaid"));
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
    m_due = ADOQuery1->asMoney(QStringLiteral("out_s_amount")) - ADOQuery1->asMoney(QStringLiteral("out_s_prepaid"));
    const QString orderNo = ADOQuery1->asString(QStringLiteral("out_s_no"));
    openFollowUp();
    ADOQuery3->append();
    ADOQuery3->setValue(QStringLiteral("out_s_no"), OrderSql::followUpNo(orderNo));
    ADOQuery3->setValue(QStringLiteral("out_s_empl_no"), DataModule1->LoginNo);
    ADOQuery3->setValue(QStringLiteral("out_s_time"), DataModule1->GetServerTime());
    ADOQuery3->setValue(QStringLiteral("out_s_amount"), QVariant::fromValue(Money()));
    ADOQuery3->setValue(QStringLiteral("out_s_addpaid"), QVariant::fromValue(m_due));
    DBEdit20->setFocus();
    DBEdit20->selectAll();
}

void TOrderYSCheckForm::CheckBox1Click()
{
    if (!settling() || !ADOQuery3->isEditing())
        return;
    DBEdit::firstUntaken(Panel5, nullptr);
    // A payment beyond the rest leaves nothing to write off; its surplus
    // goes on the customer's account.
    const Money rest = m_due - ADOQuery3->asMoney(QStringLiteral("out_s_thispaid"));
    const Money waived = CheckBox1->isChecked() && rest > Money() ? rest : Money();
    ADOQuery3->setValue(QStringLiteral("out_s_freepaid"), QVariant::fromValue(waived));
}

void TOrderYSCheckForm::DBEdit20Exit()
{
    if (!settling() || !ADOQuery3->isEditing())
        return;
    DBEdit::firstUntaken(Panel5, nullptr);
    ADOQuery3->setValue(QStringLiteral("out_s_thispaid"), ADOQuery3->value(QStringLiteral("out_s_addpaid")));
    CheckBox1Click();
}

TOrderSettleForm::Stored TOrderYSCheckForm::storeSettlement()
{
    DBEdit20Exit();
    OrderSql::PrepaidSettlement s;
    s.orderNo = ADOQuery1->asString(QStringLiteral("out_s_no"));
    s.addPaid = ADOQuery3->asMoney(QStringLiteral("out_s_addpaid"));
    s.waived = ADOQuery3->asMoney(QStringLiteral("out_s_freepaid"));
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
    ADOQuery3->post();
    return Stored::Yes;
}

void TOrderYSCheckForm::dropPayment()
{
    openFollowUp();
}
