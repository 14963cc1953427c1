#pragma once

#include <QList>
#include <QString>
#include <optional>

class Connection;

// The rows of PrepaidItem: what a prepaid order asks for.
namespace PrepaidItemSql {

struct Roll
{
    QString goodsNo;   // the film
    double num = 0;    // rolls, a whole number
};

// Replaces every row of the order: the rolls numbered "1", "2" ... in the
// given order, then the print row "X". Runs in the caller's transaction.
void replace(Connection &db, const QString &orderNo, const QList<Roll> &rolls, const QString &printCode);
// The order's rolls in the order they were numbered.
QList<Roll> rolls(Connection &db, const QString &orderNo);
// The goods of the order's first print row; none when it has none.
std::optional<QString> printCode(Connection &db, const QString &orderNo);

}
