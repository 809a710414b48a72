#include "kalvor/data/KundenService.h"

#include "kalvor/data/ContractLineTables.h"
#include "kalvor/data/MitversicherteService.h"
#include "kalvor/data/VertragsdatenService.h"
#include "kalvor/data/SqlValues.h"

#include "dblib/SqlText.h"
#include "platform/TextFormat.h"

#include <algorithm>
#include <iterator>

namespace {

// Contracts per statement: a customer with many contracts still gives statements of a sensible length.
constexpr size_t kKeysPerStatement = 200;

// Each column with the caption of its field on the customer data page, for the user's message when another
// workstation changed it meanwhile.
struct STextColumn {
    const char* name;
    std::string SKunde::*text;
    const char* caption;
};

constexpr STextColumn kTexts[] = {
    {"Kundennr", &SKunde::kundennr, "Kundennummer"},
    {"Beruf", &SKunde::beruf, "Beruf"},
    {"Kontonr", &SKunde::kontonr, "Kontonr."},
    {"BLZ", &SKunde::blz, "BLZ"},
    {"Bank", &SKunde::bank, "Bank"},
    {"Kontonr2", &SKunde::kontonr2, "Kontonr. (zweites Konto)"},
    {"BLZ2", &SKunde::blz2, "BLZ (zweites Konto)"},
    {"Bank2", &SKunde::bank2, "Bank (zweites Konto)"},
    {"Geburtsdatum", &SKunde::geburtsdatum, "Geburtstag"},
    {"Familienstand", &SKunde::familienstand, "Familienstand"},
};

struct SIdColumn {
    const char* name;
    long SKunde::*id;
    const char* caption;
};

constexpr SIdColumn kIds[] = {
    {"Arbeitsverhaeltnis", &SKunde::arbeitsverhaeltnis, "Arbeitsverh\u00E4ltnis"},
    {"BeId", &SKunde::beId, "Betreuer"},
    {"StId", &SKunde::stId, "Kundenart"},
    {"NaID", &SKunde::naId, "Nationalit\u00E4t"},
};

std::string ByKdId(int kdId)
{
    return "Kdid=" + std::to_string(kdId);
}

} // namespace

CKundenService::CKundenService(CAppDatabase& db) : m_db(db) {}

short CKundenService::LoadKunde(int kdId, SKunde& kunde, bool* found, COleDateTime* geburtstag)
{
    *found = false;
    CResultset rows;
    const short code = Note(m_db.Select("Kunden",
                                        "pid,Kundennr,NaID,BeId,Arbeitsverhaeltnis,StId,Familienstand,Beruf,Geburtsdatum,"
                                        "Kontonr,BLZ,Bank,Kontonr2,BLZ2,Bank2",
                                        ByKdId(kdId), "", &rows),
                            "Kunden");
    if (code != kResultOk)
        return code;
    const COleDateTime none = NullDate();
    while (m_db.MoveNext(&rows)) {
        *found = true;
        kunde.pid = static_cast<int>(m_db.GetLong(&rows, "pid", 0));
        for (const STextColumn& column : kTexts)
            if (column.text != &SKunde::geburtsdatum)
                kunde.*column.text = m_db.GetString(&rows, column.name, "");
        for (const SIdColumn& column : kIds)
            kunde.*column.id = m_db.GetLong(&rows, column.name, 0);
        const COleDateTime day = m_db.GetDateTime(&rows, "Geburtsdatum", none);
        kunde.geburtsdatum = day.GetStatus() == COleDateTime::valid ? DateToStr(day).Str() : std::string();
        if (geburtstag)
            *geburtstag = day;
    }
    return code;
}

short CKundenService::NumberTaken(const std::string& number, int exceptKdId, bool* taken)
{
    *taken = false;
    std::string where = "Kundennr=" + SqlText(number);
    if (exceptKdId >= 1)
        where += " AND KdId <> " + std::to_string(exceptKdId);
    CResultset rows;
    const short code = m_db.Select("Kunden", "KdId", where, "", &rows);
    if (code == kResultOk)
        *taken = m_db.MoveNext(&rows);
    return code;
}

short CKundenService::InsertKunde(const SKunde& kunde, long* newId)
{
    CSqlValues values;
    values.Int("pid", kunde.pid);
    for (const STextColumn& column : kTexts)
        if (!(kunde.*column.text).empty())
            values.Text(column.name, kunde.*column.text);
    for (const SIdColumn& column : kIds)
        if (kunde.*column.id > 0)
            values.Int(column.name, kunde.*column.id);
    long key = -1;
    const short code = Note(m_db.InsertGetId("Kunden", values.ColumnList(), values.ValueList(), &key), "Kunden");
    if (code == kResultOk)
        *newId = key;
    return code;
}

short CKundenService::UpdateKunde(int kdId, const SKunde& now, const SKunde* loaded, SEditConflicts* conflicts)
{
    if (!loaded) {
        // Nothing read to compare with: every column as the window shows it.
        CSqlValues values;
        values.Int("pid", now.pid);
        for (const STextColumn& column : kTexts)
            values.Text(column.name, now.*column.text);
        for (const SIdColumn& column : kIds)
            values.Int(column.name, now.*column.id);
        return Note(m_db.Update("Kunden", values.SetList(), ByKdId(kdId)), "Kunden");
    }
    CRowChange change("Kunden", ByKdId(kdId));
    change.Int("pid", now.pid, loaded->pid, "Person");
    for (const STextColumn& column : kTexts) {
        if (column.text == &SKunde::geburtsdatum)
            change.Date(column.name, ParseDateTime(CString(now.geburtsdatum)), ParseDateTime(CString(loaded->geburtsdatum)),
                        column.caption);
        else
            change.Text(column.name, now.*column.text, loaded->*column.text, column.caption);
    }
    for (const SIdColumn& column : kIds)
        change.Int(column.name, now.*column.id, loaded->*column.id, column.caption);
    if (change.Empty()) {
        // Nothing to write; a customer deleted meanwhile is still told apart, as by a write.
        bool exists = false;
        const short code = Exists(kdId, &exists);
        return Note(code == kResultOk && !exists ? kResultNoData : code, "Kunden");
    }
    const short code = Note(change.Save(m_db, conflicts), "Kunden");
    return code;
}

short CKundenService::LinkAngehoerige(int kdId, int anId, int loadedAnId, SEditConflicts* conflicts)
{
    CRowChange change("Kunden", ByKdId(kdId));
    // NULL reads as 0: a customer without relatives row, as is a link below 1.
    change.Int("AnId", anId > 0 ? anId : 0, loadedAnId > 0 ? loadedAnId : 0, "Angeh\u00F6rige");
    return change.Save(m_db, conflicts);
}

short CKundenService::LockLinks(int kdId, SKundeLinks* links)
{
    Note(kResultOk, "Kunden");
    if (const short code = LockRow(m_db, "Kunden", ByKdId(kdId)); code != kResultOk)
        return code; // shown by the wrapper, unless it is 100
    bool found = false;
    const short code = LoadLinks(kdId, links, &found);
    if (code == kResultOk && !found)
        return Note(kResultNoData, "Kunden"); // the rights layer hides him
    return code;
}

short CKundenService::DeleteKunde(int kdId, CString* unreadTable)
{
    if (kdId < 1)
        return kResultOk;
    const std::string customer = "kdid=" + std::to_string(kdId);

    // Reads and writes in one transaction, behind the locks the saves of what goes take: the customer's
    // (his pages, a new resubmission or contract), then each contract's (its line rows and co-insured
    // persons). A save that holds one of them ends before anything of his is read here, and what it
    // stored goes with him; a save that comes later finds him or his contract gone and writes nothing.
    CDbAction action(m_db);
    SKundeLinks links;
    short code = LockLinks(kdId, &links);
    if (code != kResultOk && code != kResultNoData) {
        // A failed lock has been shown by its wrapper; a failed read not.
        if (LastFailure().code != kResultOk)
            *unreadTable = "Kunden";
        return code;
    }
    CResultset kunde;
    if ((code = m_db.Select("Kunden", "Kundennr", customer, "", &kunde)) != kResultOk) {
        *unreadTable = "Kunden";
        return code;
    }
    std::string kundennr;
    while (m_db.MoveNext(&kunde))
        kundennr = m_db.GetString(&kunde, 1, "");
    // Relatives rows are counted from 1; 0 or NULL means the customer has none.
    if (links.anId > 0 && !DoneOrNoRow(code = m_db.Delete("Angehoerige", "AnId=" + std::to_string(links.anId))))
        return code;

    CResultset contracts;
    if ((code = m_db.Select("Vertragsdaten", "VtId", customer, "", &contracts)) != kResultOk) {
        *unreadTable = "Vertragsdaten";
        return code;
    }
    std::vector<long> keys;
    while (m_db.MoveNext(&contracts))
        keys.push_back(m_db.GetLong(&contracts, 1, 0));
    for (const long vtId : keys) {
        // 100: deleted meanwhile, with its rows.
        if (code = CVertragsdatenService(m_db).Lock(static_cast<int>(vtId)); !DoneOrNoRow(code))
            return code;
    }
    // The co-insured persons of the contracts go first, with those of their person and address rows that
    // nobody else uses; the rows themselves would otherwise go with the line tables below and leave the
    // persons behind.
    for (const long vtId : keys) {
        std::string failedTable;
        if ((code = CMitversicherteService(m_db).DeleteOfContract(static_cast<int>(vtId), &failedTable)) != kResultOk) {
            *unreadTable = failedTable;
            return code;
        }
    }
    const std::vector<std::string> lineConditions = KeyInConditions("iVtId", keys, kKeysPerStatement);
    const std::vector<std::string> contractConditions = KeyInConditions("VtId", keys, kKeysPerStatement);
    for (size_t i = 0; i < lineConditions.size(); ++i) {
        for (const SContractLineTable& line : kContractLineTables)
            if (!DoneOrNoRow(code = m_db.Delete(line.table, lineConditions[i])))
                return code;
        if (!DoneOrNoRow(code = m_db.Delete("Vertragsdaten", contractConditions[i])))
            return code;
    }

    // Resubmissions find their customer by number. Without a number there is nothing of his to find:
    // the condition "KdId = NULL" would become "KdId IS NULL" and take every resubmission that belongs
    // to no customer.
    if (!kundennr.empty() && !DoneOrNoRow(code = m_db.Delete("Wiedervorlagen", "KdId=" + SqlText(kundennr))))
        return code;
    if (!DoneOrNoRow(code = m_db.Delete("Kunden", customer)))
        return code;
    return action.Commit();
}

size_t CKundenListe::size() const
{
    return static_cast<size_t>(std::max(m_rows.GetRecordCount(), 0));
}

SKundeEintrag CKundenListe::operator[](size_t i) const
{
    SKundeEintrag entry;
    if (!m_rows.MoveTo(static_cast<int>(i) + 1))
        return entry;
    entry.kdId = m_rows.GetLong(1, 0);
    // A NULL name is empty.
    const auto text = [this](int column) {
        const auto* chars = static_cast<const char*>(m_rows.GetValuePtr(column));
        return chars ? std::string_view(chars, static_cast<size_t>(m_rows.GetValueSize(column))) : std::string_view();
    };
    entry.vorname = text(2);
    entry.nachname = text(3);
    return entry;
}

short CKundenService::ListKunden(CKundenListe* list)
{
    list->m_rows.Clear();
    // One joined read instead of one read per customer: the customers with a person, with his names.
    return m_db.Select("Kunden INNER JOIN Persadr ON Kunden.pid = Persadr.pid",
                       "Kunden.KdId, Persadr.Vorname, Persadr.Nachname", "Kunden.pid>0", "Kunden.KdId",
                       &list->m_rows);
}

short CKundenService::ReadKundenHorizont(long long* horizon)
{
    CResultset rows;
    const short code = m_db.Select("Sys_KundenHorizont", "Stand", "", "", &rows);
    if (code != kResultOk)
        return code;
    if (!m_db.MoveNext(&rows))
        return kResultNoData;
    *horizon = static_cast<long long>(m_db.GetDouble(&rows, 1, 0));
    return code;
}

short CKundenService::ListKundenChanges(long long since, std::vector<long>* changed, CKundenListe* list,
                                        const std::vector<long>& also)
{
    changed->clear();
    list->m_rows.Clear();
    const std::string marks = "Stand >= " + std::to_string(since);
    CResultset keys;
    short code = m_db.Select("Sys_KundenAenderungen", "KdId", marks, "KdId", &keys);
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&keys))
        if (const long kdId = m_db.GetLong(&keys, 1, 0); changed->empty() || changed->back() != kdId)
            changed->push_back(kdId);
    std::string alsoKeys;
    for (const long kdId : also) {
        alsoKeys += (alsoKeys.empty() ? "" : ",") + std::to_string(kdId);
        if (!std::binary_search(changed->begin(), changed->end(), kdId))
            changed->insert(std::lower_bound(changed->begin(), changed->end(), kdId), kdId);
    }
    if (changed->empty())
        return kResultOk;
    // The customers of those marks as ListKunden reads them. Few keys are named: a server plans the join
    // of two long tables by their indexes then, whatever it knows of them. Many are read by their marks;
    // one made after the keys were read may come then too, and counts as changed.
    std::string which;
    if (changed->size() <= kKeysPerStatement) {
        which = KeyInConditions("Kunden.KdId", *changed, kKeysPerStatement).front();
    } else {
        which = "Kunden.KdId IN (SELECT KdId FROM Sys_KundenAenderungen WHERE " + marks + ")";
        if (!alsoKeys.empty())
            which = "(" + which + " OR Kunden.KdId IN (" + alsoKeys + "))";
    }
    code = m_db.Select("Kunden INNER JOIN Persadr ON Kunden.pid = Persadr.pid",
                       "Kunden.KdId, Persadr.Vorname, Persadr.Nachname", "Kunden.pid>0 AND " + which,
                       "Kunden.KdId", &list->m_rows);
    if (code != kResultOk)
        return code;
    for (size_t i = 0; i < list->size(); ++i)
        if (const long kdId = (*list)[i].kdId; !std::binary_search(changed->begin(), changed->end(), kdId))
            changed->insert(std::lower_bound(changed->begin(), changed->end(), kdId), kdId);
    return code;
}

short CKundenService::ListKundenKeys(std::vector<long>* keys)
{
    keys->clear();
    CResultset rows;
    const short code = m_db.Select("Kunden INNER JOIN Persadr ON Kunden.pid = Persadr.pid", "Kunden.KdId",
                                   "Kunden.pid>0", "Kunden.KdId", &rows);
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&rows))
        keys->push_back(m_db.GetLong(&rows, 1, 0));
    return code;
}

bool CKundenService::ListKundenlisteChanges(SKundenlisteStand* stand, size_t most, SKundenlisteChanges* changes)
{
    if (stand->horizon < 0)
        return false;
    long long horizon = -1;
    if (ReadKundenHorizont(&horizon) != kResultOk)
        return false;
    // Customers the user may now read or no longer read leave no change mark: their keys differ between
    // the list and the customers he reads now. Reading all keys costs time with every customer, so it is
    // done only when record rights filter his reads. The rights layer settles that at the login: a table
    // put under watch later does not filter this session's reads either, so no change is missed.
    const bool rights = ReadsKundenByRecordRights();
    std::vector<long> differing;
    if (rights) {
        std::vector<long> readable;
        // Without the keys kept since the last read the list is read whole once.
        if (!stand->kept || ListKundenKeys(&readable) != kResultOk)
            return false;
        std::set_symmetric_difference(stand->shown.begin(), stand->shown.end(), readable.begin(), readable.end(),
                                      std::back_inserter(differing));
    }
    if (differing.size() > most ||
        ListKundenChanges(stand->horizon, &changes->changed, &changes->rows, differing) != kResultOk ||
        changes->changed.size() > most)
        return false;
    stand->horizon = horizon;
    std::vector<long> read;  // ascending, as ListKundenChanges reads them
    for (size_t i = 0; i < changes->rows.size(); ++i)
        read.push_back(changes->rows[i].kdId);
    changes->gone.clear();
    std::set_difference(changes->changed.begin(), changes->changed.end(), read.begin(), read.end(),
                        std::back_inserter(changes->gone));
    if (!rights) {
        stand->shown.clear();
        stand->kept = false;
        return true;
    }
    std::vector<long> kept;
    std::set_difference(stand->shown.begin(), stand->shown.end(), changes->changed.begin(), changes->changed.end(),
                        std::back_inserter(kept));
    stand->shown.clear();
    std::merge(kept.begin(), kept.end(), read.begin(), read.end(), std::back_inserter(stand->shown));
    return true;
}

bool CKundenService::ReadsKundenByRecordRights() const
{
    return m_db.AppliesRecordRights("Kunden") || m_db.AppliesRecordRights("Persadr");
}

short CKundenService::LoadLinks(int kdId, SKundeLinks* links, bool* found)
{
    *found = false;
    CResultset kunde;
    const short code = Note(m_db.Select("Kunden", "AgId, AnId,pid", "kdid =" + std::to_string(kdId), "", &kunde), "Kunden");
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&kunde)) {
        *found = true;
        links->agId = static_cast<int>(m_db.GetLong(&kunde, 1, -1));
        links->anId = static_cast<int>(m_db.GetLong(&kunde, 2, -1));
        links->pid = static_cast<int>(m_db.GetLong(&kunde, 3, -1));
        break;
    }
    return code;
}

short CKundenService::LoadKundennr(int kdId, CString* number, bool* found)
{
    *number = CString();
    if (found)
        *found = false;
    CResultset rows;
    const short code = Note(m_db.Select("Kunden", "Kundennr", "kdid=" + std::to_string(kdId), "", &rows), "Kunden");
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&rows)) {
        *number = CString(m_db.GetString(&rows, 1, ""));
        if (found)
            *found = true;
    }
    return code;
}

short CKundenService::LoadKundennrOfPerson(int pid, CString* number)
{
    *number = CString();
    CResultset rows;
    const short code = m_db.Select("Kunden", "Kundennr", "pid=" + std::to_string(pid), "", &rows);
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&rows))
        *number = CString(m_db.GetString(&rows, "Kundennr", ""));
    return code;
}

short CKundenService::Exists(int kdId, bool* exists)
{
    CString number;
    return LoadKundennr(kdId, &number, exists);
}

short CKundenService::KundenOfPerson(int pid, std::vector<int>* kdIds)
{
    kdIds->clear();
    CResultset rows;
    const short code = Note(m_db.Select("Kunden", "KdId", "pid=" + std::to_string(pid), "", &rows), "Kunden");
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&rows))
        if (const int kdId = m_db.GetInt(&rows, "KdId", 0); kdId > 0)
            kdIds->push_back(kdId);
    return code;
}
