#include "BillNumber.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

namespace BillNumber {

void lockPrefix(Connection &db, const QString &prefix)
{
    // One row per prefix, changed in place: the row lock (the write lock on
    // the embedded engine) is held until the save commits or rolls back.
    db.exec(QStringLiteral("insert into NumberLock(Prefix) values (?) "
                           "on conflict (Prefix) do update set Prefix = excluded.Prefix"),
            {prefix});
}

namespace {
// "yyyyMMdd" without the date formatter, which a number asks for twice.
QString dayDigits(const QDate &day)
{
    const QString digits = QString::number(day.year() * 10000 + day.month() * 100 + day.day());
    return digits.size() < 8 ? digits.rightJustified(8, QLatin1Char('0')) : digits;
}

// The select of a table's numbers, made once for each table, column and rule.
const QString &maxNumberSql(const QString &table, const QString &column, bool countLonger)
{
    struct Made
    {
        QString table, column;
        bool countLonger;
        QString sql;
    };
    thread_local QList<Made> made;
    for (const Made &m : made)
        if (m.countLonger == countLonger && m.table == table && m.column == column)
            return m.sql;
    QString sql = QStringLiteral("select max(%1) from %2 where %1 >= ? and %1 < ?").arg(column, table);
    if (!countLonger)
        sql += QStringLiteral(" and length(%1) <= ?").arg(column);
    made.append({table, column, countLonger, sql});
    return made.last().sql;
}
}

QString next(Connection &db, const QString &table, const QString &column, const QString &prefix, const QDate &day,
             bool countLonger)
{
    if (db.inTransaction())
        lockPrefix(db, prefix);
    const QString first = prefix + dayDigits(day);
    // Every number of the prefix and day sorts from the day's text up to the
    // next day's, so the key's index finds them without reading other days.
    const QString beyond = prefix + dayDigits(day.addDays(1));
    QVariantList params{first, beyond};
    if (!countLonger)
        params << int(first.size() + 3);
    const QVariant last = db.scalar(maxNumberSql(table, column, countLonger), params);
    int sequence = 1;
    if (last.isValid() && !last.isNull()) {
        const QString digits = last.toString().right(3);
        bool ok = false;
        const int n = digits.toInt(&ok);
        if (!ok)
            throw DbError(QStringLiteral("'%1' 不是有效的整数").arg(digits));
        sequence = n + 1;
    }
    if (sequence > 999)
        throw UsedUp(QStringLiteral("今天的单据编号 %1 已用完 999 个，不能再开新单。").arg(first));
    return first + QStringLiteral("%1").arg(sequence, 3, 10, QLatin1Char('0'));
}

}
