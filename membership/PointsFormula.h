#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

#include "platform/db/Money.h"

class Connection;

// Points formulas are written by the shop, per goods and card type, in a small
// grammar of their own: numbers, the line's numeric columns (out_s_num,
// out_s_price, out_s_amount, out_s_discount, Length, Width), + - * /, unary
// minus, parentheses and the functions Int, Round, Abs, Floor and Ceiling.
// Names are taken without regard to case. A formula is worked out here, on
// the line's values as stored, and never reaches SQL: text typed at the
// counter's back office must not run inside a bill's save.
namespace PointsFormula {

struct LineValues
{
    double out_s_num = 0, Length = 0, Width = 0;
    Money out_s_price, out_s_amount, out_s_discount;
};

class Error : public std::runtime_error
{
    using runtime_error::runtime_error;
};

// Throws Error when the text is not a formula of the grammar.
void check(const QString &formula);
// The points of one line. Throws Error for a text outside the grammar and
// for a division by zero.
double evaluate(const QString &formula, const LineValues &line);
// The formula of the goods for the card type; none without a card type or
// without a formula. With two formulas for one pair, the older one counts.
std::optional<QString> formulaFor(Connection &db, const QString &goodsNo, const QString &cardType);

}
