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

void BillReceipt::setCustomer(int templateNo, const QString &custNo, const QString &walkInName, Money balance,
                              Money spending)
{
    if (CustomerCodes::isWalkIn(custNo)) {
        setText(templateNo, QStringLiteral("NormalContact"), walkInName);
        setText(templateNo, QStringLiteral("KHYE"), QString());
        setText(templateNo, QStringLiteral("KHLJ"), QString());
        return;
    }
    setText(templateNo, QStringLiteral("NormalContact"), QStringLiteral("[ADOQuery1.CustomerName]"));
    setText(templateNo, QStringLiteral("KHYE"), balance.toString());
    setText(templateNo, QStringLiteral("KHLJ"), spending.toString());
}

bool BillReceipt::print(int templateNo)
{
    return printer().PrintReceipt(templateNo, DataModule1->PrintCopies);
}
