/*
 * Drives a TCPYWForm window with simulated keys, mouse clicks and input-method events, then
 * compares what the window shows with what the database holds. Most tests go through the fixture:
 * open() shows the one shared window and presses F8 for a new bill, job() enters a customer and
 * one goods line, and payAndSave() stores the bill. After a save the window still shows the bill,
 * so a test reads its number from the header and queries the stored rows by it. Tests that need
 * another starting point build the window themselves.
 */
#include <QInputMethodEvent>
#include <QMenu>
#include <QToolButton>

#include "PhotoJobFixture.h"
#include "photojobs/CPYW.h"

namespace {
class CPYWTest : public PhotoJobTest
{
protected:
    TCPYWForm &open()
    {
        // The window is built on the first call only. Later calls show the same one again and
        // press F8, so a loop can enter several bills without building a new form.
        if (!window)
            window = std::make_unique<TCPYWForm>();
        show(*window);
        key(Qt::Key_F8);
        return *window;
    }
    void TearDown() override
    {
        // The form must go before the base fixture is torn down. Left to the unique_ptr, it would
        // live on until the fixture's own destructor, after PhotoJobTest::TearDown() had run.
        window.reset();
        PhotoJobTest::TearDown();
    }
    // The goods line "P5" x 2 (30.00) for a customer.
    void job(const QString &customerCode)
    {
        customer(*window, customerCode);
        if (QApplication::focusWidget() == window->Edit1)
            key(Qt::Key_Return);   // past the walk-in's name
        // A failed ASSERT returns from this helper only, not from the test that called it, so
        // later failures in the same test may just follow from this one.
        ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(window->DBEdit3));
        key(Qt::Key_Return);       // the ready time starts the first line
        line(*window, QStringLiteral("P5"), QStringLiteral("2"));
    }

    // Tests that skip open() assign their form here too, so that TearDown() destroys it. It stays
    // null in a test with a local form, and reset() then does nothing.
    std::unique_ptr<TCPYWForm> window;
};

}

// Each case starts M001 at 100 spent, 80 paid and 20 left, then sells for 30.00. Paying 50 gives
// 100 + 30 = 130 spent, 80 + 50 = 130 paid, 20 + 50 - 30 = 40 left, and 30 - 50 = -20 unpaid on
// the bill. The free amount and both scores keep the fixture's 3.00, 20 and 20. In the walk-in
// case M001 keeps the starting values.
TEST_P(CPYWTest, TheJobBooksTheSoldCountAndTheMembersMoneyButNoPoints)
{
    const struct
    {
        const char *name, *customer, *paid, *unpaid;
        QStringList totals;   // ConsumeAmount, PaidAmount, FreeAmount, LeftAmount, GetScore, LeftScore
    } cases[] = {
        {"paid in full", "M001", "30", "0.00", {"130.00", "110.00", "3.00", "20.00", "20", "20"}},
        {"paid 0 of 30.00", "M001", "0", "30.00", {"130.00", "80.00", "3.00", "-10.00", "20", "20"}},
        {"overpaid", "M001", "50", "-20.00", {"130.00", "130.00", "3.00", "40.00", "20", "20"}},
        {"walk-in", "999999999", "30", "0.00", {"100.00", "80.00", "3.00", "20.00", "20", "20"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one member row, and without this reset each would add to the totals left
        // by the one before.
        db().exec(QStringLiteral("update customer_master set ConsumeAmount = 100, PaidAmount = 80, LeftAmount = 20 "
                                 "where cust_no = 'M001'"));
        // The walk-in account is read before the sale and compared after it, its own sale
        // included: a job sold under 999999999 must not move that account's totals.
        const QStringList walkIn = totals(QStringLiteral("999999999"));
        // Unlike the member's money, the sold count is not reset between cases, so each round
        // measures its own rise of 2.
        const double sold = goodsCounter("PosNum", QStringLiteral("P5"));
        TCPYWForm &w = open();
        job(QString::fromLatin1(c.customer));
        payAndSave(w, QString::fromLatin1(c.paid));
        const QString no = header(w, "out_s_no");
        ASSERT_FALSE(no.isEmpty());
        EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("select out_s_unpaid from out_stock where out_s_no = ?"),
                                                 {no}))
                      .toString(),
                  QString::fromLatin1(c.unpaid));
        EXPECT_EQ(stored("out_s_type", no), QStringLiteral("冲片"));
        EXPECT_TRUE(db().scalar(QStringLiteral("select HandleTime from out_stock where out_s_no = ?"), {no}).isNull());
        EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("P5")), sold + 2);
        EXPECT_EQ(totals(QStringLiteral("M001")), c.totals);
        EXPECT_EQ(totals(QStringLiteral("999999999")), walkIn);
        key(Qt::Key_Escape);
    }
}

TEST_P(CPYWTest, AMemberPastAGiftStepIsRemindedOfHisGift)
{
    // The earlier bill alone brings the paid sum to 250; the new bill has no line yet when the
    // reminder is due.
    addBill({.no = QStringLiteral("OLD1"), .thisPaid = "250", .time = QDateTime::currentDateTime().addSecs(-60)});
    TCPYWForm &w = open();
    // The expected box has to be set up before the customer is entered, because it comes up inside
    // that call.
    ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该客户累计消费已超：250 RMB，请赠送物品。")};
    customer(w, QStringLiteral("M001"));
}

TEST_P(CPYWTest, ACardBecomesTheCodeAndJobsTakeConsecutiveNumbers)
{
    TCPYWForm &w = open();
    job(QStringLiteral("C-9001"));
    // The card number typed is replaced by the member's code in the header at once, before any
    // save; the stored bill is checked for the same code further down.
    EXPECT_EQ(header(w, "out_s_cust_no"), QStringLiteral("M001"));
    EXPECT_EQ(w.Label6->text(), QStringLiteral("金卡客户"));
    payAndSave(w, QStringLiteral("30"));
    const QString first = header(w, "out_s_no");
    EXPECT_EQ(stored("out_s_cust_no", first), QStringLiteral("M001"));

    key(Qt::Key_F8);
    job(QStringLiteral("999999999"));
    payAndSave(w, QStringLiteral("30"));
    const QString second = header(w, "out_s_no");
    // With equal lengths, cutting three characters off both numbers compares the same part of
    // each. The last three digits are the running count, and a member's job and a walk-in's share
    // it: after one ending in 001 comes 002.
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(second.left(second.size() - 3), first.left(first.size() - 3));
    EXPECT_EQ(second.right(3).toInt(), first.right(3).toInt() + 1);
}

TEST_P(CPYWTest, ATypedPriceHoldsUntilEnterOutsidePriceAndAmount)
{
    TCPYWForm &w = open();
    customer(w, QStringLiteral("M001"));   // members pay list prices here
    key(Qt::Key_Return);
    line(w, QStringLiteral("P5"), QStringLiteral("3"), QStringLiteral("2.50"));
    EXPECT_EQ(money(w, "out_s_amount"), QStringLiteral("7.50"));
    EXPECT_EQ(money(w, "out_s_thispaid"), QStringLiteral("7.50"));   // paid now follows the amount
    // Goes back to the line just entered and presses Enter in the given column. Record 0 is that
    // line; the insert still open after it is cancelled first, so it is not the record being
    // worked on.
    auto atLine = [&w](int column) {
        if (w.ADOQuery2->state() == Dataset::State::Insert)
            w.ADOQuery2->cancel();   // the trailing new line
        w.ADOQuery2->setRecNo(0);
        w.DBGrid1->setSelectedIndex(column);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    };
    // Reads row 0 whatever the current record is, since Enter at the end of a line moves on to a
    // new one.
    auto first = [&w](const char *field) {
        return Money::fromVariant(w.ADOQuery2->valueAt(0, w.ADOQuery2->fieldIndex(QLatin1String(field)))).toString();
    };
    atLine(TBillFrame::ColPrice);
    EXPECT_EQ(first("out_s_price"), QStringLiteral("2.50"));
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);   // on the amount: the line ends again
    atLine(TBillFrame::ColAmount);
    EXPECT_EQ(first("out_s_price"), QStringLiteral("2.50"));
    payAndSave(w, QStringLiteral("7.50"));
    Dataset lines(&db());
    lines.open(QStringLiteral("select out_s_price, out_s_amount, out_s_discount from out_stock_item where out_s_no = ?"),
               {header(w, "out_s_no")});
    // Only the completed line is stored, not the empty one opened after it.
    ASSERT_EQ(lines.recordCount(), 1);
    EXPECT_EQ(Money::fromVariant(lines.value(QStringLiteral("out_s_price"))).toString(3), QStringLiteral("2.500"));
    EXPECT_EQ(Money::fromVariant(lines.value(QStringLiteral("out_s_amount"))).toString(), QStringLiteral("7.50"));
    // The typed 2.50 stands against a list price of 15.00, yet the discount stays 1: the lower
    // price is not turned into a discount rate.
    EXPECT_EQ(lines.asFloat(QStringLiteral("out_s_discount")), 1.0);

    // Enter in any other column of the line sets the list price again.
    key(Qt::Key_F8);
    customer(w, QStringLiteral("M001"));
    key(Qt::Key_Return);
    line(w, QStringLiteral("P5"), QStringLiteral("3"), QStringLiteral("2.50"));
    // Enter on the quantity looks the price up again: 15.00 replaces the typed 2.50, and 3 x 15.00
    // makes the amount 45.00.
    atLine(TBillFrame::ColNum);
    EXPECT_EQ(first("out_s_price"), QStringLiteral("15.00"));
    EXPECT_EQ(first("out_s_amount"), QStringLiteral("45.00"));
}

TEST_P(CPYWTest, AFailedSaveChangesNothingAndKeepsTheBillOpen)
{
    // A local form takes the place of open(), which builds a plain TCPYWForm, so showing it and
    // pressing F8 are done here by hand.
    FailingSave<TCPYWForm> w;
    show(w);
    key(Qt::Key_F8);
    customer(w, QStringLiteral("M001"));
    key(Qt::Key_Return);
    line(w, QStringLiteral("P5"), QStringLiteral("2"));
    const QStringList before = totals(QStringLiteral("M001"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "数据库发生错误，请重新输入")};
        key(Qt::Key_F10);
    }
    // The bill, its lines, the sold count and the member's totals must all stand as before the
    // save; one of them changed alone would mean a half-stored bill.
    EXPECT_EQ(bills(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item")), 0);
    EXPECT_EQ(goodsCounter("PosNum", QStringLiteral("P5")), 10);
    EXPECT_EQ(totals(QStringLiteral("M001")), before);
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    EXPECT_EQ(w.Saved, 0);
    // The number is blank again, so the bill still open does not carry one that was never stored.
    EXPECT_TRUE(header(w, "out_s_no").isEmpty());
}

TEST_P(CPYWTest, TheTicketNamesTheMemberOrTheWalkInAsTyped)
{
    receiptPrinter();
    DataModule1->PrintCopies = 2;
    TCPYWForm &w = open();
    job(QStringLiteral("M001"));
    key(Qt::Key_F11);   // saves without the question, then prints
    // Two copies are one print job with a copy count of 2, not two jobs.
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].copies, 2);
    EXPECT_EQ(texts(printed[0].model, "NormalContact"), QStringList{QStringLiteral("王芳")});

    // A null entry leaves the name box as the window filled it, and the ticket then shows 普客.
    const struct { const char *typed, *shown; } walkIns[] = {{nullptr, "普客"}, {"张先生", "张先生"}};
    for (const auto &c : walkIns) {
        SCOPED_TRACE(c.shown);
        key(Qt::Key_F8);
        customer(w, QStringLiteral("999999999"));
        ASSERT_EQ(QApplication::focusWidget(), w.Edit1);
        if (c.typed) {
            // Chinese comes through the input method, over what is selected.
            QInputMethodEvent typed;
            typed.setCommitString(QString::fromUtf8(c.typed));
            QApplication::sendEvent(w.Edit1, &typed);
        }
        key(Qt::Key_Return);   // to the ready time
        key(Qt::Key_Return);   // the first line
        line(w, QStringLiteral("F7"), QStringLiteral("1"));
        key(Qt::Key_F11);
        EXPECT_EQ(texts(printed.back().model, "NormalContact"), QStringList{QString::fromUtf8(c.shown)});
    }
    EXPECT_EQ(printed.size(), 3u);
}

TEST_P(CPYWTest, PresetsAreReadAtEachClickAndSetAFixedTimeOnTheCountersDate)
{
    // The table is emptied first so that the menu sizes below count only the rows added here.
    db().exec(QStringLiteral("delete from selecttime"));
    auto preset = [this](int days, const char *time, const char *describe, const char *type, int order) {
        db().exec(QStringLiteral("insert into selecttime(selectdate, selecttime, describe, type, SOrder) "
                                 "values (?, ?, ?, ?, ?)"),
                  {days, QString::fromLatin1(time), QString::fromUtf8(describe), QString::fromUtf8(type), order});
    };
    preset(1, "18:00:00", "明天18点", "定时", 1);
    preset(0, "02:30:00", "两个半小时", "加时", 2);
    preset(2, "09:00:00", "后天9点", "定时", 3);
    TCPYWForm &w = open();
    // The size must stay 3 over three clicks: the menu is filled afresh each time, not added to.
    for (int click = 0; click < 3; ++click) {
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        EXPECT_EQ(w.PopupMenu1->actions().size(), 3);
    }
    // Added while the window is already open, so a list read once at the start would still show
    // three entries.
    preset(0, "20:00:00", "今晚8点", "定时", 4);
    // By keys too, none of them one a desktop takes first: Alt+Down in the
    // ready time, and Tab on to the button and Space or Enter there.
    w.DBEdit3->setFocus();
    QTest::keyClick(w.DBEdit3, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(w.PopupMenu1->actions().size(), 4);
    QTest::keyClick(w.DBEdit3, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(w.SpeedButton1));
    for (const Qt::Key k : {Qt::Key_Space, Qt::Key_Return}) {
        // The menu already holds four entries from the last opening. Emptied here, it can show
        // four again only if this key has filled it.
        w.PopupMenu1->clear();
        QTest::keyClick(w.SpeedButton1, k);
        EXPECT_EQ(w.PopupMenu1->actions().size(), 4);
    }
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    ASSERT_EQ(w.PopupMenu1->actions().size(), 4);
    EXPECT_EQ(w.PopupMenu1->actions().at(3)->text(), QStringLiteral("今晚8点"));

    // An added-time row is applied as a fixed time too.
    w.PopupMenu1->actions().at(1)->trigger();
    // The row says 02:30:00 with 0 days, which gives today at 02:30, not two and a half hours from
    // now.
    EXPECT_EQ(w.ADOQuery1->asDateTime(QStringLiteral("out_s_readytime")),
              QDateTime(QDate::currentDate(), QTime(2, 30)));
    w.PopupMenu1->actions().at(0)->trigger();
    EXPECT_EQ(w.ADOQuery1->asDateTime(QStringLiteral("out_s_readytime")),
              QDateTime(QDate::currentDate().addDays(1), QTime(18, 0)));
}

TEST_P(CPYWTest, AnImpossibleReadyTimeIsRefusedAtTheSaveNotSwappedForTheOneBefore)
{
    TCPYWForm &w = open();
    customer(w, QStringLiteral("M001"));
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(w.DBEdit3));
    w.DBEdit3->selectAll();
    // The digits fill the box's date pattern in order and read 2026-13-45 18:00:00. Enter still
    // moves on into the lines; the refusal comes with F10, quotes the text as typed and brings the
    // focus back.
    QTest::keyClicks(w.DBEdit3, QStringLiteral("20261345180000"));
    key(Qt::Key_Return);
    line(w, QStringLiteral("P5"), QStringLiteral("2"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "'2026-13-45 18:00:00' 不是有效的日期时间")};
        key(Qt::Key_F10);
    }
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(w.DBEdit3));
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock")), 0);
    // A day to come: one before the bill's own is refused too.
    const int year = QDate::currentDate().year() + 1;
    w.DBEdit3->selectAll();
    // For 2027 the digits are 20271220180000, which is 20 December at 18:00. The goods line
    // entered before the refusal is still there and is saved with the corrected time.
    QTest::keyClicks(w.DBEdit3, QString::number(year) + QStringLiteral("1220180000"));
    payAndSave(w, QStringLiteral("30"));
    EXPECT_EQ(Dataset::toDateTime(db().scalar(QStringLiteral("select out_s_readytime from out_stock"))),
              QDateTime(QDate(year, 12, 20), QTime(18, 0)));
}

// "135" typed over the year after the second Enter: refused at the box by
// Enter and by Tab alike, the focus kept there; a ready time of the bill's
// own day, earlier than its time, is taken.
TEST_P(CPYWTest, AReadyTimeBeforeTheBillsDayIsRefusedAtItsBox)
{
    // Built without open(), since enterWalks() takes the form as it is and open() would already
    // have shown it and pressed F8.
    TCPYWForm &w = *(window = std::make_unique<TCPYWForm>());
    enterWalks(w, QStringLiteral("999999999"), {w.Edit1, w.DBEdit3});
    const QString day = header(w, "out_s_time").left(10);
    w.DBEdit3->setCursorPosition(0);
    // From the start of the box the three digits replace the first three of the year, so a date in
    // 2026 then reads 1356.
    QTest::keyClicks(w.DBEdit3, QStringLiteral("135"));
    const QString typed = header(w, "out_s_readytime").left(10);
    ASSERT_TRUE(typed.startsWith(QStringLiteral("135")));
    const ExpectedDialog refused(QMessageBox::NoIcon, AppTitle,
                                 QStringLiteral("取送日期 %1 不能早于本单的业务日期 %2，请重新输入！").arg(typed, day));
    // The refused date stays in the box, so the second key meets the same refusal without anything
    // being typed again.
    for (const Qt::Key k : {Qt::Key_Return, Qt::Key_Tab}) {
        ScriptedDialogs boxes{refused};
        key(k);
        // Lets pending events run before the checks, so that a focus change still queued cannot go
        // unnoticed.
        QApplication::processEvents();
        EXPECT_TRUE(boxes.done());
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(w.DBEdit3));
    }
    w.DBEdit3->selectAll();
    // Midnight of the bill's own day lies before the bill's time but is accepted, because only the
    // dates are compared.
    QTest::keyClicks(w.DBEdit3, QString(day).remove(u'-') + QStringLiteral("000000"));
    key(Qt::Key_Return);
    ASSERT_TRUE(inGrid(w));
    line(w, QStringLiteral("P5"), QStringLiteral("2"));
    payAndSave(w, QStringLiteral("30"));
    EXPECT_EQ(Dataset::toDateTime(db().scalar(QStringLiteral("select out_s_readytime from out_stock"))),
              QDateTime(QDate::fromString(day, Qt::ISODate), QTime(0, 0)));
}

// Enter walks the customer (and the walk-in's name) to the ready time and
// from there into the lines; Right in the ready time is the caret's.
TEST_P(CPYWTest, EnterWalksTheHeaderIntoTheLines)
{
    window = std::make_unique<TCPYWForm>();
    TCPYWForm &w = *window;
    enterWalks(w, QStringLiteral("999999999"), {w.Edit1, w.DBEdit3});
    key(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(w.DBEdit3));
    key(Qt::Key_Return);
    EXPECT_TRUE(inGrid(w));
    key(Qt::Key_Escape);
}

TEST_P(CPYWTest, AJobFromNewToItsTicketByKeysAlone)
{
    receiptPrinter();
    window = std::make_unique<TCPYWForm>();
    billByKeys(*window);
}

// TEST_P cases are only patterns until the suite is instantiated; without this line none of the
// cases above would run.
QUOM_INSTANTIATE_ENGINES(CPYWTest);
