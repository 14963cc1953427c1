#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

#include "platform/ui/Dialogs.h"

// The caption of the boxes that show the application's title (a plain
// message, the application's error box, a box given no caption of its own).
// The test main gives the test program this title, as the program's main does.
inline constexpr const char *AppTitle = "数码冲印业务管理";

// One dialog a test expects. A message box names its kind (the icon the user
// sees), caption and text, and the button the user presses:
//     {QMessageBox::Warning, "警告", "是否删除该记录？", QMessageBox::Yes}
// File dialogs and modal windows are made by the named constructors below.
class ExpectedDialog
{
public:
    ExpectedDialog(QMessageBox::Icon kind, const QString &caption, const QString &text,
                   int button = QMessageBox::Ok);
    // A box whose text starts with text (the rest is the engine's own wording).
    static ExpectedDialog startingWith(QMessageBox::Icon kind, const QString &caption, const QString &text,
                                       int button = QMessageBox::Ok);
    // File dialogs by their caption; an empty fileName is a cancel. A folder
    // given must be the one the dialog starts in.
    static ExpectedDialog openFile(const QString &caption, const QString &fileName, const QString &folder = QString());
    static ExpectedDialog saveFile(const QString &caption, const QString &fileName,
                                   const QString &selectedFilter = QString());
    // A modal window by its caption; work gets the shown window and returns its result code.
    static ExpectedDialog modal(const QString &caption, std::function<int(QDialog *)> work);

    bool matches(const Dialogs::Request &request) const;
    std::string describe() const;

    Dialogs::Kind kind;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;                    // box caption
    QString text;                       // message text, or the caption of a file dialog or modal window
    int button = QMessageBox::Ok;
    QString fileName;
    QString selectedFilter;
    QString folder;
    std::function<int(QDialog *)> work;
    bool prefix = false;

private:
    explicit ExpectedDialog(Dialogs::Kind kind, const QString &text) : kind(kind), text(text) {}
};

// Answers the dialogs a test expects, in order. A dialog that does not match
// the next expected one (kind, caption and text) fails the test with all
// three; so does an expected dialog that never came.
class ScriptedDialogs
{
public:
    ScriptedDialogs(std::initializer_list<ExpectedDialog> expected = {});
    ~ScriptedDialogs();
    void expect(ExpectedDialog e) { m_expected.push_back(std::move(e)); }
    // The text of each request seen.
    const QStringList &seen() const { return m_seen; }
    // The kind of each request seen, in the same order.
    const QList<Dialogs::Kind> &seenKinds() const { return m_kinds; }
    bool done() const { return m_expected.empty(); }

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

// How a request reads in a failure: kind, caption and text.
std::string describe(const Dialogs::Request &request);
