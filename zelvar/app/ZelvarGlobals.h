#pragma once
// Zelvar's program-wide state: one object each for the whole run.
#include "dblib/RightsCatalogue.h"
#include "platform/CString.h"
#include "zelvar/app/Groups.h"
#include "zelvar/app/ProgrammProfil.h"

#include <list>

extern CString g_strProfilePath;     // the folder of the profile files
extern CString g_strDefaultProfile;  // file name of the profile loaded at start; empty: ask
extern int g_nDefaultGroup;          // GID of a newly created user
extern CProgrammProfil theProfile;   // the loaded connection profile
extern CGroups theGroups;            // the groups of the database
extern CTables theTables;            // the watched tables of the database
extern std::list<int> theOpenUsers;  // pid of every open user document, in opening order
extern int g_bConnected;             // 1 once a profile's database was connected
extern int g_nLoginPid;              // pid of the administrator who logged in
extern CString g_strLoginPassword;   // his password: only in memory, never logged
extern int g_nDocumentCounter;       // raised for every user document created or opened

// Overwrites the login password in memory and empties it (at a profile change and at the end).
void WipeLoginPassword();
