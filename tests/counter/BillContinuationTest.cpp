/*
 * Drives a minimal bill window by keys through continuing an earlier bill: a stored job's number
 * is finished in a box, looked up, and a new bill is saved under that number with a letter added.
 * The window's rules and two overrides supply the continuation, and the fixture seeds two bills,
 * only one of which can be continued. Both tests press F8 to begin a bill, and steps that raise a
 * message run inside a ScriptedDialogs scope naming the dialogs expected there.
 */
#include <QApplication>
#include <QTest>

#include "counter/BillFrame.h"
#include "tests/core/BillStoreFixture.h"

namespace {

// The smallest member that continues a bill: a pick-up of a film job, its
// number typed into a box of its own.
class JobPickup : public TBillFrame
{
public:
    // Static because the base constructor takes it before any member of this class is built. With
    // the letter B, a job ending in 001 is picked up as 001B, so a second pick-up of the same job
    // meets a number already taken; failureText and failureMode are what the first test then sees.
    static inline const BillRules rules{
        .caption = QStringLiteral("取件"),
        .page = QStringLiteral("取件"),
        .kind = QStringLiteral("冲片取件"),
        .profile = BookingProfile::Sale,
        .number = {.timing = NumberTiming::Continuation,
                   .showStartsNew = false,
                   .continues = {.kind = QStringLiteral("冲片"), .letter = QStringLiteral("B"),
                                 .notFound = QStringLiteral("查无此冲片单,是否继续？")},
                   .failureMode = QStringLiteral("新增帐单"),
                   .failureText = QStringLiteral("数据库发生错误，请重新输入")},
        .staff = {.readyTime = false},
    };

    JobPickup() : TBillFrame(rules)
    {
        JobBox = new DBEdit(Panel2);
        // The binding stores the typed job number with the new bill, where the first test reads it
        // back from out_stock.
        JobBox->bind(ADOQuery1, QStringLiteral("out_s_prepaid_no"));
        placeHeaderField(JobBox, QStringLiteral("冲片单号"), 5, 0);
        continueIn(JobBox);
    }
    DBEdit *JobBox;

protected:
    // Takes over the customer code alone. The customer is still to be looked up, which is why the
    // first F10 in the test shows him instead of saving.
    void continuedFound(const Dataset &bill) override
    {
        setHeader(QStringLiteral("out_s_cust_no"), bill.asString(QStringLiteral("out_s_cust_no")));
    }
    // Claims Enter for the job box only and moves on to the customer box; false leaves the key in
    // other fields unclaimed.
    bool enterIn(QWidget *field) override
    {
        if (field != JobBox)
            return false;
        RzDBButtonEdit1->setFocus();
        return true;
    }
};

class BillContinuationTest : public BillStoreTest
{
protected:
    void SetUp() override
    {
        BillStoreTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so without this check
        // the rows below would be written to a store that was not set up.
        if (HasFatalFailure())
            return;
        addMember(QStringLiteral("M001"));
        addGoods(QStringLiteral("F7"));
        // The first bill is a job the box can find. The second exists too, but its kind differs
        // from the one the rules continue, so its number must be refused like an unknown one.
        addBill({.no = job(), .kind = QStringLiteral("冲片"), .amount = "30"});
        addBill({.no = QStringLiteral("DG20260301009"), .kind = QStringLiteral("正常")});
    }

    // A job of today's series, so the preset holds all but its end.
    static QString job() { return preset() + QStringLiteral("001"); }
    // Two letters and eight date digits; typing the end 001 behind them completes the 13
    // characters of job().
    static QString preset() { return QStringLiteral("DG") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

    void open(JobPickup &w)
    {
        w.show();
        w.activateWindow();
        // Keys go to the application's focus widget, which may be null until the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    void key(int k) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k)); }
    // Completes the preset number in the box and leaves it with Enter.
    void typeJob(JobPickup &w, const QString &end)
    {
        // The digits are sent to the box but Enter to whatever has the focus, so both must be the
        // same widget.
        ASSERT_EQ(QApplication::focusWidget(), w.JobBox);
        QTest::keyClicks(w.JobBox, end);
        key(Qt::Key_Return);
    }
    int bills() { return count(QStringLiteral("select count(*) from out_stock")); }
    static ExpectedDialog notFound(int button)
    {
        return ExpectedDialog(QMessageBox::Critical, "错误", "查无此冲片单,是否继续？", button);
    }
};

}

TEST_P(BillContinuationTest, TheFoundBillGivesTheNumberAndASecondContinuationFails)
{
    JobPickup w;
    open(w);
    EXPECT_EQ(w.billMode(), QStringLiteral("保存"));   // Show starts nothing
    EXPECT_EQ(w.ADOQuery1->recordCount(), 0);
    key(Qt::Key_F8);
    EXPECT_EQ(w.JobBox->text(), preset());
    // With the cursor behind the preset, typed digits are appended to it.
    EXPECT_EQ(w.JobBox->cursorPosition(), preset().size());
    typeJob(w, QStringLiteral("001"));
    EXPECT_EQ(QApplication::focusWidget(), w.RzDBButtonEdit1);
    EXPECT_EQ(w.ADOQuery1->asString(QStringLiteral("out_s_cust_no")), QStringLiteral("M001"));
    // The job's customer, not looked up yet, is shown before anything is saved for him.
    const ExpectedDialog customerShown(QMessageBox::NoIcon, AppTitle,
                                       "已按客户编码找到客户 M001 M001，余额 50.00，本单已按该客户重新计算，请核对后再保存！");
    {
        ScriptedDialogs boxes{customerShown};
        key(Qt::Key_F10);
    }
    EXPECT_EQ(bills(), 2);
    EXPECT_EQ(w.RzEdit1->text(), QStringLiteral("M001"));
    {
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？", QMessageBox::No)};
        key(Qt::Key_F10);
    }
    const QString picked = job() + QStringLiteral("B");
    EXPECT_EQ(w.ADOQuery1->asString(QStringLiteral("out_s_no")), picked);
    EXPECT_EQ(db().scalar(QStringLiteral("select out_s_prepaid_no from out_stock where out_s_no = ?"), {picked}).toString(),
              job());

    // The job is found again; its pick-up number is taken, and the mode stays.
    key(Qt::Key_F8);
    typeJob(w, QStringLiteral("001"));
    {
        // The first F10 shows the customer again, as this is a new bill; the second tries to save
        // and meets the number ending in 001B.
        ScriptedDialogs boxes{customerShown, ExpectedDialog(QMessageBox::NoIcon, AppTitle, "数据库发生错误，请重新输入")};
        key(Qt::Key_F10);
        key(Qt::Key_F10);
    }
    EXPECT_EQ(w.Saved, 0);
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    // Two seeded bills and the first pick-up: the failed save added no bill, and no second booking
    // under the taken number.
    EXPECT_EQ(bills(), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_booking where out_s_no = ?"), {picked}), 1);
}

TEST_P(BillContinuationTest, AnUnknownNumberAsksOkBackCancelClosesEscClosesSilently)
{
    JobPickup w;
    open(w);
    key(Qt::Key_F8);
    // A bill of another kind is no job either.
    w.JobBox->clear();
    QTest::keyClicks(w.JobBox, QStringLiteral("DG20260301009"));
    {
        ScriptedDialogs boxes{notFound(QMessageBox::Ok)};
        key(Qt::Key_Return);
    }
    // Lets queued events run first, so that whatever the answer posted has taken effect before the
    // checks.
    QApplication::processEvents();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), w.JobBox);
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));

    // A save looks the box up first; Cancel gives the bill up.
    {
        // The refused number still stands in the box, so F10 raises the same question once more.
        ScriptedDialogs boxes{notFound(QMessageBox::Cancel)};
        key(Qt::Key_F10);
    }
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(bills(), 2);

    // Leaving the box by the mouse asks too.
    open(w);
    key(Qt::Key_F8);
    QTest::keyClicks(w.JobBox, QStringLiteral("999"));
    {
        ScriptedDialogs boxes{notFound(QMessageBox::Cancel)};
        w.DBEdit8->setFocus(Qt::MouseFocusReason);
    }
    QApplication::processEvents();
    EXPECT_FALSE(w.isVisible());

    open(w);
    key(Qt::Key_F8);
    QTest::keyClicks(w.JobBox, QStringLiteral("999"));
    {
        // An empty script: Esc must raise no question although 999 is no job's end.
        ScriptedDialogs none;
        key(Qt::Key_Escape);
    }
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(bills(), 2);
}

// GoogleTest runs the TEST_P bodies only for the parameters instantiated here.
QUOM_INSTANTIATE_ENGINES(BillContinuationTest);
