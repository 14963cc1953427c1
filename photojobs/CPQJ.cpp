/*
 * Configures the bill frame for collecting a film job and adds a box for the job's number. That
 * box is handed to continueIn; when the job is found, continuedFound copies its customer into the
 * new bill and looks up the customer's class, which the prices depend on.
 */
#include "CPQJ.h"

#include <QToolButton>

#include "platform/db/Connection.h"

TCPQJForm *CPQJForm = nullptr;

const BillRules TCPQJForm::rules{
    .caption = QStringLiteral("冲片取件"),
    .page = QStringLiteral("冲片取件"),
    .kind = QStringLiteral("冲片取件"),
    .profile = BookingProfile::Sale,
    .number = {.timing = NumberTiming::Continuation,
               .showStartsNew = false,
               .continues = {.kind = QStringLiteral("冲片"),
                             .letter = QStringLiteral("B"),
                             .notFound = QStringLiteral("查无此冲片单,是否继续？"),
                             .name = QStringLiteral("冲片单")},
               .failureMode = QStringLiteral("新增帐单"),
               .failureText = QStringLiteral("数据库发生错误，请重新输入")},
    .customer = {.lookup = false, .walkInName = false},
    .lines = {.itemNo = true, .entry = LineEntry::CodePriceAmountEnds},
    .payment = {.money = {.creditTest = true}},
    .staff = {.preset = 0},
    .receipt = {.templateNo = 6, .copies = 1},
};

TCPQJForm::TCPQJForm(QWidget *parent) : TBillFrame(rules, parent)
{
    // The new DBEdit3 hides the frame's member of the same name, so the ready-time box is reached
    // by its qualified name and kept as DBEdit7. Code in this class that says DBEdit3 means the
    // job box.
    DBEdit7 = TBillFrame::DBEdit3;
    DBEdit3 = new DBEdit(Panel2);
    DBEdit3->bind(ADOQuery1, QStringLiteral("out_s_prepaid_no"));
    DBEdit3->setMaxLength(20);
    showHeaderField(DBEdit10, false);
    placeHeaderField(DBEdit3, QStringLiteral("冲片单号"), 0, 6);
    showHeaderField(RzEdit2, false);
    SpeedButton1->setVisible(false);
    setHeaderCaption(DBEdit7, QStringLiteral("取送时间"));
    setHeaderCaption(DBEdit6, QStringLiteral("本单欠收金额"));
    // A plain memo box: no earlier memos are offered.
    DBEdit4->setOfferedItems({});
    setTabOrder(DBEdit3, RzDBButtonEdit1);
    continueIn(DBEdit3);
}

void TCPQJForm::newBillDefaults()
{
    setHeader(QStringLiteral("out_s_cust_no"), QVariant(QString()));
    // Reads the bill's time, so out_s_time must be set before this runs.
    setHeader(QStringLiteral("out_s_readytime"), ADOQuery1->value(QStringLiteral("out_s_time")));
    // A new bill is priced for nobody until its customer is known.
    ClubName.clear();
}

void TCPQJForm::continuedFound(const Dataset &job)
{
    const QString custNo = job.asString(QStringLiteral("out_s_cust_no"));
    setHeader(QStringLiteral("out_s_cust_no"), custNo);
    // Replaces the class cleared for the new bill; it has to match the customer number set just
    // above.
    ClubName = db().scalar(QStringLiteral(" Select Cust_club_name From customer_master Where cust_no = ? "), {custNo})
                   .toString();
}

// True means Enter is dealt with here, false leaves the field to the caller. Enter leads from the
// job number to RzDBButtonEdit1 and from there to a new line.
bool TCPQJForm::enterIn(QWidget *field)
{
    if (field == DBEdit3) {
        RzDBButtonEdit1->setFocus();
        return true;
    }
    if (field == RzDBButtonEdit1) {
        startLine();
        return true;
    }
    if (field == DBEdit7) {
        focusNextChild();
        return true;
    }
    return false;
}

