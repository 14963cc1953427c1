#include "BillBooking.h"

#include <QHash>
#include <QList>
#include <algorithm>
#include <numeric>

#include "BookingRebuild.h"
#include "CustomerCodes.h"
#include "GoodsCheckSql.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

namespace {

// Every column a booking may change, with the row it lives in. Names read
// back from the record are looked up here, so no stored text becomes SQL.
enum class Target { GoodsCounter, GoodsItem, Customer, SlipQuantity };

struct Counter
{
    const char *column;
    Target target;
    bool money;
};

constexpr Counter Counters[] = {
    {"InNum", Target::GoodsCounter, false},      {"PosNum", Target::GoodsCounter, false},
    {"BadNum", Target::GoodsCounter, false},
    {"WorkShopNum", Target::GoodsCounter, false}, {"good_stock", Target::GoodsItem, false},
    {"ConsumeAmount", Target::Customer, true},   {"PaidAmount", Target::Customer, true},
    {"FreeAmount", Target::Customer, true},      {"LeftAmount", Target::Customer, true},
    {"cust_accounts", Target::Customer, true},   {"GetScore", Target::Customer, false},
    {"LeftScore", Target::Customer, false},
    {"SignNum", Target::SlipQuantity, false},    {"UnCheckSignNum", Target::SlipQuantity, false},
    {"CheckSignNum", Target::SlipQuantity, false},
};

// A customer's money total as the shop calls it.
QString totalName(const QString &column)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("consumeamount"), QStringLiteral("累计消费")},
        {QStringLiteral("paidamount"), QStringLiteral("累计收款")},
        {QStringLiteral("freeamount"), QStringLiteral("累计优惠")},
        {QStringLiteral("leftamount"), QStringLiteral("余额")},
        {QStringLiteral("cust_accounts"), QStringLiteral("帐户余额")},
    };
    return names.value(column.toLower(), column);
}

const Counter *findCounter(const QString &column)
{
    for (const Counter &c : Counters)
        if (column.compare(QLatin1String(c.column), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const Counter &counter(const char *column)
{
    if (const Counter *c = findCounter(QLatin1String(column)))
        return *c;
    throw DbError(QStringLiteral("unknown booking counter %1").arg(QLatin1String(column)));
}

struct Change
{
    const Counter *counter;
    Money amount;       // money columns
    double quantity;    // counters and points
    bool isZero() const { return counter->money ? amount.isZero() : quantity == 0; }
    QVariant value() const { return counter->money ? QVariant::fromValue(amount) : QVariant(quantity); }
};

class Recorder
{
public:
    Recorder(Connection &db, const QString &billNo, const QString &profile)
        : m_db(db), m_billNo(billNo), m_profile(profile)
    {
        write(QString(), QString(), QString(), 0, Money());
    }
    // Goes on with the record of a bill booked before; entry 0 is written
    // first when there is none.
    Recorder(Connection &db, const QString &billNo, const QString &profile, int next)
        : m_db(db), m_billNo(billNo), m_profile(profile), m_next(next)
    {
        if (m_next == 0)
            write(QString(), QString(), QString(), 0, Money());
    }

    void add(const Change &c, const QString &goodNo = QString(), const QString &site = QString())
    {
        write(QLatin1String(c.counter->column), goodNo, site, c.counter->money ? 0 : c.quantity,
              c.counter->money ? c.amount : Money());
    }

private:
    void write(const QString &column, const QString &goodNo, const QString &site, double quantity, Money amount)
    {
        m_db.exec(QStringLiteral("insert into out_stock_booking(out_s_no, BookNo, Profile, Counter, Good_no, "
                                 "[Position], Quantity, Amount) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {m_billNo, m_next++, m_profile, column, goodNo, site, quantity, QVariant::fromValue(amount)});
    }

    Connection &m_db;
    QString m_billNo;
    QString m_profile;
    int m_next = 0;
};

// One change on one row, in place. The key is the goods code, or the
// customer's code for his totals; a slip quantity is the customer's of the goods.
int apply(Connection &db, const Change &c, const QString &key, const QString &site, const QString &customer = QString())
{
    const QString column = QLatin1String(c.counter->column);
    switch (c.counter->target) {
    case Target::GoodsCounter:
        return db.exec(QStringLiteral("update GoodsCheck set %1 = coalesce(%1, 0) + ? where Good_no = ? and [Position] = ?")
                           .arg(column),
                       {c.value(), key, site});
    case Target::GoodsItem:
        return db.exec(QStringLiteral("update good_master set %1 = coalesce(%1, 0) + ? where good_no = ?").arg(column),
                       {c.value(), key});
    case Target::Customer:
        return db.exec(QStringLiteral("update customer_master set %1 = coalesce(%1, 0) + ? where cust_no = ?").arg(column),
                       {c.value(), key});
    case Target::SlipQuantity:
        return db.exec(QStringLiteral("update CustomerSign set %1 = coalesce(%1, 0) + ? where CustomerNo = ? and GoodsNo = ?")
                           .arg(column),
                       {c.value(), customer, key});
    }
    return 0;
}

QString missingRow(const Counter &c, const QString &billNo, const QString &key, const QString &site)
{
    switch (c.target) {
    case Target::GoodsCounter:
        return QStringLiteral("单据 %1 无法记帐：商品 %2 在 %3 没有库存记录").arg(billNo, key, site);
    case Target::GoodsItem:
        return QStringLiteral("单据 %1 无法记帐：商品 %2 不存在").arg(billNo, key);
    case Target::Customer:
        break;
    case Target::SlipQuantity:
        return QStringLiteral("单据 %1 无法记帐：客户的商品 %2 没有签单记录").arg(billNo, key);
    }
    return QStringLiteral("单据 %1 无法记帐：客户 %2 不存在").arg(billNo, key);
}

// Refuses a bill that takes more of a goods item off the open quantity of its
// customer's slips than they leave open: a settlement's lines settle it, a
// slip's void takes its lines back. Called with the customer and the goods
// held, before anything changes.
void refuseBeyondOpen(Connection &db, const QString &billNo, bool settlement)
{
    // A settlement of goods never signed for settles more than is open; a
    // slip row that is gone has nothing to take back.
    Dataset over(&db);
    over.open(QStringLiteral("select i.out_s_good_no as good, sum(i.out_s_num) as taken, "
                             "coalesce(max(s.UnCheckSignNum), 0) as leftopen from out_stock o "
                             "join out_stock_item i on i.out_s_no = o.out_s_no %1 join CustomerSign s "
                             "on s.CustomerNo = o.out_s_cust_no and s.GoodsNo = i.out_s_good_no where o.out_s_no = ? "
                             "group by i.out_s_good_no having sum(i.out_s_num) > coalesce(max(s.UnCheckSignNum), 0) + 0.0005 "
                             "order by i.out_s_good_no")
                  .arg(settlement ? QStringLiteral("left") : QString()),
              {billNo});
    if (over.isEmpty())
        return;
    const QString good = over.asString(QStringLiteral("good"));
    const QString taken = QString::number(over.asFloat(QStringLiteral("taken")));
    const QString open = QString::number(over.asFloat(QStringLiteral("leftopen")));
    if (settlement)
        throw BillBooking::Refused(
            QStringLiteral("商品 %1 的结帐数量 %2 超过未结数量 %3，不能结帐！").arg(good, taken, open));
    throw BillBooking::SlipSettled(billNo, good, over.asFloat(QStringLiteral("leftopen")),
                                   over.asFloat(QStringLiteral("taken")));
}

Change negated(Change c)
{
    c.amount = -c.amount;
    c.quantity = -c.quantity;
    return c;
}

// The bill's entries beyond the one definition, by the profile: the
// point-of-sale goods stock and account, and the slips' open quantities.
// Only rows that exist get an entry, each looked up apart as the entries'
// counter rows are (BookingRebuild::record).
void recordExtras(Connection &db, const QString &billNo, BookingProfile profile)
{
    const QString next = QStringLiteral("(select max(k.BookNo) from out_stock_booking k where k.out_s_no = ?)");
    const QString lines = QStringLiteral(
        "select i.out_s_no as no, i.out_s_good_no as good, i.out_s_num as qty, i.out_s_item_no as ord, "
        "o.out_s_cust_no as cust from out_stock o join out_stock_item i on i.out_s_no = o.out_s_no "
        "where o.out_s_no = ? and i.out_s_num <> 0");
    const auto perLine = [&](const char *column, const char *quantity, const QString &exists) {
        db.exec(QStringLiteral("insert into out_stock_booking(out_s_no, BookNo, Profile, Counter, Good_no, Quantity, "
                               "Amount) select e.no, %1 + row_number() over (order by e.good, e.ord), ?, ?, e.good, "
                               "%2, 0 from (%3) e where %4")
                    .arg(next, QLatin1String(quantity), lines, exists),
                {billNo, BillBooking::profileName(profile), QLatin1String(column), billNo});
    };
    switch (profile) {
    case BookingProfile::PointOfSale:
        // The point-of-sale account follows every customer, the walk-in included.
        db.exec(QStringLiteral("insert into out_stock_booking(out_s_no, BookNo, Profile, Counter, Quantity, Amount) "
                               "select o.out_s_no, %1 + 1, ?, ?, 0, round(o.out_s_unpaid, 2) from out_stock o "
                               "where o.out_s_no = ? and round(o.out_s_unpaid, 2) <> 0 and exists "
                               "(select 1 from customer_master c where c.cust_no = o.out_s_cust_no limit 1 offset 0)")
                    .arg(next),
                {billNo, BillBooking::profileName(profile), QStringLiteral("cust_accounts"), billNo});
        perLine("good_stock", "-e.qty",
                QStringLiteral("exists (select 1 from good_master g where g.good_no = e.good limit 1 offset 0)"));
        break;
    case BookingProfile::Slip:
        perLine("SignNum", "e.qty", QStringLiteral("1 = 1"));
        perLine("UnCheckSignNum", "e.qty", QStringLiteral("1 = 1"));
        break;
    case BookingProfile::SlipSettlement:
        // What a settlement settles moves from the open to the settled
        // quantity of the customer's slips of the goods.
        for (const char *column : {"CheckSignNum", "UnCheckSignNum"})
            perLine(column, column[0] == 'C' ? "e.qty" : "-e.qty",
                    QStringLiteral("exists (select 1 from CustomerSign s where s.CustomerNo = e.cust "
                                   "and s.GoodsNo = e.good limit 1 offset 0)"));
        break;
    default:
        break;
    }
}

// The slip lists its goods on the customer's open quantities, a line of no
// quantity too. A row another counter makes at this moment is no failure:
// both slips then add in place. Called once the customer and the goods are
// locked, so two slips of one customer never make their rows in turn.
void addSlipRows(Connection &db, const QString &billNo)
{
    db.exec(QStringLiteral("insert into CustomerSign(CustomerNo, GoodsNo, SignNum, UnCheckSignNum) "
                           "select distinct o.out_s_cust_no, i.out_s_good_no, 0, 0 from out_stock o "
                           "join out_stock_item i on i.out_s_no = o.out_s_no where o.out_s_no = ? "
                           "on conflict (CustomerNo, GoodsNo) do nothing"),
            {billNo});
}

// Every save takes its locks in one order: the number prefix (the numbering
// holds it), then the customers by code, then the goods by code, then the
// kept sums. The kept sums (the goods ledger's month and year rows, the
// customers' bill and month sums) change at the commit, by triggers, in the order the
// lines and bills were written; a save that holds its customers and goods
// before then has no other save between it and those rows, whatever order
// its lines are in. A goods item is held on its master row, which every
// booking of it passes (its counters and stock, a slip's quantities, the
// ledger's sums of any site), a customer on his. The embedded engine writes
// one save at a time: nothing to order there.
void holdInOrder(Connection &db, QStringList customers, QStringList goods)
{
    if (db.engine() != Engine::Postgres)
        return;
    for (QStringList *keys : {&customers, &goods}) {
        keys->removeAll(QString());
        std::sort(keys->begin(), keys->end());
        keys->erase(std::unique(keys->begin(), keys->end()), keys->end());
    }
    for (const QString &c : customers)
        db.scalar(QStringLiteral("select cust_no from customer_master where cust_no = ? for no key update"), {c});
    for (const QString &g : goods)
        db.scalar(QStringLiteral("select good_no from good_master where good_no = ? for no key update"), {g});
}

}

void BillBooking::lockInOrder(Connection &db, const QString &billNo, const QStringList &moreGoods)
{
    QVariantList params{billNo};
    QStringList marks;
    for (const Counter &c : Counters)
        if (c.target == Target::Customer) {
            params << QLatin1String(c.column);
            marks << QStringLiteral("?");
        }
    QStringList customers =
        Dataset::firstColumn(db, QStringLiteral("select coalesce(b.Cust_no, o.out_s_cust_no) from out_stock_booking b "
                                  "join out_stock o on o.out_s_no = b.out_s_no where b.out_s_no = ? and b.Counter in (%1)")
                       .arg(marks.join(QStringLiteral(", "))),
               params);
    const QString named =
        db.scalar(QStringLiteral("select out_s_cust_no from out_stock where out_s_no = ?"), {billNo}).toString();
    if (!CustomerCodes::isWalkIn(named))
        customers << named;
    const QStringList goods =
        Dataset::firstColumn(db, QStringLiteral("select out_s_good_no from out_stock_item where out_s_no = ? union "
                                  "select Good_no from out_stock_booking where out_s_no = ?"),
               {billNo, billNo})
        + moreGoods;
    holdInOrder(db, customers, goods);
}

namespace {

// Why a customer's totals were left unchanged: the customer is gone (no
// failure when taking back), or a total would pass what an amount holds.
void refuseTotals(Connection &db, const QString &billNo, const QString &customer,
                  const QList<std::pair<const Counter *, Money>> &changes, bool booking)
{
    Dataset row(&db);
    row.open(QStringLiteral("select * from customer_master where cust_no = ?"), {customer});
    if (row.isEmpty()) {
        if (booking)
            throw DbError(QStringLiteral("单据 %1 无法记帐：客户 %2 不存在").arg(billNo, customer));
        return;
    }
    for (const auto &[c, amount] : changes) {
        const QString column = QLatin1String(c->column);
        if ((row.asMoney(column) + amount).inRange())
            continue;
        throw BillBooking::Refused(
            QStringLiteral("金额超出可记录的范围：客户 %1 的%2").arg(customer, totalName(column)));
    }
    throw DbError(QStringLiteral("单据 %1 无法记帐：客户 %2 的累计金额未能更新").arg(billNo, customer));
}

// Applies the bill's record to the rows it names, added (sign 1) or taken
// back (-1). Every save and void goes in one order: the customers, then the
// goods by code and line (their counters, their stock, the slips' open
// quantities), so two of them never wait for each other. A customer's
// changes are one statement. Customer changes go to the customer the bill
// names now, or the one the entry names (a card holder's points). Booking
// throws DbError when a row an entry names is gone; taking back passes over
// it: a row that is gone holds nothing to take back.
void applyRecord(Connection &db, const QString &billNo, double sign)
{
    Dataset entries(&db);
    entries.open(QStringLiteral("select b.Counter, b.Good_no, b.[Position], b.Quantity, b.Amount, b.Cust_no "
                                "from out_stock_booking b left join out_stock o on o.out_s_no = b.out_s_no "
                                "where b.out_s_no = ? and coalesce(b.Counter, '') <> '' "
                                "order by case when coalesce(b.Good_no, '') = '' then 0 else 1 end, "
                                "coalesce(b.Cust_no, o.out_s_cust_no, ''), b.Good_no, "
                                "case b.Counter when 'good_stock' then 1 when 'SignNum' then 2 "
                                "when 'CheckSignNum' then 2 when 'UnCheckSignNum' then 3 else 0 end, b.BookNo"),
                 {billNo});
    if (entries.isEmpty())
        return;
    QString billCustomer;
    bool customerRead = false;
    const auto customerOfBill = [&]() -> const QString & {
        if (!customerRead) {
            const QVariant c =
                db.scalar(QStringLiteral("select out_s_cust_no from out_stock where out_s_no = ?"), {billNo});
            if (!c.isValid())
                throw DbError(QStringLiteral("单据 %1 不存在，无法记帐").arg(billNo));
            billCustomer = c.toString();
            customerRead = true;
        }
        return billCustomer;
    };

    // A customer's entries gathered into one statement. It changes his row
    // only while every money total stays within what an amount holds; when
    // it changes nothing, the row is read to tell why.
    QString customer;
    QStringList sets;
    QStringList bounds;
    QVariantList values;
    QVariantList boundValues;
    QList<std::pair<const Counter *, Money>> moneyChanges;
    const auto flush = [&] {
        if (sets.isEmpty())
            return;
        const QString where = bounds.isEmpty() ? QString() : QStringLiteral(" and ") + bounds.join(QStringLiteral(" and "));
        if (db.exec(QStringLiteral("update customer_master set %1 where cust_no = ?%2")
                        .arg(sets.join(QStringLiteral(", ")), where),
                    values + QVariantList{customer} + boundValues)
            == 0)
            refuseTotals(db, billNo, customer, moneyChanges, sign > 0);
        sets.clear();
        bounds.clear();
        values.clear();
        boundValues.clear();
        moneyChanges.clear();
    };
    for (entries.first(); !entries.eof(); entries.next()) {
        const QString column = entries.asString(QStringLiteral("Counter"));
        const Counter *c = findCounter(column);
        if (!c)
            throw DbError(QStringLiteral("单据 %1 的记帐项 %2 无法识别").arg(billNo, column));
        Change booked{c, entries.asMoney(QStringLiteral("Amount")),
                      entries.isNull(QStringLiteral("Quantity")) ? 0.0 : entries.asFloat(QStringLiteral("Quantity"))};
        if (sign < 0)
            booked = negated(booked);
        const QString holder = entries.asString(QStringLiteral("Cust_no"));
        const bool ofCustomer = c->target == Target::Customer || c->target == Target::SlipQuantity;
        const QString owner = !ofCustomer ? QString() : holder.isEmpty() ? customerOfBill() : holder;
        if (c->target == Target::Customer) {
            if (owner != customer)
                flush();
            customer = owner;
            sets << QStringLiteral("%1 = coalesce(%1, 0) + ?").arg(QLatin1String(c->column));
            values << booked.value();
            if (c->money) {
                bounds << QStringLiteral("abs(round(coalesce(%1, 0) + ?, 4)) <= ?").arg(QLatin1String(c->column));
                boundValues << booked.value() << QVariant::fromValue(Money::fromUnits(Money::Limit));
                moneyChanges.append({c, booked.amount});
            }
            continue;
        }
        flush();
        const QString key = entries.asString(QStringLiteral("Good_no"));
        const QString site = entries.asString(QStringLiteral("Position"));
        if (apply(db, booked, key, site, owner) == 0 && sign > 0)
            throw DbError(missingRow(*c, billNo, key, site));
    }
    flush();
}

}

BillBooking::SlipSettled::SlipSettled(const QString &slip, const QString &good, double open, double taken)
    : Refused(QStringLiteral("签单 %1 的商品 %2 已经结帐，未结数量 %3 少于签单数量 %4，不能退单！\n"
                             "请先退掉该商品的签单结帐单据。")
                  .arg(slip, good, QString::number(open), QString::number(taken))),
      slip(slip), good(good), open(open), taken(taken)
{
}

QString BillBooking::profileName(BookingProfile profile)
{
    switch (profile) {
    case BookingProfile::Nothing: return QStringLiteral("Nothing");
    case BookingProfile::Sale: return QStringLiteral("Sale");
    case BookingProfile::Totals: return QStringLiteral("Totals");
    case BookingProfile::MoneyIn: return QStringLiteral("MoneyIn");
    case BookingProfile::Stock: return QStringLiteral("Stock");
    case BookingProfile::Slip: return QStringLiteral("Slip");
    case BookingProfile::SlipSettlement: return QStringLiteral("SlipSettlement");
    case BookingProfile::Spoiled: return QStringLiteral("Spoiled");
    case BookingProfile::Workshop: return QStringLiteral("Workshop");
    case BookingProfile::PointOfSale: return QStringLiteral("PointOfSale");
    case BookingProfile::Received: return QStringLiteral("Received");
    }
    return {};
}

BookingProfile BillBooking::profileOf(const QString &name)
{
    for (BookingProfile p : {BookingProfile::Nothing, BookingProfile::Sale, BookingProfile::Totals,
                             BookingProfile::MoneyIn, BookingProfile::Stock, BookingProfile::Slip,
                             BookingProfile::SlipSettlement, BookingProfile::Spoiled, BookingProfile::Workshop,
                             BookingProfile::PointOfSale, BookingProfile::Received})
        if (profileName(p) == name)
            return p;
    return BookingProfile::Nothing;   // the rebuild's own entries
}

void BillBooking::book(Connection &db, const QString &billNo, BookingProfile profile)
{
    if (profile == BookingProfile::Received)
        throw DbError(QStringLiteral("单据 %1 不能按入库记帐").arg(billNo));   // bills never raise the received counter
    Transaction tx(db);
    if (!db.scalar(QStringLiteral("select out_s_no from out_stock where out_s_no = ?"), {billNo}).isValid())
        throw DbError(QStringLiteral("单据 %1 不存在，无法记帐").arg(billNo));
    if (!bookedProfile(db, billNo).isEmpty())
        throw DbError(QStringLiteral("单据 %1 已经记帐").arg(billNo));
    // Entry 0 names the profile; the bill's share of the one definition
    // follows, on counter rows made first, then what the profile books
    // besides; then the rows change. Entry 0 names no customer: the lock
    // holds the one the bill names, whom every entry of a booking names.
    Recorder(db, billNo, profileName(profile));
    lockInOrder(db, billNo);
    if (profile == BookingProfile::SlipSettlement)
        refuseBeyondOpen(db, billNo, true);
    BookingRebuild::addCounterRows(db, QStringLiteral("o.out_s_no = ?"), {billNo}, true);
    BookingRebuild::record(db, QStringLiteral("o.out_s_no = ?"), {billNo}, profileName(profile), true);
    recordExtras(db, billNo, profile);
    if (profile == BookingProfile::Slip)
        addSlipRows(db, billNo);
    applyRecord(db, billNo, 1);
    tx.commit();
}

void BillBooking::rebook(Connection &db, const QString &billNo)
{
    Transaction tx(db);
    const QString profile = bookedProfile(db, billNo);
    if (profile.isEmpty())
        throw DbError(QStringLiteral("单据 %1 没有记帐，无法重新记帐").arg(billNo));
    unbook(db, billNo);
    book(db, billNo, profileOf(profile));
    tx.commit();
}

namespace {

bool takeBack(Connection &db, const QString &billNo, bool refuseOverdrawnSlips)
{
    Transaction tx(db);
    // The record is written first, before any counter: a totals rebuild
    // holding the records waits for this save or this save for it, never both.
    // The bill's own ledger rows change with the void, so its goods are held
    // also when nothing was booked.
    const bool booked = db.exec(QStringLiteral("update out_stock_booking set BookNo = BookNo where out_s_no = ? "
                                               "and BookNo = 0"),
                                {billNo})
        > 0;
    BillBooking::lockInOrder(db, billNo);
    if (!booked) {
        // Nothing to take back is no failure of the caller's transaction.
        tx.commit();
        return false;
    }
    if (refuseOverdrawnSlips && BillBooking::bookedProfile(db, billNo) == BillBooking::profileName(BookingProfile::Slip))
        refuseBeyondOpen(db, billNo, false);
    applyRecord(db, billNo, -1);
    db.exec(QStringLiteral("delete from out_stock_booking where out_s_no = ?"), {billNo});
    tx.commit();
    return true;
}

}

bool BillBooking::unbook(Connection &db, const QString &billNo)
{
    return takeBack(db, billNo, true);
}

bool BillBooking::forget(Connection &db, const QString &billNo)
{
    return takeBack(db, billNo, false);
}

void BillBooking::forgetBookedOn(Connection &db, const QString &table)
{
    struct Rows
    {
        const char *table;
        Target target;
    };
    constexpr Rows cleared[] = {{"customer_master", Target::Customer},
                                {"good_master", Target::GoodsItem},
                                {"CustomerSign", Target::SlipQuantity}};
    for (const Rows &rows : cleared) {
        if (table.compare(QLatin1String(rows.table), Qt::CaseInsensitive) != 0)
            continue;
        QStringList marks;
        QVariantList params;
        for (const Counter &c : Counters)
            if (c.target == rows.target) {
                marks << QStringLiteral("?");
                params << QLatin1String(c.column);
            }
        QString sql = QStringLiteral("delete from out_stock_booking where Counter in (%1)").arg(marks.join(QStringLiteral(", ")));
        if (rows.target == Target::Customer) {
            sql += QStringLiteral(" and coalesce(Cust_no, (select o.out_s_cust_no from out_stock o "
                                  "where o.out_s_no = out_stock_booking.out_s_no), '') <> ?");
            params << CustomerCodes::walkIn();
        }
        db.exec(sql, params);
    }
}

void BillBooking::bookLines(Connection &db, const QString &docNo, BookingProfile profile, const QString &site,
                            const QList<BookedLine> &lines)
{
    if (profile != BookingProfile::Received)
        throw DbError(QStringLiteral("单据 %1 的明细不能按 %2 记帐").arg(docNo, profileName(profile)));
    Transaction tx(db);
    // The record is keyed by the number alone: a receipt sharing a bill's
    // number would take back the bill's bookings with its own.
    if (db.scalar(QStringLiteral("select count(*) from out_stock where out_s_no = ?"), {docNo}).toInt() > 0
        || !bookedProfile(db, docNo).isEmpty())
        throw DbError(QStringLiteral("单据 %1 已经记帐").arg(docNo));
    Recorder record(db, docNo, profileName(profile));
    QStringList goods;
    for (const BookedLine &l : lines)
        goods << l.goodNo;
    holdInOrder(db, {}, goods);
    for (const BookedLine &l : lines)
        if (l.quantity != 0)
            GoodsCheckSql::addRow(db, l.goodNo, site);
    QList<int> order(lines.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&lines](int a, int b) { return lines[a].goodNo < lines[b].goodNo; });
    const Counter &c = counter("InNum");
    for (int i : order) {
        const Change line{&c, {}, lines[i].quantity};
        if (line.isZero())
            continue;
        if (apply(db, line, lines[i].goodNo, site) > 0)
            record.add(line, lines[i].goodNo, site);
    }
    tx.commit();
}

void BillBooking::bookLine(Connection &db, const QString &billNo, BookingProfile profile, const QString &goodNo,
                           double quantity)
{
    const char *column = nullptr;
    double sign = 1;
    switch (profile) {
    case BookingProfile::Sale:
    case BookingProfile::Stock: column = "PosNum"; break;
    case BookingProfile::Spoiled: column = "BadNum"; break;
    case BookingProfile::Workshop: column = "WorkShopNum"; break;
    case BookingProfile::PointOfSale: column = "good_stock"; sign = -1; break;
    case BookingProfile::Nothing:
    case BookingProfile::Totals:
    case BookingProfile::MoneyIn: return;
    case BookingProfile::Received:
        // Bills never raise the received counter.
        throw DbError(QStringLiteral("单据 %1 不能按入库记帐").arg(billNo));
    case BookingProfile::Slip:
    case BookingProfile::SlipSettlement:
        // A stored slip or its settlement is never changed: its quantities are booked with it.
        throw DbError(QStringLiteral("单据 %1 是签单，不能追加明细记帐").arg(billNo));
    }
    Transaction tx(db);
    Dataset header(&db);
    header.open(QStringLiteral("select [Position] from out_stock where out_s_no = ?"), {billNo});
    if (header.isEmpty())
        throw DbError(QStringLiteral("单据 %1 不存在，无法记帐").arg(billNo));
    const QString site = header.asString(QStringLiteral("Position"));
    lockInOrder(db, billNo, {goodNo});
    const Change line{&counter(column), {}, sign * quantity};
    if (line.counter->target == Target::GoodsCounter && !line.isZero())
        GoodsCheckSql::addRow(db, goodNo, site);
    // As book(): goods the shop does not have change nothing and record nothing.
    if (!line.isZero() && apply(db, line, goodNo, site) > 0) {
        const int next = db.scalar(QStringLiteral("select coalesce(max(BookNo), -1) + 1 from out_stock_booking "
                                                  "where out_s_no = ?"),
                                   {billNo})
                             .toInt();
        Recorder record(db, billNo, profileName(profile), next);
        record.add(line, goodNo, line.counter->target == Target::GoodsCounter ? site : QString());
    }
    tx.commit();
}

QString BillBooking::bookedProfile(Connection &db, const QString &billNo)
{
    return db.scalar(QStringLiteral("select Profile from out_stock_booking where out_s_no = ? and BookNo = 0"), {billNo})
        .toString();
}
