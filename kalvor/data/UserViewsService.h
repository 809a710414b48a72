#pragma once
// Creating and dropping the per-user views of UserViewCatalogue.h on a database.
#include "kalvor/data/UserViewCatalogue.h"

#include "dblib/ISQLDatabase.h"
#include "dblib/SQLErrorInfo.h"
#include "platform/CString.h"

#include <vector>

// A view that could not be created or dropped, with what the database said right after the call.
struct UserViewFailure {
    CString view;
    CSQLErrorInfo error;
};

// Creates the user's seven views through db, replacing any of them that an earlier run left behind
// (DropUserViews first). True when all seven were created and can be read; otherwise every view that
// is missing is appended to failures (when given). A view that was created but cannot be read (SQLite
// looks for its tables only then) counts as missing and is dropped again. A view whose base view
// failed fails too. A negative id fails every view without touching the database.
bool CreateUserViews(ISQLDatabase& db, int uid, std::vector<UserViewFailure>* failures = nullptr);

// Drops those of the user's seven views that exist, the views built on Firmenview_ before it. True
// when none of them is left; a view that cannot be dropped is appended to failures (when given).
// A negative id has no views: true.
bool DropUserViews(ISQLDatabase& db, int uid, std::vector<UserViewFailure>* failures = nullptr);
