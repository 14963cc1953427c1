// The bill frame's keys: the function keys of its modes, Enter walking the
// fields, and the checks a field runs when it is left.
#include "BillFrame.h"
#include "BillFrameParts.h"
#include "BillFrameGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>

#include "core/DataModule.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"

using namespace BillFrameParts;

// --- keys and focus ---

QWidget *TBillFrame::keyFocus() const
{
    return m_keyTarget ? m_keyTarget.data() : QApplication::focusWidget();
}

bool TBillFrame::windowKey(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    QWidget *focus = m_keyTarget ? m_keyTarget.data() : QApplication::focusWidget();
    if (key == Qt::Key_Escape) {
        RzBitBtn14Click();
        return true;
    }
    if (memberKey(event))
        return true;
    const bool inGrid = focus && DBGrid1->owns(focus);
    const bool lineEditing = ADOQuery2->isEditing();
    // Desktops take Alt+Space for their window menu before the window sees
    // it; Alt+Down opens the presets as it opens a drop-down list.
    const bool presetKey = mods == Qt::AltModifier && (key == Qt::Key_Space || key == Qt::Key_Down);
    if (presetKey && focus == DBEdit3 && !SpeedButton1->isHidden()) {
        SpeedButton1MouseUp();
        return true;
    }
    if (key == Qt::Key_F4 && m_rules.keys.f4FindsCustomer && mods == Qt::NoModifier) {
        if (RzDBButtonEdit1->isEnabled() && !RzDBButtonEdit1->isHidden())
            RzDBButtonEdit1ButtonClick();
        return true;
    }
    // The key goes on into the line it opened.
    if (m_rules.lines.firstByTyping && inGrid && ADOQuery2->isEmpty() && billOpen() && !event->text().isEmpty()
        && event->text().at(0).isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier)))
        startLine();
    if (m_rules.keys.set == BillKeys::EscOnly) {
        switch (key) {
        case Qt::Key_F8:
        case Qt::Key_F9:
        case Qt::Key_F10:
        case Qt::Key_F11:
        case Qt::Key_Delete:
            return false;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (inGrid && leaveEmptyLine())
                return true;
            [[fallthrough]];
        case Qt::Key_Insert:
            // A line being entered is finished with Enter, not left or pushed down.
            return inGrid && (lineEditing || DBGrid1->isEditorOpen());
        default:
            break;
        }
    }
    switch (m_rules.keys.set == BillKeys::Full ? key : 0) {
    case Qt::Key_F8:
        RzBitBtn7Click();
        return true;
    case Qt::Key_F9:
        RzBitBtn1Click(this);
        return true;
    case Qt::Key_F10:
        RzBitBtn12Click(RzBitBtn12);
        return true;
    case Qt::Key_F11:
        RzBitBtn13Click(RzBitBtn13);
        return true;
    case Qt::Key_Insert:
        if (!m_rules.lines.buttons)
            return inGrid;
        if (inGrid)
            DBGrid1->commitEditor();
        RzBitBtn5Click();
        return true;
    case Qt::Key_Delete:
        // In a cell being typed into Delete edits the text, as Backspace
        // does, also once the text is empty: a key that emptied a cell never
        // takes its line away with the next press. A line left holding
        // nothing goes at the save.
        if (inGrid && DBGrid1->isEditorOpen())
            return false;
        // Without line buttons a line goes only when its code is cleared.
        if (!m_rules.lines.buttons)
            return inGrid;
        // The current line goes, also one being entered.
        if (inGrid) {
            RzBitBtn6Click();
            return true;
        }
        return false;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (inGrid && leaveEmptyLine())
            return true;
        // A line being entered is finished with Enter, not left by the arrows.
        return inGrid && (lineEditing || DBGrid1->isEditorOpen());
    default:
        break;
    }
    // The grid would walk its cells on Tab, and Shift+Tab land on the price
    // of the line before, where typing overwrites it: from the lines Tab goes
    // on to the money and Shift+Tab back to the header fields before them.
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && inGrid && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        leaveLines(key == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
        return true;
    }
    if (mods != Qt::NoModifier)
        return false;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const QList<DBButtonEdit *> staff = staffFields();
    const bool checkedField = focus
        && (focus == RzDBButtonEdit1 || focus == DBEdit3 || (m_continuedBox && focus == m_continuedBox)
            || staff.contains(qobject_cast<DBButtonEdit *>(focus)));
    // The walk-in's name, when the entry asks for it, takes the focus back from the line.
    auto customerLine = [&] {
        startLine();
        if (Edit1->isVisible())
            Edit1->setFocus();
        return true;
    };
    if ((enter || (key == Qt::Key_Right && m_rules.keys.rightStartsLine)) && checkedField && m_pending == focus) {
        if (!runPendingCheck())
            return true;
        // The check took the operator on itself (the walk-in's name). Asked
        // of the window: a box the check showed (the gift reminder) leaves the
        // window inactive until the desktop hands the activation back.
        if (focusWidget() != focus) {
            if (enter && focus == RzDBButtonEdit1 && m_rules.keys.customerEnterStartsLine)
                customerLine();
            return true;
        }
    }
    if (enter) {
        if (inGrid) {
            DBGrid1->commitEditor();
            DBGrid1KeyPress();
            return true;
        }
        if (focus && enterIn(focus))
            return true;
        if (focus == RzDBButtonEdit1 && m_rules.keys.customerEnterStartsLine)
            return customerLine();
        if (focus == RzDBButtonEdit1 || focus == Edit1) {
            if (m_rules.staff.readyTime)
                DBEdit3->setFocus();
            else
                DBEdit8->setFocus();
            return true;
        }
        if (focus == DBEdit3) {
            if (!staff.isEmpty())
                staff.first()->setFocus();
            else if (m_rules.lines.grid)
                startLine();
            else
                DBEdit8->setFocus();
            return true;
        }
        const int at = staff.indexOf(qobject_cast<DBButtonEdit *>(focus));
        if (at >= 0) {
            if (at + 1 < staff.size())
                staff[at + 1]->setFocus();
            else
                startLine();
            return true;
        }
        if (focus == DBEdit8) {
            DBEdit4->setFocus();
            return true;
        }
        if (focus == DBEdit16) {
            if (!staff.isEmpty())
                staff.first()->setFocus();
            else
                DBEdit4->setFocus();
            return true;
        }
        if (focus && (focus == DBEdit4 || DBEdit4->isAncestorOf(focus))) {
            // A bill worked with its buttons is saved with its button alone.
            if (m_rules.keys.set == BillKeys::Full)
                RzBitBtn12Click(DBEdit4);
            return true;
        }
        return false;
    }
    if (key == Qt::Key_Right && m_rules.lines.grid && m_rules.keys.rightStartsLine) {
        const int at = staff.indexOf(qobject_cast<DBButtonEdit *>(focus));
        if (focus == DBEdit3 || (at >= 0 && at < 3)) {
            startLine();
            return true;
        }
    }
    return false;
}

bool TBillFrame::keyReachable(const QWidget *field) const
{
    return BillFrameGrid::keyReachable(this, *DBGrid1, field);
}

void TBillFrame::leaveLines(bool forward)
{
    // A line typed in is kept as the save would keep it; a new one nobody typed in goes.
    if (billOpen()) {
        postPendingLine();
        sumLines();
    }
    // After the lines come what is paid and the memo.
    QWidget *target = BillFrameGrid::besideLines(
        this, *DBGrid1, {paymentField(), static_cast<QWidget *>(DBEdit8), static_cast<QWidget *>(DBEdit4)}, forward);
    if (target)
        target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    else
        focusNextPrevChild(forward);
}

bool TBillFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Every event of the application passes here while the window is shown
    // (a save disabling the panel sends one to each of its boxes): only
    // focus changes are looked at further. The boxes watched below have no
    // filter of their own, which would run their handlers twice.
    const bool focusChange = event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut;
    auto *widget = focusChange ? qobject_cast<QWidget *>(watched) : nullptr;
    const bool checked = widget
        && (widget == RzDBButtonEdit1 || widget == DBEdit3 || widget == DBEdit8 || widget == DBEdit16
            || staffFields().contains(qobject_cast<DBButtonEdit *>(widget)) || (m_continuedBox && widget == m_continuedBox));
    if (checked) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (event->type() == QEvent::FocusIn) {
            if (widget == DBEdit8)
                DBEdit8Enter();
            else if (widget == DBEdit16)
                DBEdit16Enter();
            // The amount proposed on entering a payment field is typed over,
            // not prefixed with the digits typed; a click places the caret.
            if ((widget == DBEdit8 || widget == DBEdit16) && reason != Qt::MouseFocusReason
                && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                static_cast<QLineEdit *>(widget)->selectAll();
            if (widget == m_continuedBox) {
                // The preset is completed, never typed over: the caret goes
                // to its end once the box has taken the focus.
                QMetaObject::invokeMethod(
                    m_continuedBox, [box = m_continuedBox] { box->end(false); }, Qt::QueuedConnection);
            }
            else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                m_pending = widget;
        } else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            m_inFocusChange = true;
            if (widget == DBEdit8)
                sumLines();
            else if (widget == DBEdit16)
                DBEdit16Exit();
            else if (m_pending == widget)
                runPendingCheck();
            m_inFocusChange = false;
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress)
        m_keyTarget = qobject_cast<QWidget *>(watched);
    const bool handled = WindowBase::eventFilter(watched, event);
    m_keyTarget = nullptr;
    return handled;
}

bool TBillFrame::runPendingCheck()
{
    QWidget *field = m_pending;
    m_pending = nullptr;
    if (!field || Closing || m_checking)
        return true;
    if (m_continuedBox && field == m_continuedBox)
        return findContinued();
    if (!billEntered())
        return true;
    if (field == RzDBButtonEdit1) {
        RzDBButtonEdit1Exit();
        return m_customerOk;
    }
    if (field == DBEdit3)
        return readyTimeCheck();
    if (auto *staff = qobject_cast<DBButtonEdit *>(field))
        return staffCodeCheck(staff);
    return true;
}

void TBillFrame::focusTo(QWidget *field)
{
    // Inside a focus change the new focus is not ours to move yet: it goes
    // back to the field once that change is done.
    if (m_inFocusChange)
        QMetaObject::invokeMethod(field, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
    else
        field->setFocus();
}

QList<DBButtonEdit *> TBillFrame::staffFields() const
{
    if (!m_rules.staff.staff)
        return {};
    QList<DBButtonEdit *> shown;
    for (DBButtonEdit *field : {RzDBButtonEdit2, RzDBButtonEdit3, RzDBButtonEdit4, RzDBButtonEdit5})
        if (m_rules.staff.staffOnly.isEmpty() || m_rules.staff.staffOnly.contains(field->link().field()))
            shown << field;
    return shown;
}

QLineEdit *TBillFrame::staffName(DBButtonEdit *field) const
{
    if (field == RzDBButtonEdit2)
        return RzEdit3;
    if (field == RzDBButtonEdit3)
        return RzEdit4;
    if (field == RzDBButtonEdit4)
        return RzEdit5;
    return RzEdit6;
}

bool TBillFrame::staffCodeCheck(DBButtonEdit *field)
{
    if (Closing)
        return true;
    const QString code = field->text().trimmed();
    if (code.isEmpty()) {
        staffName(field)->clear();
        return true;
    }
    try {
        DataModule1->OpenQuery(QStringLiteral(" Select empl_no,empl_name  from employee_master where empl_no = ? "),
                               Publicquery, {code});
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
        return false;
    }
    if (Publicquery->isEmpty()) {
        m_checking = true;
        Dialogs::showMessage(QStringLiteral("该员工编码不存在！"));
        m_checking = false;
        focusTo(field);
        m_pending = field;
        return false;
    }
    staffName(field)->setText(Publicquery->asString(QStringLiteral("empl_name")));
    return true;
}
