#pragma once

#include <QString>

#include "platform/db/Money.h"

// What settling an order comes to, from the order as stored and what the
// cashier typed: the settlement windows show it, their receipt prints it and
// the save writes it, each from this one computation.
//
// The settlement is a bill of its own, dated when the money is taken. The
// order keeps what it booked on its day, for good; what it left on the
// customer's account (a prepaid order's deposit, booked there as credit) the
// settlement carries in as its deposit and uses up: it books that with what
// it leaves owed, and its 欠收 is what is still owed on the order.
struct SettlementMoney
{
    // The order's money as stored.
    struct Order
    {
        Money amount;   // out_s_amount
        Money paid;     // out_s_thispaid: its deposit, if any
        Money waived;   // out_s_freepaid
        Money unpaid;   // out_s_unpaid: what it put on the account (minus a deposit)
    };

    Money due;           // what is left to pay: the amount less what was paid and waived on the order
    Money payment;       // 实际收款 / 追加收款, in whole cents
    Money waived;        // 优惠: the rest of the due when ticked; nothing when the payment covers it
    Money owed;          // 本单欠收: what the settlement leaves owed (negative: paid beyond the due and the deposit)
    Money carried;       // what the order left on the account, used up by the settlement (its out_s_paid)
    Money onAccount;     // what the settlement books on the account (out_s_unpaid): owed and carried
    Money balanceAfter;  // the customer's balance once the settlement is booked

    static SettlementMoney of(const Order &order, Money payment, bool waive, Money balance = {});
    // The credit verdict of a member's settlement that leaves money owing:
    // empty when his stored balance and credit limit allow what it books.
    QString creditRefusal(Money balance, Money limit) const;
};
