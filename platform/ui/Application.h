#pragma once

#include <QApplication>

// The application object: an error that reaches the message loop is shown in
// the standard error box and the loop goes on, so one failed click never
// takes the counter down.
class Application : public QApplication
{
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // True when there is a screen to draw on (or a platform was chosen
    // explicitly); prints one line to stderr otherwise.
    static bool displayAvailable();
};
