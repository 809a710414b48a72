// Zelvar: the administrators' program for the users, groups and rights of the office's database.
#include "gui/GermanQtTexts.h"
#include "zelvar/app/LoginDlg.h"
#include "zelvar/app/MainFrame.h"
#include "zelvar/app/ZelvarApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    UseGermanLocale();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelvar"));
    // The caption of the boxes without one of their own.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zelvar"));
    InstallGermanQtTexts();

    // The administrator's own user window opens once he has logged in, at the start and after a change of
    // the profile.
    const auto login = [] {
        return RunLogin(theApp.GetMainWnd(), [](const CString& path) { theApp.OpenDocumentFile(path); });
    };
    if (theApp.InitInstance(login))
        app.exec();
    return theApp.ExitInstance();
}
