/*
 * Turns a row of selecttime into a bill's ready time. The presets are loaded in display order with
 * their time kept as text, which is parsed only when a time is asked for, so a bad text throws
 * then and not while loading.
 */
#include "PickupPreset.h"

#include <QSqlQuery>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

namespace {
QTime timeOfDay(const QString &text)
{
    const QString t = text.trimmed();
    // Seconds may be left out: "9:30" fails the first format and is read by the second. "24:00"
    // fails both and throws.
    QTime time = QTime::fromString(t, QStringLiteral("H:m:s"));
    if (!time.isValid())
        time = QTime::fromString(t, QStringLiteral("H:m"));
    if (!time.isValid())
        throw DbError(QStringLiteral("'%1' 不是有效的日期时间").arg(text));
    return time;
}
}

QDateTime PickupPreset::readyTime(const QDateTime &now, const QDateTime &current) const
{
    if (type == QStringLiteral("定时"))
        return QDateTime(now.date().addDays(selectdate), timeOfDay(selecttime));
    // With selectdate 1 and "02:30", 10:00 on the 1st gives 12:30 on the 2nd.
    if (type == QStringLiteral("加时"))
        return now.addDays(selectdate).addSecs(QTime(0, 0).secsTo(timeOfDay(selecttime)));
    return current;
}

QDateTime PickupPreset::fixedTimeFrom(const QDate &today) const
{
    return QDateTime(today.addDays(selectdate), timeOfDay(selecttime));
}

QList<PickupPreset> PickupPreset::load(Connection &db)
{
    QList<PickupPreset> out;
    QSqlQuery q(db.database());
    db.run(q, QStringLiteral(" select selectdate, selecttime, describe, type, SOrder from selecttime order by Sorder "), {});
    while (q.next()) {
        PickupPreset p;
        p.selectdate = q.value(0).toInt();
        p.selecttime = q.value(1).toString();
        p.describe = q.value(2).toString();
        p.type = q.value(3).toString();
        p.SOrder = q.value(4).toInt();
        out << p;
    }
    return out;
}
