#include "BillReprint.h"

#include "BillBooking.h"
#include "OutStockSql.h"
#include "CustomerClass.h"
#include "CustomerCodes.h"
#include "platform/db/Dataset.h"

int BillReprint::templateOf(const QString &kind)
{
    static const char *const kinds[] = {"正常", "预收", "取件", "收款", "冲片", "冲片取件", "赠送", "签单", "签单结帐"};
    for (int t = 0; t < int(std::size(kinds)); ++t)
        if (kind == QString::fromUtf8(kinds[t]))
            return t + 1;
    return 0;
}

ReceiptSetup BillReprint::setup(Connection &db, const QString &billNo, const ReprintOptions &options, bool usePF)
{
    Dataset bill(&db);
    bill.open(QStringLiteral("select out_s_type, out_s_cust_no, out_s_time from out_stock where out_s_no = ?"), {billNo});
    ReceiptSetup s;
    if (bill.isEmpty())
        return s;
    const QString kind = bill.asString(QStringLiteral("out_s_type"));
    const QString customer = bill.asString(QStringLiteral("out_s_cust_no"));
    s.templateNo = templateOf(kind);
    const bool sale = s.templateNo == 1;
    if (!sale && s.templateNo != 3)
        return s;

    // The balance and spending printed are those as of the bill, not today's.
    QString balance, spending;
    if (!CustomerCodes::isWalkIn(customer)) {
        const QDateTime asOf =
            bill.asDateTime(QStringLiteral("out_s_time")).addSecs(sale ? options.saleSecondsLater : 0);
        balance = OutStockSql::balanceAsOf(db, customer, asOf).toString();
        spending = OutStockSql::consumptionAsOf(db, customer, asOf).toString();
    }
    s.texts << std::pair{QStringLiteral("KHYE"), balance} << std::pair{QStringLiteral("KHLJ"), spending};
    s.shown << std::pair{QStringLiteral("Memo30"), CustomerClass::printsPrices(db, customer)};
    if (!sale)
        return s;

    s.texts << std::pair{QStringLiteral("NormalContact"), CustomerCodes::isWalkIn(customer)
                                                               ? QStringLiteral("普客")
                                                               : QStringLiteral("[ADOQuery1.CustomerName]")};
    // The point of sale prints the goods' model; the windows that price by
    // area print the size when the shop prices by area. A reprint whose data
    // carries no size prints the model rather than an empty product.
    const bool pointOfSale = BillBooking::bookedProfile(db, billNo) == BillBooking::profileName(BookingProfile::PointOfSale);
    s.texts << std::pair{QStringLiteral("Memo20"), !pointOfSale && usePF && options.query.area
                                                       ? QStringLiteral("[ADOQuery1.length]*[ADOQuery1.width]")
                                                       : QStringLiteral("[ADOQuery1.good_special]")};
    return s;
}
