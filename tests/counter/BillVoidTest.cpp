/*
 * Writes bills into a shop database, books them with BillBooking::book and takes them back through
 * the void window TReturnForm, by mouse or by keys. The usual path is add and addLine, snapshot,
 * book, find, voidConfirmed, then a second snapshot compared with an earlier one. That earlier one
 * is taken before booking where the void should succeed, and after booking where it should be
 * declined or fail. Dialogs are scripted ahead of the click, because a modal box holds the click
 * until it is answered.
 */
#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include "BillListFixture.h"
#include "core/BillBooking.h"
#include "core/OutStockSql.h"
#include "counter/ReturnForm.h"
#include "platform/ui/DateField.h"

namespace {

using Values = QMap<QString, double>;

class BillVoidTest : public BillListTest
{
protected:
    void SetUp() override
    {
        BillListTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before goods and a member are added.
        if (HasFatalFailure())
            return;
        addGoods(QStringLiteral("G1"));
        addGoods(QStringLiteral("G2"));
        addMember(QStringLiteral("M001"));
    }

    // Every counter and total a save may book.
    Values snapshot()
    {
        // Ends up with 17 figures: five for each of the two goods, under keys such as InNum/G1,
        // and seven for member M001. Totals of other customers are not read.
        Values v;
        for (const char *goods : {"G1", "G2"}) {
            const QString g = QString::fromLatin1(goods);
            for (const char *column : {"InNum", "PosNum", "BadNum", "WorkShopNum"})
                v[QStringLiteral("%1/%2").arg(QLatin1String(column), g)] = goodsCounter(column, g);
            v[QStringLiteral("good_stock/") + g] =
                number(QStringLiteral("select good_stock from good_master where good_no = ?"), {g});
        }
        for (const char *column : {"ConsumeAmount", "PaidAmount", "FreeAmount", "LeftAmount", "cust_accounts",
                                   "GetScore", "LeftScore"})
            v[QLatin1String(column)] =
                number(QStringLiteral("select %1 from customer_master where cust_no = 'M001'").arg(QLatin1String(column)));
        return v;
    }

    // Lists the bill alone in the void window.
    void find(TReturnForm &w, const char *number)
    {
        w.Edit1->setText(QString::fromUtf8(number));
        // The bill must be dated in March 2026 to fall inside this range. A failed ASSERT below
        // leaves only this helper, and the calling test runs on.
        w.DateTimePicker1->setDate(QDate(2026, 3, 1));
        w.DateTimePicker2->setDate(QDate(2026, 3, 31));
        QTest::mouseClick(w.RzBitBtn15, Qt::LeftButton);
        ASSERT_EQ(w.ADOQuery1->recordCount(), 1);
    }

    void voidConfirmed(TReturnForm &w, const char *outcome)
    {
        // Both boxes are queued before the click, since it returns only once they are closed. The
        // outcome text may be a refusal as well as a success.
        ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "是否退单？", QMessageBox::Yes},
                              {QMessageBox::NoIcon, AppTitle, QString::fromUtf8(outcome)}};
        QTest::mouseClick(w.RzBitBtn2, Qt::LeftButton);
        EXPECT_TRUE(boxes.done());
    }

    QString voidedNumber(const QString &billNo)
    {
        // A voided bill no longer has its old number, only a number that begins with it, hence the
        // prefix search. The result is empty when nothing was voided; a longer number with the
        // same start would match too.
        return db().scalar(QStringLiteral("select out_s_no from out_stock where out_s_no like ? and [Delete] = 'Offline'"),
                           {billNo + QStringLiteral("%")})
            .toString();
    }
};

}

TEST_P(BillVoidTest, AMembersSaleIsTakenBackWholeAndRenamedWithTheMinuteAndSecond)
{
    add({.no = "DG001", .amount = "50", .thisPaid = "30", .unpaid = "20"});
    addLine(QStringLiteral("DG001"), QStringLiteral("1"), QStringLiteral("G1"), 2);
    addLine(QStringLiteral("DG001"), QStringLiteral("2"), QStringLiteral("G2"), 3);
    // The points are written before book runs, so that they are on the lines when the bill is
    // booked.
    db().exec(QStringLiteral("update out_stock_item set Score = 3 where out_s_item_no = '1'"));
    db().exec(QStringLiteral("update out_stock_item set Score = 2 where out_s_item_no = '2'"));
    const Values before = snapshot();
    BillBooking::book(db(), QStringLiteral("DG001"), BookingProfile::Sale);
    // Proves that booking moved the figures: the 3 pieces of G2 bring PosNum to 13. If nothing had
    // moved, the comparison after the void would pass without showing anything.
    ASSERT_EQ(goodsCounter("PosNum", QStringLiteral("G2")), 13);
    ASSERT_EQ(amount("LeftAmount", QStringLiteral("M001")), QStringLiteral("30.00"));

    TReturnForm w;
    find(w, "DG001");
    voidConfirmed(w, "退单成功！");
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(w.ADOQuery1->recordCount(), 0);   // the list no longer shows it

    const QString voided = voidedNumber(QStringLiteral("DG001"));
    // After C++ and regex escaping this asks for one backslash, then minute and second: a void at
    // 9:07:03 gives DG001\07:03.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^DG001\\\\\\d\\d:\\d\\d$")).match(voided).hasMatch()) << voided.toStdString();
    // The lines must follow the bill to its new number, or they would be orphaned.
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item where out_s_no = ?"), {voided}), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_no = ? and DeleteOperator = 'E01' "
                                   "and DeleteTime is not null"),
                    {voided}),
              1);
}

TEST_P(BillVoidTest, EveryProfileIsBackWhereItStartedAfterSaveAndVoid)
{
    // The kind text does not settle the profile: 正常 occurs with both Sale and PointOfSale. The
    // void click passes no profile, so the void has to reverse what was really booked.
    const struct { const char *kind; BookingProfile profile; const char *customer; } cases[] = {
        {"正常", BookingProfile::Sale, "M001"},        {"签单结帐", BookingProfile::Totals, "M001"},
        {"收款", BookingProfile::MoneyIn, "M001"},     {"赠送", BookingProfile::Stock, "M001"},
        {"废片", BookingProfile::Spoiled, "XXXXXXXXX"}, {"车间", BookingProfile::Workshop, "XXXXXXXXX"},
        {"正常", BookingProfile::PointOfSale, "M001"}, {"待取", BookingProfile::Nothing, "M001"},
        {"正常", BookingProfile::Sale, "999999999"},
    };
    TReturnForm w;
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << BillBooking::profileName(c.profile).toStdString() << " "
                                        << c.customer);
        const QByteArray no = QByteArray("DV") + QByteArray::number(++n);
        // Taken anew in each round, so a difference belongs to the case named in the trace and not
        // to an earlier one.
        const Values before = snapshot();
        add({.no = no.constData(), .kind = c.kind, .customer = c.customer, .amount = "40", .thisPaid = "25",
             .unpaid = "15"});
        addLine(QString::fromLatin1(no), QStringLiteral("00001"), QStringLiteral("G1"), 2);
        // A fractional quantity catches rounding to whole pieces. 1.5 is exact in binary, so
        // adding and subtracting it leaves no residue for the exact comparison of doubles.
        addLine(QString::fromLatin1(no), QStringLiteral("00002"), QStringLiteral("G2"), 1.5);
        BillBooking::book(db(), QString::fromLatin1(no), c.profile);
        find(w, no.constData());
        voidConfirmed(w, "退单成功！");
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_P(BillVoidTest, AVoidedPickUpOpensTheBillItContinued)
{
    add({.no = "DP001", .kind = "预收", .customer = "999999999"});
    add({.no = "DP001A", .kind = "取件", .customer = "999999999", .prepaidNo = "DP001"});
    BillBooking::book(db(), QStringLiteral("DP001A"), BookingProfile::Sale);
    // Set by hand after booking, so that the 1 read at the end cannot be left over from book: it
    // has to change from 2 during the void.
    db().exec(QStringLiteral("update out_stock set Sended = 2 where out_s_no = 'DP001'"));
    TReturnForm w;
    find(w, "DP001A");
    voidConfirmed(w, "退单成功！");
    EXPECT_EQ(number(QStringLiteral("select Sended from out_stock where out_s_no = 'DP001'")), 1);
}

TEST_P(BillVoidTest, TransfersRefusedBillsVoidedElsewhereRefusedAndNoMeansNo)
{
    add({.no = "DT001", .kind = "调出", .customer = "XXXX"});
    add({.no = "DG001", .amount = "50", .thisPaid = "50"});
    addLine(QStringLiteral("DG001"), QStringLiteral("1"), QStringLiteral("G1"), 2);
    BillBooking::book(db(), QStringLiteral("DG001"), BookingProfile::Sale);
    BillBooking::book(db(), QStringLiteral("DT001"), BookingProfile::Stock);
    const Values booked = snapshot();
    TReturnForm w;

    find(w, "DT001");
    {
        // Only the notice is scripted, without the question, because a transfer is turned away
        // before the clerk is asked. The block ends this script before the next one is set up.
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "该单是调出单据，应该通过调拨进行删除."}};
        QTest::mouseClick(w.RzBitBtn2, Qt::LeftButton);
    }
    find(w, "DG001");
    {
        ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "是否退单？", QMessageBox::No}};
        QTest::mouseClick(w.RzBitBtn2, Qt::LeftButton);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where [Delete] = 'Offline'")), 0);
    EXPECT_EQ(snapshot(), booked);

    // Another counter voids the bill while this list still shows it.
    OutStockSql::voidBill(db(), QStringLiteral("DG001"), QStringLiteral("E02"), at(20, 9, 7, 3));
    // These are the figures after the other counter's void. Reversing the same bill a second time
    // would move them again, which the comparison below would catch.
    const Values voided = snapshot();
    voidConfirmed(w, "该单据已经退单，不能重复退单。");
    EXPECT_EQ(snapshot(), voided);
    // Unlike after a failed void, the list is read again here, so the stale row goes away.
    EXPECT_EQ(w.ADOQuery1->recordCount(), 0);
    // The first void keeps its operator; the refused attempt by this counter must not overwrite
    // E02.
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where DeleteOperator = 'E02'")), 1);
}

TEST_P(BillVoidTest, AFailedVoidChangesNothingAndSaysWhy)
{
    add({.no = "DG001", .amount = "50", .thisPaid = "50"});
    addLine(QStringLiteral("DG001"), QStringLiteral("1"), QStringLiteral("G1"), 2);
    BillBooking::book(db(), QStringLiteral("DG001"), BookingProfile::Sale);
    const Values booked = snapshot();
    TReturnForm w;
    find(w, "DG001");
    // The booking record gone stands for any failure inside the void.
    db().exec(QStringLiteral("drop table out_stock_booking"));
    // The empty prefix accepts whatever text the second box has; the text is then examined through
    // seen().
    ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "是否退单？", QMessageBox::Yes},
                          ExpectedDialog::startingWith(QMessageBox::NoIcon, AppTitle, QString())};
    QTest::mouseClick(w.RzBitBtn2, Qt::LeftButton);
    // Fatal, because the checks below index the second box.
    ASSERT_EQ(boxes.seen().size(), 2);
    // What failed in Chinese, the engine's reason on the second line.
    EXPECT_TRUE(boxes.seen()[1].startsWith(QStringLiteral("退单失败：数据库出错，单据没有删除，请稍后再试。\n")))
        << boxes.seen()[1].toStdString();
    // Takes everything after the first line break. Only its presence is checked, since the wording
    // comes from the database engine.
    EXPECT_FALSE(boxes.seen()[1].section(QLatin1Char('\n'), 1).trimmed().isEmpty());
    // The bill must still have its own number, be Online and name no operator, so no step of the
    // void may survive the failure.
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_no = 'DG001' and [Delete] = 'Online' "
                                   "and DeleteOperator is null")),
              1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item where out_s_no = 'DG001'")), 1);
    EXPECT_EQ(snapshot(), booked);
    EXPECT_EQ(w.ADOQuery1->recordCount(), 1);   // the list is not reopened
}

QUOM_INSTANTIATE_ENGINES(BillVoidTest);

TEST_P(BillVoidTest, TheKeyboardAloneFindsAndVoidsABill)
{
    // No dates are entered in this test, so the bill carries the server's current time to fall
    // within the range the window opens with.
    addBill({.no = QStringLiteral("DK1"), .time = DataModule1->GetServerTime()});
    BillBooking::book(db(), QStringLiteral("DK1"), BookingProfile::Sale);
    TReturnForm w;
    w.show();
    w.activateWindow();
    // Without an active window focusWidget() may be null, and the keys would have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // What is typed at once goes into the first filter, not into the list.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("DK1"));
    EXPECT_EQ(w.Edit1->text(), QStringLiteral("DK1"));

    // Sends Tab to whichever widget has the focus at that moment. The limit of 40 turns an
    // unreachable button into a failed assertion instead of an endless loop.
    auto tabTo = [](QWidget *button) {
        for (int i = 0; i < 40 && QApplication::focusWidget() != button; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return QApplication::focusWidget() == button;
    };
    ASSERT_TRUE(tabTo(w.RzBitBtn15));
    QTest::keyClick(w.RzBitBtn15, Qt::Key_Space);
    ASSERT_EQ(w.ADOQuery1->recordCount(), 1);
    // Tabbing goes on from wherever the search left the focus, so the void button must be
    // reachable from there as well.
    ASSERT_TRUE(tabTo(w.RzBitBtn2));
    {
        ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "是否退单？", QMessageBox::Yes},
                              {QMessageBox::NoIcon, AppTitle, "退单成功！"}};
        QTest::keyClick(w.RzBitBtn2, Qt::Key_Space);
        EXPECT_TRUE(boxes.done());
    }
    EXPECT_FALSE(voidedNumber(QStringLiteral("DK1")).isEmpty());
}
