#include "OrderSql.h"

#include "BillBooking.h"
#include "OutStockSql.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/LikePattern.h"

namespace {

const char *flagColumn(OrderSql::Step step)
{
    switch (step) {
    case OrderSql::Step::Retouch: return "XPState";
    case OrderSql::Step::Colour: return "TSState";
    case OrderSql::Step::Enlarge: return "KPState";
    }
    return "";
}

// The flags of an order that sits at the step's desk: marked before the step,
// the step as given, not marked after it.
void stepFlags(SqlConditions &where, OrderSql::Step step, bool stepDone)
{
    const int at = int(step);
    for (int s = 0; s < 3; ++s) {
        const bool done = s < at || (s == at && stepDone);
        where.add(QStringLiteral("%1 = ?").arg(QLatin1String(flagColumn(OrderSql::Step(s)))), {done});
    }
}

void liveOpen(SqlConditions &where)
{
    where.add(OutStockSql::liveFilter());
    where.add(QStringLiteral("DJState = ?"), {QStringLiteral("订单")});
}

}

SqlQuery OrderSql::list(const ListFilter &f)
{
    SqlConditions where;
    where.add(OutStockSql::liveFilter());
    where.add(QStringLiteral("DJState = ?"), {f.state});
    if (!f.kind.isEmpty())
        where.add(QStringLiteral("out_s_type = ?"), {f.kind});
    const std::pair<const char *, std::optional<bool>> flags[] = {
        {"XPState", f.XPState}, {"TSState", f.TSState}, {"KPState", f.KPState}};
    for (const auto &[column, value] : flags)
        if (value)
            where.add(QStringLiteral("%1 = ?").arg(QLatin1String(column)), {*value});
    if (!f.customer.isEmpty())
        where.add(QStringLiteral("out_s_cust_no like ?") + QLatin1String(LikeEscape), {containsPattern(f.customer)});
    if (f.from.isValid() && f.to.isValid()) {
        const auto [first, last] = std::minmax(f.from, f.to);
        where.add(QStringLiteral("out_s_time >= ? and out_s_time <= ?"), {first, last});
    }
    QString sql = QStringLiteral(" select o.*, c.cust_name as CustName from out_stock o "
                                 " left join customer_master c on c.cust_no = o.out_s_cust_no where 1 = 1 ")
        + where.sql();
    if (f.openPrepaid)
        sql += OutStockSql::openPrepaidFilter();
    sql += QStringLiteral(" order by o.out_s_no ");
    return {sql, where.params()};
}

bool OrderSql::listPlanShared(const ListFilter &f)
{
    return f.state == QStringLiteral("订单");
}

SqlQuery OrderSql::lines(const QString &billNo)
{
    return {QStringLiteral(" select i.*, g.good_brand, g.good_name, g.good_special "
                           " from out_stock_item i left join good_master g on g.good_no = i.out_s_good_no "
                           " where i.out_s_no = ? order by ")
                + OutStockSql::lineOrder(QStringLiteral("i.")),
            {billNo}};
}

QString OrderSql::staffColumn(Step step)
{
    switch (step) {
    case Step::Retouch: return QStringLiteral("out_s_XP_No");
    case Step::Colour: return QStringLiteral("out_s_TS_No");
    case Step::Enlarge: return QStringLiteral("out_s_KP_No");
    }
    return {};
}

bool OrderSql::mark(Connection &db, Step step, const QString &billNo, bool on, const QString &operatorCode)
{
    SqlConditions where;
    where.add(QStringLiteral("out_s_no = ?"), {billNo});
    liveOpen(where);
    stepFlags(where, step, !on);
    if (!on)
        where.add(QStringLiteral("%1 = ?").arg(staffColumn(step)), {operatorCode});
    QVariantList params{on, on ? QVariant(operatorCode) : QVariant()};
    params << where.params();
    return db.exec(QStringLiteral("update out_stock set %1 = ?, %2 = ? where 1 = 1 ")
                           .arg(QLatin1String(flagColumn(step)), staffColumn(step))
                       + where.sql(),
                   params)
        > 0;
}

bool OrderSql::settle(Connection &db, const Settlement &s)
{
    Transaction tx(db);
    Dataset order(&db);
    order.open(QStringLiteral("select out_s_amount, out_s_thispaid, out_s_freepaid, out_s_unpaid from out_stock "
                              "where out_s_no = ?"),
               {s.billNo});
    if (order.isEmpty())
        return false;
    const Money amount = order.asMoney(QStringLiteral("out_s_amount"));
    const Money paid = s.paid.rounded(2), waived = s.waived.rounded(2);
    // The debt left stays on the order, where the customer's balance reads it.
    const Money unpaid = (amount - paid - waived).rounded(2);
    SqlConditions where;
    where.add(QStringLiteral("out_s_no = ?"), {s.billNo});
    liveOpen(where);
    where.add(QStringLiteral("out_s_type = ?"), {QStringLiteral("正常")});
    where.add(QStringLiteral("KPState = ?"), {true});
    auto orNull = [](const QString &code) { return code.trimmed().isEmpty() ? QVariant() : QVariant(code.trimmed()); };
    QVariantList params{QStringLiteral("结帐"), s.cashier, QVariant::fromValue(paid), QVariant::fromValue(waived),
                        QVariant::fromValue(unpaid), orNull(s.handleNo), orNull(s.XPNo), orNull(s.TSNo), orNull(s.KPNo),
                        s.handleTime.isValid() ? QVariant(s.handleTime) : QVariant()};
    params << where.params();
    const int written = db.exec(
        QStringLiteral("update out_stock set DJState = ?, out_s_SY_No = ?, out_s_thispaid = ?, out_s_freepaid = ?, "
                       "out_s_unpaid = ?, out_s_handle_No = ?, out_s_XP_No = ?, out_s_TS_No = ?, out_s_KP_No = ?, "
                       "HandleTime = ? where 1 = 1 ")
            + where.sql(),
        params);
    if (written == 0)
        return false;
    BillBooking::bookSettlement(db, s.billNo, paid - order.asMoney(QStringLiteral("out_s_thispaid")),
                                waived - order.asMoney(QStringLiteral("out_s_freepaid")),
                                unpaid - order.asMoney(QStringLiteral("out_s_unpaid")));
    tx.commit();
    return true;
}

bool OrderSql::settlePrepaid(Connection &db, const PrepaidSettlement &s)
{
    Transaction tx(db);
    Dataset order(&db);
    order.open(QStringLiteral("select out_s_cust_no, out_s_amount from out_stock where out_s_no = ?"), {s.orderNo});
    if (order.isEmpty())
        return false;
    SqlConditions where;
    where.add(QStringLiteral("out_s_no = ?"), {s.orderNo});
    liveOpen(where);
    where.add(QStringLiteral("out_s_type = ?"), {QStringLiteral("预收")});
    where.add(QStringLiteral("KPState = ?"), {true});
    QVariantList params{QStringLiteral("结帐"), QStringLiteral("预收已取")};
    params << where.params();
    if (db.exec(QStringLiteral("update out_stock set DJState = ?, out_s_type = ? where 1 = 1 ") + where.sql()
                    + OutStockSql::openPrepaidFilter(),
                params)
        == 0)
        return false;
    const QString billNo = followUpNo(s.orderNo);
    const Money paid = s.addPaid.rounded(2), waived = s.waived.rounded(2);
    // The deposit was booked as paid with the order: what is left of the
    // order's amount after it, this payment and the waiver is still owed.
    const Money unpaid = (order.asMoney(QStringLiteral("out_s_amount")) - paid - waived).rounded(2);
    db.exec(QStringLiteral("insert into out_stock(out_s_no, out_s_cust_no, out_s_type, DJState, out_s_prepaid_no, "
                           "out_s_time, out_s_empl_no, [Position], out_s_amount, out_s_prepaid, out_s_addpaid, "
                           "out_s_paid, out_s_thispaid, out_s_freepaid, out_s_unpaid, out_s_SY_No) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {billNo, order.asString(QStringLiteral("out_s_cust_no")), QStringLiteral("取件"), QStringLiteral("结帐"),
             s.orderNo, s.time, s.cashier, s.site, QVariant::fromValue(Money()), QVariant::fromValue(Money()),
             QVariant::fromValue(paid), QVariant::fromValue(Money()), QVariant::fromValue(paid),
             QVariant::fromValue(waived), QVariant::fromValue(unpaid), s.cashier});
    BillBooking::book(db, billNo, BookingProfile::Totals);
    tx.commit();
    return true;
}
