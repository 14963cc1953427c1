#include "BillReceipt.h"

#include "core/CustomerCodes.h"
#include "core/DataModule.h"
#include "core/ReceiptPrinter.h"

namespace {
ReceiptPrinter &printer()
{
    return DataModule1->receiptPrinter();
}
}

void BillReceipt::open(const QString &billNo, const ReceiptQuery &query)
{
    printer().OpenReceipt(billNo, query);
}

void BillReceipt::setText(int templateNo, const QString &objectName, const QString &text)
{
    printer().SetReceiptText(templateNo, objectName, text);
}

void BillReceipt::setVisible(int templateNo, const QString &objectName, bool visible)
{
    printer().SetReceiptObjectVisible(templateNo, objectName, visible);
}

bool BillReceipt::print(int templateNo, int copies)
{
    return printer().PrintReceipt(templateNo, copies > 0 ? copies : DataModule1->PrintCopies);
}

void BillReceipt::consumeCustomer(const QString &custNo, const QString &walkInContact, bool showPrices)
{
    const int receipt = 1;
    setText(receipt, QStringLiteral("KHYE"), QString());
    setText(receipt, QStringLiteral("KHLJ"), QString());
    setVisible(receipt, QStringLiteral("Memo30"), showPrices);
    if (!CustomerCodes::isWalkIn(custNo)) {
        setText(receipt, QStringLiteral("NormalContact"), QStringLiteral("[ADOQuery1.CustomerName]"));
        // As stored after the bill's booking.
        setText(receipt, QStringLiteral("KHYE"), DataModule1->GetUnpaidAmount(custNo).toString());
        setText(receipt, QStringLiteral("KHLJ"), DataModule1->GetConsumeAmount(custNo).toString());
    } else {
        setText(receipt, QStringLiteral("NormalContact"), walkInContact);
    }
    setText(receipt, QStringLiteral("Memo20"),
            DataModule1->UsePF != 0 ? QStringLiteral("[ADOQuery1.length]*[ADOQuery1.width]")
                                    : QStringLiteral("[ADOQuery1.good_special]"));
}

void BillReceipt::pickupCustomer(int templateNo, const QString &custNo, bool showPrices)
{
    setVisible(templateNo, QStringLiteral("Memo30"), showPrices);
    setText(templateNo, QStringLiteral("KHYE"), QString());
    setText(templateNo, QStringLiteral("KHLJ"), QString());
    if (CustomerCodes::isWalkIn(custNo))
        return;
    setText(templateNo, QStringLiteral("KHYE"), DataModule1->GetUnpaidAmount(custNo).toString());
    setText(templateNo, QStringLiteral("KHLJ"), DataModule1->GetConsumeAmount(custNo).toString());
}
