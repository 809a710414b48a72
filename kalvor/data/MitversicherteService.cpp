/*
 * Reads, writes and deletes co-insured rows, with the columns listed once in two tables of member
 * pointers that Load and UpdateRow both loop over. Insert creates a bare row and hands it to
 * Update, which locks a new address link before UpdateRow writes. UpdateRow stores plain values
 * when it gets no loaded state and compares through CRowChange when it does. Insert, Update and
 * DeleteOfContract each work inside a CDbAction, so their writes count only once Commit is
 * reached. DeleteOfContract also clears away the persons and addresses that the deleted rows leave
 * without a reference.
 */
#include "kalvor/data/MitversicherteService.h"

#include "kalvor/data/AdressenService.h"
#include "kalvor/data/SqlValues.h"

#include <set>

namespace {

// Ties a column to its member, so that reading, comparing and writing share one list. Kundennr and
// Versnummer stay out of it: the loops over the list write empty texts too and would wipe the
// stored number.
struct STextColumn {
    const char* name;
    std::string SMitversicherte::*text;
    const char* caption; // the window's field, for a conflict
};

// The texts that the window edits; an emptied one becomes NULL.
constexpr STextColumn kTexts[] = {
    {"Konto", &SMitversicherte::konto, "Kontonr."},
    {"BLZ", &SMitversicherte::blz, "BLZ"},
    {"Bank", &SMitversicherte::bank, "Bank"},
    {"Branche", &SMitversicherte::branche, "Branche"},
    {"Arbeit", &SMitversicherte::arbeit, "Arbeitsverhältnis"},
    {"Familie", &SMitversicherte::familie, "Familienstand"},
    {"GelBeruf", &SMitversicherte::gelBeruf, "Gelernter Beruf"},
    {"DerzBeruf", &SMitversicherte::derzBeruf, "Derzeitiger Beruf"},
    {"Funktion", &SMitversicherte::funktion, "Funktion"},
};

struct SKeyColumn {
    const char* name;
    int SMitversicherte::*key;
    const char* caption;
};

// The row's own key iMtId is not among them, since it only selects the row. A 0 is written like
// any other value, which is how a link to a person or address is cleared.
constexpr SKeyColumn kKeys[] = {
    {"iVtId", &SMitversicherte::iVtId, "Vertrag"}, {"iLbId", &SMitversicherte::iLbId, "Vertrag"},
    {"NaID", &SMitversicherte::naId, "Nationalität"}, {"pid", &SMitversicherte::pid, "Person"},
    {"id", &SMitversicherte::id, "Adresse"},
};

std::string WhereKey(int mtId)
{
    return "iMtId=" + std::to_string(mtId);
}

} // namespace

CMitversicherteService::CMitversicherteService(CAppDatabase& db) : m_db(db) {}

short CMitversicherteService::Find(int vtId, int mtId, bool* found, int* foundMtId, int* pid)
{
    *found = false;
    // With vtId 12 and mtId 7 the condition becomes iVtId=12 and iMtId=7; with mtId 0 or below the
    // contract alone decides.
    std::string where = "iVtId=" + std::to_string(vtId);
    if (mtId > 0)
        where += " and iMtId=" + std::to_string(mtId);
    CResultset rows;
    // Of several rows the last one read counts; the order makes that the newest.
    const short code = Note(m_db.Select("Mitversicherte", "iVtId,iMtId,id,pid", where, "iMtId ASC", &rows), "Mitversicherte");
    if (code != kResultOk)
        return code;
    // Each pass overwrites the results, so rows with the keys 3 and 7 leave 7. Without a row,
    // *foundMtId and *pid keep what the caller put there.
    while (m_db.MoveNext(&rows)) {
        *foundMtId = m_db.GetInt(&rows, "iMtId", -1);
        *pid = m_db.GetInt(&rows, "pid", 0);
        *found = true;
    }
    return code;
}

short CMitversicherteService::Load(int mtId, SMitversicherte& row, bool* found)
{
    *found = false;
    CResultset rows;
    // The loops below fetch by column name, so a column added to kKeys or kTexts must be added to
    // this list as well.
    const short code = Note(m_db.Select("Mitversicherte",
                                        "iVtId,iLbId,Kundennr,Versnummer,NaID,Konto,BLZ,Bank,Geburt,Branche,Arbeit,pid,id,"
                                        "Familie,GelBeruf,DerzBeruf,Funktion",
                                        WhereKey(mtId), "", &rows),
                            "Mitversicherte");
    if (code != kResultOk)
        return code;
    const COleDateTime none = NullDate();
    while (m_db.MoveNext(&rows)) {
        row.kundennr = m_db.GetString(&rows, "Kundennr", "");
        row.versnummer = m_db.GetString(&rows, "Versnummer", "");
        for (const SKeyColumn& column : kKeys)
            row.*column.key = m_db.GetInt(&rows, column.name, 0);
        for (const STextColumn& column : kTexts)
            row.*column.text = m_db.GetString(&rows, column.name, "");
        row.geburt = m_db.GetDateTime(&rows, "Geburt", none);
        *found = true;
    }
    return code;
}

short CMitversicherteService::Insert(const SMitversicherte& row, int* mtId, bool* addressGone)
{
    if (addressGone)
        *addressGone = false;
    // The first statement carries just the contract and the numbers that are not empty; Update
    // then writes these again together with the other columns.
    CSqlValues values;
    values.Int("iVtId", row.iVtId);
    if (!row.kundennr.empty())
        values.Text("Kundennr", row.kundennr);
    if (!row.versnummer.empty())
        values.Text("Versnummer", row.versnummer);
    // This action encloses the one that Update opens. Without it, a failing Update would leave
    // behind a row that holds little more than its contract.
    CDbAction action(m_db);
    long newId = -1;
    short code = m_db.InsertGetId("Mitversicherte", values.ColumnList(), values.ValueList(), &newId);
    if (code != kResultOk)
        return code;
    // The rest as an update of the new row: one way of writing the columns for both (the address held
    // there as for any link).
    code = Update(static_cast<int>(newId), row, nullptr, nullptr, addressGone);
    if (code == kResultNoData && addressGone && *addressGone)
        return code; // the new row goes back with the action
    if (code == kResultOk)
        code = action.Commit();
    // The key is handed out only after the commit, so a caller never gets the key of a row that
    // was undone.
    if (code == kResultOk)
        *mtId = static_cast<int>(newId);
    return code;
}

short CMitversicherteService::Update(int mtId, const SMitversicherte& now, const SMitversicherte* loaded,
                                    SEditConflicts* conflicts, bool* addressGone)
{
    if (addressGone)
        *addressGone = false;
    // A new address link holds the row, then the address, in the order the address's delete takes them
    // (LockLinkedAddress): the address is not deleted before the link is stored, and one deleted already
    // gets no link; nothing is written then.
    CDbAction action(m_db);
    // Only a link that is new needs the lock: with 5 loaded, storing 5 again or clearing it to 0
    // skips this block, while 8 locks. Without a loaded state every id above 0 counts as new.
    if (now.id > 0 && (!loaded || now.id != loaded->id)) {
        if (const short code = LockLinkedAddress(m_db, "Mitversicherte", WhereKey(mtId), now.id, addressGone);
            code != kResultOk) {
            if (code == kResultNoData)
                action.Commit(); // nothing written, and nothing failed
            return code;
        }
    }
    const short code = UpdateRow(mtId, now, loaded, conflicts);
    if (code != kResultOk) {
        // A missing row is an answer and not a failure, so the action is closed normally; with
        // other codes it is left without a commit.
        if (code == kResultNoData)
            action.Commit();
        return code;
    }
    return action.Commit();
}

short CMitversicherteService::UpdateRow(int mtId, const SMitversicherte& now, const SMitversicherte* loaded,
                                       SEditConflicts* conflicts)
{
    if (loaded) {
        CRowChange change("Mitversicherte", WhereKey(mtId));
        // The contract's numbers: an empty one is no number to store.
        if (!now.kundennr.empty())
            change.Text("Kundennr", now.kundennr, loaded->kundennr, "Kundennr");
        if (!now.versnummer.empty())
            change.Text("Versnummer", now.versnummer, loaded->versnummer, "Versicherungsscheinnr");
        // Value and loaded value go in as a pair, and an equal pair adds nothing to write. A pid
        // going from 4 to 0 is a difference and is stored.
        for (const SKeyColumn& column : kKeys)
            change.Int(column.name, now.*column.key, (*loaded).*column.key, column.caption);
        for (const STextColumn& column : kTexts)
            change.Text(column.name, now.*column.text, (*loaded).*column.text, column.caption);
        change.Date("Geburt", now.geburt, loaded->geburt, "Geburtstag");
        if (change.Empty()) {
            // Nothing to write; whether the row is still there is still the caller's question.
            return m_db.SelectTest("Mitversicherte", "iMtId", WhereKey(mtId)) ? kResultOk : kResultNoData;
        }
        const short code = change.Save(m_db, conflicts);
        return code;
    }

    // Nothing is compared on this path, so defaults in now, such as pid 0 or an empty bank,
    // replace what is stored. Insert relies on it to fill its new row.
    CSqlValues values;
    // The contract's numbers: an empty one is no number to store.
    if (!now.kundennr.empty())
        values.Text("Kundennr", now.kundennr);
    if (!now.versnummer.empty())
        values.Text("Versnummer", now.versnummer);
    for (const SKeyColumn& column : kKeys)
        values.Int(column.name, now.*column.key);
    for (const STextColumn& column : kTexts)
        values.Text(column.name, now.*column.text);
    values.Date("Geburt", &now.geburt);
    return m_db.Update("Mitversicherte", values.SetList(), CString(WhereKey(mtId)));
}

short CMitversicherteService::Delete(int mtId)
{
    return m_db.Delete("Mitversicherte", CString(WhereKey(mtId)));
}

short CMitversicherteService::DeleteOfContract(int vtId, std::string* failedTable)
{
    // Names the table and passes the code through, so that each failure below is a single return
    // statement.
    const auto failed = [failedTable](const char* table, short code) {
        if (failedTable)
            *failedTable = table;
        return code;
    };
    const std::string contract = "iVtId=" + std::to_string(vtId);
    CDbAction action(m_db);
    CResultset rows;
    // The links are read before the rows go, because afterwards nothing tells which persons and
    // addresses they named.
    short code = m_db.Select("Mitversicherte", "pid,id", contract, "", &rows);
    if (code != kResultOk)
        return failed("Mitversicherte", code);
    // Sets, because several rows of a contract may name the same person or address, which is then
    // checked and deleted once.
    std::set<int> persons;
    std::set<int> addresses;
    while (m_db.MoveNext(&rows)) {
        if (const int pid = m_db.GetInt(&rows, "pid", 0); pid > 0)
            persons.insert(pid);
        if (const int id = m_db.GetInt(&rows, "id", 0); id > 0)
            addresses.insert(id);
    }
    // The rows must go before the persons are checked: the check looks into Mitversicherte too,
    // and these rows would make each of their persons count as used.
    code = m_db.Delete("Mitversicherte", CString(contract));
    if (code != kResultOk && code != kResultNoData)
        return failed("Mitversicherte", code);

    for (const int pid : persons) {
        const std::string person = "pid=" + std::to_string(pid);
        // SelectTest answers "used" when it cannot tell: the person then stays.
        bool used = m_db.SelectTest("Persadr", "pid", CString(person + " AND FId<>0"));
        // After the first hit the remaining tables are no longer queried. A new table that refers
        // to persons by pid belongs in this list, or its persons could be deleted from under it.
        for (const char* table : {"Kunden", "Betreuer", "Kundeninfo", "Wiedervorlagen", "Mitversicherte", "Sys_Users"})
            used = used || m_db.SelectTest(table, "pid", CString(person));
        if (used)
            continue;
        // The person's own address can differ from the one in the co-insured row: with 4 there and
        // 9 here, both are tested below. It has to be collected before the person's row is
        // deleted.
        CResultset own;
        if ((code = m_db.Select("Persadr", "id", CString(person), "", &own)) != kResultOk)
            return failed("Persadr", code);
        while (m_db.MoveNext(&own))
            if (const int id = m_db.GetInt(&own, "id", 0); id > 0)
                addresses.insert(id);
        code = m_db.Delete("Persadr", CString(person));
        if (code != kResultOk && code != kResultNoData)
            return failed("Persadr", code);
    }
    CAdressenService adressen(m_db);
    // Addresses come last, since the persons deleted above were themselves linked to some of them.
    for (const int id : addresses) {
        if (adressen.IsUsedByOthers(id, SAdressOwner{}))
            continue;
        // As with the deletes above, finding no row is accepted: the address is gone, which is the
        // aim.
        code = m_db.Delete("Adressen", CString("id=" + std::to_string(id)));
        if (code != kResultOk && code != kResultNoData)
            return failed("Adressen", code);
    }
    // The commit belongs to no single table, so its failure is reported under the main one.
    code = action.Commit();
    return code == kResultOk ? code : failed("Mitversicherte", code);
}
