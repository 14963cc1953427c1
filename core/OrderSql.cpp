/*
 * Builds the selects for the order lists and carries out the step marks and settlements on
 * out_stock. Marks and settlements put the state they expect into the where clause of one UPDATE
 * and read from the number of changed rows whether they came first. A settlement opens a
 * transaction, tests the member's credit, closes the order that way, then inserts and books the
 * pick-up bill before it commits. reopenSettled() undoes the order's side and relies on the
 * caller's transaction.
 */
#include "OrderSql.h"

#include "BillBooking.h"
#include "BillNumber.h"
#include "CustomerCodes.h"
#include "OutStockSql.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/LikePattern.h"

namespace {

// stepFlags() turns the numbers 0 to 2 back into steps and asks for their columns here, so a new
// step needs a case here, one in staffColumn() and a higher bound in that loop.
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
        // Relies on the enum's order. For Colour with stepDone false, the state before marking,
        // this asks XPState true, TSState false, KPState false; with stepDone true, before taking
        // back, it asks true, true, false.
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
    // The desks refresh it often: its text is made once for each set of
    // conditions given. Every condition the filter may leave out is added
    // through `optional`, in the same order each time, so each has its own
    // bit of `shape` whether or not it is given.
    uint shape = 0, bit = 1;
    // Filled on every call, even when the text comes from the cache, because it also brings the
    // parameters; their order must match the placeholders of the cached text.
    SqlConditions where;
    const auto optional = [&](bool given, const QString &condition, const auto &...values) {
        if (given) {
            where.add(condition, {QVariant(values)...});
            shape |= bit;
        }
        // The bit moves on for a condition left out as well. The seven optional conditions own 1,
        // 2, 4, 8, 16, 32 and 64, so a list by kind and KPState has shape 1 + 8 = 9.
        bit <<= 1;
    };
    where.add(OutStockSql::liveFilter());
    where.add(QStringLiteral("DJState = ?"), {f.state});
    optional(!f.kind.isEmpty(), QStringLiteral("out_s_type = ?"), f.kind);
    // A flag required to be false is a condition too, hence has_value(). The argument is evaluated
    // even when the flag is unset, so value_or() supplies a value that is then dropped.
    optional(f.XPState.has_value(), QStringLiteral("XPState = ?"), f.XPState.value_or(false));
    optional(f.TSState.has_value(), QStringLiteral("TSState = ?"), f.TSState.value_or(false));
    optional(f.KPState.has_value(), QStringLiteral("KPState = ?"), f.KPState.value_or(false));
    static const QString customerLike = QStringLiteral("out_s_cust_no like ?") + QLatin1String(LikeEscape);
    optional(!f.customer.isEmpty(), customerLike, f.customer.isEmpty() ? QString() : containsPattern(f.customer));
    const bool timed = f.from.isValid() && f.to.isValid();
    // Bounds given the wrong way round still work: from 10 May to 1 May lists 1 to 10 May. With
    // only one bound valid, no time condition is added at all.
    const auto [first, last] = std::minmax(f.from, f.to);
    optional(timed, QStringLiteral("out_s_time >= ? and out_s_time <= ?"), first, last);
    optional(f.openPrepaid, OutStockSql::openPrepaidCondition());
    // One cache per thread needs no lock. Seven bits limit it to 128 texts, provided that values
    // go in as parameters and not into the text.
    thread_local QHash<uint, QString> made;
    QString &sql = made[shape];
    if (sql.isNull()) {
        // arg() works on the literal alone, before the conditions are appended, so a percent sign
        // in them is left as it is. The left join keeps orders whose customer has no record, with
        // a null CustName.
        sql = QStringLiteral(" select o.*, %1 as BillOwed, c.cust_name as CustName from out_stock o "
                             " left join customer_master c on c.cust_no = o.out_s_cust_no where 1 = 1 ")
                  .arg(OutStockSql::owedExpression(QStringLiteral("o.")))
            + where.sql() + QStringLiteral(" order by o.out_s_no ");
    }
    return {sql, where.params()};
}

bool OrderSql::listPlanShared(const ListFilter &f)
{
    return f.state == QStringLiteral("订单");
}

SqlQuery OrderSql::lines(const QString &billNo)
{
    static const QString sql = QStringLiteral(" select i.*, g.good_brand, g.good_name, g.good_special "
                                              " from out_stock_item i left join good_master g on g.good_no = i.out_s_good_no "
                                              " where i.out_s_no = ? order by ")
        + OutStockSql::lineOrder(QStringLiteral("i."));
    return {sql, {billNo}};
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

// Test and write are one UPDATE, so of two desks marking the same order only one changes a row.
// Marking Colour as operator 07 sets TSState true and out_s_TS_No to 07, if only XPState was true
// before.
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

namespace {

auto orNull(const QString &code)
{
    return code.trimmed().isEmpty() ? QVariant() : QVariant(code.trimmed());
}

QVariant money(Money m)
{
    return QVariant::fromValue(m);
}

// What both settlements do once the order is marked settled, and so locked
// against another counter: the money computed again on the order as stored,
// and the pick-up that takes the money, dated when it is taken. The order
// keeps what it booked on its day; the pick-up takes over what the order
// left on the account (a deposit, as credit) as the deposit it carries in
// (out_s_paid), and books that with what it leaves owed.
void writePickUp(Connection &db, const QString &orderNo, Money payment, bool waive, const QString &cashier,
                 const QString &site, const QDateTime &time)
{
    Dataset order(&db);
    order.open(QStringLiteral("select out_s_cust_no, out_s_amount, out_s_thispaid, out_s_freepaid, out_s_unpaid "
                              "from out_stock where out_s_no = ?"),
               {orderNo});
    const SettlementMoney m = SettlementMoney::of(OrderSql::orderMoney(order), payment, waive);
    const QString billNo = OrderSql::followUpNo(orderNo);
    // out_s_prepaid_no points back to the order; settlementOf() and reopenSettled() find the pair
    // through it. Amount and prepaid are zero, since the goods' value already stands on the order.
    // The payment fills both out_s_addpaid and out_s_thispaid. The row must be in before book(),
    // which gets only its number.
    db.exec(QStringLiteral("insert into out_stock(out_s_no, out_s_cust_no, out_s_type, DJState, out_s_prepaid_no, "
                           "out_s_time, out_s_empl_no, [Position], out_s_amount, out_s_prepaid, out_s_addpaid, "
                           "out_s_paid, out_s_thispaid, out_s_freepaid, out_s_unpaid, out_s_SY_No) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {billNo, order.asString(QStringLiteral("out_s_cust_no")), QStringLiteral("取件"), QStringLiteral("结帐"),
             orderNo, time, cashier, site, money(Money()), money(Money()), money(m.payment), money(m.carried),
             money(m.payment), money(m.waived), money(m.onAccount), cashier});
    BillBooking::book(db, billNo, BookingProfile::Totals);
}

// A member's settlement that leaves money owing passes the credit test an
// order's save passes, on his stored balance. His lock row (the one the
// bill windows' test takes) is held to the commit, before the order's row,
// so a second counter's save for him waits and then counts this one.
void refuseBeyondLimit(Connection &db, const OrderSql::Settlement &s)
{
    Dataset order(&db);
    order.open(QStringLiteral("select out_s_cust_no, out_s_amount, out_s_thispaid, out_s_freepaid, out_s_unpaid "
                              "from out_stock where out_s_no = ?"),
               {s.billNo});
    if (order.isEmpty())
        return;
    const QString custNo = order.asString(QStringLiteral("out_s_cust_no"));
    if (!CustomerCodes::collectsTotals(custNo)
        || SettlementMoney::of(OrderSql::orderMoney(order), s.paid, s.waive).owed <= Money())
        return;
    // The prefix takes 3 of the 30 characters, leaving 27 for the code. The key has to be built
    // the same way wherever this lock is taken, or the two would not exclude each other.
    BillNumber::lockPrefix(db, (QStringLiteral("客户:") + custNo).left(30));
    // Asked only once the lock is held: the balance is read afresh here, and one read earlier
    // could miss what another counter had just saved.
    const QString refused = OrderSql::settlementRefusal(db, s);
    if (!refused.isEmpty())
        throw BillBooking::Refused(refused);
}

}

QString OrderSql::settlementRefusal(Connection &db, const Settlement &s)
{
    Dataset order(&db);
    order.open(QStringLiteral("select o.out_s_cust_no, o.out_s_amount, o.out_s_thispaid, o.out_s_freepaid, "
                              "o.out_s_unpaid, c.rate, c.LeftAmount from out_stock o "
                              "left join customer_master c on c.cust_no = o.out_s_cust_no where o.out_s_no = ?"),
               {s.billNo});
    // An empty answer for a missing order means only that credit does not stand in the way, not
    // that the order can be settled.
    if (order.isEmpty() || !CustomerCodes::collectsTotals(order.asString(QStringLiteral("out_s_cust_no"))))
        return {};
    // A member without a record has no credit.
    return SettlementMoney::of(orderMoney(order), s.paid, s.waive)
        .creditRefusal(order.asMoney(QStringLiteral("LeftAmount")), order.asMoney(QStringLiteral("rate")));
}

SettlementMoney::Order OrderSql::orderMoney(const Dataset &order)
{
    // Every select whose row comes here must carry these four columns under these names.
    // out_s_thispaid is what the order itself took, not what is being paid now.
    return {.amount = order.asMoney(QStringLiteral("out_s_amount")),
            .paid = order.asMoney(QStringLiteral("out_s_thispaid")),
            .waived = order.asMoney(QStringLiteral("out_s_freepaid")),
            .unpaid = order.asMoney(QStringLiteral("out_s_unpaid"))};
}

bool OrderSql::settle(Connection &db, const Settlement &s)
{
    Transaction tx(db);
    refuseBeyondLimit(db, s);
    SqlConditions where;
    where.add(QStringLiteral("out_s_no = ?"), {s.billNo});
    liveOpen(where);
    where.add(QStringLiteral("out_s_type = ?"), {QStringLiteral("正常")});
    where.add(QStringLiteral("KPState = ?"), {true});
    // Seven values for the seven SET columns, then the conditions' own. Staff left blank overwrite
    // the order's earlier codes with null, including those mark() wrote.
    QVariantList params{QStringLiteral("结帐"), s.cashier, orNull(s.handleNo), orNull(s.XPNo), orNull(s.TSNo),
                        orNull(s.KPNo), s.handleTime.isValid() ? QVariant(s.handleTime) : QVariant()};
    params << where.params();
    // Zero rows means the order was not live, open, normal and enlarged any more. Leaving before
    // writePickUp() and without a commit keeps a second pick-up from being made.
    if (db.exec(QStringLiteral("update out_stock set DJState = ?, out_s_SY_No = ?, out_s_handle_No = ?, "
                               "out_s_XP_No = ?, out_s_TS_No = ?, out_s_KP_No = ?, HandleTime = ? where 1 = 1 ")
                    + where.sql(),
                params)
        == 0)
        return false;
    writePickUp(db, s.billNo, s.paid, s.waive, s.cashier, s.site, s.time);
    tx.commit();
    return true;
}

bool OrderSql::settlePrepaid(Connection &db, const Settlement &s)
{
    Transaction tx(db);
    refuseBeyondLimit(db, s);
    SqlConditions where;
    where.add(QStringLiteral("out_s_no = ?"), {s.billNo});
    liveOpen(where);
    where.add(QStringLiteral("out_s_type = ?"), {QStringLiteral("预收")});
    where.add(QStringLiteral("KPState = ?"), {true});
    where.add(OutStockSql::openPrepaidCondition());
    // The kind changes along with the state, and reopenSettled() recognises a prepaid order by it.
    // The WHERE compares the kind from before the UPDATE, so it can ask for the old one here.
    QVariantList params{QStringLiteral("结帐"), QStringLiteral("预收已取")};
    params << where.params();
    if (db.exec(QStringLiteral("update out_stock set DJState = ?, out_s_type = ? where 1 = 1 ") + where.sql(),
                params)
        == 0)
        return false;
    writePickUp(db, s.billNo, s.paid, s.waive, s.cashier, s.site, s.time);
    tx.commit();
    return true;
}

bool OrderSql::reopenSettled(Connection &db, const QString &pickUpNo)
{
    Dataset settled(&db);
    // Starts from the pick-up and requires the order to be live and still settled. The alias is
    // glued to the front of liveFilter()'s text, so that text has to begin with a column name.
    settled.open(QStringLiteral("select o.out_s_no, o.out_s_unpaid, p.out_s_paid from out_stock p "
                                "join out_stock o on o.out_s_no = p.out_s_prepaid_no "
                                "where p.out_s_no = ? and p.out_s_type = ? and o.DJState = ? and o.")
                     + OutStockSql::liveFilter(),
                 {pickUpNo, QStringLiteral("取件"), QStringLiteral("结帐")});
    if (settled.isEmpty())
        return false;
    const QString orderNo = settled.asString(QStringLiteral("out_s_no"));
    // Only "预收已取" goes back to "预收"; a normal order keeps its kind. Staff codes and HandleTime
    // stay as the settlement left them.
    db.exec(QStringLiteral("update out_stock set DJState = ?, out_s_SY_No = null, "
                           "out_s_type = case when out_s_type = ? then ? else out_s_type end where out_s_no = ?"),
            {QStringLiteral("订单"), QStringLiteral("预收已取"), QStringLiteral("预收"), orderNo});
    // The order's money is its own; only a settlement of an earlier build
    // moved its deposit off it, which goes back now.
    const Money carried = settled.asMoney(QStringLiteral("out_s_paid"));
    // A deposit of 30 stands on the order as out_s_unpaid -30 and on the pick-up as out_s_paid 30,
    // so the two agree and nothing is done. An order showing 0 beside a carried 30 is set back to
    // -30 and booked again.
    if (settled.asMoney(QStringLiteral("out_s_unpaid")) != -carried) {
        db.exec(QStringLiteral("update out_stock set out_s_unpaid = ? where out_s_no = ?"), {money(-carried), orderNo});
        BillBooking::rebook(db, orderNo);
    }
    return true;
}

QString OrderSql::settlementOf(Connection &db, const QString &orderNo)
{
    return db
        .scalar(QStringLiteral("select p.out_s_no from out_stock o join out_stock p on p.out_s_prepaid_no = o.out_s_no "
                               "where o.out_s_no = ? and o.DJState = ? and p.out_s_type = ? and p.")
                    + OutStockSql::liveFilter(),
                {orderNo, QStringLiteral("结帐"), QStringLiteral("取件")})
        .toString();
}

SqlQuery OrderSql::settlementReceipt(const QString &orderNo, const SettlementMoney &m)
{
    const auto amount = [](Money v) { return QVariant::fromValue(v); };
    // The placeholders take the payment twice, the waiver, the amount owed twice and the order
    // number; the casts give the bare ones a type. The order's own out_s_thispaid is returned as
    // out_s_paid, while out_s_thispaid is the payment being made now. The left join yields a row
    // even for an order without lines.
    return {QStringLiteral(
                " select m.out_s_no, m.Out_s_type, m.out_s_memo, m.out_s_prepaid_no, m.out_s_time, m.out_s_empl_no, "
                " m.out_s_readytime, m.out_s_cust_no, "
                " (select cust_name from customer_master where cust_no = m.out_s_cust_no) as CustomerName, "
                " m.out_s_amount, m.out_s_prepaid, m.out_s_thispaid as out_s_paid, "
                " cast(? as numeric(19,4)) as out_s_addpaid, cast(? as numeric(19,4)) as out_s_thispaid, "
                " cast(? as numeric(19,4)) as out_s_freepaid, cast(? as numeric(19,4)) as out_s_unpaid, "
                " cast(? as numeric(19,4)) as BillOwed, "
                " i.out_s_good_no, "
                " (select good_name from good_master where good_no = i.out_s_good_no) as good_Name, "
                " (select good_special from good_master where good_no = i.out_s_good_no) as good_special, "
                " i.out_s_num, i.out_s_price, i.out_s_amount as xj, i.length, i.width "
                " from out_stock m left join out_stock_item i on m.out_s_no = i.out_s_no "
                " where m.out_s_no = ? order by ")
                + OutStockSql::lineOrder(QStringLiteral("i.")),
            {amount(m.payment), amount(m.payment), amount(m.waived), amount(m.owed), amount(m.owed), orderNo}};
}
