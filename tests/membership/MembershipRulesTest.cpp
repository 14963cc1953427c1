/*
 * Checks the membership rules beneath the windows: which type a card number has at a given time,
 * what a class pays for a goods, and what a points formula may contain and works out to. The
 * database tests insert rows and put questions to the rule functions, passing the time in, so the
 * answers do not depend on the day of the run. The formula test at the end uses no database and
 * holds check and evaluate to the same list of refusals.
 */
#include <cmath>

#include "MembershipFixture.h"
#include "masterdata/MasterRecord.h"
#include "membership/MemberPrice.h"
#include "membership/PointsFormula.h"
#include "membership/ScoreCards.h"

namespace {
class MembershipRulesTest : public MembershipTest
{
};

// A fixed day from which the ranges are laid out and the times to judge them by are built.
const QDate today(2026, 12, 14);
QDateTime at(const QDate &day, const QTime &time) { return QDateTime(day, time); }
}

TEST_P(MembershipRulesTest, CardNumbersCompareAsTextInByteOrder)
{
    addScoreCard(QStringLiteral("1000"), QStringLiteral("1999"), QStringLiteral("金卡"), today, today.addDays(30));
    addScoreCard(QStringLiteral("A100"), QStringLiteral("A199"), QStringLiteral("银卡"), today, today.addDays(30));
    // Kept as typed: a range whose start lies above its end holds nothing.
    addScoreCard(QStringLiteral("5999"), QStringLiteral("5000"), QStringLiteral("铜卡"), today, today.addDays(30));
    // Comparison runs character by character, not by value: "150" lies between "1000" and "1999"
    // because 5 is above 0 and below 9, while "19990" lies above "1999" because it goes on after
    // the same four characters. "a150" misses A100 to A199 because small letters have other bytes
    // than capitals.
    const struct { const char *code, *type; } cases[] = {
        {"1500", "金卡"}, {"150", "金卡"}, {"1000", "金卡"}, {"1999", "金卡"}, {"19990", ""}, {"2000", ""},
        {"0999", ""},     {"A150", "银卡"}, {"a150", ""},     {"5500", ""},
    };
    const QDateTime noon = at(today, QTime(12, 0));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ScoreCards::typeOfCardInRange(db(), QString::fromUtf8(c.code), noon), QString::fromUtf8(c.type));
    }
}

TEST_P(MembershipRulesTest, RangesHoldThroughTheirLastDayAndNotBeforeTheirFirst)
{
    addScoreCard(QStringLiteral("100"), QStringLiteral("199"), QStringLiteral("今日止"), today.addDays(-10), today);
    addScoreCard(QStringLiteral("200"), QStringLiteral("299"), QStringLiteral("明日起"), today.addDays(1),
                 today.addDays(10));
    // EndTime is stored as midnight at the start of the last day, yet 23:59:59 on that day must
    // still count, so the moment cannot simply be compared with the stored end. The start is
    // inclusive: the second range opens at midnight exactly.
    const struct { const char *code; QDateTime now; const char *type; } cases[] = {
        {"150", at(today, QTime(0, 0)), "今日止"},
        {"150", at(today, QTime(23, 59, 59)), "今日止"},
        {"150", at(today.addDays(1), QTime(0, 0, 1)), ""},
        {"250", at(today, QTime(23, 59, 59)), ""},
        {"250", at(today.addDays(1), QTime(0, 0)), "明日起"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.now.toString().toStdString() + " " + c.code);
        EXPECT_EQ(ScoreCards::typeOfCardInRange(db(), QString::fromUtf8(c.code), c.now), QString::fromUtf8(c.type));
    }
}

TEST_P(MembershipRulesTest, ASingleCardIsARangeOfExactlyThatNumber)
{
    addScoreCard(QStringLiteral("1000"), QStringLiteral("1999"), QStringLiteral("金卡"), today, today.addDays(30));
    addScoreCard(QStringLiteral("M8"), QStringLiteral("M8"), QStringLiteral("会员卡"), today, today.addDays(30));
    // Two ranges holding one number: the older one decides.
    addScoreCard(QStringLiteral("M8"), QStringLiteral("M8"), QStringLiteral("后加"), today, today.addDays(30));
    const QDateTime noon = at(today, QTime(12, 0));
    EXPECT_EQ(ScoreCards::typeOfSingleCard(db(), QStringLiteral("M8"), noon), QStringLiteral("会员卡"));
    // Asked as a range, M8 gives the same answer as asked as a single card, the older entry
    // deciding in both.
    EXPECT_EQ(ScoreCards::typeOfCardInRange(db(), QStringLiteral("M8"), noon), QStringLiteral("会员卡"));
    EXPECT_EQ(ScoreCards::typeOfSingleCard(db(), QStringLiteral("m8"), noon), QString());
    // 1500 lies inside 1000 to 1999, but that range holds more than one number and so is no single
    // card.
    EXPECT_EQ(ScoreCards::typeOfSingleCard(db(), QStringLiteral("1500"), noon), QString());
    // The ranges end after 30 days; on day 40 the number still matches, but the date does not.
    EXPECT_EQ(ScoreCards::typeOfSingleCard(db(), QStringLiteral("M8"), at(today.addDays(40), QTime(12, 0))), QString());
}

// The types offered for a card: each type once, whatever the number of
// cards of it, a card without a type offering none.
TEST_P(MembershipRulesTest, CardTypesAreEachTypeOnce)
{
    EXPECT_TRUE(ScoreCards::cardTypes(db()).isEmpty());
    for (const char *type : {"金卡", "银卡", "金卡", "会员卡", "银卡"})
        addScoreCard(QStringLiteral("1000"), QStringLiteral("1999"), QString::fromUtf8(type), today, today.addDays(30));
    // This row leaves CardType null, and the list below must not gain an empty entry from it.
    db().exec(QStringLiteral("insert into ScoreCard(CardStartNo, CardEndNo) values ('X1', 'X1')"));
    QStringList types = ScoreCards::cardTypes(db());
    // Sorted here so that the test does not depend on the order in which the types come back.
    types.sort();
    EXPECT_EQ(types, (QStringList{QStringLiteral("会员卡"), QStringLiteral("金卡"), QStringLiteral("银卡")}));
}

TEST_P(MembershipRulesTest, MemberPriceOfAGoodsAndClass)
{
    // The price of 0 is deliberate data: a price set to zero must come back as a price, unlike a
    // class or goods without a row, which gives no value at all.
    db().exec(QStringLiteral("insert into PriceSet(GoodsNo, CustomerClass, Price) values ('P1', '金卡', 12.35), "
                             "('P1', '银卡', 0), ('P2', '金卡', 3)"));
    const auto gold = MemberPrice::of(db(), QStringLiteral("P1"), QStringLiteral("金卡"));
    ASSERT_TRUE(gold.has_value());
    EXPECT_EQ(gold->toString(4), QStringLiteral("12.3500"));
    const auto silver = MemberPrice::of(db(), QStringLiteral("P1"), QStringLiteral("银卡"));
    ASSERT_TRUE(silver.has_value());
    EXPECT_TRUE(silver->isZero());
    // The goods has prices but none for this class; in the next line the goods has none
    // whatsoever.
    EXPECT_FALSE(MemberPrice::of(db(), QStringLiteral("P1"), QStringLiteral("普通")).has_value());
    EXPECT_FALSE(MemberPrice::of(db(), QStringLiteral("P3"), QStringLiteral("金卡")).has_value());
}

TEST_P(MembershipRulesTest, FormulaOfAGoodsForACardType)
{
    // P1 has two formulas for 金卡, and the one inserted first is the one that applies.
    db().exec(QStringLiteral("insert into Formula(GoodsNo, CardType, Formula) values ('P1', '金卡', 'out_s_amount/10'), "
                             "('P1', '金卡', 'out_s_num'), ('P1', '银卡', 'out_s_num*2')"));
    EXPECT_EQ(PointsFormula::formulaFor(db(), QStringLiteral("P1"), QStringLiteral("金卡")),
              QStringLiteral("out_s_amount/10"));
    EXPECT_EQ(PointsFormula::formulaFor(db(), QStringLiteral("P1"), QStringLiteral("银卡")),
              QStringLiteral("out_s_num*2"));
    // A card without a type earns by no formula, even though the goods has some.
    EXPECT_FALSE(PointsFormula::formulaFor(db(), QStringLiteral("P1"), QString()).has_value());
    EXPECT_FALSE(PointsFormula::formulaFor(db(), QStringLiteral("P2"), QStringLiteral("金卡")).has_value());
}

TEST_P(MembershipRulesTest, HoldersFormulasAndPricesFollowAChangedCode)
{
    db().exec(QStringLiteral("insert into CardPublish(CustomerNo, CardStartNo, CardEndNo) values ('C1', '1', '9')"));
    db().exec(QStringLiteral("insert into Formula(GoodsNo, CardType, CustomerNo, Formula) values ('P1', '金卡', 'C1', '1')"));
    db().exec(QStringLiteral("insert into PriceSet(GoodsNo, CustomerClass, Price) values ('P1', '金卡', 1)"));
    // repoint is given the name of a master table and rewrites the columns that refer to it.
    // Formula refers to both customers and goods, so it takes both calls to bring its row from C1
    // and P1 to C2 and P2.
    MasterRecord::repoint(db(), QStringLiteral("customer_master"), QStringLiteral("C1"), QStringLiteral("C2"));
    MasterRecord::repoint(db(), QStringLiteral("good_master"), QStringLiteral("P1"), QStringLiteral("P2"));
    EXPECT_EQ(read(QStringLiteral("select CustomerNo from CardPublish")), QStringLiteral("C2"));
    EXPECT_EQ(read(QStringLiteral("select CustomerNo from Formula")), QStringLiteral("C2"));
    EXPECT_EQ(read(QStringLiteral("select GoodsNo from Formula")), QStringLiteral("P2"));
    EXPECT_EQ(read(QStringLiteral("select GoodsNo from PriceSet")), QStringLiteral("P2"));
}

QUOM_INSTANTIATE_ENGINES(MembershipRulesTest);

// The grammar needs no database.
TEST(PointsFormula, WorksOutTheGrammarAndRefusesEverythingElse)
{
    // The values are picked so that the results below tell the rules apart: 18.333 has a third
    // decimal to round away, and 55 does not divide evenly by 7.
    PointsFormula::LineValues line;
    line.out_s_num = 3;
    line.Length = 2;
    line.Width = 1.5;
    line.out_s_price = Money::parse(QStringLiteral("18.333"));
    line.out_s_amount = Money::parse(QStringLiteral("55.00"));
    line.out_s_discount = Money::parse(QStringLiteral("0.9"));

    // Round takes halves away from zero (2.5 to 3, -2.5 to -3), while Int goes down (-2.5 to -3,
    // 55/7 = 7.86 to 7). Round(0.285, 2) must give 0.29 although the nearest binary double lies
    // just below 0.285. Equal operators group from the left: 10-4-3 is 3, and 55/(3-3+1) is 55,
    // where grouping from the right would give -55. Names are read in either case.
    const struct { const char *formula; double points; } accepted[] = {
        {"out_s_amount/10", 5.5},
        {"Round(2.5)", 3},
        {"round(-2.5)", -3},
        {"Round(out_s_price, 2)", 18.33},
        {"Round(0.285, 2)", 0.29},
        {"-out_s_num*2", -6},
        {"1+2*3", 7},
        {"(1+2)*3", 9},
        {"10-4-3", 3},
        {"12/2/3", 2},
        {"- -2", 2},
        {"Int(-2.5)", -3},
        {"INT(out_s_amount / 7)", 7},
        {"Floor(2.7)+Ceiling(2.1)", 5},
        {"Abs(-out_s_discount)", 0.9},
        {" Length * Width ", 3},
        {"OUT_S_NUM", 3},
        {".5 + 5.", 5.5},
        {"out_s_amount/(out_s_num-3+1)", 55},
    };
    for (const auto &c : accepted) {
        SCOPED_TRACE(c.formula);
        const QString formula = QString::fromUtf8(c.formula);
        EXPECT_NO_THROW(PointsFormula::check(formula));
        EXPECT_NEAR(PointsFormula::evaluate(formula, line), c.points, 1e-9);
    }

    // Besides broken syntax the list holds names that are no permitted column, wrong argument
    // counts, exponents, SQL text, and a full-width digit, which Unicode classes as a digit but
    // the grammar does not.
    const char *refused[] = {
        "", "   ", "Score", "unit", "out_s_no", "out_s_good_no", "out_s_num +", "(out_s_num", "out_s_num)",
        "Sqrt(4)", "Round(1, 2, 3)", "Int(1, 2)", "out_s_num out_s_num", "(select 1)", "1;delete from Formula",
        "'1'", "1e3", "1..2", "out_s_num % 2", "Abs()", "２",
    };
    for (const char *text : refused) {
        SCOPED_TRACE(text);
        EXPECT_THROW(PointsFormula::check(QString::fromUtf8(text)), PointsFormula::Error);
        // evaluate must refuse on its own, as it may be handed a formula that never went through
        // check.
        EXPECT_THROW(PointsFormula::evaluate(QString::fromUtf8(text), line), PointsFormula::Error);
    }

    // Dividing by a column is a formula; dividing by its zero is an error of that line.
    line.out_s_num = 0;
    // check sees no line values, so it cannot know that the divisor is 0; only evaluate, given the
    // line, can report that.
    EXPECT_NO_THROW(PointsFormula::check(QStringLiteral("out_s_amount/out_s_num")));
    EXPECT_THROW(PointsFormula::evaluate(QStringLiteral("out_s_amount/out_s_num"), line), PointsFormula::Error);
    EXPECT_THROW(PointsFormula::evaluate(QStringLiteral("1/(2-2)"), line), PointsFormula::Error);
}
