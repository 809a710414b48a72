/*
 * Holds the database password and overwrites its bytes before emptying it.
 */
#include "setup/app/SetupSettings.h"

#include "platform/WipeSecret.h"

CString g_strDbPassword;

void ForgetDatabasePassword()
{
    WipeSecret(g_strDbPassword);
    g_strDbPassword.Empty();
}
