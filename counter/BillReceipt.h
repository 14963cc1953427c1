#pragma once

#include <QString>

#include "core/ReceiptQuery.h"
#include "platform/db/Money.h"

// The bill windows' door to the receipt printer: one bill's data opened,
// named objects of a template set, the template printed with the copies of
// the settings (or previewed when the Preview setting is on).
namespace BillReceipt {
// Throws DbError when the receipt data cannot be read.
void open(const QString &billNo, const ReceiptQuery &query);
void setText(int templateNo, const QString &objectName, const QString &text);
void setVisible(int templateNo, const QString &objectName, bool visible);
// "NormalContact", "KHYE" and "KHLJ" of a consumption receipt: a member's
// name with his balance and spending, or the walk-in's typed name alone.
void setCustomer(int templateNo, const QString &custNo, const QString &walkInName, Money balance, Money spending);
// False when nothing came out; the printer has said why.
bool print(int templateNo);
}
