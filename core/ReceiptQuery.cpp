#include "ReceiptQuery.h"
#include "OutStockSql.h"

QString ReceiptQuery::sql() const
{
    QString s = QStringLiteral(
        " select m.out_s_no, m.Out_s_type, m.out_s_memo, m.out_s_prepaid_no, m.out_s_time, m.out_s_empl_no, "
        " m.out_s_readytime, m.out_s_cust_no, "
        " (select cust_name from customer_master where cust_no = m.out_s_cust_no) as CustomerName, "
        " m.out_s_amount, m.out_s_prepaid, m.out_s_paid, m.out_s_addpaid, m.out_s_thispaid, "
        // The amount waived: without it a waived bill's receipt does not add up.
        " coalesce(m.out_s_freepaid, 0) as out_s_freepaid, "
        // 欠收 printed is what the window showed: what this bill leaves owed
        // once the deposit carried in, the money paid now and the amount waived
        // are counted (BillMoney::owed). The stored out_s_unpaid is what goes on
        // the account, where a pick-up takes back the deposit its order put
        // there and an order puts only its deposit: printed, it would tell a
        // customer who paid in full that he owes the deposit. Both names carry
        // it, as the templates read one or the other.
        " %1 as out_s_unpaid, %1 as BillOwed, "
        " i.out_s_good_no, "
        " (select good_name from good_master where good_no = i.out_s_good_no) as good_Name, "
        " (select good_special from good_master where good_no = i.out_s_good_no) as good_special, "
        " i.out_s_num, i.out_s_price, ");
    // An order's deposit is its payment (out_s_prepaid); the save stores it
    // as out_s_thispaid too.
    s = s.arg(OutStockSql::owedExpression(QStringLiteral("m.")));
    s += namedLineAmount ? QStringLiteral("i.out_s_amount as xj") : QStringLiteral("i.out_s_amount");
    if (score)
        s += QStringLiteral(", i.Score");
    if (area)
        s += QStringLiteral(", i.length, i.width");
    s += QStringLiteral(" from out_stock m left join out_stock_item i on m.out_s_no = i.out_s_no "
                        " where m.out_s_no = ? order by ");
    s += OutStockSql::lineOrder(QStringLiteral("i."));
    return s;
}
