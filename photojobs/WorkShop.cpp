/*
 * Gives the shared stock bill form the fixed settings of the workshop's output bill.
 */
#include "WorkShop.h"

TWorkShopForm *WorkShopForm = nullptr;

const StockBillKind TWorkShopForm::kind =
    StockBillKind::make(QStringLiteral("车间出量"), QStringLiteral("车间"), BookingProfile::Workshop, 50, 0);

TWorkShopForm::TWorkShopForm(QWidget *parent) : TStockBillForm(kind, parent) {}
