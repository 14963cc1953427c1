#include "StockSchema.h"

#include "masterdata/MasterSchema.h"
#include "platform/db/Schema.h"

namespace {
// As wide as the bill numbers: a transfer's receipt names its bill's number.
constexpr int DocumentNoWidth = 40;
}

void registerStockSchema()
{
    registerMasterdataSchema();
    Schema &schema = Schema::instance();
    if (!schema.claim(QStringLiteral("stock")))
        return;

    // A new receipt is live by the column default; no writer sets "Online".
    schema.addTable({QStringLiteral("in_stock"),
                     {textCol("in_s_no", DocumentNoWidth), textCol("in_s_prepaid_no", DocumentNoWidth),
                      dateCol("in_s_time"), textCol("in_s_type", 10), textCol("in_s_memo", 50),
                      textCol("in_s_empl_no", 10), textCol("in_s_supp_no", 10), textCol("in_s_supp_receipt", 10),
                      textCol("in_s_supp_batch", 10), moneyCol("in_s_amount", 2), moneyCol("in_s_paid", 2),
                      moneyCol("in_s_prepaid", 2), moneyCol("in_s_addpaid", 2), moneyCol("in_s_thispaid", 2),
                      moneyCol("in_s_unpaid", 2), textCol("State", 50),
                      withDefault(textCol("Delete", 50), QStringLiteral("Online")), textCol("DeleteOperator", 50),
                      dateCol("DeleteTime"), textCol("Position", 50)},
                     {QStringLiteral("in_s_no")},
                     // The searches and the statistics read receipts by period.
                     {{QStringLiteral("in_s_time")}}});
    // Lines keep the goods code they were received under, as bill lines do.
    schema.addTable({QStringLiteral("in_stock_item"),
                     {textCol("in_s_no", DocumentNoWidth), textCol("in_s_item_no", 5), textCol("in_s_good_no", 10),
                      textCol("in_s_stock", 10), floatCol("in_s_num"), moneyCol("in_s_discount", 2),
                      moneyCol("in_s_price", 3), moneyCol("in_s_amount", 2)},
                     {QStringLiteral("in_s_no"), QStringLiteral("in_s_item_no")},
                     // The ledger and the period sums read one goods item's lines.
                     {{QStringLiteral("in_s_good_no")}}});
}
