#include "WindowBase.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QToolButton>
#include <QWindow>

WindowBase::WindowBase(QWidget *parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
}

bool WindowBase::windowKey(QKeyEvent *)
{
    return false;
}

void WindowBase::openMaximised()
{
    m_maximised = true;
    setWindowState(windowState() | Qt::WindowMaximized);
}

void WindowBase::fillWorkArea()
{
    // A desktop without a window manager keeps a window at its own size
    // whatever state it asks for: the work area is given it outright.
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen *screen = owner ? owner->screen() : this->screen();
    if (!screen)
        return;
    setWindowState(windowState() | Qt::WindowMaximized);
    // A title bar and a border, where the window has them, inside the area too.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    setGeometry(screen->availableGeometry().marginsRemoved(frame));
}

void WindowBase::showEvent(QShowEvent *event)
{
    if (m_maximised && !event->spontaneous())
        fillWorkArea();
    if (!m_filtering) {
        qApp->installEventFilter(this);
        m_filtering = true;
    }
    // Restored from the task bar is the same showing: the window keeps what it holds.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void WindowBase::hideEvent(QHideEvent *event)
{
    if (m_filtering) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
    QDialog::hideEvent(event);
}

bool WindowBase::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (windowKey(key))
        return true;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && m_enterMovesFocus && key->modifiers() == Qt::NoModifier) {
        // Buttons press, lists pick and memo fields take a new line as usual;
        // radio buttons and check boxes have no use for Enter and pass it on.
        const bool choice = qobject_cast<QRadioButton *>(widget) || qobject_cast<QCheckBox *>(widget);
        // A dialog's push button presses itself on Enter; a tool button
        // does not, and toolbars are worked by keys alone too.
        if (auto *tool = qobject_cast<QToolButton *>(widget)) {
            tool->click();
            return true;
        }
        if ((qobject_cast<QAbstractButton *>(widget) && !choice) || qobject_cast<QAbstractItemView *>(widget)
            || qobject_cast<QPlainTextEdit *>(widget) || qobject_cast<QTextEdit *>(widget))
            return false;
        focusNextChild();
        return true;
    }
    return false;
}
