#pragma once
// The logged-in user's per-user views, program-wide. The views themselves, their names and definitions,
// their creation and removal and the names the lists read are kalvor/data's (UserViewCatalogue.h,
// UserViewsService.h, UserViewReads.h); the start creates them after the login and sets the names with
// SetUserViewNames, and the shut-down drops them.
#include "kalvor/data/UserViewCatalogue.h"
#include "kalvor/data/UserViewReads.h"
#include "kalvor/data/UserViewsService.h"
