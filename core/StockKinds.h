#pragma once

#include <QString>
#include <QStringList>

// Which bill kinds move a goods item's stock, and on which of the sale-side
// counters of its site's GoodsCheck row: the one definition the totals
// rebuild counts, and the goods ledger and the stock statistics read, so that
// all of them show the same stock. Workshop output adds to the stock; the
// other two counters take from it.
namespace StockKinds {

inline QString sold() { return QStringLiteral("PosNum"); }
inline QString workshop() { return QStringLiteral("WorkShopNum"); }
inline QString spoiled() { return QStringLiteral("BadNum"); }

// The three counters, in the order the booking record lists them.
inline QStringList counters() { return {sold(), workshop(), spoiled()}; }

// The kinds whose lines the counter counts: every "正常" alike (the point of
// sale's and the credit business by money's included), and the gift and the
// prepaid orders, whose goods leave the shop as well. A credit settlement
// moves nothing: its slip ("签单") moved the goods. No kind for a name that
// is no counter.
inline QStringList kindsOf(const QString &counter)
{
    if (counter == workshop())
        return {QStringLiteral("车间")};
    if (counter == spoiled())
        return {QStringLiteral("废片")};
    if (counter == sold())
        return {QStringLiteral("正常"), QStringLiteral("取件"),   QStringLiteral("签单"),
                QStringLiteral("冲片"), QStringLiteral("冲片取件"), QStringLiteral("调出"),
                QStringLiteral("赠送"), QStringLiteral("预收"),   QStringLiteral("预收已取")};
    return {};
}

// Every kind that moves stock on some counter.
inline QStringList moving() { return kindsOf(sold()) + kindsOf(workshop()) + kindsOf(spoiled()); }

}
