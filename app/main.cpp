#include <QLabel>
#include <QMainWindow>

#include "core/DataModule.h"
#include "platform/db/DbError.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "SchemaSetup.h"

int main(int argc, char *argv[])
{
    if (!Application::displayAvailable())
        return 1;
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("QUOM"));
    Application::setApplicationDisplayName(QStringLiteral("数码冲印业务管理"));

    try {
        registerProgramSchema();
        auto *dataModule = new TDataModule1(Application::applicationDirPath(), &app);
        // Without its connection, letter or site the program would write bills
        // that belong to no counter: the error box has been shown, so stop.
        if (!dataModule->usable())
            return 1;

        QMainWindow main;
        main.setWindowTitle(QStringLiteral("数码冲印业务管理"));
        main.resize(1024, 700);
        auto *status = new QLabel(QStringLiteral("%1  站点：%2  单据字头：%3")
                                      .arg(dataModule->COPYRIGHT, dataModule->Position, dataModule->Head));
        main.setCentralWidget(status);
        status->setAlignment(Qt::AlignCenter);
        main.show();
        return app.exec();
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
        return 1;
    }
}
