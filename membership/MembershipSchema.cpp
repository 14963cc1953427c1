#include "MembershipSchema.h"

#include "PointsSchema.h"
#include "core/CoreSchema.h"
#include "platform/db/Schema.h"

void registerMembershipSchema()
{
    registerCoreSchema();
    Schema &schema = Schema::instance();
    if (!schema.claim(QStringLiteral("membership")))
        return;

    // Ranges of discount-card numbers. The counter recognises a number by
    // byte-order comparison with the bounds, which no case-blind index
    // serves; the index serves the look-up of a card issued as one number.
    // The types' index lists the few types without reading every card.
    schema.addTable({QStringLiteral("ScoreCard"),
                     {autoCol("ID"), textCol("CardStartNo", 50), textCol("CardEndNo", 50), textCol("CardType", 50),
                      dateCol("StartTime"), dateCol("EndTime")},
                     {},
                     {{QStringLiteral("CardStartNo"), QStringLiteral("CardEndNo")}, {QStringLiteral("CardType")}},
                     QStringLiteral("优惠卡资料")});
    // The holders, goods and customers named here follow a changed code.
    schema.addTable({QStringLiteral("CardPublish"),
                     {autoCol("ID"), follows(QStringLiteral("customer_master"), textCol("CustomerNo", 50)),
                      textCol("CardStartNo", 50), textCol("CardEndNo", 50), textCol("Operator", 50),
                      dateCol("CardPublishTime")},
                     {},
                     {{QStringLiteral("CustomerNo")}},
                     QStringLiteral("优惠卡权益")});
    schema.addTable({QStringLiteral("Formula"),
                     {autoCol("ID"), follows(QStringLiteral("good_master"), textCol("GoodsNo", 50)), textCol("CardType", 50),
                      follows(QStringLiteral("customer_master"), textCol("CustomerNo", 50)), textCol("Formula", 50)},
                     {},
                     {{QStringLiteral("GoodsNo"), QStringLiteral("CardType")}},
                     QStringLiteral("积分公式")});
    schema.addTable({QStringLiteral("PriceSet"),
                     {autoCol("SeqNo"), follows(QStringLiteral("good_master"), textCol("GoodsNo", 50)),
                      textCol("CustomerClass", 50), moneyCol("Price"), dateCol("StartTime"), dateCol("EndTime"),
                      dateCol("OperateTime"), textCol("Operator", 50)},
                     {},
                     {{QStringLiteral("GoodsNo"), QStringLiteral("CustomerClass")}},
                     QStringLiteral("会员定价")});
    // As a shop of ten years has them (see the bills' statistics).
    schema.addStatistics(QStringLiteral("ScoreCard"), {{QStringLiteral("CardStartNo, CardEndNo"), QStringLiteral("30000 1 1")},
                                                       {QStringLiteral("CardType"), QStringLiteral("30000 15000")}});
    schema.addStatistics(QStringLiteral("CardPublish"), {{QStringLiteral("CustomerNo"), QStringLiteral("30000 1")}});
    schema.addStatistics(QStringLiteral("Formula"), {{QStringLiteral("GoodsNo, CardType"), QStringLiteral("10000 2 1")}});
    registerPointsSchema();
}
