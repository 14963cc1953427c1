#include "OrderCheck.h"

#include <QGridLayout>

#include "core/DataModule.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"

TOrderCheckForm *OrderCheckForm = nullptr;

TOrderCheckForm::TOrderCheckForm(QWidget *parent)
    : TOrderSettleForm(QStringLiteral("订单结帐"), QStringLiteral("正常"), QStringLiteral("收款F9"), parent)
{
    declareBillFields(ADOQuery1);
    ADOQuery1->addCalculatedField(QStringLiteral("Unpaid"), QMetaType::fromType<Money>(),
                                  [this](const Dataset &d, int row) {
                                      if (settling() && row == d.recNo())
                                          return QVariant::fromValue(money().owed);
                                      auto field = [&](const char *f) {
                                          return Money::fromVariant(d.valueAt(row, d.fieldIndex(QLatin1String(f))));
                                      };
                                      return QVariant::fromValue(field("out_s_amount") - field("out_s_thispaid")
                                                                 - field("out_s_freepaid"));
                                  });
    // The settlement is typed into the list's row in memory; the save writes it.
    ADOQuery1->setCachedUpdates(true);
    buildPanel3();
    setSettling(false);
}

void TOrderCheckForm::buildPanel3()
{
    Panel3 = new QWidget(this);
    QGridLayout *grid = panelGrid(Panel3);
    auto bound = [this](const char *field, bool editable, const char *format = nullptr) {
        return boundEdit(Panel3, ADOQuery1, field, editable, format);
    };
    DBEdit1 = bound("out_s_no", false);
    DBEdit2 = bound("out_s_empl_no", false);
    DBEdit3 = bound("out_s_time", false);
    DBEdit4 = bound("out_s_cust_no", false);
    DBEdit5 = bound("out_s_readytime", false);
    DBEdit6 = bound("out_s_amount", false, "0.00");
    DBEdit8 = bound("out_s_thispaid", true, "0.00");
    CheckBox1 = new QCheckBox(QStringLiteral("优惠"), Panel3);
    DBEdit7 = bound("out_s_freepaid", false, "0.00");
    DBEdit9 = bound("Unpaid", false, "0.00");
    DBEdit10 = bound("out_s_handle_No", true);
    DBEdit11 = bound("out_s_XP_No", true);
    DBEdit12 = bound("out_s_TS_No", true);
    DBEdit13 = bound("out_s_KP_No", true);
    DBEdit14 = bound("HandleTime", true);
    DBEdit14->setInputMask(QStringLiteral("9999-99-99 99:99:00;_"));
    DBEdit15 = bound("out_s_memo", false);

    placeField(grid, QStringLiteral("单据号"), DBEdit1, 0, 0);
    placeField(grid, QStringLiteral("操作员编码"), DBEdit2, 0, 1);
    placeField(grid, QStringLiteral("业务时间"), DBEdit3, 0, 2);
    placeField(grid, QStringLiteral("客户编码"), DBEdit4, 0, 3);
    placeField(grid, QStringLiteral("取送日期"), DBEdit5, 0, 4);
    placeField(grid, QStringLiteral("单据总额"), DBEdit6, 1, 0);
    placeField(grid, QStringLiteral("实际收款"), DBEdit8, 1, 1);
    grid->addWidget(waiverBox(Panel3, CheckBox1, DBEdit7), 1, 4, 1, 2);
    placeField(grid, QStringLiteral("本单欠收"), DBEdit9, 1, 3);
    placeField(grid, QStringLiteral("业务员"), DBEdit10, 2, 0);
    placeField(grid, QStringLiteral("修片员"), DBEdit11, 2, 1);
    placeField(grid, QStringLiteral("调色员"), DBEdit12, 2, 2);
    placeField(grid, QStringLiteral("扩片员"), DBEdit13, 2, 3);
    placeField(grid, QStringLiteral("作业时间"), DBEdit14, 2, 4);
    placeField(grid, QStringLiteral("单据备注"), DBEdit15, 3, 0, 5);
    addPanel(Panel3);

    connect(CheckBox1, &QCheckBox::clicked, this, &TOrderCheckForm::CheckBox1Click);
    connect(DBEdit8, &QLineEdit::editingFinished, this, &TOrderCheckForm::DBEdit8Exit);
    // The waiver and what is left owed follow every figure typed.
    connect(DBEdit8, &QLineEdit::textEdited, this, &TOrderCheckForm::applyMoney);
}

void TOrderCheckForm::beginPayment()
{
    ADOQuery1->edit();
    ADOQuery1->setValue(QStringLiteral("out_s_thispaid"), QVariant::fromValue(money().due));
    applyMoney();
    DBEdit8->setFocus();
    DBEdit8->selectAll();
}

Money TOrderCheckForm::typedPayment() const
{
    return ADOQuery1->asMoney(QStringLiteral("out_s_thispaid"));
}

bool TOrderCheckForm::waiverTicked() const
{
    return CheckBox1->isChecked();
}

void TOrderCheckForm::applyMoney()
{
    if (!settling() || !ADOQuery1->isEditing())
        return;
    ADOQuery1->setValue(QStringLiteral("out_s_freepaid"), QVariant::fromValue(money().waived));
}

void TOrderCheckForm::CheckBox1Click()
{
    DBEdit8Exit();
}

void TOrderCheckForm::DBEdit8Exit()
{
    if (!settling() || !ADOQuery1->isEditing())
        return;
    DBEdit::firstUntaken(Panel3, nullptr);
    // Shown as it will be stored: in whole cents.
    ADOQuery1->setValue(QStringLiteral("out_s_thispaid"), QVariant::fromValue(money().payment));
    applyMoney();
}

TOrderSettleForm::Stored TOrderCheckForm::storeSettlement()
{
    DBEdit8Exit();
    OrderSql::Settlement s;
    s.billNo = ADOQuery1->asString(QStringLiteral("out_s_no"));
    s.paid = typedPayment();
    s.waive = waiverTicked();
    s.cashier = DataModule1->LoginNo;
    s.site = DataModule1->Position;
    auto staff = [this](const char *f) { return ADOQuery1->asString(QLatin1String(f)); };
    s.handleNo = staff("out_s_handle_No");
    s.XPNo = staff("out_s_XP_No");
    s.TSNo = staff("out_s_TS_No");
    s.KPNo = staff("out_s_KP_No");
    try {
        s.handleTime = ADOQuery1->asDateTime(QStringLiteral("HandleTime"));
        s.time = DataModule1->GetServerTime();
        if (!OrderSql::settle(DataModule1->db(), s)) {
            ADOQuery1->cancel();
            return Stored::Gone;
        }
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
        return Stored::Failed;
    }
    ADOQuery1->setPosted();
    CheckBox1->setChecked(false);
    return Stored::Yes;
}

void TOrderCheckForm::dropPayment()
{
    ADOQuery1->cancel();
    CheckBox1->setChecked(false);
}
