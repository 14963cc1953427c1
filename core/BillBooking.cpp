#include "BillBooking.h"

#include <QList>
#include <algorithm>
#include <numeric>

#include "CustomerCodes.h"
#include "OutStockSql.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Schema.h"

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
};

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

Change change(const char *column, Money amount) { return {&counter(column), amount, 0}; }
Change change(const char *column, double quantity) { return {&counter(column), {}, quantity}; }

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
        return QStringLiteral("单据 %1 无法冲回记帐：商品 %2 在 %3 没有库存记录").arg(billNo, key, site);
    case Target::GoodsItem:
        return QStringLiteral("单据 %1 无法冲回记帐：商品 %2 不存在").arg(billNo, key);
    case Target::Customer:
        break;
    case Target::SlipQuantity:
        return QStringLiteral("单据 %1 无法冲回记帐：客户的商品 %2 没有签单记录").arg(billNo, key);
    }
    return QStringLiteral("单据 %1 无法冲回记帐：客户 %2 不存在").arg(billNo, key);
}

Change negated(Change c)
{
    c.amount = -c.amount;
    c.quantity = -c.quantity;
    return c;
}

struct Bill
{
    QString no;
    QString customer;
    QString site;
    Money amount, thisPaid, freePaid, unpaid;
};

// A slip line on the customer's open quantities of the goods. The row is made
// when the customer has none yet; one that another counter makes at that moment
// is no failure, and both slips then add in place, so neither is lost. A
// line of no quantity still makes the row, as the slip lists the goods.
void bookSlipQuantity(Connection &db, Recorder &record, const QString &customer, const QString &goodNo, double quantity)
{
    const QString add = QStringLiteral("update CustomerSign set SignNum = coalesce(SignNum, 0) + ?, "
                                       "UnCheckSignNum = coalesce(UnCheckSignNum, 0) + ? where CustomerNo = ? and GoodsNo = ?");
    const QVariantList params{quantity, quantity, customer, goodNo};
    if (db.exec(add, params) == 0) {
        db.exec(QStringLiteral("insert into CustomerSign(CustomerNo, GoodsNo, SignNum, UnCheckSignNum) values (?, ?, 0, 0) "
                               "on conflict (CustomerNo, GoodsNo) do nothing"),
                {customer, goodNo});
        db.exec(add, params);
    }
    if (quantity == 0)
        return;
    record.add(change("SignNum", quantity), goodNo);
    record.add(change("UnCheckSignNum", quantity), goodNo);
}

// A slip's lines book the customer's open quantity of each goods item right
// after its counter, so a void, which goes goods by goods, takes the locks in
// the same order.
void bookBillLines(Connection &db, Recorder &record, const Bill &bill, const char *column, double sign, bool slip = false)
{
    const Counter &c = counter(column);
    Dataset lines(&db);
    // Goods code first, then line: every save and void takes the row locks of
    // the counters in this one order, so two of them never wait for each other.
    lines.open(QStringLiteral("select out_s_good_no, out_s_num from out_stock_item where out_s_no = ? "
                              "order by out_s_good_no, ")
                   + OutStockSql::lineOrder(),
               {bill.no});
    for (lines.first(); !lines.eof(); lines.next()) {
        const double quantity = lines.isNull(QStringLiteral("out_s_num")) ? 0.0 : lines.asFloat(QStringLiteral("out_s_num"));
        const QString goodNo = lines.asString(QStringLiteral("out_s_good_no"));
        const Change line{&c, {}, sign * quantity};
        if (!line.isZero() && apply(db, line, goodNo, bill.site) > 0)
            record.add(line, goodNo, c.target == Target::GoodsCounter ? bill.site : QString());
        if (slip)
            bookSlipQuantity(db, record, bill.customer, goodNo, quantity);
    }
}

// The customer's columns change in one statement, as one booking.
void bookCustomer(Connection &db, Recorder &record, const QString &customer, const QList<Change> &changes)
{
    QStringList sets;
    QVariantList params;
    QList<Change> made;
    for (Change c : changes) {
        // Rounded to the column's decimals before it is added and recorded,
        // so both engines book the same and a void takes back exactly that.
        if (c.counter->money)
            c.amount = Schema::instance()
                           .stored(QStringLiteral("customer_master"), QLatin1String(c.counter->column),
                                   QVariant::fromValue(c.amount))
                           .value<Money>();
        if (c.isZero())
            continue;
        sets << QStringLiteral("%1 = coalesce(%1, 0) + ?").arg(QLatin1String(c.counter->column));
        params << c.value();
        made << c;
    }
    if (made.isEmpty())
        return;
    params << customer;
    if (db.exec(QStringLiteral("update customer_master set %1 where cust_no = ?").arg(sets.join(QStringLiteral(", "))),
                params)
        == 0)
        return;
    for (const Change &c : made)
        record.add(c);
}

void bookTotals(Connection &db, Recorder &record, const Bill &bill, double points)
{
    if (!CustomerCodes::collectsTotals(bill.customer))
        return;
    bookCustomer(db, record, bill.customer,
                 {change("ConsumeAmount", bill.amount), change("PaidAmount", bill.thisPaid),
                  change("FreeAmount", bill.freePaid), change("LeftAmount", -bill.unpaid),
                  change("GetScore", points), change("LeftScore", points)});
}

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
    case BookingProfile::Spoiled: return QStringLiteral("Spoiled");
    case BookingProfile::Workshop: return QStringLiteral("Workshop");
    case BookingProfile::PointOfSale: return QStringLiteral("PointOfSale");
    case BookingProfile::Received: return QStringLiteral("Received");
    }
    return {};
}

void BillBooking::book(Connection &db, const QString &billNo, BookingProfile profile, double points)
{
    Transaction tx(db);
    Dataset header(&db);
    header.open(QStringLiteral("select out_s_cust_no, [Position], out_s_amount, out_s_thispaid, out_s_freepaid, "
                               "out_s_unpaid from out_stock where out_s_no = ?"),
                {billNo});
    if (header.isEmpty())
        throw DbError(QStringLiteral("单据 %1 不存在，无法记帐").arg(billNo));
    if (!bookedProfile(db, billNo).isEmpty())
        throw DbError(QStringLiteral("单据 %1 已经记帐").arg(billNo));
    const Bill bill{billNo,
                    header.asString(QStringLiteral("out_s_cust_no")),
                    header.asString(QStringLiteral("Position")),
                    header.asMoney(QStringLiteral("out_s_amount")),
                    header.asMoney(QStringLiteral("out_s_thispaid")),
                    header.asMoney(QStringLiteral("out_s_freepaid")),
                    header.asMoney(QStringLiteral("out_s_unpaid"))};

    Recorder record(db, billNo, profileName(profile));
    switch (profile) {
    case BookingProfile::Nothing:
        break;
    case BookingProfile::Sale:
        bookBillLines(db, record, bill, "PosNum", 1);
        bookTotals(db, record, bill, points);
        break;
    case BookingProfile::Totals:
        bookTotals(db, record, bill, 0);
        break;
    case BookingProfile::MoneyIn:
        if (CustomerCodes::collectsTotals(bill.customer))
            bookCustomer(db, record, bill.customer,
                         {change("PaidAmount", bill.thisPaid), change("LeftAmount", bill.thisPaid)});
        break;
    case BookingProfile::Stock:
        bookBillLines(db, record, bill, "PosNum", 1);
        break;
    case BookingProfile::Slip:
        bookBillLines(db, record, bill, "PosNum", 1, true);
        break;
    case BookingProfile::Spoiled:
        bookBillLines(db, record, bill, "BadNum", 1);
        break;
    case BookingProfile::Workshop:
        bookBillLines(db, record, bill, "WorkShopNum", 1);
        break;
    case BookingProfile::PointOfSale:
        // The point-of-sale account follows every customer, the walk-in included.
        bookBillLines(db, record, bill, "good_stock", -1);
        bookCustomer(db, record, bill.customer, {change("cust_accounts", bill.unpaid)});
        break;
    case BookingProfile::Received:
        // Bills never raise the received counter.
        throw DbError(QStringLiteral("单据 %1 不能按入库记帐").arg(billNo));
    }
    tx.commit();
}

void BillBooking::bookSettlement(Connection &db, const QString &billNo, Money paid, Money waived, Money unpaid)
{
    Transaction tx(db);
    const QString customer =
        db.scalar(QStringLiteral("select out_s_cust_no from out_stock where out_s_no = ?"), {billNo}).toString();
    const QString profile = bookedProfile(db, billNo);
    if (profile.isEmpty())
        throw DbError(QStringLiteral("单据 %1 没有记帐，无法结帐记帐").arg(billNo));
    if (CustomerCodes::collectsTotals(customer)) {
        const int next =
            db.scalar(QStringLiteral("select max(BookNo) from out_stock_booking where out_s_no = ?"), {billNo}).toInt() + 1;
        Recorder record(db, billNo, profile, next);
        bookCustomer(db, record, customer,
                     {change("PaidAmount", paid), change("FreeAmount", waived), change("LeftAmount", -unpaid)});
    }
    tx.commit();
}

bool BillBooking::unbook(Connection &db, const QString &billNo)
{
    Transaction tx(db);
    Dataset entries(&db);
    // The order of book(): the goods by code and line, then the customer.
    entries.open(QStringLiteral("select Counter, Good_no, [Position], Quantity, Amount, Cust_no from out_stock_booking "
                                "where out_s_no = ? "
                                "order by case when coalesce(Good_no, '') = '' then 1 else 0 end, Good_no, BookNo"),
                 {billNo});
    if (entries.isEmpty()) {
        // Nothing to take back is no failure of the caller's transaction.
        tx.commit();
        return false;
    }
    // Only a bill's customer bookings need its header; a receipt has none.
    QString customer;
    bool customerRead = false;
    const auto customerOfBill = [&]() -> const QString & {
        if (!customerRead) {
            Dataset header(&db);
            header.open(QStringLiteral("select out_s_cust_no from out_stock where out_s_no = ?"), {billNo});
            if (header.isEmpty())
                throw DbError(QStringLiteral("单据 %1 不存在，无法冲回记帐").arg(billNo));
            customer = header.asString(QStringLiteral("out_s_cust_no"));
            customerRead = true;
        }
        return customer;
    };

    for (entries.first(); !entries.eof(); entries.next()) {
        const QString column = entries.asString(QStringLiteral("Counter"));
        if (column.isEmpty())
            continue;   // the profile entry
        const Counter *c = findCounter(column);
        if (!c)
            throw DbError(QStringLiteral("单据 %1 的记帐项 %2 无法识别").arg(billNo, column));
        const Change booked{c, entries.asMoney(QStringLiteral("Amount")),
                            entries.isNull(QStringLiteral("Quantity")) ? 0.0 : entries.asFloat(QStringLiteral("Quantity"))};
        const QString holder = entries.asString(QStringLiteral("Cust_no"));
        const bool ofCustomer = c->target == Target::Customer || c->target == Target::SlipQuantity;
        const QString customer = !ofCustomer ? QString() : holder.isEmpty() ? customerOfBill() : holder;
        const QString key = c->target == Target::Customer ? customer : entries.asString(QStringLiteral("Good_no"));
        const QString site = entries.asString(QStringLiteral("Position"));
        // A row that is gone would keep what the bill booked for ever.
        if (apply(db, negated(booked), key, site, customer) == 0)
            throw DbError(missingRow(*c, billNo, key, site));
    }
    db.exec(QStringLiteral("delete from out_stock_booking where out_s_no = ?"), {billNo});
    tx.commit();
    return true;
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
        // A stored slip is never changed: its quantities are booked with it.
        throw DbError(QStringLiteral("单据 %1 是签单，不能追加明细记帐").arg(billNo));
    }
    Transaction tx(db);
    Dataset header(&db);
    header.open(QStringLiteral("select [Position] from out_stock where out_s_no = ?"), {billNo});
    if (header.isEmpty())
        throw DbError(QStringLiteral("单据 %1 不存在，无法记帐").arg(billNo));
    const QString site = header.asString(QStringLiteral("Position"));
    const Change line{&counter(column), {}, sign * quantity};
    // As book(): a goods item without a counter row changes nothing and records nothing.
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
