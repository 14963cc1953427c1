#pragma once

#include "StockBill.h"
#include "platform/ui/GlobalInstance.h"

class TBadForm;
extern TBadForm *BadForm;

// "废片登记": prints and materials spoiled in production, off the stock on hand.
class TBadForm : public TStockBillForm
{
    Q_OBJECT
public:
    explicit TBadForm(QWidget *parent = nullptr);

    static const StockBillKind kind;

private:
    GlobalInstance<TBadForm> m_instance{BadForm, this};
};
