/*
 * Reads and writes the rows of Firmen and resolves what refers to a company when it is deleted.
 * The list functions only build a condition and leave the reading to ListWhere. Saves against
 * shown values collect their differences in a CRowChange and run through SaveWithAddress, which
 * takes the locks for a new address link before it writes. Steps that must stand or fall together
 * sit under a CDbAction: Commit ends it, and a return after a failure leaves without Commit.
 */
#include "kalvor/data/FirmenService.h"

#include "kalvor/data/AdressenService.h"
#include "kalvor/data/PersadrService.h"

#include "dblib/SqlText.h"

#include <algorithm>
#include <set>
#include <utility>

namespace {
// Text values that this code puts into SQL strings itself pass through here, so that a quote in a
// company name stays part of the value.
CSQLString L(const std::string& text)
{
    return SqlLiteral(CSQLString(text));
}

// Pairs a column of Firmen with the member that holds it, so that Load, Find, Insert and
// UpdateChanged can loop over the texts.
struct STextColumn {
    const char* name;
    std::string SFirmendaten::*text;
};

// A further text column also needs a place in the select list in Load, in the chain in Update and
// in HasText: those name the columns one by one and do not follow this table.
constexpr STextColumn kTexts[] = {
    {"Firma1", &SFirmendaten::firma1}, {"Firma2", &SFirmendaten::firma2}, {"Telefon", &SFirmendaten::telefon},
    {"Fax", &SFirmendaten::fax},       {"email", &SFirmendaten::email},
};

// Appends "column=literal" to a set list when the value is to be written: when it differs from what was
// shown, or, without a shown value, when it is not empty (a value never shown is never emptied).
void AddChange(std::string& set, const char* column, const std::string& now, const std::string* shown)
{
    if (shown ? now == *shown : now.empty())
        return;
    set += (set.empty() ? "" : ",") + std::string(column) + "=" + L(now);
}

} // namespace

CFirmenService::CFirmenService(CAppDatabase& db) : m_db(db) {}

short CFirmenService::List(bool insurers, std::vector<SFirmenEintrag>& rows)
{
    return ListWhere(insurers ? "VGkz >0" : "VGkz = 0", rows);
}

short CFirmenService::ListAll(std::vector<SFirmenEintrag>& rows)
{
    return ListWhere("", rows);
}

// With a product the companies are found in two steps: the company keys of its contracts, then the
// rows of Firmen for these keys. The kind is not tested on that path or for a single fid, only in
// List(true).
short CFirmenService::ListForContracts(int iSpId, int fid, std::vector<SFirmenEintrag>& rows)
{
    rows.clear();
    if (iSpId < 1 && fid < 1)
        return List(true, rows);
    if (iSpId < 1)
        return ListWhere(("FId=" + std::to_string(fid)).c_str(), rows);
    CResultset result;
    const short code =
        Note(m_db.Select("Vertragsdaten", "FiD", "iSpId=" + std::to_string(iSpId), "", &result), "Vertragsdaten");
    if (code != kResultOk)
        return code;
    // The set drops repeated keys, and keys below 1 stand for a contract without a company.
    // Contracts with FiD 5, 0, 3 and 5 leave 3 and 5, and the condition becomes "FId IN (3,5)".
    std::set<int> fids;
    while (m_db.MoveNext(&result))
        if (const int id = m_db.GetInt(&result, "FiD", 0); id >= 1)
            fids.insert(id);
    // A product without contracts is a success with an empty list; going on would build "FId IN
    // ()", which is not valid SQL everywhere.
    if (fids.empty())
        return code;
    std::string in;
    for (int id : fids)
        in += (in.empty() ? "" : ",") + std::to_string(id);
    return ListWhere(("FId IN (" + in + ")").c_str(), rows);
}

// Appends to rows without clearing them: ListForContracts empties the vector itself, while callers
// of List and ListAll get the companies added to what it already holds. An empty where selects
// every company.
short CFirmenService::ListWhere(const char* where, std::vector<SFirmenEintrag>& rows)
{
    CResultset result;
    const short code = Note(m_db.Select("Firmen", "FId, Firma1, Firma2, id", where, "Firma1 ASC", &result), "Firmen");
    if (code != kResultOk)
        return code;
    // The columns are found once, not on every row.
    const int fIdCol = result.ColumnNumber("FId");
    const int firma1Col = result.ColumnNumber("Firma1");
    const int firma2Col = result.ColumnNumber("Firma2");
    const int idCol = result.ColumnNumber("id");
    while (m_db.MoveNext(&result)) {
        SFirmenEintrag entry;
        entry.fid = m_db.GetInt(&result, fIdCol, 0);
        if (entry.fid == 0)
            continue;
        entry.text = m_db.GetString(&result, firma1Col, "");
        const std::string firma2 = m_db.GetString(&result, firma2Col, "");
        if (!firma2.empty())
            entry.text += " " + firma2;
        entry.id = m_db.GetInt(&result, idCol, 0);
        rows.push_back(std::move(entry));
    }
    return code;
}

// WriteAddressLink does the locking and the write, and its code is final unless it sets unchanged.
// In that case nothing has touched the company's row yet, so Load has to find out whether it still
// exists.
short CFirmenService::LinkAdresse(int fid, int id, int loadedId, SEditConflicts* conflicts, bool* addressGone)
{
    bool unchanged = false;
    if (const short code = WriteAddressLink(m_db, "Firmen", "FId=" + std::to_string(fid), id, loadedId, conflicts,
                                            addressGone, &unchanged);
        !unchanged)
        return code;
    // Nothing to write; a company deleted meanwhile is still told apart.
    SFirmendaten stored;
    bool found = false;
    const short code = Load(fid, stored, &found);
    // A successful read without a row becomes 100; a failed read keeps its own code, so that a
    // read error is not taken for a deleted company.
    return code == kResultOk && !found ? kResultNoData : code;
}

// When no row is found, firma keeps what the caller had in it, so *found has to be tested as well
// as the code.
short CFirmenService::Load(int fid, SFirmendaten& firma, bool* found)
{
    *found = false;
    CResultset result;
    const short code = Note(
        m_db.Select("Firmen", "Firma1, Firma2,Telefon, Fax, email, id,VGkz", CString("FId=" + std::to_string(fid)), "", &result),
        "Firmen");
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&result)) {
        for (const STextColumn& column : kTexts)
            firma.*column.text = m_db.GetString(&result, column.name, "");
        firma.id = m_db.GetInt(&result, "id", 0);
        firma.vgkz = m_db.GetInt(&result, "VGkz", 0);
        *found = true;
    }
    return code;
}

// Joins one comparison per filled field with "and": Firma1 "Alpha" and id 4 search for Firma1
// equal to "Alpha" and id = 4. The more fields are filled, the narrower the search.
int CFirmenService::Find(const SFirmendaten& typed)
{
    std::string where;
    for (const STextColumn& column : kTexts) {
        const std::string& value = typed.*column.text;
        if (!value.empty())
            where += (where.empty() ? "" : " and ") + std::string(column.name) + " = " + L(value);
    }
    if (typed.id > 0)
        where += (where.empty() ? "" : " and ") + std::string("id = ") + std::to_string(typed.id);
    // Without this exit the empty condition would match every company, and the last one read would
    // pass for the one searched.
    if (where.empty())
        return 0;
    CResultset result;
    // -1 keeps a failed search apart from 0, "no such company"; a caller that inserts on 0 must
    // not do so on -1.
    if (Note(m_db.Select("Firmen", "FId,id", CString(where), "", &result), "Firmen") != kResultOk)
        return -1;
    int fid = 0;
    while (m_db.MoveNext(&result))
        fid = m_db.GetInt(&result, "FId", 0);
    return fid;
}

short CFirmenService::Insert(const SFirmendaten& firma, int* fid, bool evenEmpty, bool* addressGone)
{
    if (addressGone)
        *addressGone = false;
    std::string columns;
    std::string values;
    const auto add = [&](const char* column, const std::string& value) {
        columns += (columns.empty() ? "" : ",") + std::string(column);
        values += (values.empty() ? "" : ",") + value;
    };
    for (const STextColumn& column : kTexts)
        if (!(firma.*column.text).empty())
            add(column.name, L(firma.*column.text));
    if (firma.id > 0)
        add("id", std::to_string(firma.id));
    // Tested before VGkz is added: the kind alone does not make a company worth storing. With
    // evenEmpty the row is inserted with VGkz as its only column.
    if (values.empty() && !evenEmpty)
        return kResultNoData;
    add("VGkz", std::to_string(firma.vgkz));
    CDbAction action(m_db);
    // The address is held until the company is stored: a delete of it that came first has taken it, and
    // no company names it; one that comes later resets the new link with the others.
    if (firma.id > 0) {
        if (const short code = CAdressenService(m_db).Lock(firma.id); code != kResultOk) {
            if (code == kResultNoData) {
                if (addressGone)
                    *addressGone = true;
                action.Commit(); // nothing written, and nothing failed
            }
            return code;
        }
    }
    long newId = -1;
    short code = m_db.InsertGetId("Firmen", CString(columns), CString(values), &newId);
    if (code == kResultOk)
        code = action.Commit();
    // The key is handed out only after Commit succeeded, so *fid never names a row whose
    // transaction failed.
    if (code == kResultOk)
        *fid = static_cast<int>(newId);
    return code;
}

short CFirmenService::Update(int fid, const SFirmendaten& now, const SFirmendaten& loaded, SEditConflicts* conflicts,
                             bool* addressGone)
{
    CRowChange change("Firmen", "FId=" + std::to_string(fid));
    // A kind of 0 or below counts as 0 on both sides: loaded -1 and now 0 are no change, loaded 0
    // and now 1 write 1.
    change.Int("VGkz", now.vgkz > 0 ? now.vgkz : 0, loaded.vgkz > 0 ? loaded.vgkz : 0, "VGKZ")
        .Text("Firma1", now.firma1, loaded.firma1, "Firma1")
        .Text("Firma2", now.firma2, loaded.firma2, "Firma2")
        .Text("Telefon", now.telefon, loaded.telefon, "Telefon")
        .Text("Fax", now.fax, loaded.fax, "Fax")
        .Text("email", now.email, loaded.email, "email");
    // The address is written only when the window has one; having none never unlinks the stored one.
    if (now.id > 0)
        change.Int("id", now.id, loaded.id > 0 ? loaded.id : 0, "Adresse");
    return SaveWithAddress(fid, change, now.id, loaded.id, conflicts, addressGone);
}

short CFirmenService::SaveWithAddress(int fid, CRowChange& change, int id, int loadedId, SEditConflicts* conflicts,
                                     bool* addressGone)
{
    if (addressGone)
        *addressGone = false;
    CDbAction action(m_db);
    // A new link holds the company's row, then the address, as LinkAdresse does.
    if (id > 0 && id != std::max(loadedId, 0)) {
        if (const short code = LockLinkedAddress(m_db, "Firmen", "FId=" + std::to_string(fid), id, addressGone);
            code != kResultOk) {
            if (code == kResultNoData)
                action.Commit(); // nothing written, and nothing failed
            return code;
        }
    }
    const short code = change.Save(m_db, conflicts);
    if (code != kResultOk) {
        // 100 says that the company is gone, which is an answer and not a failure, so the action
        // is ended normally; any other code leaves without Commit.
        if (code == kResultNoData)
            action.Commit();
        return code;
    }
    return action.Commit();
}

short CFirmenService::UpdateChanged(int fid, const SFirmendaten& now, const SFirmendaten* shown,
                                   SEditConflicts* conflicts, bool* addressGone)
{
    if (addressGone)
        *addressGone = false;
    // Shown values allow a comparison field by field with conflicts reported; without them there
    // is nothing to compare with, and the filled texts overwrite what is stored.
    if (shown) {
        CRowChange change("Firmen", "FId=" + std::to_string(fid));
        // The fields are captioned with the columns' names.
        for (const STextColumn& column : kTexts)
            change.Text(column.name, now.*column.text, shown->*column.text);
        if (now.id > 0)
            change.Int("id", now.id, shown->id > 0 ? shown->id : 0, "Adresse");
        return SaveWithAddress(fid, change, now.id, shown->id, conflicts, addressGone);
    }
    // The address link is not among them: over a link nobody read it would replace another unseen.
    std::string set;
    for (const STextColumn& column : kTexts)
        AddChange(set, column.name, now.*column.text, nullptr);
    // Nothing filled in counts as done; the company is not looked up, so this 0 does not prove
    // that it exists.
    if (set.empty())
        return kResultOk;
    return m_db.Update("Firmen", CString(set), CString("FId=" + std::to_string(fid)));
}

// Delete calls this for each contact while its own action is open. The codes of the single steps
// are not collected; the result is what Commit returns.
short CFirmenService::DeletePerson(int pid, int id, bool* kept)
{
    CDbAction action(m_db);
    CPersadrService persons(m_db);
    bool keep = false;
    if (pid > 0) {
        keep = persons.IsCustomerOrUser(pid);
        if (keep)
            persons.DetachAnsprechpartner(pid);
        else
            persons.Delete(pid, CPersadrService::EAdviserRows::Detach);
    }
    // Asked after the person is gone: he no longer counts, and a kept person still lives there.
    if (id > 0) {
        CAdressenService addresses(m_db);
        if (!addresses.IsUsedByOthers(id, SAdressOwner{}))
            addresses.Delete(id);
    }
    // *kept turns true only together with a successful Commit, so a caller never reports a person
    // as kept after a failed call.
    const short code = action.Commit();
    if (kept)
        *kept = code == kResultOk && keep;
    return code;
}

short CFirmenService::Delete(int fid, int id, std::string* failedRead, EContacts contacts,
                             std::vector<std::string>* keptContacts)
{
    // Both failing reads leave through this helper, before Commit, and name their table in
    // *failedRead; LastFailure is not set by them.
    const auto readFailed = [failedRead](const char* table, short code) {
        if (failedRead)
            *failedRead = table;
        return code;
    };
    // One transaction: a delete that stops halfway would leave contracts without their insurer while
    // the company is still there, or employer rows of a company that is gone.
    CDbAction action(m_db);
    const std::string company = std::to_string(fid);
    std::vector<std::string> kept;
    // FId 0 marks rows without a company, so with fid 0 these statements would pick up every
    // unattached person, contract and resubmission.
    if (fid > 0) {
        CResultset persons;
        if (const short code =
                m_db.Select("Persadr", "pid,id,Vorname,Nachname", CString("FId=" + company), "", &persons);
            code != kResultOk)
            return readFailed("Persadr", code);
        struct SContact {
            int pid;
            int address;
            std::string name;
        };
        // The contacts are copied and the result is closed before the first of them is changed,
        // because the loop below updates and deletes rows of the same table.
        std::vector<SContact> listed;
        // The columns are found once, not on every row.
        const int vornameCol = persons.ColumnNumber("Vorname");
        const int nachnameCol = persons.ColumnNumber("Nachname");
        const int pidCol = persons.ColumnNumber("pid");
        const int idCol = persons.ColumnNumber("id");
        while (m_db.MoveNext(&persons)) {
            std::string name = m_db.GetString(&persons, vornameCol, "");
            const std::string nachname = m_db.GetString(&persons, nachnameCol, "");
            // The blank is set only between two filled parts: "A" and "B" give "A B", and a
            // missing first name gives just "B".
            name += (name.empty() || nachname.empty() ? "" : " ") + nachname;
            listed.push_back({m_db.GetInt(&persons, pidCol, 0), m_db.GetInt(&persons, idCol, 0), std::move(name)});
        }
        m_db.CloseResult(&persons);
        CPersadrService personService(m_db);
        for (const SContact& contact : listed) {
            if (contacts == EContacts::Delete) {
                bool keptOne = false;
                DeletePerson(contact.pid, contact.address, &keptOne);
                if (keptOne)
                    kept.push_back(contact.name);
                continue;
            }
            // A person with an address, or one that a customer or anything else still needs, stays.
            if (contacts == EContacts::Detach || contact.address > 0 || personService.IsReferenced(contact.pid))
                personService.DetachAnsprechpartner(contact.pid);
            else
                m_db.Delete("Persadr", CString("pid=" + std::to_string(contact.pid)));
        }
        m_db.Update("Kundeninfo", "fid=0", CString("fid=" + company));
        m_db.Update("Vertragsdaten", "FiD=0", CString("FiD=" + company));
        m_db.Update("Wiedervorlagen", "Fid=0", CString("Fid=" + company));
    }
    if (id > 0) {
        // The company's contact persons often live at its address, and other companies may share it:
        // while anybody lives there, the address is theirs and stays.
        const std::string address = "id = " + std::to_string(id);
        // Asked after the contacts were handled, so deleted ones no longer count and detached ones
        // do. The company's own row still exists and is left out by its key: for company 12 and
        // address 40 the test is "id = 40 AND FId <> 12".
        const bool inhabited = m_db.SelectTest("Persadr", "pid", CString(address)) ||
                               m_db.SelectTest("Firmen", "FId", CString(address + " AND FId <> " + company));
        if (!inhabited) {
            // Persadr is not in this list, because the address gets here only when the test found
            // no person living there.
            for (const char* table : {"Firmen", "Mitversicherte", "Kundeninfo"})
                m_db.Update(table, "id = 0", CString(address));
            m_db.Delete("Adressen", CString("id=" + std::to_string(id)));
        }
    }
    CResultset employers;
    if (const short code = m_db.Select("Arbeitgeber", "AgID", CString("FId=" + company), "", &employers);
        code != kResultOk)
        return readFailed("Arbeitgeber", code);
    std::vector<int> agIds;
    while (m_db.MoveNext(&employers))
        agIds.push_back(m_db.GetInt(&employers, "AgID", 0));
    m_db.CloseResult(&employers);
    for (const int agId : agIds) {
        // A NULL key is read as 0, and "AgId=0" would match the customers who have no employer.
        if (agId <= 0)
            continue;
        // The customers are released first, then the employer row goes, so no customer is left
        // naming a deleted employer.
        m_db.Update("Kunden", "AgId = 0", CString("AgId=" + std::to_string(agId)));
        m_db.Delete("Arbeitgeber", CString("AgID=" + std::to_string(agId)));
    }
    // The company's row goes last, after the rows that named it were reset or deleted.
    m_db.Delete("Firmen", CString("FId=" + company));
    const short code = action.Commit();
    // The names are handed over only after success; after a failure the caller's vector stays as
    // it was, since nobody was deleted or detached.
    if (keptContacts && code == kResultOk)
        *keptContacts = std::move(kept);
    return code;
}
