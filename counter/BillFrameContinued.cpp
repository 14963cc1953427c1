// The bill frame's continued bill: its number's box, its look-up, and its
// hold at the save against another counter taking it meanwhile.
#include "BillFrame.h"
#include "BillFrameParts.h"

#include "core/OutStockSql.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"

using namespace BillFrameParts;

void TBillFrame::continueIn(QLineEdit *box)
{
    m_continuedBox = box;
    connect(box, &QLineEdit::textEdited, this, [this, box] {
        m_continuedOk = false;
        m_pending = box;
    });
}

void TBillFrame::openContinued(Dataset &found, const QString &billNo) const
{
    const Continuation &c = m_rules.number.continues;
    // One bill by its number, whatever number is typed.
    found.setPlanShared(true);
    if (c.openOnly)
        found.open(OutStockSql::openPrepaidOrder(), {billNo});
    else
        found.open(QStringLiteral(" select * from out_stock where out_s_type = ? and out_s_no = ? ")
                       + (c.liveOnly ? QStringLiteral(" and ") + OutStockSql::liveFilter() : QString()),
                   {c.kind, billNo});
}

void TBillFrame::holdContinued(Connection &db)
{
    const QString &told = m_rules.number.continues.takenElsewhere;
    if (told.isEmpty() || m_continuedNo.isEmpty() || !billEntered())
        return;
    // The bill continued is held first, as a drawn number's prefix is, before
    // the customer and anything booked: a counter saving the same order at
    // this moment (or sorting or voiding it) is waited for, and then seen.
    // So the one of two counters that comes second is told the order was
    // taken, before its limit is tested on the balance the other one's bill
    // moved, and before it meets the number that bill holds.
    OutStockSql::holdBill(db, m_continuedNo);
    Dataset found(&db);
    openContinued(found, m_continuedNo);
    if (found.isEmpty())
        throw SaveRefused(told);
}

bool TBillFrame::continuedTakenElsewhere()
{
    const QString &told = m_rules.number.continues.takenElsewhere;
    if (told.isEmpty() || m_continuedNo.isEmpty() || !billEntered())
        return false;
    Dataset found(&db());
    openContinued(found, m_continuedNo);
    if (!found.isEmpty())
        return false;
    SetBillMode(SavedMode);
    tellRefusal(told);
    return true;
}

bool TBillFrame::findContinued()
{
    if (!m_continuedBox || Closing)
        return true;
    const Continuation &c = m_rules.number.continues;
    const QString number = m_continuedBox->text();
    Dataset found(&db());
    try {
        openContinued(found, number + c.sought);
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
        return false;
    }
    if (found.isEmpty()) {
        m_checking = true;
        const int answer = Dialogs::messageBox(c.notFound, QStringLiteral("错误"),
                                               QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Critical);
        m_checking = false;
        if (answer == QMessageBox::Ok) {
            focusTo(m_continuedBox);
            m_continuedBox->setCursorPosition(m_continuedBox->text().size());
            m_pending = m_continuedBox;
            return false;
        }
        // The operator gives up: nothing of the bill is kept.
        SetBillMode(SavedMode);
        Closing = true;
        close();
        return false;
    }
    try {
        if (m_rules.number.headerAtContinuation && !headerIsNew()) {
            appendHeader();
            ADOQuery2->open(QStringLiteral("select * from out_stock_item where 1= 0 "));
            LastItemNo = QStringLiteral("00000");
        } else if (m_rules.number.headerLoaded) {
            const QString billNo = found.asString(QStringLiteral("out_s_no"));
            ADOQuery1->open(QStringLiteral(" select * from out_stock where out_s_no = ? "), {billNo});
            ADOQuery1->edit();
            ADOQuery2->open(QStringLiteral(" select * from out_stock_item where out_s_no = ? order by ")
                                + OutStockSql::lineOrder(),
                            {billNo});
            LastItemNo = QStringLiteral("00000");
        }
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
        return false;
    }
    const QString customer = ADOQuery1->asString(QStringLiteral("out_s_cust_no"));
    m_continuedNo = found.asString(QStringLiteral("out_s_no"));
    try {
        continuedFound(found);
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
        return false;
    }
    if (headerIsNew()) {
        setHeader(QStringLiteral("out_s_prepaid_no"), found.asString(QStringLiteral("out_s_no")));
        if (ADOQuery1->asString(QStringLiteral("out_s_cust_no")) != customer)
            m_customerOk = false;
    }
    m_continuedOk = true;
    return true;
}
