#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

// The one door every message box, file dialog and modal window goes through.
// A program shows real dialogs; a test installs a Script that answers them
// and fails on any it did not expect.
namespace Dialogs {

enum class Kind { Information, Warning, Question, Error, ApplicationError, OpenFile, SaveFile, Modal };

struct Request
{
    Kind kind;
    QString text;      // message text; file dialogs and modal windows: their caption
    QString caption;   // box caption as shown (the application's title when none is given); file dialogs: the filter
    QDialog *dialog = nullptr;   // Modal: the window being shown
    QMessageBox::Icon icon = QMessageBox::NoIcon;   // boxes: the icon the user sees
    QMessageBox::StandardButtons buttons = QMessageBox::NoButton;   // boxes: the buttons offered
    QString folder;    // file dialogs: the folder they start in (empty: Qt's choice)
};

struct Answer
{
    int button = QMessageBox::Ok;   // message boxes: the button; Modal: the dialog's result code
    QString fileName;               // file dialogs: the chosen file, empty for cancel
    QString selectedFilter;         // file dialogs: the filter the user picked
};

using Handler = std::function<Answer(const Request &)>;

// Installs a handler for every request (tests); returns the previous one.
Handler setHandler(Handler handler);
bool scripted();

// A plain box with the application's title: VCL's ShowMessage.
void showMessage(const QString &text);
// A box with a caption of its own ("警告", "提示", "错误" ...).
int messageBox(const QString &text, const QString &caption,
               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
               QMessageBox::Icon icon = QMessageBox::Information);
void information(const QString &text, const QString &caption = QString());
void warning(const QString &text, const QString &caption = QString());
// Yes/No confirmation; returns QMessageBox::Yes or QMessageBox::No.
int question(const QString &text, const QString &caption = QString());
void error(const QString &text, const QString &caption = QString());
// The application's standard error box, for errors that reach the message loop.
void applicationError(const QString &text);

// folder: where the dialog starts; empty leaves it to Qt.
QString getOpenFileName(QWidget *parent, const QString &caption, const QString &filter = QString(),
                        const QString &folder = QString());
// selectedFilter, when given, receives the filter the user picked.
QString getSaveFileName(QWidget *parent, const QString &caption, const QString &filter = QString(),
                        QString *selectedFilter = nullptr, const QString &folder = QString());

// Shows a window modally and returns its result code.
int execModal(QDialog *dialog);

}
