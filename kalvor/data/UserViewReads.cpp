/*
 * Keeps the signed-in user's view names in program-wide strings and runs the Select on one view,
 * passing its rows to a callback.
 */
#include "kalvor/data/UserViewReads.h"

CString g_strFirmenview;
CString g_strPersadrview;
CString g_strFirmenrest;
CString g_strPersTelefon;
CString g_strViewVertraege;
CString g_strViewKunde;
CString g_strViewProvision;

void SetUserViewNames(int uid)
{
    // Must keep the order of kAllUserViews: the loop pairs both by index, so a swapped entry would
    // hand a list another view's name.
    CString* names[kUserViewCount] = {&g_strFirmenview,   &g_strPersadrview, &g_strFirmenrest,    &g_strPersTelefon,
                                      &g_strViewVertraege, &g_strViewKunde,   &g_strViewProvision};
    for (int i = 0; i < kUserViewCount; ++i)
        *names[i] = uid < 0 ? CString() : UserViewName(kAllUserViews[i], uid);
}

short ReadUserView(CAppDatabase& db, const CString& view, const char* columns, const char* order,
                   const std::function<void(CResultset&)>& eachRow, std::string* failedView)
{
    CResultset rows;
    const short code = db.Select(view, columns, "", order, &rows);
    if (!Succeeded(code)) {
        if (failedView)
            *failedView = view.Str();
        return code;
    }
    while (db.MoveNext(&rows))
        eachRow(rows);
    return code;
}
