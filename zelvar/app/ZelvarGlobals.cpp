/*
 * Gives the program's shared state its storage and start values, and wipes the login password
 * through WipeSecret on request.
 */
#include "zelvar/app/ZelvarGlobals.h"

#include "platform/WipeSecret.h"

#include <string>

CString g_strProfilePath;
CString g_strDefaultProfile;
int g_nDefaultGroup = 2;
CProgrammProfil theProfile;
CGroups theGroups;
CTables theTables;
std::list<int> theOpenUsers;
int g_bConnected = 0;
int g_nLoginPid = 0;
CString g_strLoginPassword;
int g_nDocumentCounter = 1;

void WipeLoginPassword()
{
    WipeSecret(g_strLoginPassword);
}
