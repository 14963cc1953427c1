#include "SettingsSchema.h"

#include "platform/db/Connection.h"
#include "platform/db/Schema.h"

namespace {

void seedSettings(Connection &db)
{
    // The receipts that carry the shop's header and footer: the settings save
    // writes both into each file named here.
    const char *const receipts[] = {"Consume.frf", "PreGet.frf", "PreCheck.frf", "Get.frf", "CP.frf",
                                    "CPQJ.frf",    "Send.frf",   "SIGN.frf",     "CHECKSIGN.frf", "GetAccount.frf"};
    int n = 0;
    for (const char *file : receipts) {
        db.exec(QStringLiteral("insert into SysSet(SysNo, [Value]) values (?, ?)"),
                {QStringLiteral("PIAOJU%1").arg(++n, 2, 10, QLatin1Char('0')), QString::fromLatin1(file)});
    }
    // The header and footer the shipped receipts print. Without them the
    // settings window would show empty boxes, and its first save would stamp
    // the empty text over the receipts.
    db.exec(QStringLiteral("insert into SysSet(SysNo, [Value]) values (?, ?)"),
            {QStringLiteral("PJHead"), QStringLiteral("欢迎光临")});
    db.exec(QStringLiteral("insert into SysSet(SysNo, [Value]) values (?, ?)"),
            {QStringLiteral("PJTail"), QStringLiteral("谢谢惠顾，欢迎再次光临！")});
    // New bills take the first two presets as their default ready time, so a
    // new shop needs two.
    const struct { int days; const char *time, *describe, *type; int order; } presets[] = {
        {0, "18:00:00", "今天18点", "定时", 1},
        {1, "18:00:00", "明天18点", "定时", 2},
        {0, "01:00:00", "一小时后", "加时", 3},
        {0, "02:00:00", "两小时后", "加时", 4},
        {2, "18:00:00", "后天18点", "定时", 5},
    };
    for (const auto &p : presets) {
        db.exec(QStringLiteral("insert into selecttime(selectdate, selecttime, describe, type, SOrder) values (?, ?, ?, ?, ?)"),
                {p.days, QString::fromUtf8(p.time), QString::fromUtf8(p.describe), QString::fromUtf8(p.type), p.order});
    }
}

}

void registerSettingsSchema()
{
    Schema &schema = Schema::instance();
    if (!schema.claim(QStringLiteral("settings")))
        return;
    schema.addTable({QStringLiteral("selecttime"),
                     {autoCol("ID"), intCol("selectdate"), textCol("selecttime", 10), textCol("describe", 50),
                      textCol("type", 50), intCol("SOrder")}});
    schema.addTable({QStringLiteral("Require"),
                     {autoCol("ID"), textCol("Content", 50), textCol("type", 50), intCol("Rorder")}});
    schema.addSeed(seedSettings);
}
