#include <gtest/gtest.h>

#include "core/BillMoney.h"
#include "core/SettlementMoney.h"

namespace {
Money m(const char *text)
{
    return Money::parse(QString::fromLatin1(text));
}
}

// The settlement windows, their receipt and the save read these figures.
TEST(SettlementMoney, FromTheOrderAsStoredAndWhatTheCashierTyped)
{
    const struct
    {
        const char *name;
        const char *amount, *paid, *waived, *unpaid;   // the order as stored
        const char *payment;
        bool waive;
        const char *balance;
        const char *due, *payment_, *waivedNow, *owed, *carried, *balanceAfter;
    } cases[] = {
        // A normal order owes nothing of its own until it is settled.
        {"paid in full", "100", "0", "0", "0", "100", false, "0", "100", "100", "0", "0", "0", "0"},
        {"part paid", "100", "0", "0", "0", "90", false, "0", "100", "90", "0", "10", "0", "-10"},
        {"part paid, rest waived", "100", "0", "0", "0", "80", true, "0", "100", "80", "20", "0", "0", "0"},
        {"paid beyond the due", "100", "0", "0", "0", "120", true, "5", "100", "120", "0", "-20", "0", "25"},
        {"nothing paid, on account", "100", "0", "0", "0", "0", false, "220", "100", "0", "0", "100", "0", "120"},
        {"cents beyond money rounded", "100", "0", "0", "0", "33.335", false, "0", "100", "33.34", "0", "66.66",
         "0", "-66.66"},
        // A prepaid order held its deposit on the account as credit.
        {"deposit, rest paid", "300", "100", "0", "-100", "200", false, "100", "200", "200", "0", "0", "100", "0"},
        {"deposit, part paid", "300", "100", "0", "-100", "150", false, "100", "200", "150", "0", "50", "100", "-50"},
        {"deposit, rest waived", "300", "100", "0", "-100", "150", true, "100", "200", "150", "50", "0", "100", "0"},
        {"deposit beyond the amount", "30", "50", "0", "-50", "-20", false, "50", "-20", "-20", "0", "0", "50", "0"},
        // The deposit is used as far as it is needed: what is left of it
        // stays the credit its order put on the account, and is owed nowhere.
        {"deposit beyond, waiver ticked", "30", "50", "0", "-50", "0", true, "50", "-20", "0", "0", "0", "50", "20"},
        {"deposit, paid beyond the rest", "300", "100", "0", "-100", "250", false, "100", "200", "250", "0", "0",
         "100", "50"},
        {"deposit, paid beyond it all", "300", "100", "0", "-100", "450", false, "100", "200", "450", "0", "-150",
         "100", "250"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SettlementMoney s = SettlementMoney::of({m(c.amount), m(c.paid), m(c.waived), m(c.unpaid)}, m(c.payment),
                                                      c.waive, m(c.balance));
        EXPECT_EQ(s.due.toString(4), m(c.due).toString(4));
        EXPECT_EQ(s.payment.toString(4), m(c.payment_).toString(4));
        EXPECT_EQ(s.waived.toString(4), m(c.waivedNow).toString(4));
        EXPECT_EQ(s.owed.toString(4), m(c.owed).toString(4));
        EXPECT_EQ(s.carried.toString(4), m(c.carried).toString(4));
        EXPECT_EQ(s.balanceAfter.toString(4), m(c.balanceAfter).toString(4));
        // It books what it leaves owed and the deposit it uses.
        const Money used = BillMoney::depositUsed(s.onAccount, s.carried);
        EXPECT_EQ(s.onAccount.toString(4), (s.owed + used).toString(4));
        EXPECT_EQ((m(c.balance) - s.onAccount).toString(4), s.balanceAfter.toString(4));
        // What is paid, waived and left owed, less the deposit left unused,
        // is what was due, always.
        EXPECT_EQ((s.payment + s.waived + s.owed - (s.carried - used)).toString(4), s.due.toString(4));
    }
}

// A member's settlement that leaves money owing is tested against his limit
// as an order's save is; one that leaves nothing owing is not.
TEST(SettlementMoney, OwingBeyondTheLimitIsRefused)
{
    const struct
    {
        const char *name;
        const char *amount, *paid, *unpaid, *payment, *balance, *limit;
        bool refused;
    } cases[] = {
        {"limit 0, nothing paid", "300", "0", "0", "0", "0", "0", true},
        {"limit 0, paid in full", "300", "0", "0", "300", "0", "0", false},
        {"within the limit", "300", "0", "0", "100", "0", "200", false},
        {"a cent beyond the limit", "300", "0", "0", "99.99", "0", "200", true},
        {"the balance covers the rest", "300", "0", "0", "0", "300", "0", false},
        {"deposit on the balance, rest owed", "300", "100", "-100", "0", "100", "0", true},
        {"deposit on the balance, rest paid", "300", "100", "-100", "200", "100", "0", false},
        {"in debt elsewhere, paid in full", "300", "0", "0", "300", "-500", "0", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SettlementMoney s =
            SettlementMoney::of({m(c.amount), m(c.paid), Money(), m(c.unpaid)}, m(c.payment), false, m(c.balance));
        EXPECT_EQ(s.creditRefusal(m(c.balance), m(c.limit)),
                  c.refused ? QStringLiteral("该客户额度不足，不容许欠款！") : QString());
    }
}
