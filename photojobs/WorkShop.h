#pragma once

#include "StockBill.h"
#include "platform/ui/GlobalInstance.h"

class TWorkShopForm;
extern TWorkShopForm *WorkShopForm;

// "车间出量": what the workshop produced, onto the stock on hand.
class TWorkShopForm : public TStockBillForm
{
    Q_OBJECT
public:
    explicit TWorkShopForm(QWidget *parent = nullptr);

    static const StockBillKind kind;

private:
    GlobalInstance<TWorkShopForm> m_instance{WorkShopForm, this};
};
