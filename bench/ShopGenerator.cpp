/*
 * Fills an empty database with years of made-up trade that agrees with itself: bills, their lines,
 * their booking records, and the goods, customers and cards they name. Days are played in order,
 * and each bill adds to sums in memory as it writes its booking rows; goods and customers are
 * written after the last bill, carrying those sums. Film jobs and deposits wait in queues until a
 * later bill collects them. Random draws come from seeded generators in a fixed order, so adding,
 * dropping or moving a draw changes the bills that follow it.
 */
#include "ShopGenerator.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <array>
#include <optional>
#include <cmath>
#include <deque>
#include <map>
#include <tuple>
#include <random>
#include <vector>

#include "BatchInsert.h"
#include "core/CustomerCodes.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Money.h"
#include "membership/PointsFormula.h"
#include "platform/db/Schema.h"

// An explicit count wins; otherwise 200,000 bills a year, so half a year gives 100,000. At least
// one bill is made however short the time.
qint64 ShopOptions::billCount() const
{
    return bills > 0 ? bills : std::max<qint64>(1, std::llround(years * 200000));
}

// Without an explicit count there are 5,000 members a year but no fewer than 200: a hundredth of a
// year would give 50 and is raised to 200.
int ShopOptions::customerCount() const
{
    return customers > 0 ? customers : std::max(200, int(std::lround(years * 5000)));
}

QString BenchSites::computer(int site) { return QStringLiteral("BENCH%1").arg(site + 1); }
// One letter per site, from A for site 0, which is why the generator takes no more than 26 sites.
// It begins the bill numbers of that site and so keeps two sites' numbers apart.
QString BenchSites::head(int site) { return QString(QChar(u'A' + site)); }
QString BenchSites::position(int site) { return QStringLiteral("门市%1").arg(site + 1); }
// These three codes are those of member 0, of his card and of goods item 0. They must stay in step
// with customerCode, cardNo and goodCode, as the extra bills and lines are steered to index 0.
QString BenchShapes::company() { return QStringLiteral("M0000001"); }
QString BenchShapes::companyCard() { return QStringLiteral("K0000001"); }
QString BenchShapes::busyItem() { return QStringLiteral("P00001"); }

namespace {

// FilmPickup continues an open Film bill and Pickup an open Prepaid one; the other kinds stand
// alone. The kind decides whether a bill has lines, how it is paid and under which profile it is
// booked.
enum class Kind { Direct, PointOfSale, TopUp, Film, FilmPickup, Prepaid, Pickup };

// Shares of the counter's day, in per mille. A pick-up comes a little more
// often than the job it collects, so jobs are collected once they are a day
// old rather than piling up over the years: a pick-up with nothing left to
// collect is a direct sale instead.
constexpr struct { Kind kind; int share; } Shares[] = {
    {Kind::Direct, 410}, {Kind::PointOfSale, 220}, {Kind::TopUp, 50}, {Kind::Film, 80},
    {Kind::FilmPickup, 85}, {Kind::Prepaid, 75},  {Kind::Pickup, 80},
};

// The first ten surnames also name the ten employees, so the list must not become shorter than
// that.
const char *const Surnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙", "马", "朱", "胡", "郭"};
const char *const Given[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟", "涛", "明",
                             "超", "秀英", "霞", "平", "刚", "桂英", "华", "建国", "玉兰", "志强", "海燕", "晓东"};
// Classes, Sizes and Brands are picked by a remainder of four written as a number, so each needs
// at least four entries. The word list for types and the name lists are measured instead and may
// change length.
const char *const Classes[] = {"普通会员", "银卡会员", "金卡会员", "钻石会员"};
const char *const TypeWords[] = {"冲印", "扩印", "数码冲印", "证件照", "相册", "相框", "胶卷", "写真", "婚纱", "艺术照"};
const char *const Sizes[] = {"5寸", "6寸", "7寸", "8寸"};
const char *const Brands[] = {"富士", "柯达", "乐凯", "自制"};
// The points cards: a type and the formula every goods item earns with it.
constexpr struct { const char *type, *formula; } CardTypes[] = {
    {"积分卡", "Int(out_s_amount)"},
    {"贵宾积分卡", "Round(out_s_amount * 1.5)"},
};

// What the live bills booked on one member. It must change together with the booking rows, since
// it becomes the member's stored row in the end.
struct CustomerTotals
{
    Money consume, paid, free, left, accounts;
    double score = 0;
};

// A moment on the counter's clock: seconds from midnight before the shop's
// first day. The shop opens from eight to nine, so no clock change of a
// zone falls inside its hours, and a day is always 86,400 of them.
using Moment = qint64;
// Dividing a moment by this gives the day's index, the remainder the time of day: 205,200 is day 2
// at 09:00.
constexpr Moment Day = 86400;

// A job or deposit that waits to be collected. The collecting bill builds its own number from no,
// names the same customer and, for a deposit, sets deposit against its amount; a film job leaves
// that at zero.
struct Open
{
    QString no;
    int customer;   // -1: walk-in
    Moment time;
    Money deposit;
};

// One line of a bill in memory: good is an index and not a code, amount is price times num, and
// score stays 0 unless the bill earns points.
struct Line
{
    int good;
    double num;
    Money price, amount;
    int score;
};

// Plays the shop's trade for a single run: the sums, queues and numbers only grow from their first
// state, so another shop needs another object. m_customers must stay declared before m_totals,
// because members are initialised in the order of declaration and the second is sized by the
// first.
class Generator
{
public:
    Generator(Connection &db, const ShopOptions &o)
        : m_db(db), m_o(o), m_rng(o.seed), m_shapes(o.seed ^ 0x5a4e5ULL), m_customers(o.customerCount()), m_totals(m_customers),
          m_posNum(size_t(o.goods) * o.sites, 0.0), m_sold(o.goods, 0.0)
    {
        // More than 26 sites would run out of letters. Goods and goods types serve as the bound of
        // a draw and as a divisor, so neither may be zero.
        if (o.sites < 1 || o.sites > 26 || o.goods < 1 || o.goodsTypes < 1)
            throw DbError(QStringLiteral("sites 1..26, goods and goods types at least 1"));
        for (int g = 0; g < o.goods; ++g)
            m_goodNos.push_back(goodCode(g));
        for (int e = 0; e < 10; ++e)
            m_employeeCodes.push_back(employeeCode(e));
        for (int c = 0; c < m_customers; ++c) {
            m_customerCodes.push_back(customerCode(c));
            m_cardNos.push_back(cardNo(c));
        }
        for (const auto &t : CardTypes)
            m_formulas.push_back(QString::fromUtf8(t.formula));
        for (int s = 0; s < o.sites; ++s)
            m_positions.push_back(BenchSites::position(s));
    }

    ShopFacts run(const std::function<void(qint64, qint64)> &progress);

private:
    // Gives 0 to n - 1, so n must be at least 1. The standard leaves the method of the
    // distribution to the library, so the same seed may give other bills with another one.
    int uniform(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(m_rng)); }
    // Draws from the second generator, so steering bills to the company or lines to the busy item
    // takes nothing from the sequence that decides the rest.
    bool shape(double probability) { return std::bernoulli_distribution(probability)(m_shapes); }
    bool chance(int perMille) { return uniform(1000) < perMille; }
    // A price that depends on the index alone, so bills and the goods table agree without storing
    // it. It runs from 10,000 to 309,900 units: item 100 gives 3700 % 3000 = 700, then 800 * 100 =
    // 80,000.
    Money price(int good) const { return Money::fromUnits((100 + (good * 37) % 3000) * 100); }
    int employee() { return uniform(10); }
    static QString goodCode(int g) { return QStringLiteral("P%1").arg(g + 1, 5, 10, QLatin1Char('0')); }
    static QString employeeCode(int e) { return QStringLiteral("E%1").arg(e + 1, 2, 10, QLatin1Char('0')); }
    static QString customerCode(int c)
    {
        return c < 0 ? CustomerCodes::walkIn() : QStringLiteral("M%1").arg(c + 1, 7, 10, QLatin1Char('0'));
    }
    // Three members in five carry a points card, issued as a single number:
    // their card number, which the counter's customer box takes.
    static bool hasCard(int c) { return c >= 0 && c % 5 < 3; }
    // One member in four, the same remainder that gives the last entry of Classes, has the second
    // card type. Only members for whom hasCard holds get a card of it: number 7 does, number 3
    // does not.
    static int cardType(int c) { return c % 4 == 3 ? 1 : 0; }
    static QString cardNo(int c) { return QStringLiteral("K%1").arg(c + 1, 7, 10, QLatin1Char('0')); }
    int member(int day)
    {
        // Members join evenly over the years; a bill names one who has joined.
        const qint64 joined = std::max<qint64>(1, qint64(m_customers) * (day + 1) / m_days);
        // With 5,000 members over 365 days, 13 have joined on day 0, so the draw is from 0 to 12.
        // The draw is made even when the company takes its place below, to keep the main sequence
        // the same with and without that share.
        const int drawn = uniform(int(std::min<qint64>(joined, m_customers)));
        return m_companyShare > 0 && shape(m_companyShare) ? 0 : drawn;
    }
    int good()
    {
        // A tenth of the goods makes most of the sales.
        const int popular = std::max(1, m_o.goods / 10);
        // With 500 goods, 70 draws in a hundred fall on the first 50, and a tenth of the other 30
        // as well, so these make about 73 % of the lines before the busy item is put in.
        const int drawn = chance(700) ? uniform(popular) : uniform(m_o.goods);
        return m_busyItemShare > 0 && shape(m_busyItemShare) ? 0 : drawn;
    }
    Kind kind()
    {
        // The draw is taken down share by share until it falls within one: 700 less 410, 220 and
        // 50 leaves 20, which is below 80 and so a film job. The shares add up to 1000, so the
        // return after the loop is not reached with the present table.
        int r = uniform(1000);
        for (const auto &s : Shares) {
            if (r < s.share)
                return s.kind;
            r -= s.share;
        }
        return Kind::Direct;
    }

    void writeMasters();
    void writeTotals();
    void writeCards(const QDate &first, const QDate &last);
    void bill(int day, Moment time, int site);
    // "yyyy-MM-dd HH:mm:ss", as a bound date is stored; worked out without
    // a QDateTime, whose local time asked the system's zone for every value.
    QStringView timeText(Moment time);
    QString dayDigits(int day);   // "yyyyMMdd"
    QString m_today;              // the bills' day, "yyyyMMdd"
    const QString &goodNo(int good) const { return m_goodNos[size_t(good)]; }
    int pointsOf(int cardType, const Line &line);

    Connection &m_db;
    ShopOptions m_o;
    std::mt19937_64 m_rng;
    std::mt19937_64 m_shapes;
    double m_companyShare = 0, m_busyItemShare = 0;   // of member bills, of lines
    int m_customers;
    int m_days = 1;
    std::vector<CustomerTotals> m_totals;
    // Kept apart because the walk-in customer has index -1 and so no place in m_totals.
    Money m_walkInAccounts;
    std::vector<double> m_posNum;   // goods x sites
    std::vector<double> m_sold;     // point-of-sale quantities per goods item
    std::vector<int> m_sequence;    // per site, today's last number
    // Oldest first, so that looking at the front is enough to know whether anything can be
    // collected yet.
    std::deque<Open> m_openFilms, m_openPrepaids;
    // The stored numbers of voided bills, kept for the whole run to hold them unique.
    QSet<QString> m_voidedNumbers;
    ShopFacts m_facts;
    std::unique_ptr<BatchInsert> m_headers, m_lines, m_bookings;
    // Deposits collected since the last flush; their rows may still wait in a batch, so marking
    // them is put off until the headers are written.
    QStringList m_pickedPrepaids;
    QDate m_first;
    // The codes the bills name, made once.
    std::vector<QString> m_goodNos, m_employeeCodes, m_customerCodes, m_cardNos, m_formulas, m_positions;
    QString m_walkIn = CustomerCodes::walkIn();
    std::vector<QString> m_dayTexts;   // per day from the first, "yyyy-MM-dd "
    // Holds the text timeText returns a view of, one moment at a time.
    char16_t m_timeText[19];
    std::vector<Line> m_billLines;
    // Points already worked out, by card type, quantity, price and amount in units.
    std::map<std::tuple<int, double, qint64, qint64>, int> m_points;
};

// The view returned points into m_timeText, which the next call overwrites, so a caller must have
// used or copied it before calling again.
QStringView Generator::timeText(Moment time)
{
    const qsizetype day = qsizetype(time / Day);
    if (day >= qsizetype(m_dayTexts.size()))
        m_dayTexts.resize(size_t(day + 1));
    // A day's text is made the first time the day is asked for, which also covers ready times that
    // fall after the last day of trade.
    QString &date = m_dayTexts[size_t(day)];
    if (date.isEmpty())
        date = m_first.addDays(day).toString(QStringLiteral("yyyy-MM-dd "));
    // Eleven characters: the ten of the date and the blank after it, so the clock starts at index
    // 11.
    std::copy_n(date.utf16(), 11, m_timeText);
    const int seconds = int(time % Day);
    // 34,205 seconds give 9, 30 and 5, written as "09:30:05" at 11, 14 and 17, with colons at 13
    // and 16. Two digits are enough because the remainder of a day keeps the hour below 24.
    const int parts[] = {seconds / 3600, seconds / 60 % 60, seconds % 60};
    for (int i = 0; i < 3; ++i) {
        m_timeText[11 + 3 * i] = char16_t(u'0' + parts[i] / 10);
        m_timeText[12 + 3 * i] = char16_t(u'0' + parts[i] % 10);
        if (i < 2)
            m_timeText[13 + 3 * i] = u':';
    }
    return QStringView(m_timeText, 19);
}

// Cuts the dashes out of the date text: "2024-03-05" becomes "20240305". The digits are copied
// into a string of their own, as the view lasts only until the next time is formatted.
QString Generator::dayDigits(int day)
{
    const QStringView text = timeText(Moment(day) * Day);
    QString digits;
    digits.append(text.left(4)).append(text.mid(5, 2)).append(text.mid(8, 2));
    return digits;
}

int Generator::pointsOf(int type, const Line &l)
{
    // Worked out by the counter's own formula code, as its save does; a line
    // of the same values earns the same, so each is worked out once.
    const auto key = std::make_tuple(type, l.num, l.price.units(), l.amount.units());
    const auto found = m_points.find(key);
    if (found != m_points.end())
        return found->second;
    PointsFormula::LineValues values;
    values.out_s_num = l.num;
    values.out_s_price = l.price;
    values.out_s_amount = l.amount;
    // Scale units make one whole, the same discount of 1.0 that is written on each line.
    values.out_s_discount = Money::fromUnits(Money::Scale);
    const int score = int(std::lround(PointsFormula::evaluate(m_formulas[size_t(type)], values)));
    m_points.emplace(key, score);
    return score;
}

// Writes what does not depend on the bills. Goods and customers have to wait for writeTotals,
// because their rows carry the sums.
void Generator::writeMasters()
{
    for (int s = 0; s < m_o.sites; ++s)
        m_db.exec(QStringLiteral("insert into Register(ComputerNo, Head, [Position]) values (?, ?, ?)"),
                  {BenchSites::computer(s), BenchSites::head(s), BenchSites::position(s)});
    for (const char *c : Classes)
        m_db.exec(QStringLiteral("insert into Club_master(club_name) values (?)"), {QString::fromUtf8(c)});
    BatchInsert employees(m_db, QStringLiteral("employee_master"), {QStringLiteral("empl_no"), QStringLiteral("empl_name")});
    for (int e = 0; e < 10; ++e)
        employees.add({employeeCode(e), QString::fromUtf8(Surnames[e]) + QStringLiteral("店员")});
    employees.flush();
}

// Has to run after the last bill: it stores the sums gathered in memory, and a bill made later
// would be missing from them.
void Generator::writeTotals()
{
    BatchInsert goods(m_db, QStringLiteral("good_master"),
                      {QStringLiteral("good_no"), QStringLiteral("good_name"), QStringLiteral("good_tm"),
                       QStringLiteral("good_brand"), QStringLiteral("good_special"), QStringLiteral("good_unit"),
                       QStringLiteral("good_costprice"), QStringLiteral("good_saleprice"),
                       QStringLiteral("good_stock_st"), QStringLiteral("good_stock"), QStringLiteral("good_type")});
    BatchInsert counters(m_db, QStringLiteral("GoodsCheck"),
                         {QStringLiteral("Good_no"), QStringLiteral("Position"), QStringLiteral("InNum"),
                          QStringLiteral("PosNum"), QStringLiteral("BadNum"), QStringLiteral("WorkShopNum")});
    const int words = int(std::size(TypeWords));
    for (int g = 0; g < m_o.goods; ++g) {
        // Goods are dealt out to the types in turn. The ten words are used over again with a
        // higher number: type 12 takes word 2 and number 2, so it is "数码冲印2".
        const int type = g % m_o.goodsTypes;
        const QString typeName = QString::fromUtf8(TypeWords[type % words]) + QString::number(type / words + 1);
        const QString &no = goodNo(g);
        // Each item opens with the same stock, and only point-of-sale quantities are taken off: 60
        // sold leaves 99,940. Selling more than that would take the count below zero.
        const double stock = 100000;
        goods.add({no, typeName + QStringLiteral("-%1").arg(g + 1), QStringLiteral("69%1").arg(g + 1, 11, 10, QLatin1Char('0')),
                   QString::fromUtf8(Brands[g % 4]), QString::fromUtf8(Sizes[g % 4]), QStringLiteral("张"),
                   price(g).toDouble() / 2, price(g).toDouble(), int(stock), int(stock - m_sold[g]), typeName});
        // An item gets a row for each site, also where it was not sold. The index must be the one
        // bill() counts with: good times the number of sites, plus the site.
        for (int s = 0; s < m_o.sites; ++s)
            counters.add({no, BenchSites::position(s), 0.0, m_posNum[size_t(g) * m_o.sites + s], 0.0, 0.0});
    }
    goods.flush();
    counters.flush();

    BatchInsert customers(m_db, QStringLiteral("customer_master"),
                          {QStringLiteral("cust_no"), QStringLiteral("cust_name"), QStringLiteral("cust_phone"),
                           QStringLiteral("cust_mobile"), QStringLiteral("cust_club_name"), QStringLiteral("card_no"),
                           QStringLiteral("card_state"), QStringLiteral("rate"), QStringLiteral("cust_accounts_st"),
                           QStringLiteral("cust_accounts"), QStringLiteral("ConsumeAmount"), QStringLiteral("PaidAmount"),
                           QStringLiteral("FreeAmount"), QStringLiteral("LeftAmount"), QStringLiteral("GetScore"),
                           QStringLiteral("PayScore"), QStringLiteral("LeftScore")});
    // Names and phone numbers have a generator of their own, so changing how they are made leaves
    // the bills as they were.
    std::mt19937_64 names(m_o.seed ^ 0x5eedULL);
    auto pick = [&](int n) { return int(names() % quint64(n)); };
    for (int c = 0; c < m_customers; ++c) {
        const CustomerTotals &t = m_totals[size_t(c)];
        const QString name = QString::fromUtf8(Surnames[pick(int(std::size(Surnames)))])
            + QString::fromUtf8(Given[pick(int(std::size(Given)))]);
        const QString phone = QStringLiteral("0571%1").arg(8000000 + pick(1999999));
        const QString mobile = QStringLiteral("13%1").arg(qulonglong(100000000 + names() % 899999999));
        // Points spent are written as 0, so points earned and points left take the same value. The
        // opening account is zero, which makes cust_accounts just what the bills booked.
        customers.add({customerCode(c), name, phone, mobile, QString::fromUtf8(Classes[c % 4]),
                       cardNo(c), QStringLiteral("正常"), 1,
                       QVariant::fromValue(Money()), QVariant::fromValue(t.accounts), QVariant::fromValue(t.consume),
                       QVariant::fromValue(t.paid), QVariant::fromValue(t.free), QVariant::fromValue(t.left), t.score,
                       0.0, t.score});
    }
    customers.flush();
    if (!m_walkInAccounts.isZero())
        m_db.exec(QStringLiteral("update customer_master set cust_accounts = coalesce(cust_accounts, 0) + ? where cust_no = ?"),
                  {QVariant::fromValue(m_walkInAccounts), CustomerCodes::walkIn()});
}

void Generator::writeCards(const QDate &first, const QDate &last)
{
    BatchInsert formulas(m_db, QStringLiteral("Formula"),
                         {QStringLiteral("GoodsNo"), QStringLiteral("CardType"), QStringLiteral("Formula")});
    // A formula is stored for each item and card type, the same text pointsOf evaluates, so points
    // worked out again from the tables match those on the lines.
    for (int g = 0; g < m_o.goods; ++g)
        for (const auto &t : CardTypes)
            formulas.add({goodNo(g), QString::fromUtf8(t.type),
                          QString::fromUtf8(t.formula)});
    formulas.flush();

    // Valid from the shop's first day to well after its last.
    const QDateTime from = first.startOfDay();
    const QDateTime to = last.addYears(3).startOfDay();
    BatchInsert cards(m_db, QStringLiteral("ScoreCard"),
                      {QStringLiteral("CardStartNo"), QStringLiteral("CardEndNo"), QStringLiteral("CardType"),
                       QStringLiteral("StartTime"), QStringLiteral("EndTime")});
    BatchInsert published(m_db, QStringLiteral("CardPublish"),
                          {QStringLiteral("CustomerNo"), QStringLiteral("CardStartNo"), QStringLiteral("CardEndNo"),
                           QStringLiteral("Operator"), QStringLiteral("CardPublishTime")});
    for (int c = 0; c < m_customers; ++c) {
        if (!hasCard(c))
            continue;
        // With 5,000 members over 365 days, member 100 gets his card on day 100 * 365 / 5000 = 7.
        // On day 7 the draw in member() reaches 109 members and on day 6 only 95, so no bill names
        // him before he has the card.
        const QString no = cardNo(c);
        // Issued the day the member joined.
        const QDateTime issued = first.addDays(int(qint64(c) * m_days / m_customers)).startOfDay();
        // Start and end are the same number, a range of one card.
        cards.add({no, no, QString::fromUtf8(CardTypes[cardType(c)].type), from, to});
        published.add({customerCode(c), no, no, employeeCode(c % 10), issued});
    }
    // Blank cards bought in boxes of a thousand, one box a year, sold to walk-ins.
    const int boxes = std::max(1, int(std::lround(m_o.years)));
    for (int b = 0; b < boxes; ++b)
        cards.add({QStringLiteral("V%1").arg(b * 1000 + 1, 7, 10, QLatin1Char('0')),
                   QStringLiteral("V%1").arg(b * 1000 + 1000, 7, 10, QLatin1Char('0')),
                   QString::fromUtf8(CardTypes[0].type), from, to});
    cards.flush();
    published.flush();
}

// Makes one bill from the draw of its kind to its rows and sums. Calls must come in order of time,
// since numbers are counted up and the queues are read from the front, and run() must have set
// m_today and cleared the day's numbers. A voided bill writes its header and lines but touches no
// sum.
void Generator::bill(int day, Moment time, int site)
{
    Kind k = kind();
    std::optional<Open> continued;
    // Customers come back for their job the next day at the earliest.
    const Moment dayAgo = time - Day;
    if (k == Kind::FilmPickup || k == Kind::Pickup) {
        std::deque<Open> &pool = k == Kind::FilmPickup ? m_openFilms : m_openPrepaids;
        // This many deposits are always left waiting, so the shop ends with open ones to work on;
        // film jobs may all be collected.
        const size_t kept = k == Kind::Pickup ? size_t(std::max(0, m_o.openPrepaids)) : 0;
        // The front is the oldest, so if it is too young all are. A job put back by a void returns
        // to the front, which keeps the order.
        if (pool.size() > kept && pool.front().time < dayAgo) {
            continued = pool.front();
            pool.pop_front();
        } else {
            k = Kind::Direct;
        }
    }

    QString no;
    // A pick-up takes the number of the bill it continues with a letter added and none of the
    // day's own: AG20240305007 is collected as AG20240305007A, or with B for film.
    if (continued) {
        no = continued->no + (k == Kind::FilmPickup ? QStringLiteral("B") : QStringLiteral("A"));
    } else {
        // Counted per site and day in three digits; a thousandth bill would not fit the number. A
        // bill voided later has still used up its number.
        int &seq = m_sequence[size_t(site)];
        if (seq >= 999)
            throw DbError(QStringLiteral("more than 999 bills a day at one site: give fewer bills or more sites"));
        ++seq;
        const char16_t digits[] = {char16_t(u'0' + seq / 100), char16_t(u'0' + seq / 10 % 10), char16_t(u'0' + seq % 10)};
        no = BenchSites::head(site) + u'G' + m_today;
        no.append(QStringView(digits, 3));
    }

    int customer = -1;
    switch (k) {
    case Kind::Direct: customer = chance(300) ? -1 : member(day); break;
    case Kind::PointOfSale: customer = chance(800) ? -1 : member(day); break;
    case Kind::TopUp: customer = member(day); break;
    case Kind::Film: customer = chance(400) ? -1 : member(day); break;
    case Kind::Prepaid: customer = chance(300) ? -1 : member(day); break;
    // continued is set here, since a pick-up that found nothing to collect was turned into a
    // direct sale above.
    case Kind::FilmPickup:
    case Kind::Pickup: customer = continued->customer; break;
    }
    const bool hasLines = k != Kind::TopUp && k != Kind::Prepaid;
    // Points need both the kind of sale and a card. The header names the card for both these
    // kinds, so a bill with points is not left without one.
    const bool points = (k == Kind::Direct || k == Kind::Pickup) && hasCard(customer);
    const bool gridNumbers = k == Kind::Direct || k == Kind::Pickup;

    std::vector<Line> &lines = m_billLines;
    lines.clear();
    Money amount;
    int score = 0;
    if (hasLines) {
        const int count = 2 + uniform(3) + uniform(2);   // 2..5, about 3.5; a few get a sixth
        // The chance is drawn at each test but decides only when i equals count: one bill in ten
        // goes on for one more line, and the next test fails either way. Drawing it once before
        // the loop would change every later bill of the same seed.
        for (int i = 0; i < count + (chance(100) ? 1 : 0); ++i) {
            Line l;
            l.good = good();
            // One line in five may reach 60 pieces, the others 12.
            l.num = 1 + uniform(chance(200) ? 60 : 12);
            l.price = price(l.good);
            // Both factors are whole numbers, so the product is exact and amounts add up without
            // rounding.
            l.amount = Money::fromUnits(l.price.units() * qint64(l.num));
            l.score = 0;
            if (points)
                l.score = pointsOf(cardType(customer), l);
            amount += l.amount;
            score += l.score;
            lines.push_back(l);
        }
    }

    Money prepaid, paid, addPaid, thisPaid, unpaid, freePaid;
    QString prepaidNo, type;
    bool sended = false, handled = true;
    Moment readyTime = time;
    switch (k) {
    case Kind::Direct:
    case Kind::Film:
        type = k == Kind::Direct ? QStringLiteral("正常") : QStringLiteral("冲片");
        // One bill in twenty is let off the part above the last full ten: of 123.50 the 3.50 is
        // free and 120 remains.
        if (chance(50))
            freePaid = Money::fromUnits(amount.units() % (10 * Money::Scale));
        thisPaid = amount - freePaid;
        // Eight member bills in a hundred are paid only in part, about half in full tens: 123
        // gives 6 twenties and so 60, and less than 20 gives nothing. Walk-ins pay in full, having
        // no account to owe on.
        if (customer >= 0 && chance(80))
            thisPaid = Money::fromUnits(thisPaid.units() / (20 * Money::Scale) * 10 * Money::Scale);
        // The three parts add up to the amount again; this stays zero when the bill is paid in
        // full.
        unpaid = amount - freePaid - thisPaid;
        if (k == Kind::Film)
            readyTime = time + Day;
        break;
    case Kind::PointOfSale:
        type = QStringLiteral("正常");
        thisPaid = amount;
        // Five in a hundred of the members' bills go wholly on account, and these move
        // cust_accounts.
        if (customer >= 0 && chance(50)) {
            thisPaid = Money();
            unpaid = amount;
        }
        break;
    case Kind::TopUp:
        type = QStringLiteral("收款");
        prepaidNo = QStringLiteral("收款单据");
        thisPaid = Money::fromUnits(qint64(std::array{100, 200, 500, 1000}[size_t(uniform(4))]) * Money::Scale);
        // Negative, because money paid in without goods is credit: the shop owes it to the
        // customer.
        unpaid = -thisPaid;
        break;
    case Kind::Prepaid:
        type = QStringLiteral("预收");
        // A deposit of 50 to 300 in steps of ten.
        prepaid = Money::fromUnits(qint64(50 + 10 * uniform(26)) * Money::Scale);
        thisPaid = prepaid;
        unpaid = -prepaid;
        sended = true;
        handled = false;
        readyTime = time + 3 * Day;
        break;
    case Kind::FilmPickup:
        type = QStringLiteral("冲片取件");
        prepaidNo = continued->no;
        thisPaid = amount;
        break;
    case Kind::Pickup:
        // The deposit is on the customer's account: what it does not cover is paid now.
        type = QStringLiteral("取件");
        prepaidNo = continued->no;
        paid = continued->deposit;
        // Deposit 100 and amount 130: 30 is paid now and 100 stays unpaid, which takes back the
        // 100 the deposit had put on LeftAmount. With an amount of 60 nothing is paid now and 40
        // of the credit remains.
        addPaid = amount > paid ? amount - paid : Money();
        thisPaid = addPaid;
        unpaid = amount - thisPaid;
        break;
    }

    const bool voided = chance(10);
    const int operatorNo = employee();
    Moment deleteTime = 0;
    QString stored = no;
    if (voided) {
        Moment at = time + 60 + uniform(1800);
        // A voided bill gives its number up: a backslash and the minutes and seconds of the void
        // are added, as in AG20240305007\05:30.
        const auto renamed = [&] { return QString(no + u'\\').append(timeText(at).mid(14, 5)); };
        // A pick-up that was voided can be made again under the same number and voided again;
        // should minutes and seconds also agree, the void is moved on by a second until the number
        // is new.
        while (m_voidedNumbers.contains(renamed()))
            ++at;
        stored = renamed();
        m_voidedNumbers.insert(stored);
        deleteTime = at;
        ++m_facts.voided;
        // A voided continuation leaves the bill it continued open again.
        if (continued)
            (k == Kind::FilmPickup ? m_openFilms : m_openPrepaids).push_front(*continued);
    } else {
        // Only a live bill opens a job or deposit, so nothing is ever collected from a voided one.
        if (k == Kind::Film)
            m_openFilms.push_back({no, customer, time, {}});
        if (k == Kind::Prepaid)
            m_openPrepaids.push_back({no, customer, time, prepaid});
        // The deposit's own row is marked as collected at the next flush.
        if (k == Kind::Pickup)
            m_pickedPrepaids << continued->no;
    }

    // Column by column, in the order the statement names them.
    const QString &position = m_positions[size_t(site)];
    // The values have no names here: they must follow the column list given to m_headers in run(),
    // one value or null for each column in each branch.
    BatchInsert &h = *m_headers;
    h.text(stored);
    prepaidNo.isEmpty() ? h.null() : h.text(prepaidNo);
    h.text(timeText(time)).text(customer < 0 ? m_walkIn : m_customerCodes[size_t(customer)]);
    h.money(amount).money(prepaid).money(addPaid).money(paid);
    h.text(timeText(readyTime)).text(m_employeeCodes[size_t(operatorNo)]).text(type).money(thisPaid).money(unpaid);
    h.text(m_employeeCodes[size_t(employee())]).text(voided ? u"Offline" : u"Online");
    // Operator and time of the void, or two nulls, so that the columns after them stay in place.
    if (voided)
        h.text(m_employeeCodes[size_t(operatorNo)]).text(timeText(deleteTime));
    else
        h.null().null();
    h.text(position);
    handled ? h.text(timeText(time)) : h.null();
    h.money(freePaid);
    // 1 marks a deposit still open; flushAll changes it to 2 once a live pick-up has collected it.
    sended ? h.number(1) : h.null();
    if ((k == Kind::Direct || k == Kind::Prepaid || k == Kind::Pickup) && hasCard(customer))
        h.text(m_cardNos[size_t(customer)]);
    else
        h.null();
    h.endRow();
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line &l = lines[i];
        // Two ways of numbering: "1", "2" for direct sales and pick-ups, "00001", "00002" for
        // point-of-sale and film bills.
        const QString item = gridNumbers ? QString::number(i + 1) : QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        m_lines->text(stored).text(item).text(goodNo(l.good)).real(1.0);
        if (gridNumbers)
            m_lines->real(0.0).real(0.0);
        else
            m_lines->null().null();
        m_lines->real(l.num).money(l.price).money(l.amount).number(l.score);
        m_lines->endRow();
    }
    // These facts count voided bills and their lines too, as those are rows in the database.
    ++m_facts.bills;
    m_facts.lines += qint64(lines.size());
    if (customer == 0)
        ++m_facts.companyBills;
    for (const Line &l : lines)
        m_facts.busyItemLines += l.good == 0 ? 1 : 0;
    if (voided)
        return;   // its bookings were taken back by the void

    // The booking record and the counters, in the order the save books them.
    int bookNo = 0;
    const QStringView profile =
        k == Kind::PointOfSale ? u"PointOfSale" : (k == Kind::TopUp || k == Kind::Prepaid ? u"MoneyIn" : u"Sale");
    // Writes one booking row and counts its number up, so the order of the calls is the order of
    // BookNo. It changes no sum itself: each caller has to add the same amount in memory.
    const auto record = [&](QStringView counter, QStringView goodNo, QStringView site, double quantity, Money money) {
        m_bookings->text(stored).number(bookNo++).text(profile).text(counter).text(goodNo).text(site);
        m_bookings->real(quantity).money(money);
        m_bookings->endRow();
    };
    // Row 0 names no counter and is written for each live bill; ShopCheck finds a bill's profile
    // and the fact of its booking by it.
    record({}, {}, {}, 0, Money());
    if (k == Kind::PointOfSale) {
        for (const Line &l : lines) {
            // Sold quantities are counted upwards, while the row holds the change of the stock and
            // is negative.
            m_sold[size_t(l.good)] += l.num;
            record(u"good_stock", goodNo(l.good), {}, -l.num, Money());
        }
        if (!unpaid.isZero()) {
            (customer < 0 ? m_walkInAccounts : m_totals[size_t(customer)].accounts) += unpaid;
            record(u"cust_accounts", {}, {}, 0, unpaid);
        }
        // Besides these, a point-of-sale bill counts as every sale does.
    }
    // Lines of every kind count at the site that made the bill, point-of-sale ones included; for a
    // pick-up this need not be the site of the first bill.
    for (const Line &l : lines) {
        m_posNum[size_t(l.good) * m_o.sites + site] += l.num;
        record(u"PosNum", goodNo(l.good), position, l.num, Money());
    }
    if (customer < 0)
        return;
    CustomerTotals &t = m_totals[size_t(customer)];
    // Changes the sum and books the same amount, so the two cannot drift apart. A zero change
    // leaves no row.
    const auto money = [&](const char *column, Money &total, Money change) {
        total += change;
        if (!change.isZero())
            record(QString::fromLatin1(column), {}, {}, 0, change);
    };
    // Money paid in is no turnover: it raises what was paid and the credit by the same sum and
    // leaves ConsumeAmount alone.
    if (k == Kind::TopUp || k == Kind::Prepaid) {
        money("PaidAmount", t.paid, thisPaid);
        money("LeftAmount", t.left, thisPaid);
        return;
    }
    money("ConsumeAmount", t.consume, amount);
    money("PaidAmount", t.paid, thisPaid);
    money("FreeAmount", t.free, freePaid);
    // The sign turns round: a debt of 60 lowers the credit by 60.
    money("LeftAmount", t.left, -unpaid);
    if (score != 0) {
        t.score += score;
        record(u"GetScore", {}, {}, score, Money());
        record(u"LeftScore", {}, {}, score, Money());
    }
}

// Sets the calendar and the shares, prepares the session, plays each day and writes the tables
// that depend on the sums. The order of these steps is fixed: masters, bills, totals, cards.
ShopFacts Generator::run(const std::function<void(qint64, qint64)> &progress)
{
    // Without a valid last day the shop ends yesterday, so no bill lies in the future.
    const QDate last = m_o.lastDay.isValid() ? m_o.lastDay : QDate::currentDate().addDays(-1);
    m_days = std::max(1, int(std::lround(m_o.years * 365.25)));
    // Both ends count: one year is 365 days, and the first lies 364 before the last.
    const QDate first = last.addDays(1 - m_days);
    const qint64 even = m_o.billCount();
    // The newest day's bills in place of its even share.
    const qint64 total = m_o.busyDayBills > 0 ? even - even / m_days + m_o.busyDayBills : even;
    // A member drawn anew is named by about half the bills, and by their
    // pick-ups after; a bill has about 3.15 lines, counting those of none:
    // the shares that give the shapes' counts over the years.
    if (m_o.companyBills > 0)
        m_companyShare = std::min(1.0, double(m_o.companyBills) / (0.59 * double(total)));
    // Top-ups and deposits, 125 bills in 1000, have no lines; the others have 3.6 on average, and
    // 0.875 * 3.6 is 3.15. Asking for 1,000 lines in 10,000 bills gives a share of about 3.2 %.
    if (m_o.busyItemLines > 0)
        m_busyItemShare = std::min(1.0, double(m_o.busyItemLines) / (3.15 * double(total)));
    m_facts.firstDay = first;
    m_first = first;
    m_facts.lastDay = last;
    m_facts.customers = m_customers;

    if (m_db.engine() == Engine::Sqlite) {
        // A generation that breaks off is made again from the start: nothing
        // it writes needs a journal to be taken back, nor waits for the disk.
        // The session's own settings come back at the end.
        m_db.exec(QStringLiteral("pragma journal_mode = off"));
        // SQLite does not change this setting or the journal's inside a transaction, so both come
        // before the first begin.
        m_db.exec(QStringLiteral("pragma synchronous = off"));
        // A negative size is counted in KiB, so this allows a cache of 2 GiB.
        m_db.exec(QStringLiteral("pragma cache_size = -2097152"));
    } else {
        // The server plans a trigger's statements once for the session, on
        // the empty tables it starts with, and keeps scanning them whole as
        // they grow: each statement is planned for the tables as they are.
        m_db.exec(QStringLiteral("set plan_cache_mode = force_custom_plan"));
    }
    // The schema's own triggers book every bill's sums, as a shop's saves
    // book them. Kept sums computed at once from years of bills lie packed,
    // in key order, at the end of the file: a void's sums then cost about
    // half as much again on ten years as on one month.
    m_db.begin();
    writeMasters();
    // The columns stand in the order in which bill() hands over the values; adding or moving one
    // means changing both places.
    m_headers = std::make_unique<BatchInsert>(
        m_db, QStringLiteral("out_stock"),
        QStringList{QStringLiteral("out_s_no"), QStringLiteral("out_s_prepaid_no"), QStringLiteral("out_s_time"),
                    QStringLiteral("out_s_cust_no"), QStringLiteral("out_s_amount"), QStringLiteral("out_s_prepaid"),
                    QStringLiteral("out_s_addpaid"), QStringLiteral("out_s_paid"), QStringLiteral("out_s_readytime"),
                    QStringLiteral("out_s_empl_no"), QStringLiteral("out_s_type"), QStringLiteral("out_s_thispaid"),
                    QStringLiteral("out_s_unpaid"), QStringLiteral("out_s_handle_No"), QStringLiteral("Delete"),
                    QStringLiteral("DeleteOperator"), QStringLiteral("DeleteTime"), QStringLiteral("Position"),
                    QStringLiteral("HandleTime"), QStringLiteral("out_s_freepaid"), QStringLiteral("Sended"),
                    QStringLiteral("ScoreCardNo")},
        32);
    m_lines = std::make_unique<BatchInsert>(
        m_db, QStringLiteral("out_stock_item"),
        QStringList{QStringLiteral("out_s_no"), QStringLiteral("out_s_item_no"), QStringLiteral("out_s_good_no"),
                    QStringLiteral("out_s_discount"), QStringLiteral("Length"), QStringLiteral("Width"),
                    QStringLiteral("out_s_num"), QStringLiteral("out_s_price"), QStringLiteral("out_s_amount"),
                    QStringLiteral("Score")});
    m_bookings = std::make_unique<BatchInsert>(
        m_db, QStringLiteral("out_stock_booking"),
        QStringList{QStringLiteral("out_s_no"), QStringLiteral("BookNo"), QStringLiteral("Profile"),
                    QStringLiteral("Counter"), QStringLiteral("Good_no"), QStringLiteral("Position"),
                    QStringLiteral("Quantity"), QStringLiteral("Amount")});

    // Empties the three batches, then marks the collected deposits. The headers must go first, as
    // an update would not find a row that still waits in its batch.
    const auto flushAll = [&] {
        m_headers->flush();
        m_lines->flush();
        m_bookings->flush();
        for (const QString &no : std::as_const(m_pickedPrepaids))
            m_db.exec(QStringLiteral("update out_stock set Sended = 2 where out_s_no = ?"), {no});
        m_pickedPrepaids.clear();
    };
    qint64 done = 0, told = -1;
    for (int d = 0; d < m_days; ++d) {
        m_today = dayDigits(d);
        // Taking the difference of running totals spreads the remainder: 1,000 bills over 365 days
        // give 2 on day 0 and 5 - 2 = 3 on day 1, and all days together exactly 1,000.
        const qint64 today = m_o.busyDayBills > 0 && d == m_days - 1 ? qint64(m_o.busyDayBills)
                                                                     : even * (d + 1) / m_days - even * d / m_days;
        std::vector<int> seconds(static_cast<size_t>(today));
        // From 08:00:00 to 20:59:59.
        for (int &s : seconds)
            s = 8 * 3600 + uniform(13 * 3600);
        // Sorted, so that numbers rise with the time and jobs enter their queues oldest first.
        std::sort(seconds.begin(), seconds.end());
        m_sequence.assign(size_t(m_o.sites), 0);
        for (int s : seconds) {
            bill(d, Moment(d) * Day + s, uniform(m_o.sites));
            // The batches are flushed before each commit, so a committed stretch holds its bills
            // with their lines and bookings. The goods and customer sums are still missing at that
            // point.
            if (++done % 20000 == 0) {
                flushAll();
                m_db.commit();
                m_db.begin();
            }
            // Reports only when the whole percentage changes, not for each bill.
            if (progress && done * 100 / total != told) {
                told = done * 100 / total;
                progress(done, total);
            }
        }
    }
    // The last stretch is rarely a full 20,000, so its rows still wait in the batches.
    flushAll();
    writeTotals();
    writeCards(first, last);
    m_db.commit();
    // Puts the connection back to its usual settings, after the commit because some cannot change
    // within a transaction.
    for (const QString &statement : Connection::sessionStatements(m_db.engine()))
        m_db.exec(statement);
    return m_facts;
}

}

// The one way in: it brings the schema up to date, refuses a database with bills, then runs a
// generator made for this call.
ShopFacts generateShop(Connection &db, const ShopOptions &options, const std::function<void(qint64, qint64)> &progress)
{
    Schema::instance().grow(db);
    // Fresh sums would not include bills already there. A run that broke off after a commit leaves
    // some, so the database must be made anew before another try.
    if (db.scalar(QStringLiteral("select count(*) from out_stock")).toLongLong() > 0)
        throw DbError(QStringLiteral("the database already holds bills"));
    Generator generator(db, options);
    // Its last transaction is committed when this returns, which the vacuum below needs, since
    // Postgres refuses one inside a transaction.
    ShopFacts facts = generator.run(progress);
    // The planner learns the sizes as a shop's database does over the years:
    // the server's own vacuum counts them; the embedded file keeps the shape
    // of a shop of years that growing it gave it, as every shop's file does.
    if (db.engine() == Engine::Postgres)
        db.exec(QStringLiteral("vacuum analyze"));
    return facts;
}
