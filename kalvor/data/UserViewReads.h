#pragma once
// The signed-in user's views as the lists read them: their names, program-wide, and the read of one.
// The start creates the views after the login and sets the names (SetUserViewNames); until then,
// and after the shut-down, the names are empty. Each view shows only the rows this user may read.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/UserViewCatalogue.h"

#include "platform/CString.h"

#include <functional>
#include <string>

extern CString g_strFirmenview;
extern CString g_strPersadrview;
extern CString g_strFirmenrest;
extern CString g_strPersTelefon;
extern CString g_strViewVertraege;
extern CString g_strViewKunde;
extern CString g_strViewProvision;

// Sets the seven names for the user; a negative id (nobody logged in) empties them.
void SetUserViewNames(int uid);

// Reads columns of view in order and hands each row to eachRow; Select's code. On a failed read
// *failedView (when given) names the view and no row is handed on.
short ReadUserView(CAppDatabase& db, const CString& view, const char* columns, const char* order,
                   const std::function<void(CResultset&)>& eachRow, std::string* failedView);
