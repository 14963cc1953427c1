/*
 * Declares the GetAccount table and supplies the query that lists its rows with names and earlier
 * sums.
 */
#include "CustomerAccount.h"

#include "platform/db/Schema.h"

namespace CustomerAccount {

void registerSchema()
{
    Schema &schema = Schema::instance();
    if (!schema.claim(QStringLiteral("core-accounts")))
        return;
    // The index on CustomerNo and CheckTime fits the sum of earlier rows in dataQuery.
    schema.addTable({QStringLiteral("GetAccount"),
                     {textCol("GetAccountNo", 50), follows(QStringLiteral("customer_master"), textCol("CustomerNo", 50)),
                      textCol("Position", 50), moneyCol("CheckAmount", 2), textCol("HandleNo", 50),
                      textCol("OperatorNo", 50), textCol("CheckType", 50), textCol("UseTo", 50), dateCol("CheckTime"),
                      textCol("Memo", 100), withDefault(textCol("State", 50), QStringLiteral("Online"))},
                     {},
                     {{QStringLiteral("GetAccountNo")}, {QStringLiteral("CustomerNo"), QStringLiteral("CheckTime")}},
                     QStringLiteral("客户结帐记录")});
}

// Three Online rows of one customer for 100, 50 and 30 on successive days get a LastUnPaid of 0,
// 100 and 150. Rows with the same CheckTime do not count each other, and a row that is not Online
// is listed but adds nothing to later sums.
QString dataQuery()
{
    return QStringLiteral(
        "select a.*, c.cust_name, h.empl_name as HandleName, o.empl_name as OperatorName, "
        " coalesce((select sum(e.CheckAmount) from GetAccount e where e.CustomerNo = a.CustomerNo "
        "   and e.CheckTime < a.CheckTime and e.State = 'Online'), 0) as LastUnPaid "
        "from GetAccount a "
        "left join customer_master c on c.cust_no = a.CustomerNo "
        "left join employee_master h on h.empl_no = a.HandleNo "
        "left join employee_master o on o.empl_no = a.OperatorNo "
        "order by a.CheckTime");
}

}
