/*
 * Answers two questions about member classes: whether receipts show prices, and whether a name
 * fits the settings table.
 */
#include "CustomerClass.h"

#include "platform/db/Connection.h"

bool CustomerClass::printsPrices(Connection &db, const QString &custNo)
{
    const QVariant v = db.scalar(QStringLiteral("select k.PrintPrice from customer_master c "
                                                "join Club_master k on k.club_name = c.cust_club_name "
                                                "where c.cust_no = ?"),
                                 {custNo});
    // A customer without a matching class row yields null, which counts as yes.
    return v.isNull() || v.toBool();
}

bool CustomerClass::fits(const QString &name)
{
    return QStringView(name).toUcs4().size() <= LongestName;
}
