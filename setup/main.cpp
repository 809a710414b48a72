// Setup: the installer of Kalvor, which also removes it again.
#include "gui/GermanQtTexts.h"
#include "setup/app/SetupApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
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
