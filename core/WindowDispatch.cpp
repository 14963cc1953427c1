/*
 * Maps menu keys to windows or actions and opens them on request. Keys are registered first;
 * open() then runs a key's action or shows its window modally.
 */
#include "WindowDispatch.h"

#include "platform/ui/Dialogs.h"

WindowDispatch &WindowDispatch::instance()
{
    static WindowDispatch dispatch;
    return dispatch;
}

void WindowDispatch::addWindow(const QString &key, WindowRef window)
{
    // Registering a key again replaces its entry but keeps its place in keys().
    if (!m_entries.contains(key))
        m_order << key;
    m_entries[key] = {std::move(window), {}};
}

void WindowDispatch::addAction(const QString &key, std::function<void()> action)
{
    if (!m_entries.contains(key))
        m_order << key;
    m_entries[key] = {{}, std::move(action)};
}

void WindowDispatch::addPending(const QString &key)
{
    // A key already registered keeps its window or action.
    if (!m_entries.contains(key)) {
        m_order << key;
        m_entries[key] = {};
    }
}

bool WindowDispatch::opensSomething(const QString &key) const
{
    const auto it = m_entries.constFind(key);
    return it != m_entries.constEnd() && (it->window || it->action);
}

QDialog *WindowDispatch::window(const QString &key, QWidget *owner)
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd() || !it->window)
        return nullptr;
    return it->window.window(owner);
}

bool WindowDispatch::open(const QString &key, const QString &text, QWidget *owner)
{
    if (!m_entries.contains(key))
        return false;
    // Works on a copy, so an action that changes m_entries cannot destroy the function being run.
    const Entry entry = m_entries.value(key);
    if (entry.action) {
        entry.action();
        return true;
    }
    // Comes back null for a pending key.
    QDialog *w = window(key, owner);
    if (!w)
        return false;
    w->setWindowTitle(text);
    Dialogs::execModal(w);
    return true;
}
