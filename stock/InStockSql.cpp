/*
 * Builds and runs the statements on in_stock and in_stock_item. search(), oneReceipt(), none() and
 * lines() only return a query with its parameters for the caller to open, while the saving and
 * deleting functions work directly on the connection. Bookings hang on the receipt number: a save
 * takes back the old ones before it books the new lines, and a deletion takes them back once the
 * mark is set.
 */
#include "InStockSql.h"

#include <algorithm>

#include "core/BillBooking.h"
#include "core/OutStockSql.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/LikePattern.h"
#include "platform/db/Schema.h"

namespace {

QVariant stored(const char *column, Money value)
{
    return Schema::instance().stored(QStringLiteral("in_stock_item"), QLatin1String(column), QVariant::fromValue(value));
}

// The condition that is always true lets the functions below append theirs with "and".
const QString ListSelect = QStringLiteral(" select * from in_stock where 1 = 1 ");

QString contains(const char *column)
{
    return QLatin1String(column) + QStringLiteral(" like ?") + QLatin1String(LikeEscape);
}

}

QStringList InStockSql::receiptSites(Connection &db)
{
    return Dataset::firstColumn(db, QStringLiteral(" Select distinct [Position] From In_Stock "));
}

QStringList InStockSql::otherWorkstationSites(Connection &db, const QString &computerNo)
{
    return Dataset::firstColumn(db, QStringLiteral(" select [Position] from Register where ComputerNo <> ? "), {computerNo});
}

bool InStockSql::isKnownSite(Connection &db, const QString &site)
{
    // GoodsCheck is asked only when Register has no row for the site.
    return db.scalar(QStringLiteral("select count(*) from Register where [Position] = ?"), {site}).toInt() > 0
        || db.scalar(QStringLiteral("select count(*) from GoodsCheck where [Position] = ?"), {site}).toInt() > 0;
}

QString InStockSql::unknownSite(const QString &caption, const QString &site)
{
    return QStringLiteral("%1“%2”不是本店的站点，请重新输入！").arg(caption, site);
}

void InStockSql::requireLive(Connection &db, const QString &receiptNo)
{
    // A number that does not exist counts 0 just as a deleted receipt does, so both end in the
    // same exception.
    if (db.scalar(QStringLiteral("select count(*) from in_stock where in_s_no = ? and ") + OutStockSql::liveFilter(),
                  {receiptNo})
            .toInt()
        != 1)
        throw DeletedDocument();
}

void InStockSql::writeAndBook(Connection &db, const QString &receiptNo, const QString &site, const QList<Line> &lines)
{
    Transaction tx(db);
    BillBooking::unbook(db, receiptNo);
    // The lines are replaced as a whole, so one removed during entry does not survive and a kept
    // item number does not meet its old row.
    db.exec(QStringLiteral(" delete from in_stock_item where in_s_no = ? "), {receiptNo});
    QList<BookedLine> booked;
    for (const Line &l : lines) {
        db.exec(QStringLiteral("insert into in_stock_item(in_s_no, in_s_item_no, in_s_good_no, in_s_num, "
                               "in_s_discount, in_s_price, in_s_amount) values (?, ?, ?, ?, ?, ?, ?)"),
                {receiptNo, l.itemNo, l.goodNo, l.quantity, l.discount, stored("in_s_price", l.price),
                 stored("in_s_amount", l.amount)});
        booked << BookedLine{l.goodNo, l.quantity};
    }
    BillBooking::bookLines(db, receiptNo, BookingProfile::Received, site, booked);
    tx.commit();
}

void InStockSql::markDeleted(Connection &db, const QString &table, const QString &keyColumn, const QString &no,
                             const QString &operatorCode, const QDateTime &time)
{
    // The live check is part of the update itself: a second deletion changes 0 rows and throws.
    // Names cannot be bound as parameters, so they go in through arg(), which is applied before
    // the filter text is appended.
    if (db.exec(QStringLiteral("update %1 set [Delete] = 'Offline', DeleteOperator = ?, DeleteTime = ? "
                               "where %2 = ? and ")
                        .arg(table, keyColumn)
                    + OutStockSql::liveFilter(),
                {operatorCode, time, no})
        != 1)
        throw DeletedDocument();
}

void InStockSql::deleteReceipt(Connection &db, const QString &receiptNo, const QString &operatorCode,
                               const QDateTime &time)
{
    Transaction tx(db);
    // Marking comes first, because its exception keeps unbook() from running for a receipt already
    // deleted.
    markDeleted(db, QStringLiteral("in_stock"), QStringLiteral("in_s_no"), receiptNo, operatorCode, time);
    BillBooking::unbook(db, receiptNo);
    tx.commit();
}

SqlQuery InStockSql::search(const Filter &f)
{
    SqlConditions where;
    if (f.from.isValid() && f.to.isValid()) {
        // The upper bound is the start of the day after. From 5 March to 3 March becomes from 3
        // March 00:00 to before 6 March 00:00, so the whole of the 5th is found.
        const auto [first, last] = std::minmax(f.from, f.to);
        where.add(QStringLiteral("in_s_time >= ? and in_s_time < ?"),
                  {first.startOfDay(), last.addDays(1).startOfDay()});
    }
    if (!f.kind.isEmpty())
        where.add(QStringLiteral("in_s_type = ?"), {f.kind});
    if (!f.supplier.isEmpty())
        where.add(contains("in_s_supp_no"), {containsPattern(f.supplier)});
    if (!f.site.isEmpty())
        where.add(contains("[Position]"), {containsPattern(f.site)});
    if (!f.number.isEmpty())
        where.add(contains("in_s_no"), {containsPattern(f.number)});
    where.add(f.live ? OutStockSql::liveFilter() : QStringLiteral("[Delete] = 'Offline'"));
    return {ListSelect + where.sql() + QStringLiteral(" order by in_s_no "), where.params()};
}

SqlQuery InStockSql::oneReceipt(const QString &receiptNo)
{
    // There is no live filter here, so a deleted receipt can be opened too.
    return {ListSelect + QStringLiteral(" and in_s_no = ? "), {receiptNo}};
}

SqlQuery InStockSql::none()
{
    return {ListSelect + QStringLiteral(" and 1 = 0 "), {}};
}

SqlQuery InStockSql::lines(const QString &receiptNo)
{
    return {QStringLiteral(" select * from in_stock_item where in_s_no = ? order by in_s_item_no "), {receiptNo}};
}
