// Zelvar: the administrators' program for the users, groups and rights of the office's database.
#include "gui/DialogParts.h"
#include "gui/GermanQtTexts.h"
#include "zelvar/app/ZelvarApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelvar"));
    // The caption of the boxes without one of their own.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zelvar"));
    InstallGermanQtTexts();

    // The login dialog and the main window are still to come: the start ends once the profile is loaded.
    const auto login = [] {
        ShowNotice(nullptr, "anmeldungBox", QMessageBox::Information, QStringLiteral("Zelvar"),
                   QStringLiteral("Das Profil wurde geladen. Die Anmeldung ist in dieser Version noch nicht "
                                  "enthalten."));
        return false;
    };
    if (theApp.InitInstance(login))
        app.exec();
    return theApp.ExitInstance();
}
