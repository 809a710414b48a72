#include "kalvor/data/PostausgangService.h"

#include "kalvor/data/AdressenService.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/data/SqlValues.h"

namespace {

// The columns with the captions of the window's fields, for the conflicts.
struct SKeyColumn {
    const char* name;
    int SPostausgang::*key;
    const char* caption;
};

constexpr SKeyColumn kKeys[] = {{"id", &SPostausgang::id, "Adresse"},
                                {"pid", &SPostausgang::pid, "Empfänger"},
                                {"fid", &SPostausgang::fid, "Empfänger (Firma)"},
                                {"wid", &SPostausgang::wid, "Wiedervorlage"}};

struct STextColumn {
    const char* name;
    std::string SPostausgang::*text;
    const char* caption;
};

constexpr STextColumn kTexts[] = {
    {"KundenNr", &SPostausgang::kundennr, "Kundennummer"},
    {"Stichwort", &SPostausgang::stichwort, "Stichwort"},
    {"Bemerkung", &SPostausgang::bemerkung, "Bemerkung"},
};

std::string WhereKey(int kdIn)
{
    return "KdIn=" + std::to_string(kdIn);
}

} // namespace

CPostausgangService::CPostausgangService(CAppDatabase& db) : m_db(db) {}

short CPostausgangService::Load(int kdIn, SPostausgang& entry, bool* found)
{
    *found = false;
    CResultset rows;
    const short code =
        Note(m_db.Select("Kundeninfo", "Ausgang,Stichwort,id,pid,fid,wid,Bemerkung,KundenNr", WhereKey(kdIn), "", &rows),
             "Kundeninfo");
    if (code != kResultOk)
        return code;
    const COleDateTime none = NullDate();
    while (m_db.MoveNext(&rows)) {
        for (const STextColumn& column : kTexts)
            entry.*column.text = m_db.GetString(&rows, column.name, "");
        for (const SKeyColumn& column : kKeys)
            entry.*column.key = static_cast<int>(m_db.GetLong(&rows, column.name, 0));
        entry.ausgang = m_db.GetDateTime(&rows, "Ausgang", none);
        *found = true;
    }
    return code;
}

short CPostausgangService::Insert(const SPostausgang& entry, int* kdIn, bool* addressGone, int kdId, bool* kundeGone)
{
    if (addressGone)
        *addressGone = false;
    if (kundeGone)
        *kundeGone = false;
    CSqlValues values;
    if (!entry.kundennr.empty())
        values.Text("KundenNr", entry.kundennr);
    for (const SKeyColumn& column : kKeys)
        if (entry.*column.key > 0)
            values.Int(column.name, entry.*column.key);
    for (const STextColumn& column : kTexts)
        if (column.text != &SPostausgang::kundennr && !(entry.*column.text).empty())
            values.Text(column.name, entry.*column.text);
    // A day alone is no letter.
    if (values.Empty())
        return kResultNoData;
    values.Date("Ausgang", &entry.ausgang);

    CDbAction action(m_db);
    // The customer is held until the entry is stored: a delete of him that came first leaves no entry
    // written for him afterwards, one that comes later waits and finds the entry made before it.
    if (kdId > 0) {
        SKundeLinks links;
        CKundenService kunden(m_db);
        if (const short code = kunden.LockLinks(kdId, &links); code != kResultOk) {
            if (code == kResultNoData) {
                if (kundeGone)
                    *kundeGone = true;
                action.Commit(); // nothing written, and nothing failed
            }
            return Note(code, "Kunden");
        }
    }
    // The address is held until the entry is stored: a delete of it that came first has taken it, and no
    // entry names it; one that comes later resets the new entry's link with the others.
    if (entry.id > 0) {
        if (const short code = CAdressenService(m_db).Lock(entry.id); code != kResultOk) {
            if (code == kResultNoData) {
                if (addressGone)
                    *addressGone = true;
                action.Commit(); // nothing written, and nothing failed
            }
            return Note(code, "Adressen");
        }
    }
    long key = -1;
    short code = Note(m_db.InsertGetId("Kundeninfo", values.ColumnList(), values.ValueList(), &key), "Kundeninfo");
    if (code == kResultOk)
        code = action.Commit();
    if (code == kResultOk)
        *kdIn = static_cast<int>(key);
    return code;
}

short CPostausgangService::Update(int kdIn, const SPostausgang& now, const SPostausgang* loaded,
                                  SEditConflicts* conflicts, bool* addressGone)
{
    if (addressGone)
        *addressGone = false;
    // A new address link holds the entry, then the address, in the order the address's delete takes them
    // (LockLinkedAddress): the address is not deleted before the link is stored, and one deleted already
    // gets no link; nothing is written then.
    CDbAction action(m_db);
    if (now.id > 0 && (!loaded || now.id != loaded->id)) {
        if (const short code = LockLinkedAddress(m_db, "Kundeninfo", WhereKey(kdIn), now.id, addressGone);
            code != kResultOk) {
            if (code == kResultNoData)
                action.Commit(); // nothing written, and nothing failed
            return Note(code, addressGone && *addressGone ? "Adressen" : "Kundeninfo");
        }
    }
    const short code = UpdateRow(kdIn, now, loaded, conflicts);
    if (code != kResultOk) {
        if (code == kResultNoData)
            action.Commit();
        return code;
    }
    return action.Commit();
}

short CPostausgangService::UpdateRow(int kdIn, const SPostausgang& now, const SPostausgang* loaded,
                                     SEditConflicts* conflicts)
{
    if (loaded) {
        CRowChange change("Kundeninfo", WhereKey(kdIn));
        for (const SKeyColumn& column : kKeys) {
            // None before and none now: the user left it alone, and the row keeps whichever "none" it
            // holds (0 from the insert, -1 from an update). Writing the other would be a change of his.
            if (now.*column.key <= 0 && (*loaded).*column.key <= 0)
                continue;
            // -1 is what an update stores for "none"; 0 is only the insert's default.
            change.Int(column.name, now.*column.key > 0 ? now.*column.key : -1, (*loaded).*column.key, column.caption);
        }
        for (const STextColumn& column : kTexts)
            change.Text(column.name, now.*column.text, (*loaded).*column.text, column.caption);
        change.Date("Ausgang", now.ausgang, loaded->ausgang, "Ausgangsdatum");
        if (change.Empty()) {
            // Nothing to write; whether the entry is still there is still the caller's question.
            return Note(m_db.SelectTest("Kundeninfo", "KdIn", WhereKey(kdIn)) ? kResultOk : kResultNoData, "Kundeninfo");
        }
        const short code = Note(change.Save(m_db, conflicts), "Kundeninfo");
        return code;
    }

    CSqlValues values;
    for (const SKeyColumn& column : kKeys)
        values.Int(column.name, now.*column.key > 0 ? now.*column.key : -1);
    for (const STextColumn& column : kTexts)
        values.Text(column.name, now.*column.text);
    values.Date("Ausgang", &now.ausgang);
    return Note(m_db.Update("Kundeninfo", values.SetList(), CString(WhereKey(kdIn))), "Kundeninfo");
}

short CPostausgangService::Delete(int kdIn)
{
    return m_db.Delete("Kundeninfo", CString(WhereKey(kdIn)));
}
