/*
 * Gives each test a seeded shop and a single pick-up window, held in window. open() builds it on
 * first use and shows it; the short customer, cell, line, header and money forms pass it on to the
 * base fixture. They dereference window, so open() has to come before them.
 */
#pragma once

#include "BillFrameFixture.h"
#include "counter/OutStockFront.h"

namespace {

// A direct pick-up window on a shop with two goods, a member and a clerk.
class OutStockFrontTest : public BillFrameTest
{
protected:
    void SetUp() override
    {
        BillFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        addCounterShop();
        db().exec(QStringLiteral("insert into employee_master(empl_no, empl_name) values ('E01', '李明')"));
    }
    void TearDown() override
    {
        // The window goes first, while what the base fixture set up is still in place.
        window.reset();
        BillFrameTest::TearDown();
    }

    TOutStockFront_FM &open()
    {
        // A second call shows the same window again, with whatever it already holds.
        if (!window)
            window = std::make_unique<TOutStockFront_FM>();
        show(*window);
        return *window;
    }

    // M001 (balance 20, limit 0) takes two P5 (30.00): the balance pays 20,
    // the paid-now field proposes 10.00 and has the focus.
    TOutStockFront_FM &memberBillOf30()
    {
        TOutStockFront_FM &w = open();
        customer(QStringLiteral("M001"));
        line(QStringLiteral("P5"), QStringLiteral("2"));
        w.DBEdit8->setFocus();
        EXPECT_EQ(money("out_s_thispaid"), QStringLiteral("10.00"));
        return w;
    }
    void customer(const QString &code) { BillFrameTest::customer(*window, code); }
    void cell(int column, const QString &text) { BillFrameTest::cell(*window, column, text); }
    void line(const QString &code, const QString &quantity, const QString &price = QString())
    {
        BillFrameTest::line(*window, code, quantity, price);
    }
    QString header(const char *field) { return BillFrameTest::header(*window, field); }
    QString money(const char *field) { return BillFrameTest::money(*window, field); }

    void addScoreCard(const QString &start, const QString &end, const QString &type, const QDateTime &until)
    {
        // A valid date with an invalid QTime gives midnight, so each card starts on 1 January 2020
        // and until alone decides whether it has run out.
        db().exec(QStringLiteral("insert into ScoreCard(CardStartNo, CardEndNo, CardType, StartTime, EndTime) "
                                 "values (?, ?, ?, ?, ?)"),
                  {start, end, type, QDateTime(QDate(2020, 1, 1), QTime()), until});
    }

    std::unique_ptr<TOutStockFront_FM> window;
};

}
