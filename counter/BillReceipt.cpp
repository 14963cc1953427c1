/*
 * Passes the bill windows' receipt work on to the ReceiptPrinter held by DataModule1 and works out
 * the few texts that depend on the customer. Nothing is kept here: open, the setters and print all
 * reach the same printer, so a window sets a template's objects before it prints that template.
 */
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
    // A count of zero or less falls back to the setting: print(1) takes PrintCopies, print(1, 2)
    // asks for 2.
    return printer().PrintReceipt(templateNo, copies > 0 ? copies : DataModule1->PrintCopies);
}

void BillReceipt::memberFigures(int templateNo, const QString &custNo)
{
    const bool walkIn = CustomerCodes::isWalkIn(custNo);
    // The walk-in's texts are emptied, not skipped, so figures set for an earlier member cannot
    // stay in the object.
    setText(templateNo, QStringLiteral("KHYE"), walkIn ? QString() : DataModule1->GetUnpaidAmount(custNo).toString());
    setText(templateNo, QStringLiteral("KHLJ"), walkIn ? QString() : DataModule1->GetConsumeAmount(custNo).toString());
}

void BillReceipt::consumeCustomer(const QString &custNo, const QString &walkInContact, bool showPrices)
{
    const int receipt = 1;
    memberFigures(receipt, custNo);
    setVisible(receipt, QStringLiteral("Memo30"), showPrices);
    // A member's text is a bracketed field reference, not his name itself.
    setText(receipt, QStringLiteral("NormalContact"),
            CustomerCodes::isWalkIn(custNo) ? walkInContact : QStringLiteral("[ADOQuery1.CustomerName]"));
    setText(receipt, QStringLiteral("Memo20"),
            DataModule1->UsePF != 0 ? QStringLiteral("[ADOQuery1.length]*[ADOQuery1.width]")
                                    : QStringLiteral("[ADOQuery1.good_special]"));
}

void BillReceipt::pickupCustomer(int templateNo, const QString &custNo, bool showPrices)
{
    setVisible(templateNo, QStringLiteral("Memo30"), showPrices);
    memberFigures(templateNo, custNo);
}
