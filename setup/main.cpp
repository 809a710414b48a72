// Setup: the installer of Kalvor, which also removes it again.
#include "gui/GermanQtTexts.h"
#include "setup/app/OfficeMaster.h"
#include "setup/app/SetupApp.h"

#include <cstring>

#include <QApplication>

int main(int argc, char** argv)
{
    // The office's master database is made, and workstations join it, from a terminal, on computers that
    // may have no display.
    if (argc > 1 && std::strcmp(argv[1], "--office-master") == 0)
        return RunOfficeMasterCommand(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--join-office") == 0)
        return RunJoinOfficeCommand(argc, argv);

    UseGermanLocale();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kalvor Setup"));
    // The caption of the boxes without one of their own.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Kalvor Setup"));
    InstallGermanQtTexts();

    QStringList arguments = QApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    theApp.InitInstance(arguments);
    return theApp.ExitInstance();
}
