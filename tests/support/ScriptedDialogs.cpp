/*
 * Answers the program's dialogs from a test's script instead of showing them to a user. While a
 * ScriptedDialogs lives, its handler receives the requests, compares each with the front of the
 * queue and returns the scripted answer, or records a failure and dismisses the dialog. Destroying
 * it restores the handler it replaced and reports expectations left over. Scripts may nest, but
 * must then end in reverse order of their creation.
 */
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace {
bool isBox(Dialogs::Kind kind)
{
    return kind != Dialogs::Kind::OpenFile && kind != Dialogs::Kind::SaveFile && kind != Dialogs::Kind::Modal;
}

std::string iconName(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::NoIcon: return "NoIcon";
    case QMessageBox::Information: return "Information";
    case QMessageBox::Warning: return "Warning";
    case QMessageBox::Critical: return "Critical";
    case QMessageBox::Question: return "Question";
    }
    return "?";
}

std::string kindName(Dialogs::Kind kind, QMessageBox::Icon icon)
{
    switch (kind) {
    case Dialogs::Kind::OpenFile: return "open-file dialog";
    case Dialogs::Kind::SaveFile: return "save-file dialog";
    case Dialogs::Kind::Modal: return "modal window";
    default: return "QMessageBox::" + iconName(icon);
    }
}

// What a user closing the dialog would answer.
Dialogs::Answer dismiss(const Dialogs::Request &request)
{
    Dialogs::Answer a;
    // A question is declined and a modal window rejected; other kinds get Ok with no file name,
    // which for a file dialog means cancel.
    a.button = request.kind == Dialogs::Kind::Question ? int(QMessageBox::No)
        : request.kind == Dialogs::Kind::Modal        ? int(QDialog::Rejected)
                                                      : int(QMessageBox::Ok);
    return a;
}

Dialogs::Answer refuse(const Dialogs::Request &request)
{
    // ADD_FAILURE does not stop the test, so the calling code still needs an answer to carry on
    // with.
    ADD_FAILURE() << "unexpected dialog: " << describe(request);
    return dismiss(request);
}
}

std::string describe(const Dialogs::Request &request)
{
    // File dialogs and modal windows carry their title in text, so no separate caption is printed.
    if (!isBox(request.kind))
        return kindName(request.kind, request.icon) + " \"" + request.text.toStdString() + "\""
            + (request.folder.isEmpty() ? std::string() : " in " + request.folder.toStdString());
    return kindName(request.kind, request.icon) + " [" + request.caption.toStdString() + "] \""
        + request.text.toStdString() + "\"";
}

// Information stands for any message box here: matches() compares boxes by icon and never by their
// exact kind.
ExpectedDialog::ExpectedDialog(QMessageBox::Icon kind, const QString &caption, const QString &text, int button)
    : kind(Dialogs::Kind::Information), icon(kind), caption(caption), text(text), button(button)
{
}

ExpectedDialog ExpectedDialog::startingWith(QMessageBox::Icon kind, const QString &caption, const QString &text,
                                            int button)
{
    ExpectedDialog e(kind, caption, text, button);
    e.prefix = true;
    return e;
}

ExpectedDialog ExpectedDialog::openFile(const QString &caption, const QString &fileName, const QString &folder)
{
    // The private constructor stores this caption as text, where requests for file dialogs and
    // windows carry theirs.
    ExpectedDialog e(Dialogs::Kind::OpenFile, caption);
    e.fileName = fileName;
    e.folder = folder;
    return e;
}

ExpectedDialog ExpectedDialog::saveFile(const QString &caption, const QString &fileName, const QString &selectedFilter)
{
    ExpectedDialog e(Dialogs::Kind::SaveFile, caption);
    e.fileName = fileName;
    e.selectedFilter = selectedFilter;
    return e;
}

ExpectedDialog ExpectedDialog::modal(const QString &caption, std::function<int(QDialog *)> work)
{
    ExpectedDialog e(Dialogs::Kind::Modal, caption);
    e.work = std::move(work);
    return e;
}

bool ExpectedDialog::matches(const Dialogs::Request &request) const
{
    // With prefix set, an expected "Cannot save" accepts "Cannot save: disk full"; without it the
    // texts must be equal.
    const bool textMatches = prefix ? request.text.startsWith(text) : request.text == text;
    if (!textMatches)
        return false;
    if (isBox(kind))
        return isBox(request.kind) && request.icon == icon && request.caption == caption;
    // An empty folder places no demand on where the dialog starts.
    return request.kind == kind && (folder.isEmpty() || request.folder == folder);
}

std::string ExpectedDialog::describe() const
{
    Dialogs::Request r{kind, text, caption};
    r.icon = icon;
    r.folder = folder;
    // The qualifier is needed because the member describe() hides the free function of that name.
    return ::describe(r) + (prefix ? " (start of text)" : "");
}

void installUnexpectedDialogGuard()
{
    Dialogs::setHandler(refuse);
}

ScriptedDialogs::ScriptedDialogs(std::initializer_list<ExpectedDialog> expected) : m_expected(expected)
{
    // The handler captures this object's address, so the script must stay where it was
    // constructed.
    m_previous = Dialogs::setHandler([this](const Dialogs::Request &r) { return answer(r); });
}

ScriptedDialogs::~ScriptedDialogs()
{
    Dialogs::setHandler(m_previous);
    for (const ExpectedDialog &e : m_expected)
        ADD_FAILURE() << "expected dialog never shown: " << e.describe();
}

Dialogs::Answer ScriptedDialogs::answer(const Dialogs::Request &request)
{
    m_seen << request.text;
    m_kinds << request.kind;
    if (m_expected.empty())
        return refuse(request);
    // A mismatch leaves the expectation at the front, so later dialogs are compared with it too,
    // and the destructor reports it if it never comes.
    if (!m_expected.front().matches(request)) {
        ADD_FAILURE() << "expected " << m_expected.front().describe() << "\n     got " << describe(request);
        return dismiss(request);
    }
    // Copied and removed before its work runs: work may open further dialogs, which re-enter this
    // method and must find the next expectation at the front.
    const ExpectedDialog e = m_expected.front();
    m_expected.pop_front();
    Dialogs::Answer a;
    a.button = e.button;
    a.fileName = e.fileName;
    a.selectedFilter = e.selectedFilter;
    // Catches a script pressing, say, Yes on a box that offers just Ok, which no user could do.
    if (isBox(request.kind) && !(request.buttons & QMessageBox::StandardButton(e.button)))
        ADD_FAILURE() << "the script presses a button " << describe(request) << " does not offer";
    // A window's result comes from its work, replacing the button set above; without work it is
    // rejected.
    if (request.kind == Dialogs::Kind::Modal)
        a.button = e.work ? e.work(request.dialog) : QDialog::Rejected;
    return a;
}
