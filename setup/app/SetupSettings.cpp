#include "setup/app/SetupSettings.h"

CString g_strDbPassword;
