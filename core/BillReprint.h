#pragma once

#include <QList>
#include <QString>
#include <utility>

#include "ReceiptQuery.h"

class Connection;

// What a reprint sets on its template before the preview.
struct ReceiptSetup
{
    int templateNo = 0;   // 0: bills of this kind have no receipt
    QList<std::pair<QString, QString>> texts;
    QList<std::pair<QString, bool>> shown;
};

// How a window reprints: its receipt data, and how far past a "正常" bill's
// own time the balance and spending on it count.
struct ReprintOptions
{
    ReceiptQuery query;
    int saleSecondsLater = 0;
};

namespace BillReprint {

// The receipt template of a bill kind; 0 for kinds without a receipt.
int templateOf(const QString &kind);

// The template and named objects for reprinting a stored bill. The objects
// follow the window that made the bill (its booked profile), not whatever
// the last print of the run left on the template. An unknown number has no
// receipt.
ReceiptSetup setup(Connection &db, const QString &billNo, const ReprintOptions &options, bool usePF);

}
