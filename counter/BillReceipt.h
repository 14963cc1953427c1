#pragma once

#include <QString>

#include "core/ReceiptQuery.h"

// The bill windows' door to the receipt printer: one bill's data opened,
// named objects of a template set, the template printed with the copies of
// the settings (or previewed when the Preview setting is on).
namespace BillReceipt {
// Throws DbError when the receipt data cannot be read.
void open(const QString &billNo, const ReceiptQuery &query);
void setText(int templateNo, const QString &objectName, const QString &text);
void setVisible(int templateNo, const QString &objectName, bool visible);
// A receipt's KHYE and KHLJ: the member's stored balance and spending as his
// record holds them now, after the bill's booking; empty for the walk-in.
void memberFigures(int templateNo, const QString &custNo);
// The consumption receipt's objects that follow the bill's customer: a
// member's name, stored balance and spending, or the walk-in's contact as
// typed; the unit prices as his class shows them; the size or the goods
// model by the UsePF setting.
void consumeCustomer(const QString &custNo, const QString &walkInContact, bool showPrices);
// The pick-up receipt's objects that follow the bill's customer: his stored
// balance and spending as his record holds them now (none for the walk-in),
// the unit prices as his class shows them.
void pickupCustomer(int templateNo, const QString &custNo, bool showPrices);
// False when nothing came out; the printer has said why. Copies 0: the
// PrintCopies setting.
bool print(int templateNo, int copies = 0);
}
