/*
 * Configures the bill frame for taking in a film: the rules fix the bill's kind, entry and
 * receipt, the constructor adapts the header, and each new bill gets a proposed ready time.
 */
#include "CPYW.h"

TCPYWForm *CPYWForm = nullptr;

const BillRules TCPYWForm::rules{
    .caption = QStringLiteral("冲片业务"),
    .page = QStringLiteral("冲片业务"),
    .kind = QStringLiteral("冲片"),
    .profile = BookingProfile::Sale,
    .number = {.showStartsNew = false,
               .failureMode = QStringLiteral("新增帐单"),
               .failureText = QStringLiteral("数据库发生错误，请重新输入")},
    .customer = {.giftRemind = true},
    .lines = {.itemNo = true, .memberPrices = false, .entry = LineEntry::ListPriceAmountEnds},
    // Print counts go by HandleTime: a film is counted when it is handed out.
    .staff = {.handleTime = false, .preset = 0, .presetsOnWorkstationDate = true},
    .receipt = {.templateNo = 5, .blankMemos = false},
};

TCPYWForm::TCPYWForm(QWidget *parent) : TBillFrame(rules, parent)
{
    showHeaderField(DBEdit10, false);
    showHeaderField(RzEdit2, false);
    setHeaderCaption(DBEdit6, QStringLiteral("本单欠收金额"));
}

void TCPYWForm::newBillDefaults()
{
    // One calendar day after the bill's own time: a film taken in on 3 March at 16:20 is proposed
    // for 4 March at 16:20.
    setHeader(QStringLiteral("out_s_readytime"), ADOQuery1->asDateTime(QStringLiteral("out_s_time")).addDays(1));
}
