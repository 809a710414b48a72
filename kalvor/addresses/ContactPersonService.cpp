/*
 * Reads and changes the link between persons and a company, which is the FId column of Persadr.
 * List turns its three keys into one condition and copies each row into an SAnsprechpartner, whose
 * EntryText makes the line to show. Attach and Detach write FId, and Replace does both within one
 * CDbAction.
 */
#include "kalvor/addresses/ContactPersonService.h"

std::string SAnsprechpartner::EntryText() const
{
    // Example: Nachname "Berg", Vorname "Anna", no Namenszusatz, Anrede "Frau" and phone "123"
    // give "Berg, Anna, Frau", a tab, a blank and "123".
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

CContactPersonService::CContactPersonService(CAppDatabase& db) : m_db(db) {}

short CContactPersonService::List(int fid, int id, int pid, std::vector<SAnsprechpartner>& rows)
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
    const short code = m_db.Select("Persadr", "pid, Anrede, Vorname, Nachname, Namenszusatz, Bemerkung,TelefonGesch",
                                   CString(where), "Nachname ASC, Vorname ASC", &result);
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&result)) {
        SAnsprechpartner row;
        row.pid = m_db.GetInt(&result, "pid", 0);
        row.anrede = m_db.GetString(&result, "Anrede", "");
        row.vorname = m_db.GetString(&result, "Vorname", "");
        row.nachname = m_db.GetString(&result, "Nachname", "");
        row.namenszusatz = m_db.GetString(&result, "Namenszusatz", "");
        row.bemerkung = m_db.GetString(&result, "Bemerkung", "");
        row.telefonGesch = m_db.GetString(&result, "TelefonGesch", "");
        // Rows are appended and List never empties the vector, so a caller who wants this result
        // alone passes an empty one.
        rows.push_back(std::move(row));
    }
    return code;
}

short CContactPersonService::Attach(int pid, int fid)
{
    return m_db.Update("Persadr", CString("FId=" + std::to_string(fid)), CString("pid=" + std::to_string(pid)));
}

short CContactPersonService::Detach(int pid)
{
    return m_db.Update("Persadr", "FId=0", CString("pid=" + std::to_string(pid)));
}

// newPid and oldPid must differ: Detach runs last, so with equal pids the person would end up with
// FId 0.
short CContactPersonService::Replace(int oldPid, int newPid, int fid)
{
    CDbAction action(m_db);
    Attach(newPid, fid);
    Detach(oldPid);
    return action.Commit();
}
