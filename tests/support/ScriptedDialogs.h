#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

#include "platform/ui/Dialogs.h"

// Answers the boxes a test expects, in order. A box that does not match the
// next expected text fails the test with its text; so does an expected box
// that never came. Modal windows are handed to a callback that works them.
struct ExpectedDialog
{
    QString text;                       // message text, or the modal window's caption
    int button = QMessageBox::Ok;
    QString fileName;                   // file dialogs
    std::function<int(QDialog *)> work; // modal windows: returns the result code
    QString selectedFilter;
    bool prefix = false;                // text is the start of the message
};

class ScriptedDialogs
{
public:
    ScriptedDialogs(std::initializer_list<ExpectedDialog> expected = {});
    ~ScriptedDialogs();
    void expect(ExpectedDialog e) { m_expected.push_back(std::move(e)); }
    // Every request seen, as "kind: text".
    const QStringList &seen() const { return m_seen; }
    // The kind of each request seen, in the same order.
    const QList<Dialogs::Kind> &seenKinds() const { return m_kinds; }
    bool done() const { return m_expected.empty(); }

    static ExpectedDialog yes(const char *text) { return {QString::fromUtf8(text), QMessageBox::Yes}; }
    static ExpectedDialog no(const char *text) { return {QString::fromUtf8(text), QMessageBox::No}; }
    static ExpectedDialog ok(const char *text) { return {QString::fromUtf8(text), QMessageBox::Ok}; }
    static ExpectedDialog startingWith(const char *text, int button = QMessageBox::Ok)
    {
        ExpectedDialog e{QString::fromUtf8(text), button};
        e.prefix = true;
        return e;
    }

private:
    Dialogs::Answer answer(const Dialogs::Request &request);
    std::deque<ExpectedDialog> m_expected;
    QStringList m_seen;
    QList<Dialogs::Kind> m_kinds;
    Dialogs::Handler m_previous;
};

// Installed by the test main: any box while no script is active fails the test
// instead of waiting for a click that never comes.
void installUnexpectedDialogGuard();
