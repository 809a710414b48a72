// Zelvar: the administrators' program for the users, groups and rights of the office's database.
#include "gui/DialogParts.h"
#include "gui/GermanQtTexts.h"
#include "zelvar/app/LoginDlg.h"
#include "zelvar/app/ZelvarApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelvar"));
    // The caption of the boxes without one of their own.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zelvar"));
    InstallGermanQtTexts();

    // The main window is still to come: the start ends once an administrator has logged in.
    const auto login = [] {
        if (!RunLogin(nullptr))
            return false;
        ShowNotice(nullptr, "anmeldungBox", QMessageBox::Information, QStringLiteral("Zelvar"),
                   QStringLiteral("Sie sind angemeldet. Das Hauptfenster ist in dieser Version noch nicht "
                                  "enthalten."));
        return false;
    };
    if (theApp.InitInstance(login))
        app.exec();
    return theApp.ExitInstance();
}
