#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>
#include <memory>

#include "core/DataModule.h"
#include "core/Login.h"
#include "core/MainForm.h"
#include "core/SystemSet.h"
#include "counter/CashForm.h"
#include "masterdata/LookupDialogs.h"
#include "platform/base/FreedMemory.h"
#include "platform/base/LocalZone.h"
#include "platform/db/DbError.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "SchemaSetup.h"
#include "WindowTable.h"

int main(int argc, char *argv[])
{
    LocalZone::readOnce();
    FreedMemory::keep();
    if (!Application::displayAvailable())
        return 1;
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("QUOM"));
    Application::setApplicationDisplayName(QStringLiteral("数码冲印业务管理"));
    // Qt's own dialogs (file dialogs, print preview) speak the shop's language.
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        Application::installTranslator(translator);
    // Every window in the shop's one typeface and size.
    QFont font = Application::font();
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSize(9);
    Application::setFont(font);

    try {
        registerProgramSchema();
        registerProgramWindows();
        // Gone before the application is: a connection closed after it can
        // no longer find its database, and the embedded file would be left
        // with its log beside it, which a backup copied in its place would
        // then be read through.
        auto dataModule = std::make_unique<TDataModule1>(Application::applicationDirPath());
        // Without its connection, letter or site the program would write bills
        // that belong to no counter: the error box has been shown, so stop.
        if (!dataModule->usable())
            return 1;

        // The start-up windows, in this order; the main window logs in at its
        // first showing, and closing it ends the program.
        TMAIN_FM main;
        Tlogin_fm login(&main);
        // The receipt printer loads its templates here, at start-up; the
        // settings window, kept for the run, shows it.
        dataModule->receiptPrinter();
        new TSystemSetForm(&main);
        TCustomerSelectForm::instance();
        TEmployeeSelectForm::instance();
        TSupplySelectForm::instance();
        TCashForm::instance();
        connectMainWindow(main);
        main.backupDatabaseTo = [](const QString &path, QString *reason) {
            return DataModule1->BackupDatabaseTo(path, reason);
        };
        // The whole screen also where no window manager maximises windows.
        main.setGeometry(main.screen()->availableGeometry());
        main.showMaximized();
        return app.exec();
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
        return 1;
    }
}
