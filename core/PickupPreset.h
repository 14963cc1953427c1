#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class Connection;

// One row of selecttime: a rule that gives a bill its ready time.
struct PickupPreset
{
    int selectdate = 0;      // days added to today
    QString selecttime;      // "hh:mm:ss": the time of day ("定时") or the span added ("加时")
    QString describe;        // caption in the bill windows' pop-up list
    QString type;            // "定时" or "加时"
    int SOrder = 0;

    // The ready time this preset gives at `now` (the server's time); another
    // type leaves `current` as it is. Throws DbError with the conversion
    // message when the time text is not a time.
    QDateTime readyTime(const QDateTime &now, const QDateTime &current) const;

    // The preset taken as a fixed time whatever its type: `selecttime` on the
    // day `selectdate` days after `today`. Throws DbError as readyTime does.
    QDateTime fixedTimeFrom(const QDate &today) const;

    // Every preset in display order.
    static QList<PickupPreset> load(Connection &db);
};
