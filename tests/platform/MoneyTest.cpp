#include <gtest/gtest.h>

#include "platform/db/Money.h"

#include <cmath>

TEST(Money, ParsesPlainDecimalsExactly)
{
    const struct { const char *text; int64_t units; } cases[] = {
        {"12", 120000}, {"-3.5", -35000}, {"0.0001", 1}, {"199.99", 1999900}, {"+7.25", 72500},
        {"0.00005", 1}, {" 8 ", 80000}, {".5", 5000},
        // Fifteen digits and more, where a double keeps no cent.
        {"98765432109876.55", 987654321098765500}, {"-98765432109876.5549", -987654321098765549},
        {"922337203685477.5807", INT64_MAX},
        // Exponent forms, shifted digit by digit.
        {"1e3", 10000000}, {"1.5E-2", 150}, {"-2.5e+1", -250000}, {"5e-5", 1}, {"4e-5", 0}, {"0e99999", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        Money m;
        ASSERT_TRUE(Money::tryParse(QString::fromLatin1(c.text), &m));
        EXPECT_EQ(m.units(), c.units);
    }
}

TEST(Money, RefusesWhatIsNotANumber)
{
    for (const char *text : {"", "1,000", "abc", "1.2.3", "-", "12元", "1e", "e5", "1e+", "inf", "nan",
                             "922337203685477.5808", "1e15", "99999999999999999999"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Money::tryParse(QString::fromUtf8(text), nullptr));
        EXPECT_THROW(Money::parse(QString::fromUtf8(text)), std::invalid_argument);
    }
}

TEST(Money, FormatsRoundedHalfAwayFromZero)
{
    EXPECT_EQ(Money::parse(QStringLiteral("1.005")).toString(), QStringLiteral("1.01"));
    EXPECT_EQ(Money::parse(QStringLiteral("-1.005")).toString(), QStringLiteral("-1.01"));
    EXPECT_EQ(Money::parse(QStringLiteral("20")).toString(), QStringLiteral("20.00"));
    EXPECT_EQ(Money::parse(QStringLiteral("0.004")).toString(), QStringLiteral("0.00"));
    EXPECT_EQ(Money::fromDouble(1.005).toString(), QStringLiteral("1.01"));
    EXPECT_EQ(Money::fromDouble(0.1 + 0.2).units(), 3000);
    EXPECT_EQ(Money::parse(QStringLiteral("12.3456")).toString(4), QStringLiteral("12.3456"));
}

// Every width a box or a printed column asks for, rounded as shown.
TEST(Money, FormatsToTheDecimalsAsked)
{
    const struct
    {
        const char *amount;
        int decimals;
        const char *shown;
    } cases[] = {
        {"12.3456", 0, "12"},   {"12.5", 0, "13"},     {"-0.5", 0, "-1"},     {"0", 0, "0"},
        {"123.4567", 1, "123.5"}, {"-0.04", 1, "0.0"},  {"-0.05", 1, "-0.1"},  {"0.0009", 3, "0.001"},
        {"1.5", 6, "1.500000"}, {"-2.0001", 5, "-2.00010"}, {"15", -1, "20"}, {"99.995", 2, "100.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " to " + std::to_string(c.decimals));
        EXPECT_EQ(Money::parse(QLatin1String(c.amount)).toString(c.decimals), QLatin1String(c.shown));
    }
}

TEST(Money, RefusesAmountsBeyondWhatItHolds)
{
    EXPECT_EQ(Money::fromDouble(900000000000000.0).toString(), QStringLiteral("900000000000000.00"));
    EXPECT_EQ(Money::fromDouble(-900000000000000.0).toString(), QStringLiteral("-900000000000000.00"));
    for (double value : {1e15, -1e15, 99999999999.0 * 99999999999.0, std::nan(""), HUGE_VAL}) {
        SCOPED_TRACE(value);
        EXPECT_THROW(Money::fromDouble(value), std::out_of_range);
    }
    EXPECT_THROW(Money::parse(QStringLiteral("99999999999")) * 99999999999.0, std::out_of_range);
    EXPECT_THROW(Money::parse(QStringLiteral("60000000000")) * 2.0, std::out_of_range);   // beyond what a bill holds
}

// A price times a quantity in units needs more than the units' own bits on
// the way: the product is exact where it fits and refused where it does not.
TEST(Money, ProductsOfTwoAmounts)
{
    const struct { const char *a, *b, *product; } fits[] = {
        {"1.2346", "2", "2.4692"},
        {"2.5", "-3", "-7.5000"},
        {"0.0001", "0.5", "0.0000"},   // cut toward zero, as before
        {"99999999", "1000", "99999999000.0000"},   // units past 64 bits on the way
        {"99999999999.9999", "1", "99999999999.9999"},   // the most a bill holds
    };
    for (const auto &c : fits) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(Money::parse(QLatin1String(c.a)).times(Money::parse(QLatin1String(c.b))).toString(4),
                  QLatin1String(c.product));
    }
    const struct { const char *a, *b, *message; } beyond[] = {
        {"99999999", "99999999", "金额超出可记录的范围：9999999800000001.00"},
        {"99999999", "-9300000", "金额超出可记录的范围：-929999990700000.00"},
        {"99999999999.9999", "1.0001", "金额超出可记录的范围：100009999999.99"},
    };
    for (const auto &c : beyond) {
        SCOPED_TRACE(c.b);
        try {
            Money::parse(QLatin1String(c.a)).times(Money::parse(QLatin1String(c.b)));
            ADD_FAILURE() << "a product beyond range was taken";
        } catch (const std::out_of_range &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.message));
        }
    }
}

// One limit for every amount a bill, a line or a member's total holds: what
// both engines keep to the last decimal.
TEST(Money, TheLimitIsWhatBothEnginesKeepExactly)
{
    const Money most = Money::fromUnits(Money::Limit);
    EXPECT_EQ(most.toString(4), QStringLiteral("99999999999.9999"));
    EXPECT_EQ(Money::fromDouble(most.toDouble()), most);   // the embedded engine's double gives it back
    EXPECT_EQ(Money::fromDouble((-most).toDouble()), -most);
    EXPECT_TRUE(most.inRange());
    EXPECT_TRUE((-most).inRange());
    EXPECT_FALSE((most + Money::fromUnits(1)).inRange());
    EXPECT_EQ(most.checked(), most);
    try {
        (most + Money::fromUnits(100)).checked(QStringLiteral("客户 M001 的累计消费"));
        ADD_FAILURE() << "an amount beyond range passed";
    } catch (const std::out_of_range &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("金额超出可记录的范围：客户 M001 的累计消费"));
    }
    EXPECT_THROW((-most - Money::fromUnits(1)).checked(), std::out_of_range);
}

TEST(Money, SumsDoNotDrift)
{
    Money total;
    for (int i = 0; i < 1000; ++i)
        total += Money::parse(QStringLiteral("0.10"));
    EXPECT_EQ(total, Money::parse(QStringLiteral("100")));
    EXPECT_EQ((Money::parse(QStringLiteral("3.30")) * 3).toString(), QStringLiteral("9.90"));
}
