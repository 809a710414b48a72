#pragma once
// The names of the logged-in user's per-user views, program-wide. The views themselves, their names and
// definitions, and their creation and removal are kalvor/data's (UserViewCatalogue.h,
// UserViewsService.h); the start creates them after the login and the shut-down drops them.
#include "kalvor/data/UserViewCatalogue.h"
#include "kalvor/data/UserViewReads.h"
#include "kalvor/data/UserViewsService.h"

#include "platform/CString.h"

// Sets the seven names (g_strFirmenview, ..., kept in kalvor/data for the lists that read them) for the
// user; a negative id (nobody logged in) empties them.
void SetUserViewNames(int uid);
