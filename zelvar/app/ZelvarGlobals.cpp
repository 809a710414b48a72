#include "zelvar/app/ZelvarGlobals.h"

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
    // A copy of the same length goes into the text's own buffer before it is emptied.
    const CString zeros(std::string(static_cast<std::size_t>(g_strLoginPassword.GetLength()), '\0'));
    g_strLoginPassword = zeros;
    g_strLoginPassword.Empty();
}
