#include "BillReceipt.h"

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
