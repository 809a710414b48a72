#include "setup/app/SetupApp.h"

#include "setup/app/SetupDlg.h"
#include "setup/app/SetupHelpers.h"
#include "setup/app/SetupWizard.h"

#include "gui/QtText.h"
#include "gui/WindowClose.h"
#include "platform/Process.h"

#include <QFileInfo>
#include <QResource>

#include <string>

CSetupApp theApp;

bool CSetupApp::HasUninstallSwitch(const QStringList& arguments)
{
    return arguments.join(QLatin1Char(' ')).toUpper().contains(QLatin1String("-UNINSTALL"));
}

CString CSetupApp::RemoverPath()
{
    return GetSystemDir() + "/Kalvor/ostrel";
}

bool CSetupApp::InitInstance(const QStringList& arguments)
{
    // Before the wizard: a close under dialogs knows the dialogs shown from now on.
    StartWindowCloseWatch();
    // The pictures stay loaded for the whole run; without the file the wizard shows none.
    const QString resources = ToQ(GetExeFolder()) + QLatin1Char('/') + QLatin1String(kResourceFileName);
    m_bResources = QFileInfo::exists(resources) && QResource::registerResource(resources);

    g_strSourceFolder = GetExeFolder() + "/SourceFiles/";
    g_bUninstallSwitch = HasUninstallSwitch(arguments) ? 1 : 0;

    CSetupDlg wizard;
    wizard.DoModal();
    return false;
}

int CSetupApp::ExitInstance()
{
    if (g_nRunMode == RunModeRemoved) {
        // The remover waits a moment and deletes Setup's files; whether it started changes nothing here.
        const std::string remover = RemoverPath().Str();
        std::string error;
        Process::SpawnDetached(remover, {remover}, &error);
    }
    return 0;
}
