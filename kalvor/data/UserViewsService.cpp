#include "kalvor/data/UserViewsService.h"

#include "dblib/Resultset.h"
#include "dblib/SQLResultCodes.h"

#include <string>

namespace {

void AddFailure(ISQLDatabase& db, short code, const CString& view, std::vector<UserViewFailure>* failures)
{
    if (!failures)
        return;
    UserViewFailure failure{view, {}};
    if (!db.LoadDiagnostics(&failure.error))
        failure.error.code = code;
    failures->push_back(failure);
}

}  // namespace

bool CreateUserViews(ISQLDatabase& db, int uid, std::vector<UserViewFailure>* failures)
{
    if (uid < 0) {
        if (failures)
            for (UserView view : kAllUserViews)
                failures->push_back({UserViewName(view, uid),
                                     CSQLErrorInfo(kResultRefused, "CREATE VIEW", "Kein Benutzer angemeldet.")});
        return false;
    }
    // A leftover that cannot be dropped makes its create fail, which reports it.
    DropUserViews(db, uid, nullptr);

    const std::string f = UserViewName(UserView::Firmenview, uid).Str();
    bool all = true;
    for (UserView view : kAllUserViews) {
        const SUserViewText text = UserViewDefinition(view, f);
        const CString name = UserViewName(view, uid);
        short code = db.CreateView(name, text.from, text.columns, text.where, "");
        if (Succeeded(code)) {
            // SQLite accepts a view over a table or column that does not exist and fails only when
            // it is read: read it once, and take a view that cannot be read away again.
            CResultset probe;
            code = db.Select(name, "*", "1 = 0", "", &probe);
            if (Succeeded(code))
                continue;
            AddFailure(db, code, name, failures);
            db.DeleteView(name);
        } else {
            AddFailure(db, code, name, failures);
        }
        all = false;
    }
    return all;
}

bool DropUserViews(ISQLDatabase& db, int uid, std::vector<UserViewFailure>* failures)
{
    if (uid < 0)
        return true;
    bool all = true;
    for (UserView view : kUserViewDropOrder) {
        const CString name = UserViewName(view, uid);
        if (db.GetTableType(name) != 2)
            continue;
        const short code = db.DeleteView(name);
        if (Succeeded(code))
            continue;
        all = false;
        AddFailure(db, code, name, failures);
    }
    return all;
}
