/*
 * Sends exceptions thrown by event handlers to an error box, and looks for a display. The display
 * test reads environment variables alone, so it can run before an Application is constructed.
 */
#include "Application.h"
#include "Dialogs.h"

#include <cstdio>

#include "platform/db/DbError.h"

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
    } catch (...) {
        Dialogs::applicationError(QStringLiteral("未知错误"));
    }
    return false;
}

bool Application::displayAvailable()
{
    // A variable set to the empty string counts as unset.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    std::fputs("No display: DISPLAY is not set. Start the program in a desktop session, or under Xvfb with "
               "\"xvfb-run -a make run\".\n",
               stderr);
    return false;
}
