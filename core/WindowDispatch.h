#pragma once

#include <QDialog>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// A window the program keeps for the whole run: whether it has been created,
// and the window itself, created on first use with the given owner.
struct WindowRef
{
    std::function<bool()> created;
    std::function<QDialog *(QWidget *owner)> window;
    explicit operator bool() const { return bool(window); }
};

// The window behind a global instance pointer, created on first use. The
// window itself sets and empties the pointer (its GlobalInstance member);
// prepare runs before every showing (the order window's kind, for example).
template <class W>
WindowRef windowOf(W *&instance, std::function<void(W &)> prepare = {})
{
    WindowRef ref;
    ref.created = [&instance] { return instance != nullptr; };
    ref.window = [&instance, prepare](QWidget *owner) -> QDialog * {
        if (!instance)
            new W(owner);
        Q_ASSERT(instance);
        if (prepare)
            prepare(*instance);
        return instance;
    };
    return ref;
}

// Menu keys to what they open. Every key of the menu is known here; a key
// whose window is not part of the program yet opens nothing.
class WindowDispatch
{
public:
    static WindowDispatch &instance();

    void addWindow(const QString &key, WindowRef window);
    void addAction(const QString &key, std::function<void()> action);
    // A key of the menu whose window is not part of the program yet.
    void addPending(const QString &key);

    bool knows(const QString &key) const { return m_entries.contains(key); }
    bool opensSomething(const QString &key) const;
    QStringList keys() const { return m_order; }
    // The window of a key; nullptr for actions and pending keys.
    QDialog *window(const QString &key, QWidget *owner);

    // Creates the key's window on first use, titles it with text and shows it
    // modally; runs the key's action instead where it has one. Unknown and
    // pending keys do nothing. Returns whether anything was opened or run.
    bool open(const QString &key, const QString &text, QWidget *owner);

private:
    struct Entry
    {
        WindowRef window;
        std::function<void()> action;
    };
    QHash<QString, Entry> m_entries;
    QStringList m_order;
};
