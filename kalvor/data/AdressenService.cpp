#include "kalvor/data/AdressenService.h"

#include "dblib/SqlText.h"

namespace {
CSQLString L(const std::string& text)
{
    return SqlLiteral(CSQLString(text));
}

// "column = 'value'", or "column IS NULL" for the empty text: an empty field is stored as NULL, and
// "= NULL" would match nothing on either engine.
std::string Equals(const char* column, const std::string& value)
{
    return value.empty() ? std::string(column) + " IS NULL" : std::string(column) + " = " + L(value);
}

SAdresse ReadRow(CAppDatabase& db, CResultset& rows)
{
    SAdresse address;
    address.strasse = db.GetString(&rows, "Strasse", "");
    address.land = db.GetString(&rows, "Land", "");
    address.plz = db.GetString(&rows, "Plz", "");
    address.ort = db.GetString(&rows, "Ort", "");
    return address;
}

} // namespace

CAdressenService::CAdressenService(CAppDatabase& db) : m_db(db) {}

short CAdressenService::LoadAll(std::vector<SAdresse>& rows)
{
    CResultset result;
    const short code = Note(m_db.Select("Adressen", "Strasse, Land, Plz, Ort", "", "", &result), "Adressen");
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&result))
        rows.push_back(ReadRow(m_db, result));
    return code;
}

short CAdressenService::Load(int id, SAdresse& address, bool* found)
{
    *found = false;
    CResultset result;
    const short code =
        Note(m_db.Select("Adressen", "Strasse, Land, Plz, Ort", "id=" + std::to_string(id), "", &result), "Adressen");
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&result)) {
        address = ReadRow(m_db, result);
        *found = true;
    }
    return code;
}

int CAdressenService::Find(const SAdresse& address)
{
    const std::string where = Equals("Strasse", address.strasse) + " AND " + Equals("Plz", address.plz) + " AND " +
                              Equals("Ort", address.ort) + " AND " + Equals("Land", address.land);
    CResultset result;
    if (m_db.Select("Adressen", "id", where, "", &result) != kResultOk)
        return -1;
    int id = 0;
    while (m_db.MoveNext(&result))
        id = m_db.GetInt(&result, "id", 0);
    return id;
}

int CAdressenService::FindOrInsert(const SAdresse& address, bool* inserted)
{
    if (inserted)
        *inserted = false;
    if (address.IsEmpty())
        return -1;
    const int found = Find(address);
    if (found != 0)
        return found; // a row, or -1 after a failed search: no insert on a guess
    long newId = -1;
    const std::string values = L(address.strasse) + ", " + L(address.land) + ", " + L(address.plz) + ", " + L(address.ort);
    if (m_db.InsertGetId("Adressen", "Strasse, Land, Plz, Ort", CString(values), &newId) != kResultOk)
        return -1;
    if (inserted)
        *inserted = newId > 0;
    return static_cast<int>(newId);
}

short CAdressenService::DeleteUnused(int id)
{
    if (id < 1 || IsUsedByOthers(id, SAdressOwner{}))
        return kResultOk;
    const short code = m_db.Delete("Adressen", CString("id=" + std::to_string(id)));
    return code == kResultNoData ? kResultOk : code;
}

bool CAdressenService::IsUsedByOthers(int id, const SAdressOwner& owner)
{
    // Every user counts, outgoing-mail entries and co-insured persons too: a letter keeps the address it
    // went to, and an edit in place would silently move it.
    const std::string byId = "id = " + std::to_string(id);
    const struct {
        const char* table;
        const char* key;
        int own;
    } users[] = {
        {"Persadr", "pid", owner.pid},
        {"Firmen", "FId", owner.fid},
        {"Mitversicherte", "iMtId", owner.mtId},
        {"Kundeninfo", "KdIn", -1},
    };
    for (const auto& user : users) {
        std::string where = byId;
        if (user.own > 0)
            where += std::string(" AND ") + user.key + " <> " + std::to_string(user.own);
        if (m_db.SelectTest(user.table, user.key, where))
            return true;
    }
    return false;
}

int CAdressenService::Save(int id, const SAdresse& address, const SAdressOwner& owner)
{
    if (id < 1)
        return FindOrInsert(address);
    SAdresse stored;
    bool found = false;
    if (Load(id, stored, &found) != kResultOk || !found)
        return FindOrInsert(address);
    if (stored == address)
        return id;
    if (IsUsedByOthers(id, owner))
        return FindOrInsert(address);
    // Typed equal to another stored row, the address is that row: this one is not made a second copy of it.
    if (const int equal = Find(address); equal > 0 && equal != id)
        return equal;
    const std::string set = "Strasse = " + L(address.strasse) + ", Land = " + L(address.land) + ", Ort = " +
                            L(address.ort) + ", Plz = " + L(address.plz);
    m_db.Update("Adressen", CString(set), CString("id=" + std::to_string(id)));
    return id;
}

short CAdressenService::LockOwner(const SAdressOwner& owner, int* link)
{
    *link = -1;
    const char* table = owner.pid > 0 ? "Persadr" : "Firmen";
    const std::string where = owner.pid > 0   ? "pid=" + std::to_string(owner.pid)
                              : owner.fid > 0 ? "FId=" + std::to_string(owner.fid)
                                              : std::string();
    if (where.empty())
        return kResultNoData;
    short code = LockRow(m_db, table, where);
    if (code != kResultOk)
        return code;
    CResultset result;
    code = m_db.Select(table, "id", CString(where), "", &result);
    if (code != kResultOk)
        return code;
    if (!m_db.MoveNext(&result))
        return kResultNoData;
    *link = m_db.GetInt(&result, "id", 0);
    return kResultOk;
}

int CAdressenService::LockedOwnerLink(const SAdressOwner& owner)
{
    int link = -1;
    LockOwner(owner, &link);
    return link;
}

int CAdressenService::Save(int id, const SAdresse& now, const SAdresse& loaded, const SAdressOwner& owner,
                           SEditConflicts* conflicts, bool* ownerMoved, bool* gone)
{
    if (ownerMoved)
        *ownerMoved = false;
    if (gone)
        *gone = false;
    if (id < 1)
        return FindOrInsert(now);
    // The owner's link is held from here to the write: no other workstation can move him in between, and
    // a delete of the address he lives at (which takes his link first) either ended before the look below
    // or waits until this transaction ends.
    CDbAction action(m_db);
    const int linked = LockedOwnerLink(owner);
    SAdresse stored;
    bool found = false;
    const short read = Load(id, stored, &found);
    if (read != kResultOk) {
        const int other = FindOrInsert(now);
        action.Commit();
        return other;
    }
    if (!found) {
        // Deleted at another workstation since it was read: what is shown is not made anew from it.
        if (gone)
            *gone = true;
        action.Commit();
        return -1;
    }
    // Nothing typed: what another workstation stored meanwhile stays, and the owner keeps the row.
    if (now == loaded || stored == now) {
        action.Commit();
        return id;
    }
    // The row is the owner's only while he still lives there: an edit of the address he left would go
    // into a row nobody uses, and the user would never see it again. Checked before any row is made: a
    // new row for an owner who lives elsewhere now would be linked by nobody.
    if (linked >= 0 && linked != id) {
        if (ownerMoved)
            *ownerMoved = true;
        action.Commit();
        return linked > 0 ? linked : -1;
    }
    if (IsUsedByOthers(id, owner)) {
        const int other = FindOrInsert(now);
        action.Commit();
        return other;
    }
    // Typed equal to another stored row, the address is that row: the owner takes it instead of his row
    // becoming a second copy of it, and his row, which nobody else uses, goes. Only while his row is as
    // he read it: a field another workstation changed meanwhile is named below, not deleted.
    if (stored == loaded) {
        const int equal = Find(now);
        // A failed delete has been shown by its wrapper; the row is then changed as before.
        if (equal > 0 && equal != id && m_db.Delete("Adressen", CString("id=" + std::to_string(id))) == kResultOk) {
            action.Commit();
            return equal;
        }
    }
    CRowChange change("Adressen", "id=" + std::to_string(id));
    change.Text("Strasse", now.strasse, loaded.strasse, "Strasse")
        .Text("Land", now.land, loaded.land, "Land")
        .Text("Plz", now.plz, loaded.plz, "PLZ")
        .Text("Ort", now.ort, loaded.ort, "Ort");
    change.Save(m_db, conflicts);
    action.Commit();
    return id;
}

short CAdressenService::Complete(const SAdresse& typed, int* matchId, SAdresse* match)
{
    std::string where;
    const auto add = [&where](const char* column, const std::string& value) {
        if (value.empty())
            return;
        if (!where.empty())
            where += " and ";
        where += std::string(column) + "=" + L(value);
    };
    add("Strasse", typed.strasse);
    add("Plz", typed.plz);
    add("Ort", typed.ort);
    if (where.empty())
        return kResultNoData;
    add("Land", typed.land);

    *matchId = -1;
    CResultset result;
    const short code = m_db.Select("Adressen", "id,Strasse,Land,Plz,Ort", where, "", &result);
    if (code != kResultOk)
        return code;
    *matchId = 0;
    while (m_db.MoveNext(&result)) {
        const int id = m_db.GetInt(&result, "id", 0);
        *matchId = id;
        if (id > 0)
            *match = ReadRow(m_db, result);
    }
    return code;
}

short CAdressenService::Lock(int id)
{
    return LockRow(m_db, "Adressen", "id=" + std::to_string(id));
}

short LockLinkedAddress(CAppDatabase& db, const std::string& ownerTable, const std::string& ownerWhere, int id,
                        bool* addressGone)
{
    if (addressGone)
        *addressGone = false;
    if (id < 1)
        return kResultOk;
    if (const short code = LockRow(db, ownerTable, ownerWhere); code != kResultOk)
        return code;
    const short code = CAdressenService(db).Lock(id);
    if (code == kResultNoData && addressGone)
        *addressGone = true;
    return code;
}

short CAdressenService::Delete(int id)
{
    const std::string where = "id = " + std::to_string(id) + " AND id > 0";
    CDbAction action(m_db);
    const auto resetLinks = [this, &where] {
        for (const char* table : {"Persadr", "Firmen", "Mitversicherte", "Kundeninfo"})
            m_db.Update(table, "id = 0", CString(where));
    };
    // The links first: that waits for the saves that hold the row of somebody who lives there, in the
    // order such a save takes its locks (the owner's row, then the address), so neither waits for the
    // other. Then the address itself, which a save linking somebody to it holds until its end: one that
    // came first has ended when the lock is granted, and its link is reset with the others now visible;
    // one that comes later finds the address gone and links nobody to it.
    resetLinks();
    if (Lock(id) == kResultOk)
        resetLinks();
    m_db.Delete("Adressen", CString("id=" + std::to_string(id)));
    return action.Commit();
}

short WriteAddressLink(CAppDatabase& db, const char* ownerTable, const std::string& ownerWhere, int id, int loadedId,
                       SEditConflicts* conflicts, bool* addressGone, bool* unchanged)
{
    if (addressGone)
        *addressGone = false;
    CRowChange change(ownerTable, ownerWhere);
    change.Int("id", std::max(id, 0), std::max(loadedId, 0), "Adresse");
    *unchanged = change.Empty();
    if (*unchanged)
        return kResultOk;
    CDbAction action(db);
    if (const short code = LockLinkedAddress(db, ownerTable, ownerWhere, id, addressGone); code != kResultOk) {
        if (code == kResultNoData)
            action.Commit(); // nothing written, and nothing failed
        return code;
    }
    const short code = change.Save(db, conflicts);
    const short committed = action.Commit();
    return code != kResultOk ? code : committed;
}
