#include "DataClearing.h"

#include <QSqlQuery>

#include "BillBooking.h"
#include "CustomerCodes.h"
#include "platform/db/Connection.h"
#include "platform/db/Schema.h"

namespace {

// The documents whose saves book, each with its number column: the booking
// record is keyed by that number alone.
struct BookedDocuments
{
    const char *table;
    const char *number;
};
constexpr BookedDocuments bookedDocuments[] = {{"out_stock", "out_s_no"}, {"in_stock", "in_s_no"}};

bool sameName(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

const BookedDocuments *documentsOf(const QString &table)
{
    for (const BookedDocuments &d : bookedDocuments)
        if (sameName(table, d.table))
            return &d;
    return nullptr;
}

// Takes back what the documents of the table booked and forgets their records.
void unbookDocuments(Connection &db, const BookedDocuments &docs)
{
    QStringList numbers;
    {
        QSqlQuery q(db.database());
        db.run(q,
               QStringLiteral("select distinct out_s_no from out_stock_booking where out_s_no in "
                              "(select %1 from %2) order by out_s_no")
                   .arg(QLatin1String(docs.number), QLatin1String(docs.table)),
               {});
        while (q.next())
            numbers << q.value(0).toString();
    }
    for (const QString &no : numbers)
        BillBooking::forget(db, no);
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
    // Before any delete: a counter row or customer cleared with the bills
    // must still be there to take the bills' share back from.
    bool documents = false;
    for (const QString &table : cleared) {
        if (const BookedDocuments *docs = documentsOf(table)) {
            unbookDocuments(db, *docs);
            documents = true;
        }
    }
    if (documents)
        forgetOrphanRecords(db, cleared);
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
    transaction.commit();
}
