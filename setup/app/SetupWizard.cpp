/*
 * Holds Setup's shared state and passes Return or Enter on to the running wizard.
 */
#include "setup/app/SetupWizard.h"

#include <QKeyEvent>

int g_nRunMode = RunModeNone;
int g_nWordVersion = 0;
int g_bRestartNeeded = 0;
int g_bUninstallSwitch = 0;
CSetupWizard* g_pSetupDlg = nullptr;

bool PressNextOnReturn(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    event->accept();
    if (g_pSetupDlg)
        g_pSetupDlg->PressNext();
    // The key counts as taken even when no wizard runs.
    return true;
}
