/*
 * Routes message boxes, file dialogs and modal windows either to one installed handler or to the
 * real Qt dialogs. The box functions settle on a kind, caption, buttons and icon and pass them to
 * ask(); the file and modal functions make the same choice themselves. The handler is shared by
 * the whole process and is looked up at each call, so installing one affects the next dialog, not
 * one already open. Loading this code also registers a busy cursor for database waits.
 */
#include "Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <QThread>

#include "platform/db/Connection.h"

namespace Dialogs {

namespace {
// A save waiting for another program's hold on the shop's file shows the
// busy cursor; only the windows' thread changes it.
const bool busyCursorWhileWaiting = [] {
    Connection::setWaitIndicator([](bool waiting) {
        // A tool without windows (a plain core application) has no cursor.
        const auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        // The cast also gives null when no application object exists yet. Override cursors form a
        // stack, so each wait that pushes one needs its matching end on the same thread to pop it.
        if (!app || QThread::currentThread() != app->thread())
            return;
        if (waiting)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
    return true;
}();

// A local static is built at first use, so the handler can be installed even while other globals
// are still being set up. An empty handler means real dialogs.
Handler &currentHandler()
{
    static Handler handler;
    return handler;
}

// Hands the activation back to the window a dialog came from. A desktop
// without a window manager leaves no window active when a dialog closes: the
// keys still reach the window, but none of its fields holds the focus for
// real, and a cell editor closed then passes it on to the window's first field.
class ActivationBack
{
public:
    // Notes the active window at construction, so the object must exist before the dialog opens
    // and takes the activation.
    ActivationBack() : m_window(QApplication::activeWindow()) {}
    ~ActivationBack()
    {
        // The pointer turns null if the window was deleted while the dialog ran. A window that is
        // already active by now keeps the activation.
        if (m_window && m_window->isVisible() && !QApplication::activeWindow())
            m_window->activateWindow();
    }
    ActivationBack(const ActivationBack &) = delete;
    ActivationBack &operator=(const ActivationBack &) = delete;

private:
    QPointer<QWidget> m_window;
};

QString title(const QString &caption)
{
    if (!caption.isEmpty())
        return caption;
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QApplication::applicationName() : name;
}

int ask(Kind kind, const QString &text, const QString &caption, QMessageBox::StandardButtons buttons,
        QMessageBox::Icon icon)
{
    // Declared before the box and so destroyed after it: the check for an active window runs once
    // the box is gone.
    const ActivationBack back;
    if (currentHandler())
        return currentHandler()({kind, text, title(caption), nullptr, icon, buttons}).button;
    QMessageBox box(icon, title(caption), text, buttons, QApplication::activeWindow());
    const struct { QMessageBox::StandardButton button; const char *text; } captions[] = {
        {QMessageBox::Yes, "是(&Y)"}, {QMessageBox::No, "否(&N)"}, {QMessageBox::Ok, "确定"}};
    // button() gives null for a button the box does not offer, so only those present are renamed;
    // kinds outside this table keep Qt's own text.
    for (const auto &c : captions)
        if (QAbstractButton *b = box.button(c.button))
            b->setText(QString::fromUtf8(c.text));
    return box.exec();
}
}

Handler setHandler(Handler handler)
{
    // Moving leaves the stored handler in an unspecified state, which the assignment after it
    // ends. The returned handler lets a caller put the earlier one back.
    Handler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}

bool scripted()
{
    return bool(currentHandler());
}

void showMessage(const QString &text)
{
    ask(Kind::Information, text, QString(), QMessageBox::Ok, QMessageBox::NoIcon);
}

int messageBox(const QString &text, const QString &caption, QMessageBox::StandardButtons buttons,
               QMessageBox::Icon icon)
{
    // A Yes button outranks the icon: Yes and No with a Warning icon is a Question, while Ok with
    // the same icon is a Warning. The icon itself is passed on unchanged.
    const Kind kind = (buttons & QMessageBox::Yes) ? Kind::Question
        : icon == QMessageBox::Warning            ? Kind::Warning
        : icon == QMessageBox::Critical           ? Kind::Error
                                                  : Kind::Information;
    return ask(kind, text, caption, buttons, icon);
}

void information(const QString &text, const QString &caption)
{
    ask(Kind::Information, text, caption, QMessageBox::Ok, QMessageBox::Information);
}

void warning(const QString &text, const QString &caption)
{
    ask(Kind::Warning, text, caption.isEmpty() ? QStringLiteral("警告") : caption, QMessageBox::Ok,
        QMessageBox::Warning);
}

int question(const QString &text, const QString &caption)
{
    return ask(Kind::Question, text, caption.isEmpty() ? QStringLiteral("确认") : caption,
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Question);
}

void error(const QString &text, const QString &caption)
{
    ask(Kind::Error, text, caption.isEmpty() ? QStringLiteral("错误") : caption, QMessageBox::Ok,
        QMessageBox::Critical);
}

void applicationError(const QString &text)
{
    ask(Kind::ApplicationError, text, QString(), QMessageBox::Ok, QMessageBox::Critical);
}

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &filter, const QString &folder)
{
    const ActivationBack back;
    if (currentHandler()) {
        Request r{Kind::OpenFile, caption, filter, nullptr};
        r.folder = folder;
        return currentHandler()(r).fileName;
    }
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &filter, QString *selectedFilter,
                        const QString &folder)
{
    const ActivationBack back;
    if (currentHandler()) {
        Request r{Kind::SaveFile, caption, filter, nullptr};
        r.folder = folder;
        // The caller's filter is overwritten even when the answer is a cancel, with an empty
        // string unless the handler filled it in.
        const Answer a = currentHandler()(r);
        if (selectedFilter)
            *selectedFilter = a.selectedFilter;
        return a.fileName;
    }
    return QFileDialog::getSaveFileName(parent, caption, folder, filter, selectedFilter);
}

int execModal(QDialog *dialog)
{
    const ActivationBack back;
    // The dialog is not shown here; the handler gets the pointer and may work on it directly. An
    // answer left at its default returns QMessageBox::Ok (1024), not QDialog::Accepted (1), so a
    // handler that means acceptance has to set the button.
    if (currentHandler())
        return currentHandler()({Kind::Modal, dialog->windowTitle(), QString(), dialog}).button;
    return dialog->exec();
}

}
