/*
 * Tests the small ticket window that issues a film job in one go: pick the film and the number of
 * rolls, press Enter, and a fully paid bill with one line is stored and printed. SetUp plants
 * goods and older bills so that a wrong choice of goods or memo shows up in the result. The tests
 * then follow the three ways out of the window: a saved job, a refused one that leaves it open,
 * and the switch to the full film job window.
 */
#include "PhotoJobFixture.h"
#include "core/WindowDispatch.h"
#include "photojobs/CPKJ.h"
#include "photojobs/CPYW.h"

namespace {
// Fuji film under two codes (the lower one counts), and earlier film jobs
// whose memos the ticket offers.
class CPKJTest : public PhotoJobTest
{
protected:
    void SetUp() override
    {
        PhotoJobTest::SetUp();
        if (HasFatalFailure())
            return;
        // FJ2 goes in before FJ1, so taking the first row stored would pick the wrong goods. The
        // prices tell them apart: three rolls cost 37.50 with FJ1 but 297.00 with FJ2.
        addGoods(QStringLiteral("FJ2"));
        addGoods(QStringLiteral("FJ1"));
        db().exec(QStringLiteral("update good_master set good_special = ?, good_costprice = 99 where good_no = 'FJ2'"),
                  {QStringLiteral("富士135")});
        db().exec(QStringLiteral("update good_master set good_special = ?, good_costprice = 12.5 where good_no = 'FJ1'"),
                  {QStringLiteral("富士135")});
        // Only J2 should reach the memo list. J1 is a film job with a memo of blanks, and S1 has a
        // memo but is another kind of bill.
        for (const auto &[no, kind, memo] : {std::tuple{"J1", "冲片", "  "}, std::tuple{"J2", "冲片", "加急"},
                                             std::tuple{"S1", "正常", "其他"}}) {
            addBill({.no = QString::fromLatin1(no), .kind = QString::fromUtf8(kind)});
            db().exec(QStringLiteral("update out_stock set out_s_memo = ? where out_s_no = ?"),
                      {QString::fromUtf8(memo), QString::fromLatin1(no)});
        }
        window = std::make_unique<TCPKJForm>();
    }
    void TearDown() override
    {
        // The window goes before the base class tears down what it works on.
        window.reset();
        PhotoJobTest::TearDown();
    }
    std::unique_ptr<TCPKJForm> window;
};

QDateTime wholeSeconds(const QDateTime &t)
{
    // Cuts off the milliseconds for use as a lower bound. A bill written at 10:00:05.700 but
    // stored as 10:00:05 would otherwise seem older than the moment the test began.
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}
}

TEST_P(CPKJTest, EnterIssuesAWholeFilmJobPaidInFullAndPrintsItOnce)
{
    receiptPrinter();
    DataModule1->PrintCopies = 3;
    TCPKJForm &w = *window;
    show(w);
    EXPECT_EQ(w.ComboBox1->currentText(), QStringLiteral("加急"));   // the only non-blank film memo
    EXPECT_EQ(w.ComboBox1->count(), 1);
    w.RadioGroup1->setItemIndex(1);   // 富士135
    w.RadioGroup2->setItemIndex(2);   // three rolls
    w.ComboBox1->setFocus();
    // Two clocks are read before and after the save because the bill uses both: its time is
    // compared with the server's clock and its ready time with the local one. They may differ, so
    // each is held to its own bounds.
    const QDateTime before = wholeSeconds(DataModule1->GetServerTime());
    const QDateTime clockBefore = wholeSeconds(QDateTime::currentDateTime());
    key(Qt::Key_Return);
    const QDateTime after = DataModule1->GetServerTime();
    const QDateTime clockAfter = QDateTime::currentDateTime();
    EXPECT_FALSE(w.isVisible());

    Dataset bill(&db());
    // The planted film jobs J1 and J2 are of the same kind, so they are left out by number and
    // only the new bill remains.
    bill.open(QStringLiteral("select * from out_stock where out_s_type = ? and out_s_no not like 'J%'"),
              {QStringLiteral("冲片")});
    ASSERT_EQ(bill.recordCount(), 1);
    const QString no = bill.asString(QStringLiteral("out_s_no"));
    EXPECT_EQ(bill.asString(QStringLiteral("out_s_cust_no")), QStringLiteral("999999999"));
    EXPECT_EQ(bill.asString(QStringLiteral("out_s_empl_no")), DataModule1->LoginNo);
    EXPECT_EQ(bill.asString(QStringLiteral("Position")), site());
    EXPECT_EQ(bill.asString(QStringLiteral("out_s_memo")), QStringLiteral("加急"));
    // Three rolls at 12.50 make 37.50, all of it paid now, so the other payment fields below stay
    // at zero.
    for (const char *column : {"out_s_amount", "out_s_thispaid"})
        EXPECT_EQ(Money::fromVariant(bill.value(QLatin1String(column))).toString(), QStringLiteral("37.50")) << column;
    for (const char *column : {"out_s_unpaid", "out_s_prepaid", "out_s_addpaid", "out_s_paid"})
        EXPECT_EQ(Money::fromVariant(bill.value(QLatin1String(column))).toString(), QStringLiteral("0.00")) << column;
    const QDateTime time = bill.asDateTime(QStringLiteral("out_s_time"));
    EXPECT_TRUE(time >= before && time <= after);
    const QDateTime ready = bill.asDateTime(QStringLiteral("out_s_readytime"));
    // The job is promised 7200 seconds, two hours, after the save.
    EXPECT_TRUE(ready >= clockBefore.addSecs(7200) && ready <= clockAfter.addSecs(7200));
    EXPECT_EQ(ready.time().msec(), 0);

    Dataset line(&db());
    line.open(QStringLiteral("select * from out_stock_item where out_s_no = ?"), {no});
    ASSERT_EQ(line.recordCount(), 1);
    EXPECT_EQ(line.asString(QStringLiteral("out_s_item_no")), QStringLiteral("00001"));
    EXPECT_EQ(line.asString(QStringLiteral("out_s_good_no")), QStringLiteral("FJ1"));
    EXPECT_EQ(line.asFloat(QStringLiteral("out_s_num")), 3);
    EXPECT_EQ(Money::fromVariant(line.value(QStringLiteral("out_s_price"))).toString(3), QStringLiteral("12.500"));
    EXPECT_EQ(Money::fromVariant(line.value(QStringLiteral("out_s_amount"))).toString(), QStringLiteral("37.50"));
    EXPECT_EQ(line.asFloat(QStringLiteral("out_s_discount")), 1);
    // The three rolls are counted out at once, 10 + 3 = 13, and the bill is booked under the
    // ordinary sale profile.
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("FJ1")), 13);
    EXPECT_EQ(BillBooking::bookedProfile(db(), no), BillBooking::profileName(BookingProfile::Sale));

    ASSERT_EQ(printed.size(), 1u);
    // The ticket prints one copy, although the general setting above asks for 3.
    EXPECT_EQ(printed[0].copies, 1);
    EXPECT_EQ(texts(printed[0].model, "NormalContact"), QStringList{QStringLiteral("散客")});

    // Opened again, it offers what was chosen last.
    show(w);
    // The same window object is shown again, so the last film and roll count must survive both the
    // save and the hiding.
    EXPECT_EQ(w.RadioGroup1->ItemIndex(), 1);
    EXPECT_EQ(w.RadioGroup2->ItemIndex(), 2);
}

TEST_P(CPKJTest, AFilmTypeWithoutGoodsWritesNothingAndStaysOpen)
{
    TCPKJForm &w = *window;
    show(w);
    w.RadioGroup1->setItemIndex(4);   // 柯达120: no goods
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "没有该商品项目，请核实。  保存失败！")};
        QTest::mouseClick(w.RzBitBtn1, Qt::LeftButton);
    }
    EXPECT_TRUE(w.isVisible());
    // The three bills are the planted ones, and those have no lines, so any line found below would
    // come from the refused save.
    EXPECT_EQ(bills(), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item")), 0);
}

TEST_P(CPKJTest, TheNormalTicketOpensTheFilmJobWindowModallyEvenTheFirstTime)
{
    // The test needs the window not to exist yet, because opening it for the first time through
    // the dispatcher is the case in question.
    ASSERT_EQ(CPYWForm, nullptr);
    WindowDispatch::instance().addWindow(QStringLiteral("WASH"), windowOf(CPYWForm));
    TCPKJForm &w = *window;
    show(w);
    bool shown = false;
    {
        // The callback runs during the click, while the film job window is open. Only there can it
        // be seen that the ticket is already hidden and that the dialog is the registered window.
        ScriptedDialogs boxes{ExpectedDialog::modal(QStringLiteral("冲片业务"), [&](QDialog *d) {
            shown = d == CPYWForm && !w.isVisible();
            return 0;
        })};
        QTest::mouseClick(w.RzBitBtn2, Qt::LeftButton);
    }
    EXPECT_TRUE(shown);
    EXPECT_FALSE(w.isVisible());
    // The window is reached through a global pointer, and the check at the start requires null on
    // every run, so the test does not leave the window behind.
    delete CPYWForm;
}

QUOM_INSTANTIATE_ENGINES(CPKJTest);
