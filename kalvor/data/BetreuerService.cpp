/*
 * Reads and writes the adviser rows of table Betreuer. The reading methods fetch through Select
 * and fill a struct column by column, with 0 or an empty text as the default. Insert and Update
 * build their column lists with CSqlValues and write without comparing, whereas UpdatePerson and
 * SetHierarchie hand old and new values to CRowChange, which looks for changes made meanwhile. The
 * result codes pass through Note together with the table name, so that LastFailure can name the
 * table afterwards.
 */
#include "kalvor/data/BetreuerService.h"

#include "kalvor/data/SqlValues.h"

namespace {
CString ByAdviser(int beId)
{
    return CString("BeId = " + std::to_string(beId));
}
} // namespace

CBetreuerService::CBetreuerService(CAppDatabase& db) : m_db(db) {}

short CBetreuerService::List(std::vector<SBetreuer>& rows, bool byName)
{
    // Cleared before the Select, so a failed read leaves an empty list and not the rows of an
    // earlier call.
    rows.clear();
    CResultset result;
    // BeId as second sort key gives advisers of the same name a fixed order.
    const short code = Note(m_db.Select("Betreuer", "BeId,Name,Vorname,Namenszusatz,pid,HrId", "",
                                        byName ? "Name ASC, BeId ASC" : "", &result),
                            "Betreuer");
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&result))
        rows.push_back({m_db.GetInt(&result, "BeId", 0), m_db.GetInt(&result, "pid", 0), m_db.GetInt(&result, "HrId", 0),
                        m_db.GetString(&result, "Vorname", ""), m_db.GetString(&result, "Name", ""),
                        m_db.GetString(&result, "Namenszusatz", "")});
    return code;
}

short CBetreuerService::Load(int beId, SBetreuer& row, bool* found)
{
    *found = false;
    CResultset result;
    const short code =
        Note(m_db.Select("Betreuer", "BeId,Name,Vorname,Namenszusatz,pid,HrId", ByAdviser(beId), "", &result), "Betreuer");
    // A missing adviser is no failure: the code is then that of the successful Select, and the
    // caller has to look at *found.
    if (code != kResultOk || !m_db.MoveNext(&result))
        return code;
    row = {m_db.GetInt(&result, "BeId", 0),         m_db.GetInt(&result, "pid", 0),
           m_db.GetInt(&result, "HrId", 0),         m_db.GetString(&result, "Vorname", ""),
           m_db.GetString(&result, "Name", ""),     m_db.GetString(&result, "Namenszusatz", "")};
    *found = true;
    return code;
}

short CBetreuerService::Aussendienst(int beId, SBetreuerAussendienst* row, bool* found)
{
    *found = false;
    CResultset result;
    const short code = Note(m_db.Select("Betreuer", "Computer, IstDa", ByAdviser(beId), "", &result), "Betreuer");
    if (code != kResultOk || !m_db.MoveNext(&result))
        return code;
    *row = {m_db.GetString(&result, "Computer", ""), m_db.GetInt(&result, "IstDa", 0)};
    *found = true;
    return code;
}

short CBetreuerService::Insert(const SBetreuer& row, int* beId)
{
    CSqlValues values;
    values.Int("pid", row.pid);
    // A level of 0 or below leaves HrId out of the INSERT, so the row does not get -1 here as it
    // does in Update.
    if (row.hrId > 0)
        values.Int("HrId", row.hrId);
    if (!row.vorname.empty())
        values.Text("Vorname", row.vorname);
    if (!row.name.empty())
        values.Text("Name", row.name);
    if (!row.namensZusatz.empty())
        values.Text("NamensZusatz", row.namensZusatz);
    long newId = -1;
    const short code = Note(m_db.InsertGetId("Betreuer", values.ColumnList(), values.ValueList(), &newId), "Betreuer");
    // *beId keeps the caller's value when the insert fails.
    if (code == kResultOk)
        *beId = static_cast<int>(newId);
    return code;
}

short CBetreuerService::Update(const SBetreuer& row)
{
    CSqlValues values;
    // These five columns are written whatever the row holds by now, so a change from another
    // workstation is overwritten; UpdatePerson and SetHierarchie are the comparing saves.
    values.Int("pid", row.pid)
        .Int("HrId", row.hrId > 0 ? row.hrId : -1)
        .Text("Vorname", row.vorname)
        .Text("Name", row.name)
        .Text("NamensZusatz", row.namensZusatz);
    return Note(m_db.Update("Betreuer", values.SetList(), ByAdviser(row.beId)), "Betreuer");
}

short CBetreuerService::UpdatePerson(const SBetreuer& now, const SBetreuer& loaded, SEditConflicts* conflicts)
{
    CRowChange change("Betreuer", ByAdviser(now.beId).Str());
    // HrId is left out on purpose, since SetHierarchie saves the level separately. The last
    // argument is the field's name for the conflict list.
    change.Int("pid", now.pid, loaded.pid, "Person")
        .Text("Vorname", now.vorname, loaded.vorname, "Vorname")
        .Text("Name", now.name, loaded.name, "Name")
        .Text("NamensZusatz", now.namensZusatz, loaded.namensZusatz, "Namenszusatz");
    const short code = change.Save(m_db, conflicts);
    return Note(code, "Betreuer");
}

short CBetreuerService::SetHierarchie(const SBetreuer& now, const SBetreuer& loaded, SEditConflicts* conflicts)
{
    CRowChange change("Betreuer", ByAdviser(now.beId).Str());
    // "None" is written -1, as a removed level leaves it; loaded is compared as read (NULL: 0).
    change.Int("HrId", now.hrId > 0 ? now.hrId : -1, loaded.hrId, "Hierarchiestufe");
    const short code = change.Save(m_db, conflicts);
    return Note(code, "Betreuer");
}

short CBetreuerService::Delete(int beId)
{
    const short code = m_db.Delete("Betreuer", ByAdviser(beId));
    // A row that is already gone counts as deleted, and 100 is turned into 0 before Note records
    // the code.
    return Note(code == kResultNoData ? kResultOk : code, "Betreuer");
}
