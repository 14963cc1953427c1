#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace {
Dialogs::Answer refuse(const Dialogs::Request &request)
{
    ADD_FAILURE() << "unexpected dialog: " << request.text.toStdString()
                  << (request.caption.isEmpty() ? "" : " [" + request.caption.toStdString() + "]");
    Dialogs::Answer a;
    a.button = request.kind == Dialogs::Kind::Question ? int(QMessageBox::No)
        : request.kind == Dialogs::Kind::Modal        ? int(QDialog::Rejected)
                                                      : int(QMessageBox::Ok);
    return a;
}
}

void installUnexpectedDialogGuard()
{
    Dialogs::setHandler(refuse);
}

ScriptedDialogs::ScriptedDialogs(std::initializer_list<ExpectedDialog> expected) : m_expected(expected)
{
    m_previous = Dialogs::setHandler([this](const Dialogs::Request &r) { return answer(r); });
}

ScriptedDialogs::~ScriptedDialogs()
{
    Dialogs::setHandler(m_previous);
    for (const ExpectedDialog &e : m_expected)
        ADD_FAILURE() << "expected dialog never shown: " << e.text.toStdString();
}

Dialogs::Answer ScriptedDialogs::answer(const Dialogs::Request &request)
{
    m_seen << request.text;
    m_kinds << request.kind;
    if (m_expected.empty()
        || (m_expected.front().prefix ? !request.text.startsWith(m_expected.front().text)
                                      : m_expected.front().text != request.text))
        return refuse(request);
    const ExpectedDialog e = m_expected.front();
    m_expected.pop_front();
    Dialogs::Answer a;
    a.button = e.button;
    a.fileName = e.fileName;
    a.selectedFilter = e.selectedFilter;
    if (request.kind == Dialogs::Kind::Modal)
        a.button = e.work ? e.work(request.dialog) : QDialog::Rejected;
    return a;
}
