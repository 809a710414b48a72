#pragma once
// The per-user views: their names and definitions. After the login the start creates seven views whose
// names end in the user's id; they join the business tables once so that the lists can select from one
// name. Created through the rights layer, they read the user's rights views instead of watched tables,
// so each shows only the rows this user may read; that is why every user has a set of his own. The
// shut-down drops them (UserViewsService.h creates and drops them).
//
//   Firmenview_<id>        companies with their address (FirmenStr, FirmenPlz, ... FirmenId)
//   Persadrview_<id>       persons with their address and their company (address list)
//   Firmenrest_<id>        the companies of Firmenview_ that no person refers to (address list, phone book)
//   PersTelefon_<id>       persons with phone numbers and their company's (phone book)
//   strViewVertraege_<id>  every contract with customer and person, its product and insurer where it has
//                          them (evaluations, reports)
//   strViewKunde_<id>      customers with everything around them (report keywords)
//   strViewProvision_<id>  commission records with contract, customer, person and adviser (commission)
//
// Three views select from Firmenview_: it is created first and dropped last.
#include "platform/CString.h"

#include <string>

// The seven views, in the order in which they are created.
enum class UserView { Firmenview, Persadrview, Firmenrest, PersTelefon, Vertraege, Kunde, Provision };
inline constexpr int kUserViewCount = 7;
inline constexpr UserView kAllUserViews[kUserViewCount] = {UserView::Firmenview,  UserView::Persadrview,
                                                           UserView::Firmenrest,  UserView::PersTelefon,
                                                           UserView::Vertraege,   UserView::Kunde,
                                                           UserView::Provision};
// The order in which they are dropped: the views built on Firmenview_ first. PostgreSQL drops dependent
// views along with it (and the engine step asks for that), SQLite would leave them behind, unusable.
inline constexpr UserView kUserViewDropOrder[kUserViewCount] = {UserView::Persadrview, UserView::Firmenrest,
                                                                UserView::PersTelefon, UserView::Vertraege,
                                                                UserView::Kunde,       UserView::Provision,
                                                                UserView::Firmenview};

// "Firmenview_", "Persadrview_", "Firmenrest_", "PersTelefon_", "strViewVertraege_", "strViewKunde_",
// "strViewProvision_".
const char* UserViewPrefix(UserView view);
// The view's name for the user: the prefix followed by the id ("%d").
CString UserViewName(UserView view, int uid);

// The texts of one view: CREATE VIEW name AS SELECT columns FROM from [WHERE where].
struct SUserViewText {
    std::string columns;
    std::string from;
    std::string where;
};

// The definition of the view; firmenview is the name of the same user's Firmenview_, which three of
// them select from.
SUserViewText UserViewDefinition(UserView view, const std::string& firmenview);
