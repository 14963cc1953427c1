/*
 * Adds voiding to the shared bill list: a tool button that takes the current bill, asks the
 * operator, has OutStockSql void it and rereads the list. The button follows the valid-bills check
 * box, and the outcome is told in a message either way.
 */
#include "ReturnForm.h"

#include <QCheckBox>
#include <QToolButton>

#include "core/BillBooking.h"
#include "core/DataModule.h"
#include "core/OutStockSql.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"

TReturnForm *ReturnForm = nullptr;

const BillListRules TReturnForm::rules{
    .caption = QStringLiteral("退单业务"),
    .prepaidCaption = "原预收单号/退掉单号",
    .operatorFilter = false,
    .toNextMidnight = true,
    .siteColumn = false,
    .scoreColumn = false,
    .linesOfFirstBill = false,
    .reprint = {.query = ReceiptQuery::named(false), .saleSecondsLater = 0},
};

TReturnForm::TReturnForm(QWidget *parent) : BillListForm(rules, parent)
{
    RzBitBtn2 = addToolButton(QStringLiteral("退单处理"), QStyle::SP_DialogDiscardButton);
    connect(RzBitBtn2, &QToolButton::clicked, this, &TReturnForm::RzBitBtn2Click);
}

void TReturnForm::CheckBox1Click()
{
    // Only a live bill can be voided.
    RzBitBtn2->setEnabled(CheckBox1->isChecked());
    BillListForm::CheckBox1Click();
}

void TReturnForm::RzBitBtn2Click()
{
    // The enabled state is tested here too, so the rule set in CheckBox1Click also holds for a
    // call that does not come from a click.
    if (!RzBitBtn2->isEnabled() || !ADOQuery1->isOpen() || ADOQuery1->isEmpty())
        return;
    // Taken before the question is shown, so the bill voided is the one that was current when the
    // operator asked.
    const QString billNo = ADOQuery1->asString(QStringLiteral("out_s_no"));
    // Transfer-out bills are turned away before the question, as they are deleted through the
    // transfer itself.
    if (ADOQuery1->asString(QStringLiteral("out_s_type")) == QStringLiteral("调出")) {
        Dialogs::showMessage(QStringLiteral("该单是调出单据，应该通过调拨进行删除."));
        return;
    }
    if (Dialogs::messageBox(QStringLiteral("是否退单？"), QStringLiteral("警告"), QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::Warning)
        != QMessageBox::Yes)
        return;
    QString voided;
    try {
        voided = OutStockSql::voidBill(DataModule1->db(), billNo, DataModule1->LoginNo, DataModule1->GetServerTime());
    } catch (const BillBooking::Refused &e) {
        // A refusal brings its own text and is shown as it is, while other errors get a general
        // sentence in front. Both leave the list as it was.
        Dialogs::showMessage(e.message());
        return;
    } catch (const std::exception &e) {
        Dialogs::showMessage(QStringLiteral("退单失败：数据库出错，单据没有删除，请稍后再试。\n") + errorText(e));
        return;
    }
    // Reread before either message, since in both cases the bill is no longer live and the rows
    // shown are out of date.
    reopenList();
    // Another counter voided it since the list was read: nothing was taken back twice.
    if (voided.isEmpty()) {
        Dialogs::showMessage(QStringLiteral("该单据已经退单，不能重复退单。"));
        return;
    }
    Dialogs::showMessage(QStringLiteral("退单成功！"));
}
