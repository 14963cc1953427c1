// The bill frame's finishing of an entry the clerk left when a key saves or
// takes the payment, and what it tells when that changed what he sees.
#include "BillFrame.h"
#include "BillFrameGrid.h"
#include "BillFrameParts.h"

#include <QCheckBox>

#include "core/CustomerCodes.h"
#include "platform/ui/Dialogs.h"

using namespace BillFrameParts;

bool TBillFrame::finishEntry(Finishing finishing)
{
    const Shown before = shownEntry(finishing);
    const bool continuedBefore = m_continuedOk;
    // The field that has the focus is checked first, as leaving it would.
    QWidget *pending = m_pending;
    if (!runPendingCheck())
        return false;
    if (m_continuedBox && !m_continuedOk && !findContinued())
        return false;
    if (!readyTimeCheck())
        return false;
    const bool continued = m_continuedBox && !continuedBefore && m_continuedOk;
    if (m_rules.customer.box && !m_customerOk && billEntered()) {
        if (pending != RzDBButtonEdit1)
            RzDBButtonEdit1Exit();
        if (!m_customerOk)
            return false;
    }
    try {
        if (!finishLines() || !finishOwnEntry())
            return false;
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
        return false;
    }
    if (billOpen() && !sumLines())
        return false;
    const Shown after = shownEntry(finishing);
    if (after == before)
        return true;
    Dialogs::showMessage(changeTold(before, after, continued));
    return false;
}

TBillFrame::Shown TBillFrame::shownEntry(Finishing finishing) const
{
    Shown shown;
    if (ADOQuery1->isOpen() && ADOQuery1->recNo() >= 0)
        shown.header = {ADOQuery1->asString(QStringLiteral("out_s_prepaid_no")),
                        headerMoney(QStringLiteral("out_s_amount")).toString(4)};
    if (m_rules.lines.grid) {
        // A line shows something with its goods code or an amount; the
        // empty line Enter opens shows nothing.
        const int code = lineColumnOf(QStringLiteral("out_s_good_no"));
        const int amount = lineColumnOf(QStringLiteral("out_s_amount"));
        shown.lines = BillFrameGrid::shownLines(*DBGrid1, ADOQuery2->recordCount(), [&](const auto &text) {
            Money sum;
            return !text(code).trimmed().isEmpty()
                || (amount >= 0 && Money::tryParse(text(amount).trimmed(), &sum) && !sum.isZero());
        });
    }
    // A customer is shown as the entry last found him, with his name and
    // balance where the walk-in's name typed for the receipt does not lie
    // over them: the customer box writes a code into the bill as it is typed.
    const QString custNo = shown.header.isEmpty() ? QString()
        : m_rules.customer.box                    ? m_moneyCustomer
                                                  : ADOQuery1->asString(QStringLiteral("out_s_cust_no"));
    shown.customer = {custNo};
    if (!CustomerCodes::isWalkIn(custNo) || !m_rules.customer.walkInName)
        shown.customer << Label6->text() << RzEdit1->text() << RzEdit2->text();
    // Every money box as it reads, the payment as typed: a payment typed is
    // the clerk's own, but what follows from it (实际收款 beside 追加收款,
    // the waiver, what is owed) is a figure like any other, and the save
    // stores it. A payment that gives way to what the key takes leaves
    // nothing of its own to see first.
    const bool paymentGivesWay = finishing == Finishing::PaymentReplaced;
    for (DBEdit *box : {DBEdit9, DBEdit8, DBEdit7, DBEdit6, DBEditPaid, DBEdit16}) {
        if (!box->isVisibleTo(this) || (paymentGivesWay && box != DBEdit9 && box != DBEditPaid))
            continue;
        Money figure;
        shown.money << (Money::tryParse(box->text().trimmed(), &figure) ? figure.toString(4) : box->text());
    }
    shown.own = shownOwn();
    return shown;
}

QString TBillFrame::changeTold(const Shown &before, const Shown &after, bool continued) const
{
    const QString check = QStringLiteral("请核对后再保存！");
    if (continued)
        return QStringLiteral("已找到%1 %2，本单已按该单重新计算，").arg(m_rules.number.continues.name, m_continuedNo)
            + check;
    if (before.customer != after.customer) {
        const QString custNo = ADOQuery1->asString(QStringLiteral("out_s_cust_no"));
        if (CustomerCodes::isWalkIn(custNo))
            return QStringLiteral("已按客户编码找到普客，本单已按普客重新计算，") + check;
        return QStringLiteral("已按客户编码找到客户 %1 %2，余额 %3，本单已按该客户重新计算，")
                   .arg(custNo, RzEdit1->text(), RzEdit2->text())
            + check;
    }
    if (before.own != after.own && !ownChangeTold().isEmpty())
        return ownChangeTold();
    // The lines and the customer as they were: what moved follows the payment.
    if (before.lines == after.lines && before.header == after.header && before.money != after.money) {
        // The figures shown that follow it, by their captions.
        const auto captionOf = [this](QWidget *field, const QString &otherwise) {
            const QLabel *l = m_captions.value(field);
            return l ? l->text() : otherwise;
        };
        QStringList following;
        if (m_rules.payment.deposit)
            following << captionOf(DBEdit8, QStringLiteral("实际收款"));
        if (DBEdit7->isVisibleTo(this))
            following << CheckBox1->text();
        if (DBEdit6->isVisibleTo(this))
            following << captionOf(DBEdit6, QStringLiteral("本单欠收"));
        const QString figures = following.size() < 2
            ? following.join(QString())
            : following.mid(0, following.size() - 1).join(QStringLiteral("、")) + QStringLiteral("和") + following.last();
        return QStringLiteral("%1已按%2 %3 重新计算，")
                   .arg(figures, m_rules.payment.deposit ? QStringLiteral("追加收款") : m_rules.payment.caption,
                        headerMoney(payField()).toString())
            + check;
    }
    QStringList fields;
    for (int c = 0; c < m_columns.size(); ++c)
        if (!DBGrid1->isColumnHidden(c))
            fields << m_columns[c].field;
    const int quantity = lineColumnOf(QStringLiteral("out_s_num"));
    const QString told =
        lineChangeTold(fields, before.lines, after.lines, quantity >= 0 ? m_columns[quantity].format : QString());
    if (!told.isEmpty())
        return told;
    // The lines as they were, the bill's total worked out from them again.
    return QStringLiteral("单据总额已按明细重新计算为 %1，").arg(headerMoney(QStringLiteral("out_s_amount")).toString())
        + check;
}
