/*
 * Checks the ready time a PickupPreset works out from its days, time text and type, and the
 * DbError raised for a time text that is not valid.
 */
#include <gtest/gtest.h>

#include "core/PickupPreset.h"
#include "platform/db/DbError.h"

TEST(PickupPreset, ReadyTimeByType)
{
    const QDateTime now(QDate(2026, 12, 14), QTime(16, 20, 5));
    const QDateTime current(QDate(2026, 1, 1), QTime(8, 0));
    // For 定时 the time is set on the day reached; for 加时 it is added to now, so 16:20:05 plus one
    // day and 00:30:00 gives 16:50:05 on the 15th. Other types return current, whatever the days.
    const struct { int days; const char *time, *type; QDateTime ready; } cases[] = {
        {1, "18:00:00", "定时", QDateTime(QDate(2026, 12, 15), QTime(18, 0))},
        {0, "09:00:00", "定时", QDateTime(QDate(2026, 12, 14), QTime(9, 0))},    // in the past: left so
        {0, "02:00:00", "加时", QDateTime(QDate(2026, 12, 14), QTime(18, 20, 5))},
        {1, "00:30:00", "加时", QDateTime(QDate(2026, 12, 15), QTime(16, 50, 5))},
        {0, "02:00:00", "", current},
        {3, "02:00:00", "其他", current},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.type) + c.time);
        const PickupPreset p{c.days, QString::fromUtf8(c.time), QString(), QString::fromUtf8(c.type), 0};
        EXPECT_EQ(p.readyTime(now, current), c.ready);
    }
    const PickupPreset bad{0, QStringLiteral("25:99"), QString(), QString::fromUtf8("加时"), 0};
    try {
        bad.readyTime(now, current);
        ADD_FAILURE() << "no error";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'25:99' 不是有效的日期时间"));
    }
}
