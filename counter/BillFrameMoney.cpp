// The bill frame's side of a bill's money: the window's inputs handed to the
// money model at every change, its figures written back into the header,
// the credit test, and "收款F9".
#include "BillFrame.h"

#include <QCheckBox>
#include <QScopeGuard>

#include "CashCollect.h"
#include "core/CustomerCodes.h"
#include "core/DataModule.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"

QString TBillFrame::payField() const
{
    return m_rules.payment.deposit ? QStringLiteral("out_s_addpaid") : m_rules.payment.field;
}

BillMoneyRule TBillFrame::moneyRule() const
{
    return m_rules.payment.money;
}

BillMoneyInput TBillFrame::moneyInput(bool proposePaid) const
{
    BillMoneyInput in;
    if (m_rules.lines.grid) {
        const int amount = ADOQuery2->fieldIndex(QStringLiteral("out_s_amount"));
        for (int row = 0; row < ADOQuery2->recordCount(); ++row)
            in.lines << Money::fromVariant(ADOQuery2->valueAt(row, amount));
    } else {
        in.amount = headerMoney(QStringLiteral("out_s_amount"));
    }
    // A rule that proposes nothing keeps what the operator typed.
    if (!proposePaid || m_rules.payment.money.paidNow == PaidNow::AsTyped)
        in.paid = headerMoney(payField());
    // Without its field the bill takes no money now: it is paid when it is settled.
    if (!m_paidShown)
        in.paid = Money();
    in.deposit = headerMoney(QStringLiteral("out_s_paid"));
    in.waiverTicked = CheckBox1->isChecked();
    const QString custNo = ADOQuery1->asString(QStringLiteral("out_s_cust_no"));
    in.walkIn = !CustomerCodes::collectsTotals(custNo);
    in.balance = in.walkIn ? Money() : shownBalance();
    in.heldDeposits = in.walkIn ? Money() : m_heldDeposits;
    if (!in.walkIn)
        in.limit = m_limit;
    return in;
}

namespace {
// The number typed into a box written into its field; false when it is no number yet.
bool taken(DBEdit *box)
{
    if (!box->link().canWrite())
        return true;
    try {
        box->link().write(box->text());
    } catch (const std::exception &) {
        return false;
    }
    return true;
}
}

DBEdit *TBillFrame::payBox() const
{
    for (DBEdit *box : {DBEdit8, DBEdit16})
        if (box->link().dataset() == ADOQuery1 && box->link().field() == payField())
            return box;
    return nullptr;
}

void TBillFrame::typePayment(Money paid)
{
    setHeader(payField(), QVariant::fromValue(paid));
    m_paidTyped = true;
}

BillMoneyFigures TBillFrame::recomputeMoney(bool proposePaid)
{
    // A number typed into the payment but not yet taken counts as the
    // operator sees it; one that is no amount stays as typed, for the save
    // to refuse. Other boxes half-typed (a ready time) stop nothing here.
    DBEdit *box = payBox();
    const bool untaken = billOpen() && box && !taken(box);
    // What the operator typed is his: no proposal replaces it.
    if (m_paidTyped)
        proposePaid = false;
    BillMoneyInput in = moneyInput(proposePaid);
    // A payment proposed for one customer, balance, set of lines, deposit or
    // waiver is not the payment for another: a proposal follows what it is
    // proposed from.
    if (!proposePaid && !m_paidTyped && billOpen() && m_paidBasis && !m_paidBasis->proposesAsBefore(in)) {
        proposePaid = true;
        in = moneyInput(true);
    }
    m_money = BillMoney::compute(moneyRule(), in);
    if (billOpen()) {
        m_paidBasis = in;
        if (m_rules.lines.grid)
            setHeader(QStringLiteral("out_s_amount"), QVariant::fromValue(m_money.amount));
        if (!untaken && (proposePaid || headerMoney(payField()) != m_money.paid))
            setHeader(payField(), QVariant::fromValue(m_money.paid));
        // 追加收款 is this payment.
        if (m_rules.payment.deposit)
            setHeader(QStringLiteral("out_s_thispaid"), QVariant::fromValue(m_money.paid));
        if (m_rules.payment.money.waiver)
            setHeader(QStringLiteral("out_s_freepaid"), QVariant::fromValue(m_money.waiver));
    }
    moneyShown(m_money);
    return m_money;
}

bool TBillFrame::sumLines(bool proposePaid)
{
    try {
        recomputeMoney(proposePaid);
        return true;
    } catch (const std::out_of_range &e) {
        Dialogs::applicationError(notBooked(errorText(e)));
        return false;
    }
}

void TBillFrame::dropLinesWithoutGoods()
{
    if (!m_rules.lines.grid)
        return;
    postPendingLine();
    for (int row = ADOQuery2->recordCount() - 1; row >= 0; --row) {
        ADOQuery2->setRecNo(row);
        if (ADOQuery2->asString(QStringLiteral("out_s_good_no")).isEmpty())
            ADOQuery2->deleteRecord();
    }
}

void TBillFrame::DBEdit8Enter()
{
    if (!billEntered())
        return;
    dropLinesWithoutGoods();
    sumLines(true);
}

void TBillFrame::DBEdit16Enter()
{
    if (!billEntered())
        return;
    dropLinesWithoutGoods();
    sumLines();
}

void TBillFrame::DBEdit16Exit()
{
    if (billEntered())
        sumLines();
}

void TBillFrame::CheckBox1Click()
{
    if (m_rules.payment.money.waiver && billEntered())
        sumLines();
}

QString TBillFrame::creditRefusal()
{
    if (!m_rules.payment.money.creditTest || (m_rules.payment.money.paidInFullPasses && m_money.onAccount <= Money()))
        return {};
    const QString custNo = ADOQuery1->asString(QStringLiteral("out_s_cust_no"));
    if (!CustomerCodes::collectsTotals(custNo))
        return {};
    BillMoneyInput in = moneyInput(false);
    in.limit = Money::fromVariant(
        db().scalar(QStringLiteral(" Select rate From  customer_master where cust_no = ? "), {custNo}));
    in.verdict = true;
    // Read again: another counter may have spent or topped up the balance
    // since the customer entry showed it. The box shows it to the cent; a
    // balance finer than that (old data) has not moved for being so.
    in.balance = customerBalance(custNo);
    const bool moved = in.balance.rounded(2) != shownBalance();
    // The box shows what the test counted; the figures follow it once the
    // refusal is told.
    if (moved)
        RzEdit2->setText(in.balance.toString());
    const BillMoneyFigures figures = BillMoney::compute(moneyRule(), in);
    if (!figures.refusal.isEmpty())
        return figures.refusal;
    // A payment proposed from the balance shown is not the payment for the
    // balance stored now: the clerk saves what he sees, once he has seen it.
    if (moved && m_paidShown && !m_paidTyped && m_rules.payment.money.paidNow != PaidNow::AsTyped) {
        BillMoneyInput proposed = in;
        proposed.paid.reset();
        if (BillMoney::compute(moneyRule(), proposed).paid != figures.paid)
            return QStringLiteral("该客户的余额已变为 %1，收款已按新余额重算，请核对后再保存！").arg(in.balance.toString());
    }
    return {};
}

void TBillFrame::creditTestAtSave(Connection &db)
{
    // A bill that adds no debt cannot take the member past his limit: the
    // test before the save has decided it, and the save reads nothing more.
    if (!m_rules.payment.money.creditTest || m_money.onAccount <= Money()
        || !CustomerCodes::collectsTotals(ADOQuery1->asString(QStringLiteral("out_s_cust_no"))))
        return;
    // Two counters saving for one member at once take turns on the member's
    // lock row (the write lock does it on the embedded file), so the test of
    // the second counts the first one's bill. The row is taken after the
    // number's and before any booking, which wait on nothing it guards, so
    // the turns cannot deadlock. Members whose codes share their first 27
    // characters share a row and merely wait for each other.
    const QString custNo = ADOQuery1->asString(QStringLiteral("out_s_cust_no"));
    db.exec(QStringLiteral("insert into NumberLock(Prefix) values (?) "
                           "on conflict (Prefix) do update set Prefix = excluded.Prefix"),
            {(QStringLiteral("客户:") + custNo).left(30)});
    if (const QString refused = creditRefusal(); !refused.isEmpty()) {
        m_creditRefused = true;
        throw SaveRefused(refused, true);
    }
}

void TBillFrame::RzBitBtn1Click(QObject *sender)
{
    if (!RzBitBtn1->isEnabled() || !m_rules.payment.collect)
        return;
    if (!billEntered()) {
        Dialogs::showMessage(QStringLiteral("请先新增帐单（F9）！"));
        return;
    }
    // Without its field the bill takes no money here: it is paid when it is settled.
    if (!m_paidShown)
        return;
    // What it asks for is the bill's figure once the entry is finished, and
    // shown before it is asked.
    if (!finishEntry(Finishing::PaymentReplaced))
        return;
    // 追收款 asks for the whole rest after the deposit, whatever the balance
    // holds; "收款F9" for what the rule takes now. A payment typed before
    // gives way to it, with the cash dialog or in the field the operator is
    // taken to.
    if (m_rules.payment.deposit) {
        typePayment(m_money.wholeRest);
    } else {
        m_paidTyped = false;
        if (!sumLines(true))
            return;
    }
    if (!sumLines())
        return;
    if (!(DataModule1->UseCashBox && m_rules.payment.cashDialog)) {
        paymentField()->setFocus();
        return;
    }
    // Every check the save makes that the window can make (the credit test,
    // the points of the lines) before the cash is taken.
    if (!checkedForSave(sender))
        return;
    // Nothing to take in cash (the balance pays): no drawer is opened for it.
    if (m_money.due.isZero()) {
        RzBitBtn12Click(sender);
        return;
    }
    Money received;
    if (!CashCollect::confirm(m_money.due, &received))
        return;
    typePayment(received);
    // The save opens the drawer once the bill is stored. Another counter may
    // still have spent the balance or taken the order while the dialog was
    // open, or the save fail: then the drawer stays shut and the clerk reads
    // that the cash was not booked.
    m_cashTaken = received;
    const auto done = qScopeGuard([this] { m_cashTaken.reset(); });
    if (sumLines())
        RzBitBtn12Click(sender);
}
