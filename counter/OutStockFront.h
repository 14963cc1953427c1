#pragma once

#include "BillFrame.h"
#include "platform/ui/GlobalInstance.h"

class TOutStockFront_FM;
extern TOutStockFront_FM *OutStockFront_FM;

// "直接取件": the counter's everyday bill, served and paid at once. Members
// are recognised by customer number, card number or points card; their class
// prices the lines, their stored balance pays first and their credit limit
// bounds what they may owe; points cards earn points by the goods' formulas.
class TOutStockFront_FM : public TBillFrame
{
    Q_OBJECT
public:
    explicit TOutStockFront_FM(QWidget *parent = nullptr);

    static const BillRules rules;

private:
    GlobalInstance<TOutStockFront_FM> m_instance{OutStockFront_FM, this};
};

