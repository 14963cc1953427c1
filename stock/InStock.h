#pragma once

#include "StockBillFrame.h"
#include "platform/ui/GlobalInstance.h"

class TInStock_FM;
extern TInStock_FM *InStock_FM;

// "入库管理": goods received from suppliers.
class TInStock_FM : public TStockBillFrame
{
    Q_OBJECT
public:
    explicit TInStock_FM(QWidget *parent = nullptr);

    // Opens the receipt window on one receipt's query page, as the goods
    // ledger does on a double click: created when it is not there yet, shown modally.
    static void ShowReceipt(const QString &receiptNo, QWidget *owner = nullptr);

    static const StockBillRules rules;

private:
    GlobalInstance<TInStock_FM> m_instance{InStock_FM, this};
};
