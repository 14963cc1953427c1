/*
 * Starts the Qt application the tests need and runs them with the dialog guard in place.
 */
#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

#include "ScriptedDialogs.h"
#include "platform/base/LocalZone.h"

int main(int argc, char **argv)
{
    LocalZone::readOnce();
    // QApplication chooses its platform when constructed, so the default must be set before.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QString::fromUtf8(AppTitle));
    testing::InitGoogleTest(&argc, argv);
    installUnexpectedDialogGuard();
    return RUN_ALL_TESTS();
}
