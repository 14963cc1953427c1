/*
 * Sets up the spoiled-goods kind of stock bill and leaves the work to TStockBillForm.
 */
#include "Bad.h"

TBadForm *BadForm = nullptr;

const StockBillKind TBadForm::kind =
    StockBillKind::make(QStringLiteral("废片登记"), QStringLiteral("废片"), BookingProfile::Spoiled, 71, 75);

TBadForm::TBadForm(QWidget *parent) : TStockBillForm(kind, parent) {}
