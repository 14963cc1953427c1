#include "DataClearing.h"

#include <QSqlQuery>

#include "BillBooking.h"
#include "BookingRebuild.h"
#include "CustomerCodes.h"
#include "platform/db/Connection.h"
#include "platform/db/Schema.h"

namespace {

// The documents whose saves book, each with its number column and its
// lines: the booking record is keyed by that number alone. A bill is booked
// again from what is left of it; a receipt books its lines alone.
struct BookedDocuments
{
    const char *table;
    const char *number;
    const char *lines;
    bool bookedAgain;
};
constexpr BookedDocuments bookedDocuments[] = {{"out_stock", "out_s_no", "out_stock_item", true},
                                               {"in_stock", "in_s_no", "in_stock_item", false}};

QList<std::pair<QString, std::function<void(Connection &)>>> &takeBacks()
{
    static QList<std::pair<QString, std::function<void(Connection &)>>> all;
    return all;
}

bool sameName(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Whether emptying the table changes what the bookings took or what the
// totals rebuild counts: the documents and their lines, the rows their
// bookings change, and the tables that take back something of their own.
bool touchesBooks(const QString &table)
{
    for (const BookedDocuments &docs : bookedDocuments)
        if (sameName(table, docs.table) || sameName(table, docs.lines))
            return true;
    for (const char *booked : {"customer_master", "good_master", "GoodsCheck", "CustomerSign"})
        if (sameName(table, booked))
            return true;
    for (const auto &takeBack : takeBacks())
        if (table.compare(takeBack.first, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool listed(const QStringList &tables, const char *table)
{
    for (const QString &t : tables)
        if (sameName(t, table))
            return true;
    return false;
}

// Takes back what the documents that a select of numbers names booked and
// forgets their records; returns each one's number with the profile it was
// booked with.
QList<std::pair<QString, QString>> forgetDocuments(Connection &db, const QString &numbers)
{
    QList<std::pair<QString, QString>> booked;
    {
        QSqlQuery q(db.database());
        db.run(q,
               QStringLiteral("select out_s_no, Profile from out_stock_booking where BookNo = 0 and out_s_no in "
                              "(%1) order by out_s_no")
                   .arg(numbers),
               {});
        while (q.next())
            booked.append({q.value(0).toString(), q.value(1).toString()});
    }
    for (const auto &[no, profile] : booked)
        BillBooking::forget(db, no);
    return booked;
}

// A record whose document is gone (left by an older version) would refuse
// the number for ever: forgotten, unless a document table that stays holds it.
void forgetOrphanRecords(Connection &db, const QStringList &cleared)
{
    QStringList kept;
    for (const BookedDocuments &docs : bookedDocuments) {
        if (!db.hasTable(QLatin1String(docs.table)))
            continue;
        bool alsoCleared = false;
        for (const QString &t : cleared)
            alsoCleared = alsoCleared || sameName(t, docs.table);
        if (!alsoCleared)
            kept << QStringLiteral("out_s_no not in (select %1 from %2)")
                        .arg(QLatin1String(docs.number), QLatin1String(docs.table));
    }
    db.exec(QStringLiteral("delete from out_stock_booking")
            + (kept.isEmpty() ? QString() : QStringLiteral(" where ") + kept.join(QStringLiteral(" and "))));
}

}

bool DataClearing::clearable(const QString &table)
{
    for (const char *own : {"TableInfo", "NumberLock", "out_stock_booking", "Register", "AppObject"})
        if (sameName(table, own))
            return false;
    return !Schema::instance().isKept(table);
}

void DataClearing::clearTables(Connection &db, const QStringList &tables, const QString &loginNo)
{
    QStringList cleared;
    for (const QString &table : tables)
        if (clearable(table))
            cleared << table;

    Transaction transaction(db);
    // As the totals rebuild does: a bill saved at another counter meanwhile
    // waits for the clearing, or was saved before it and is cleared with
    // what it booked; none goes with its money left on the totals.
    BookingRebuild::holdSaves(db);
    // Before any delete: a counter row or customer cleared with the bills
    // must still be there to take the bills' share back from.
    bool documents = false;
    QList<std::pair<QString, QString>> bookAgain;   // bill number, profile
    for (const BookedDocuments &docs : bookedDocuments) {
        const QString numbers = QStringLiteral("select %1 from %2");
        if (listed(cleared, docs.table)) {
            forgetDocuments(db, numbers.arg(QLatin1String(docs.number), QLatin1String(docs.table)));
            documents = true;
        } else if (listed(cleared, docs.lines)) {
            const auto booked = forgetDocuments(db, numbers.arg(QLatin1String(docs.number), QLatin1String(docs.lines)));
            if (docs.bookedAgain)
                bookAgain += booked;
        }
    }
    if (documents)
        forgetOrphanRecords(db, cleared);
    for (const QString &table : cleared) {
        BillBooking::forgetBookedOn(db, table);
        for (const auto &[owner, takeBack] : takeBacks())
            if (table.compare(owner, Qt::CaseInsensitive) == 0)
                takeBack(db);
    }
    for (const QString &table : cleared) {
        // Quoted by the dialect: a name holding a blank, and the server's
        // lower-case names, are both addressed as listed.
        const QString quoted = db.dialect().quoteIdentifier(table);
        if (sameName(table, "employee_master"))
            db.exec(QStringLiteral("delete from %1 where empl_no <> ?").arg(quoted), {loginNo});
        else if (sameName(table, "UserObject"))
            db.exec(QStringLiteral("delete from %1 where LoginNo <> ?").arg(quoted), {loginNo});
        else if (sameName(table, "customer_master"))
            db.exec(QStringLiteral("delete from %1 where cust_no <> ?").arg(quoted), {CustomerCodes::walkIn()});
        else
            db.exec(QStringLiteral("delete from %1").arg(quoted));
    }
    // Lines whose document is gone belong to nothing: no list, report or
    // rebuild reads them, and a number issued again would find them.
    for (const BookedDocuments &docs : bookedDocuments)
        if (listed(cleared, docs.table) && db.hasTable(QLatin1String(docs.lines)))
            db.exec(QStringLiteral("delete from %1 where %2 not in (select %2 from %3)")
                        .arg(QLatin1String(docs.lines), QLatin1String(docs.number), QLatin1String(docs.table)));
    for (const auto &[no, profile] : bookAgain)
        BillBooking::book(db, no, BillBooking::profileOf(profile));
    // What is left is counted as the totals rebuild counts it: the bills
    // still here go to whoever holds their codes now, a member entered again
    // since his code was cleared among them, whether they kept lines or had
    // none (a top-up).
    bool books = false;
    for (const QString &table : cleared)
        books = books || touchesBooks(table);
    if (books)
        BookingRebuild::recount(db);
    transaction.commit();
}

void DataClearing::addTakeBack(const QString &table, std::function<void(Connection &)> takeBack)
{
    takeBacks().append({table, std::move(takeBack)});
}
