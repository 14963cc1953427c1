/*
 * Compares the sums a shop database keeps with the same sums worked out afresh from its bills, and
 * reports each difference as a line of text. One helper loads a query into a hash of numbers keyed
 * by row and column; another walks two such hashes together and notes the entries that disagree.
 * Both sides must therefore use the same key columns and column names, or nothing would pair up.
 * Counts of single bills that break a rule on points cards or bookings come last.
 */
#include "ShopCheck.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

#include "core/CustomerCodes.h"
#include "core/StockKinds.h"
#include "platform/db/Connection.h"
#include "platform/db/Money.h"

namespace {

using Sums = QHash<QString, double>;

// Rows of (key, column..., values...) summed per key and column name.
Sums read(Connection &db, const QString &sql, const QStringList &columns, int keyParts = 1,
          const QVariantList &params = {})
{
    // A row's key is its first keyParts columns joined by "|", then "/" and the column name:
    // P00001 at 门市1 gives "P00001|门市1/PosNum". The values must follow the key columns in the order
    // of the names in columns.
    QSqlQuery q(db.database());
    db.run(q, sql, params);
    Sums out;
    while (q.next()) {
        QStringList key;
        for (int k = 0; k < keyParts; ++k)
            key << q.value(k).toString();
        // Adding rather than assigning sums up rows that share a key; the first one starts from
        // zero, and a null value adds zero.
        for (int c = 0; c < columns.size(); ++c)
            out[key.join(u'|') + u'/' + columns[c]] += q.value(keyParts + c).toDouble();
    }
    return out;
}

void compare(const QString &what, const Sums &stored, const Sums &fromBills, double tolerance, QStringList &out)
{
    // Keys of both sides are needed: walking only the stored ones would miss a sum that the bills
    // have and the tables lack. A key absent on one side reads as 0, so goods never sold need no
    // row from the bills.
    QSet<QString> keys;
    for (auto it = stored.begin(); it != stored.end(); ++it)
        keys << it.key();
    for (auto it = fromBills.begin(); it != fromBills.end(); ++it)
        keys << it.key();
    for (const QString &k : keys) {
        const double a = stored.value(k), b = fromBills.value(k);
        if (std::fabs(a - b) > tolerance)
            out << QStringLiteral("%1 %2: stored %3, bills %4").arg(what, k).arg(a, 0, 'f', 4).arg(b, 0, 'f', 4);
    }
}

}

QStringList ShopCheck::mismatches(Connection &db)
{
    QStringList out;
    // Half of 0.0001: a difference of one in the fourth decimal is reported, while smaller noise
    // from summing doubles passes.
    const double cent = 0.00005;
    const QString live = QStringLiteral(" lower(o.[Delete]) = 'online' ");
    // The generator writes record 0 once per live bill, so this join picks bills by profile
    // without repeating them; joining all booking rows would multiply the sums.
    const QString booked =
        QStringLiteral(" join out_stock_booking b on b.out_s_no = o.out_s_no and b.BookNo = 0 and b.Profile = '%1' ");

    // Customers: totals as stored, and as the live bills booked them.
    const QStringList money{QStringLiteral("ConsumeAmount"), QStringLiteral("PaidAmount"), QStringLiteral("FreeAmount"),
                            QStringLiteral("LeftAmount"), QStringLiteral("GetScore"), QStringLiteral("LeftScore"),
                            QStringLiteral("cust_accounts")};
    // The account is compared as its change since the opening value, cust_accounts less
    // cust_accounts_st, because bills can only explain what came after it. The columns stand in
    // the order of the names in money.
    const Sums stored = read(db,
                             QStringLiteral("select cust_no, coalesce(ConsumeAmount, 0), coalesce(PaidAmount, 0), "
                                            "coalesce(FreeAmount, 0), coalesce(LeftAmount, 0), coalesce(GetScore, 0), "
                                            "coalesce(LeftScore, 0), coalesce(cust_accounts, 0) - coalesce(cust_accounts_st, 0) "
                                            "from customer_master"),
                             money);
    // Every live bill counts on the member it names, whatever its kind, each
    // amount to the totals' cents; a bill naming no member (a transfer's
    // placeholder, a code since gone) counts nowhere.
    Sums bills = read(db,
                      QStringLiteral("select o.out_s_cust_no, sum(round(o.out_s_amount, 2)), "
                                     "sum(round(o.out_s_thispaid, 2)), sum(round(coalesce(o.out_s_freepaid, 0), 2)), "
                                     "-sum(round(o.out_s_unpaid, 2)), "
                                     "sum((select coalesce(sum(i.Score), 0) from out_stock_item i where i.out_s_no = o.out_s_no)) "
                                     "from out_stock o where o.out_s_cust_no <> ? and exists "
                                     "(select 1 from customer_master c where c.cust_no = o.out_s_cust_no) and ")
                          + live + QStringLiteral(" group by o.out_s_cust_no"),
                      {money[0], money[1], money[2], money[3], money[4]}, 1, {CustomerCodes::walkIn()});
    // Only bills booked as point-of-sale move cust_accounts, so this column needs a query of its
    // own. Walk-in bills are not left out here, unlike in the query before.
    const Sums accounts = read(db,
                               QStringLiteral("select o.out_s_cust_no, sum(round(o.out_s_unpaid, 2)) from out_stock o")
                                   + booked.arg(QStringLiteral("PointOfSale")) + QStringLiteral(" where ") + live
                                   + QStringLiteral(" group by o.out_s_cust_no"),
                               {money[6]});
    for (auto it = accounts.begin(); it != accounts.end(); ++it)
        bills[it.key()] += it.value();
    // Points left are the points earned: gathered apart first, since adding
    // keys to a hash while walking it may rehash it and skip some of them.
    Sums left;
    // The 8 letters of GetScore are cut and the slash is kept: M0000001/GetScore becomes
    // M0000001/LeftScore.
    for (auto it = bills.cbegin(); it != bills.cend(); ++it)
        if (it.key().endsWith(QLatin1String("/GetScore")))
            left[it.key().left(it.key().size() - 8) + QStringLiteral("LeftScore")] = it.value();
    bills.insert(left);
    compare(QStringLiteral("customer"), stored, bills, cent, out);
    // The kept month sums every balance as of a bill starts from, per member.
    const QStringList keptSums{QStringLiteral("Unpaid"), QStringLiteral("Amount"), QStringLiteral("Paid")};
    // The months are added up per member, so totals are compared and not the single months. Bills
    // without a time are left out of the bills' side.
    compare(QStringLiteral("customer month sums"),
            read(db,
                 QStringLiteral("select Cust_no, sum(Unpaid), sum(Amount), sum(Paid) from customer_month_sums "
                                "group by Cust_no"),
                 keptSums),
            read(db,
                 QStringLiteral("select o.out_s_cust_no, sum(o.out_s_unpaid), sum(o.out_s_amount), "
                                "sum(o.out_s_thispaid) from out_stock o "
                                "where o.out_s_cust_no <> '999999999' and o.out_s_time is not null and ")
                     + live + QStringLiteral(" group by o.out_s_cust_no"),
                 keptSums),
            cent, out);

    // Stock counters per goods item and site, and the goods stock of point-of-sale bills.
    const Sums counters = read(db,
                               QStringLiteral("select Good_no, [Position], coalesce(PosNum, 0) from GoodsCheck")
                                  ,
                               {QStringLiteral("PosNum")}, 2);
    // The kinds go into the statement as text, each in single quotes, to form the list for "in
    // (...)"; a kind's name must hold no quote itself.
    QStringList kinds;
    for (const QString &kind : StockKinds::kindsOf(StockKinds::sold()))
        kinds << QLatin1Char('\'') + kind + QLatin1Char('\'');
    const Sums sold = read(db,
                           QStringLiteral("select i.out_s_good_no, o.[Position], sum(i.out_s_num) from out_stock o "
                                          "join out_stock_item i on i.out_s_no = o.out_s_no where o.out_s_type in (%1) and ")
                                   .arg(kinds.join(QStringLiteral(", ")))
                               + live + QStringLiteral(" group by i.out_s_good_no, o.[Position]"),
                           {QStringLiteral("PosNum")}, 2);
    compare(QStringLiteral("stock counter"), counters, sold, 1e-6, out);
    // What left the stock is the opening count less the present one: 100000 less 99940 is 60, to
    // be matched by 60 pieces sold.
    const Sums stock = read(db,
                            QStringLiteral("select good_no, coalesce(good_stock_st, 0) - coalesce(good_stock, 0) "
                                           "from good_master where 1 = 1")
                               ,
                            {QStringLiteral("good_stock")});
    // Other sales move the counter per site but not good_stock, so only bills booked as
    // point-of-sale are summed here.
    const Sums posSold = read(db,
                              QStringLiteral("select i.out_s_good_no, sum(i.out_s_num) from out_stock o")
                                  + booked.arg(QStringLiteral("PointOfSale"))
                                  + QStringLiteral(" join out_stock_item i on i.out_s_no = o.out_s_no where ") + live
                                  + QStringLiteral(" group by i.out_s_good_no"),
                              {QStringLiteral("good_stock")});
    compare(QStringLiteral("goods stock"), stock, posSold, 1e-6, out);

    // Points are earned only with a points card the shop issued.
    const QVariant cardless = db.scalar(
        QStringLiteral("select count(*) from out_stock o where ") + live
        + QStringLiteral(" and exists (select 1 from out_stock_item i where i.out_s_no = o.out_s_no and i.Score <> 0)"
                         " and not exists (select 1 from ScoreCard s where s.CardStartNo <= o.ScoreCardNo"
                         " and s.CardEndNo >= o.ScoreCardNo)"));
    // Both ends of a card range count, so a card issued as a single number is found. A bill with
    // points and a null ScoreCardNo matches no range and is counted.
    if (cardless.toLongLong() != 0)
        out << QStringLiteral("%1 bills earned points without a points card").arg(cardless.toLongLong());

    // Each live bill is booked once; a void keeps no booking.
    const QVariant unbooked = db.scalar(
        QStringLiteral("select count(*) from out_stock o where ") + live
        + QStringLiteral(" and not exists (select 1 from out_stock_booking b where b.out_s_no = o.out_s_no and b.BookNo = 0)")
       );
    // The generator writes record 0 even for a bill that moves no counter, so its absence means
    // the bill was not booked.
    if (unbooked.toLongLong() != 0)
        out << QStringLiteral("%1 live bills without a booking").arg(unbooked.toLongLong());
    // This counts booking rows, not bills: one voided bill with five rows left adds five.
    const QVariant voidBooked = db.scalar(
        QStringLiteral("select count(*) from out_stock o join out_stock_booking b on b.out_s_no = o.out_s_no "
                       "where not ")
            + live);
    if (voidBooked.toLongLong() != 0)
        out << QStringLiteral("%1 booking rows of voided bills").arg(voidBooked.toLongLong());
    return out;
}
