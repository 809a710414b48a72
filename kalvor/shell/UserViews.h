#pragma once
// The per-user views. After the login the start creates seven views whose names end in the user's id;
// they join the business tables once so that the lists can select from one name. Created through the
// rights layer, they read the user's rights views instead of watched tables, so each shows only the
// rows this user may read; that is why every user has a set of his own. The shut-down drops them.
//
//   Firmenview_<id>        companies with their address (FirmenStr, FirmenPlz, ... FirmenId)
//   Persadrview_<id>       persons with their address and their company (address list)
//   Firmenrest_<id>        the companies of Firmenview_ that no person refers to (address list, phone book)
//   PersTelefon_<id>       persons with phone numbers and their company's (phone book)
//   strViewVertraege_<id>  contracts with customer, person, product and insurer (evaluations, reports)
//   strViewKunde_<id>      customers with everything around them (report keywords)
//   strViewProvision_<id>  commission records with contract, customer, person and adviser (commission)
//
// Three views select from Firmenview_: it is created first and dropped last.

#include "kalvor/data/UserViewReads.h"

#include "dblib/ISQLDatabase.h"
#include "dblib/SQLErrorInfo.h"
#include "platform/CString.h"

#include <vector>

// The seven views, in the order in which they are created.
enum class UserView { Firmenview, Persadrview, Firmenrest, PersTelefon, Vertraege, Kunde, Provision };
inline constexpr int kUserViewCount = 7;
inline constexpr UserView kAllUserViews[kUserViewCount] = {UserView::Firmenview,  UserView::Persadrview,
                                                           UserView::Firmenrest,  UserView::PersTelefon,
                                                           UserView::Vertraege,   UserView::Kunde,
                                                           UserView::Provision};

// "Firmenview_", "Persadrview_", "Firmenrest_", "PersTelefon_", "strViewVertraege_", "strViewKunde_",
// "strViewProvision_".
const char* UserViewPrefix(UserView view);
// The view's name for the user: the prefix followed by the id ("%d").
CString UserViewName(UserView view, int uid);

// Sets the seven names of the logged-in user's views (g_strFirmenview, ..., kept in kalvor/data for the
// lists that read them) for the user; a negative id (nobody logged in) empties them.
void SetUserViewNames(int uid);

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
