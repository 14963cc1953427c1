#include "PointsSchema.h"

#include "PayScore.h"
#include "core/BookingRebuild.h"
#include "core/DataClearing.h"
#include "platform/db/Schema.h"

void registerPointsSchema()
{
    Schema &schema = Schema::instance();
    if (!schema.claim(QStringLiteral("membership-points")))
        return;
    // A member whose number changes takes his payments along, so his
    // statistics and the totals rebuild still find them.
    schema.addTable({QStringLiteral("PayScore"),
                     {autoCol("ID"), follows(QStringLiteral("customer_master"), textCol("CustomerNo", 50)),
                      intCol("PayScore"), textCol("Memo", 50), textCol("Operator", 50), dateCol("PayTime")},
                     {},
                     {{QStringLiteral("CustomerNo"), QStringLiteral("PayTime")}},
                     QStringLiteral("积分支付记录")});
    DataClearing::addTakeBack(QStringLiteral("PayScore"), PointsPayment::takeBackAll);
    DataClearing::addTakeBack(QStringLiteral("customer_master"), PointsPayment::forgetMembersPayments);
    BookingRebuild::setPointsSpent(QStringLiteral("PayScore"),
                                   QStringLiteral("select CustomerNo, PayScore from PayScore"));
    // The log keeps both numbers as written: it is the history of the
    // changes, and a later change of the member's number is a row of its own.
    schema.addTable({QStringLiteral("cardChange"),
                     {textCol("Card_Change_No", 50), textCol("Cust_No_S", 50), textCol("Card_No_S", 50),
                      textCol("Cust_No_D", 50), textCol("Card_No_D", 50),
                      textCol("HandleNo", 50), dateCol("Change_Time")},
                     {QStringLiteral("Card_Change_No")}});
}
