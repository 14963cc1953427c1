#include "WindowBase.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

WindowBase::WindowBase(QWidget *parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
}

bool WindowBase::windowKey(QKeyEvent *)
{
    return false;
}

void WindowBase::showEvent(QShowEvent *event)
{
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
        if ((qobject_cast<QAbstractButton *>(widget) && !choice) || qobject_cast<QAbstractItemView *>(widget)
            || qobject_cast<QPlainTextEdit *>(widget) || qobject_cast<QTextEdit *>(widget))
            return false;
        focusNextChild();
        return true;
    }
    return false;
}
