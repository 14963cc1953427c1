#include "SettlementMoney.h"

#include "BillMoney.h"

SettlementMoney SettlementMoney::of(const Order &order, Money payment, bool waive, Money balance)
{
    SettlementMoney m;
    m.due = (order.amount - order.paid - order.waived).rounded(2);
    m.payment = payment.rounded(2);
    // A payment beyond the due leaves nothing to write off; its surplus goes
    // on the customer's account.
    m.waived = waive && m.payment < m.due ? m.due - m.payment : Money();
    m.carried = -order.unpaid.rounded(2);
    m.onAccount = m.due - m.payment - m.waived + m.carried;
    // Paid beyond the due, the deposit is used only as far as it is needed:
    // what is left of it stays the credit its order put on the account.
    m.owed = BillMoney::owedOf(m.onAccount, m.carried);
    m.balanceAfter = balance - m.onAccount;
    return m;
}

QString SettlementMoney::creditRefusal(Money balance, Money limit) const
{
    // As an order's save: what the member owes once the settlement is booked,
    // against his limit; a settlement that leaves nothing owing is not tested.
    if (owed > Money() && BillMoney::beyondLimit(onAccount, balance, limit))
        return QStringLiteral("该客户额度不足，不容许欠款！");
    return {};
}
