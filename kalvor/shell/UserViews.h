#pragma once
// The names of the logged-in user's per-user views, program-wide. The views themselves, their names and
// definitions, and their creation and removal are kalvor/data's (UserViewCatalogue.h,
// UserViewsService.h); the start creates them after the login and the shut-down drops them.
#include "kalvor/data/UserViewCatalogue.h"
#include "kalvor/data/UserViewsService.h"

#include "platform/CString.h"

// The names of the logged-in user's views, program-wide; empty until SetUserViewNames.
extern CString g_strFirmenview;
extern CString g_strPersadrview;
extern CString g_strFirmenrest;
extern CString g_strPersTelefon;
extern CString g_strViewVertraege;
extern CString g_strViewKunde;
extern CString g_strViewProvision;
// Sets the seven names for the user; a negative id (nobody logged in) empties them.
void SetUserViewNames(int uid);
