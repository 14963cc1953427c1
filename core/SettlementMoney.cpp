#include "SettlementMoney.h"

SettlementMoney SettlementMoney::of(const Order &order, Money payment, bool waive, Money balance)
{
    SettlementMoney m;
    m.due = (order.amount - order.paid - order.waived).rounded(2);
    m.payment = payment.rounded(2);
    // A payment beyond the due leaves nothing to write off; its surplus goes
    // on the customer's account.
    m.waived = waive && m.payment < m.due ? m.due - m.payment : Money();
    m.owed = m.due - m.payment - m.waived;
    m.carried = -order.unpaid.rounded(2);
    m.onAccount = m.owed + m.carried;
    m.balanceAfter = balance - m.onAccount;
    return m;
}
