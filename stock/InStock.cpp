/*
 * Sets up the shared bill frame for purchase receipts and lets other windows open one receipt by
 * its number.
 */
#include "InStock.h"

#include "core/WindowDispatch.h"
#include "platform/ui/Dialogs.h"

TInStock_FM *InStock_FM = nullptr;

const StockBillRules TInStock_FM::rules{
    .caption = QStringLiteral("入库管理"),
    .entryPage = QStringLiteral("入库管理"),
    .queryPage = QStringLiteral("入库查询"),
    .kind = QStringLiteral("购入"),
    .siteCaption = QStringLiteral("入库位置"),
    .otherKindMessage = QStringLiteral("调拨单请在调拨管理中%1。"),
};

TInStock_FM::TInStock_FM(QWidget *parent) : TStockBillFrame(rules, parent) {}

void TInStock_FM::ShowReceipt(const QString &receiptNo, QWidget *owner)
{
    // Must come first: the next line uses the InStock_FM pointer. The receipt is loaded before
    // execModal, which holds control until the window closes.
    windowOf(InStock_FM).window(owner);
    InStock_FM->showReceipt(receiptNo);
    Dialogs::execModal(InStock_FM);
}
