#include "kalvor/data/PersadrService.h"

#include "kalvor/data/AdressenService.h"

#include "dblib/SqlText.h"

#include <algorithm>
#include <initializer_list>

namespace {
CSQLString L(const std::string& text)
{
    return SqlLiteral(CSQLString(text));
}

// The edited columns in the order of the insert, with the texts that fill them.
// The caption is the person panel's, for the user's message when another workstation changed a field.
struct SColumn {
    const char* name;
    std::string SPerson::*text;
    const char* caption;
};

constexpr SColumn kColumns[] = {
    {"Anrede", &SPerson::anrede, "Anrede"},
    {"Vorname", &SPerson::vorname, "Vorname"},
    {"Nachname", &SPerson::nachname, "Nachname"},
    {"Namenszusatz", &SPerson::namenszusatz, "Zusatz"},
    {"TelefonPriv", &SPerson::telefonPriv, "Telefon Privat"},
    {"TelefonGesch", &SPerson::telefonGesch, "Telefon Firma"},
    {"Fax", &SPerson::fax, "Fax"},
    {"eMail", &SPerson::eMail, "email"},
    {"Handy", &SPerson::handy, "Handy"},
};

// Whether a row of any of the tables names person pid. The rights layer's SelectTest sees the rows that
// the user's rights hide, and a check it cannot make answers true.
bool AnyRowNames(CAppDatabase& db, std::initializer_list<const char*> tables, int pid)
{
    const CString where("pid = " + std::to_string(pid));
    for (const char* table : tables) {
        if (db.SelectTest(table, "pid", where))
            return true;
    }
    return false;
}

} // namespace

CPersadrService::CPersadrService(CAppDatabase& db) : m_db(db) {}

short CPersadrService::LoadNames(std::vector<SPerson>& rows)
{
    CResultset result;
    const short code = Note(m_db.Select("Persadr", "Anrede,Vorname,Nachname,Namenszusatz", "", "", &result), "Persadr");
    if (code != kResultOk)
        return code;
    // The columns are found once, not on every row.
    const int anredeCol = result.ColumnNumber("Anrede");
    const int vornameCol = result.ColumnNumber("Vorname");
    const int nachnameCol = result.ColumnNumber("Nachname");
    const int namenszusatzCol = result.ColumnNumber("Namenszusatz");
    while (m_db.MoveNext(&result)) {
        SPerson names;
        names.anrede = m_db.GetString(&result, anredeCol, "");
        names.vorname = m_db.GetString(&result, vornameCol, "");
        names.nachname = m_db.GetString(&result, nachnameCol, "");
        names.namenszusatz = m_db.GetString(&result, namenszusatzCol, "");
        rows.push_back(std::move(names));
    }
    return code;
}

short CPersadrService::ListPersonen(int fid, std::vector<SPersonEintrag>& rows)
{
    CResultset result;
    const short code = Note(m_db.Select("Persadr", "pid, Vorname, Nachname,Namenszusatz,id, FId",
                                        fid < 0 ? std::string() : "FId = " + std::to_string(fid), "Nachname ASC", &result),
                            "Persadr");
    if (code != kResultOk)
        return code;
    // The columns are found once, not on every row.
    const int pidCol = result.ColumnNumber("pid");
    const int vornameCol = result.ColumnNumber("Vorname");
    const int nachnameCol = result.ColumnNumber("Nachname");
    const int namenszusatzCol = result.ColumnNumber("Namenszusatz");
    const int idCol = result.ColumnNumber("id");
    const int fIdCol = result.ColumnNumber("FId");
    while (m_db.MoveNext(&result)) {
        SPersonEintrag& person = rows.emplace_back();
        person.pid = m_db.GetInt(&result, pidCol, 0);
        person.vorname = m_db.GetString(&result, vornameCol, "");
        person.nachname = m_db.GetString(&result, nachnameCol, "");
        person.namenszusatz = m_db.GetString(&result, namenszusatzCol, "");
        person.id = m_db.GetInt(&result, idCol, 0);
        person.fid = m_db.GetInt(&result, fIdCol, 0);
    }
    return code;
}

short CPersadrService::Load(int pid, SPerson& person, bool* found)
{
    *found = false;
    CResultset result;
    const short code = Note(m_db.Select("Persadr", "Anrede,Vorname,Nachname,Namenszusatz,TelefonPriv,TelefonGesch,Fax,eMail,Handy",
                                        "pid=" + std::to_string(pid), "", &result),
                            "Persadr");
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&result)) {
        for (const SColumn& column : kColumns)
            person.*column.text = m_db.GetString(&result, column.name, "");
        *found = true;
    }
    return code;
}

short CPersadrService::LoadAdresseId(int pid, int* addressId)
{
    *addressId = -1;
    CResultset result;
    const short code = Note(m_db.Select("Persadr", "id", "pid=" + std::to_string(pid), "", &result), "Persadr");
    if (code != kResultOk)
        return code;
    if (m_db.MoveNext(&result))
        *addressId = m_db.GetInt(&result, "id", 0);
    return code;
}

short CPersadrService::Find(const SPerson& names, int* pid, int* addressId)
{
    *pid = -1;
    *addressId = -1;
    if (names.nachname.empty())
        return kResultNoData;
    std::string where;
    if (!names.vorname.empty())
        where = "Vorname = " + L(names.vorname) + " and ";
    else if (!names.anrede.empty())
        where = "Anrede = " + L(names.anrede) + " and ";
    where += "Nachname = " + L(names.nachname);
    if (!names.namenszusatz.empty())
        where += " and Namenszusatz = " + L(names.namenszusatz);

    CResultset result;
    const short code = m_db.Select("Persadr", "pid, id", where, "", &result);
    if (code != kResultOk)
        return code;
    // The columns are found once, not on every row.
    const int pidCol = result.ColumnNumber("pid");
    const int idCol = result.ColumnNumber("id");
    while (m_db.MoveNext(&result)) {
        *pid = m_db.GetInt(&result, pidCol, -1);
        *addressId = m_db.GetInt(&result, idCol, 0);
    }
    return code;
}

short CPersadrService::Insert(const SPerson& person, int addressId, int* pid, bool* addressGone)
{
    if (addressGone)
        *addressGone = false;
    if (person.nachname.empty())
        return kResultNoData;
    std::string columns;
    std::string values;
    for (const SColumn& column : kColumns) {
        if (!columns.empty()) {
            columns += ", ";
            values += ",";
        }
        columns += column.name;
        values += L(person.*column.text);
    }
    if (addressId > 0) {
        columns += ",id";
        values += "," + std::to_string(addressId);
    }
    CDbAction action(m_db);
    // The address is held until the new link is stored: a delete of it that came first has taken it, and
    // nobody is linked to it; one that comes later resets the new link with the others.
    if (addressId > 0) {
        if (const short code = CAdressenService(m_db).Lock(addressId); code != kResultOk) {
            if (code == kResultNoData) {
                if (addressGone)
                    *addressGone = true;
                action.Commit(); // nothing written, and nothing failed
            }
            return code;
        }
    }
    long newId = -1;
    short code = m_db.InsertGetId("Persadr", CString(columns), CString(values), &newId);
    if (code == kResultOk)
        code = action.Commit();
    if (code == kResultOk)
        *pid = static_cast<int>(newId);
    return code;
}

short CPersadrService::Update(int pid, const SPerson& now, const SPerson& loaded, int addressId, int loadedAddressId,
                              SEditConflicts* conflicts, bool* addressGone)
{
    if (addressGone)
        *addressGone = false;
    const std::string where = "pid=" + std::to_string(pid);
    CRowChange change("Persadr", where);
    for (const SColumn& column : kColumns)
        change.Text(column.name, now.*column.text, loaded.*column.text, column.caption);
    // The link is the window's like any field: another workstation's new address for the person stays
    // unless this one chose another too. A link the window did not read counts as none, so that it never
    // replaces one unseen.
    if (addressId > 0)
        change.Int("id", addressId, std::max(loadedAddressId, 0), "Adresse");
    CDbAction action(m_db);
    short code = kResultOk;
    if (addressId > 0 && addressId != std::max(loadedAddressId, 0)) {
        // A new link holds the person's row, then the address (as LinkAdresse): the address is not
        // deleted before the link is stored, and one deleted already gets no link.
        code = LockLinkedAddress(m_db, "Persadr", where, addressId, addressGone);
        if (code != kResultOk && code != kResultNoData)
            return code; // shown by the wrapper
    }
    if (code == kResultOk)
        code = change.Save(m_db, conflicts);
    if (code == kResultOk && change.Empty()) {
        // Nothing to write; a person deleted meanwhile is still told apart, as by a write: the window
        // then stores him anew rather than pointing at a row that is gone.
        CResultset rows;
        code = m_db.Select("Persadr", "pid", CSQLString(where), "", &rows);
        if (code == kResultOk && !m_db.MoveNext(&rows))
            code = kResultNoData;
    }
    if (code == kResultNoData) {
        action.Commit();
        return code;
    }
    if (code == kResultOk)
        code = action.Commit();
    return code;
}

short CPersadrService::Lock(int pid)
{
    return LockRow(m_db, "Persadr", "pid=" + std::to_string(pid));
}

short CPersadrService::LinkAdresse(int pid, int addressId, int loadedAddressId, SEditConflicts* conflicts,
                                   bool* addressGone)
{
    bool unchanged = false;
    if (const short code = WriteAddressLink(m_db, "Persadr", "pid=" + std::to_string(pid), addressId, loadedAddressId,
                                            conflicts, addressGone, &unchanged);
        !unchanged)
        return code;
    // Nothing to write; a person deleted meanwhile is still told apart.
    int stored = -1;
    const short code = LoadAdresseId(pid, &stored);
    return code == kResultOk && stored < 0 ? kResultNoData : code;
}

short CPersadrService::Delete(int pid, EAdviserRows advisers)
{
    const CString where("pid=" + std::to_string(pid));
    CDbAction action(m_db);
    m_db.Update("Kunden", "pid=0", where);
    if (advisers == EAdviserRows::Delete)
        m_db.Delete("Betreuer", where);
    else
        m_db.Update("Betreuer", "pid=0", where);
    m_db.Update("Kundeninfo", "pid=0", where);
    m_db.Update("Wiedervorlagen", "pid=0", where);
    m_db.Update("Mitversicherte", "pid=0", where);
    const short deleted = m_db.Delete("Persadr", where);
    const short committed = action.Commit();
    if (committed != kResultOk)
        return committed;
    return deleted;
}

std::string SAnsprechpartner::EntryText() const
{
    std::string text = nachname;
    for (const std::string* part : {&vorname, &namenszusatz, &anrede})
        if (!part->empty())
            text += ", " + *part;
    if (!telefonGesch.empty())
        text += "\t " + telefonGesch;
    if (!bemerkung.empty())
        text += "\t" + bemerkung;
    return text;
}

short CPersadrService::ListAnsprechpartner(int fid, int id, int pid, std::vector<SAnsprechpartner>& rows)
{
    std::string where;
    if (id == -1 && pid == -1) {
        if (fid < 1)
            return kResultOk;
        where = "FId=" + std::to_string(fid);
    } else if (fid == -1) {
        where = pid == -1 ? "id=" + std::to_string(id) : "pid=" + std::to_string(pid);
    } else {
        where = "FId=" + std::to_string(fid) + " and id=" + std::to_string(id) + " and pid=" + std::to_string(pid);
    }
    CResultset result;
    const short code = Note(m_db.Select("Persadr", "pid, Anrede, Vorname, Nachname, Namenszusatz, Bemerkung,TelefonGesch",
                                        CString(where), "Nachname ASC, Vorname ASC", &result),
                            "Persadr");
    if (code != kResultOk)
        return code;
    // The columns are found once, not on every row.
    const int pidCol = result.ColumnNumber("pid");
    const int anredeCol = result.ColumnNumber("Anrede");
    const int vornameCol = result.ColumnNumber("Vorname");
    const int nachnameCol = result.ColumnNumber("Nachname");
    const int namenszusatzCol = result.ColumnNumber("Namenszusatz");
    const int bemerkungCol = result.ColumnNumber("Bemerkung");
    const int telefonGeschCol = result.ColumnNumber("TelefonGesch");
    while (m_db.MoveNext(&result)) {
        SAnsprechpartner row;
        row.pid = m_db.GetInt(&result, pidCol, 0);
        row.anrede = m_db.GetString(&result, anredeCol, "");
        row.vorname = m_db.GetString(&result, vornameCol, "");
        row.nachname = m_db.GetString(&result, nachnameCol, "");
        row.namenszusatz = m_db.GetString(&result, namenszusatzCol, "");
        row.bemerkung = m_db.GetString(&result, bemerkungCol, "");
        row.telefonGesch = m_db.GetString(&result, telefonGeschCol, "");
        rows.push_back(std::move(row));
    }
    return code;
}

short CPersadrService::AttachAnsprechpartner(int pid, int fid)
{
    return m_db.Update("Persadr", CString("FId=" + std::to_string(fid)), CString("pid=" + std::to_string(pid)));
}

short CPersadrService::DetachAnsprechpartner(int pid)
{
    return m_db.Update("Persadr", "FId=0", CString("pid=" + std::to_string(pid)));
}

short CPersadrService::ReplaceAnsprechpartner(int oldPid, int newPid, int fid)
{
    CDbAction action(m_db);
    AttachAnsprechpartner(newPid, fid);
    DetachAnsprechpartner(oldPid);
    return action.Commit();
}

bool CPersadrService::IsReferenced(int pid)
{
    return AnyRowNames(m_db, {"Kunden", "Betreuer", "Kundeninfo", "Wiedervorlagen", "Mitversicherte", "Sys_Users"},
                       pid);
}

bool CPersadrService::IsCustomerOrUser(int pid)
{
    return AnyRowNames(m_db, {"Kunden", "Sys_Users"}, pid);
}

short CPersadrService::LoadUserPids(std::set<int>& pids)
{
    CTable<int, int, CString, CString> users;
    const short code = m_db.ListUsers(&users, "");
    for (int i = 0; code == kResultOk && i < users.GetSize(); ++i)
        pids.insert(users.GetKeyAt(i));
    return code;
}
