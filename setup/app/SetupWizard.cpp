#include "setup/app/SetupWizard.h"

int g_nRunMode = RunModeNone;
int g_nWordVersion = 0;
int g_bRestartNeeded = 0;
int g_bUninstallSwitch = 0;
CSetupWizard* g_pSetupDlg = nullptr;
