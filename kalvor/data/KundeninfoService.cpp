/*
 * Lists the rows of Kundeninfo with the names of the company and person each one points to, and
 * deletes single rows by key. A listing first reads the entries and collects the distinct company
 * and person ids, then fetches the names from Firmen and Persadr in blocks, and last joins them to
 * the entries in memory. Only a failure of the first select reaches the caller as a code.
 */
#include "kalvor/data/KundeninfoService.h"

#include "kalvor/data/SqlValues.h"

#include "dblib/SqlText.h"

#include <map>
#include <set>
#include <utility>

namespace {

// Keys per IN list of a look-up.
constexpr size_t kKeysPerSelect = 500;

// The rows of table with these keys, one select per block of keys; read(row) takes each row. A failed
// select leaves its rows out.
template <class Read>
void SelectByKeys(CAppDatabase& db, const char* table, const char* columns, const char* keyColumn,
                  const std::set<long>& keys, const Read& read)
{
    // The set hands over its keys ascending and without repeats, so a company named by forty
    // entries is asked for once, and 1200 different ids make three selects of 500, 500 and 200
    // keys.
    for (const std::string& condition :
         KeyInConditions(keyColumn, std::vector<long>(keys.begin(), keys.end()), kKeysPerSelect)) {
        CResultset rows;
        if (db.Select(table, columns, condition, "", &rows) != kResultOk)
            continue;
        while (db.MoveNext(&rows))
            read(rows);
    }
}

} // namespace

CKundeninfoService::CKundeninfoService(CAppDatabase& db) : m_db(db) {}

short CKundeninfoService::ListEntries(const std::string* kundennr, std::vector<SKundeninfoZeile>* list)
{
    // Cleared before the select, so that a failed read leaves an empty list and not the rows of an
    // earlier call.
    list->clear();
    // A null pointer leaves the condition empty, which selects every entry; a pointer to an empty
    // text still filters on KundenNr.
    const std::string where = kundennr ? "KundenNr=" + SqlText(*kundennr) : std::string();
    CResultset rows;
    const short code = m_db.Select("Kundeninfo", "Ausgang,Stichwort,id,pid,fid,wid,Bemerkung,KdIn", where, "", &rows);
    if (code != kResultOk)
        return code;
    const COleDateTime none = NullDate();
    // Runs parallel to list: links[i] holds the ids of (*list)[i]. Both must grow by one for each
    // row read, also for a row without company or person, or the names end up at the wrong
    // entries.
    std::vector<std::pair<long, long>> links; // fid, pid of each entry
    std::set<long> companies, persons;
    // The columns are found once, not on every row.
    const int kdInCol = rows.ColumnNumber("KdIn");
    const int ausgangCol = rows.ColumnNumber("Ausgang");
    const int stichwortCol = rows.ColumnNumber("Stichwort");
    const int bemerkungCol = rows.ColumnNumber("Bemerkung");
    const int fidCol = rows.ColumnNumber("fid");
    const int pidCol = rows.ColumnNumber("pid");
    while (m_db.MoveNext(&rows)) {
        SKundeninfoZeile line;
        line.kdIn = m_db.GetLong(&rows, kdInCol, 0);
        line.ausgang = m_db.GetDateTime(&rows, ausgangCol, none);
        line.stichwort = m_db.GetString(&rows, stichwortCol, "");
        line.bemerkung = m_db.GetString(&rows, bemerkungCol, "");
        const long fid = m_db.GetLong(&rows, fidCol, 0);
        const long pid = m_db.GetLong(&rows, pidCol, 0);
        if (fid > 0)
            companies.insert(fid);
        if (pid > 0)
            persons.insert(pid);
        links.emplace_back(fid, pid);
        list->push_back(std::move(line));
    }

    // Keyed by id because the look-up asks for no order and may bring fewer rows than ids.
    std::map<long, std::string> firma;
    SelectByKeys(m_db, "Firmen", "FId,Firma1", "FId", companies, [&](CResultset& row) {
        firma[m_db.GetLong(&row, "FId", 0)] = m_db.GetString(&row, "Firma1", "");
    });
    std::map<long, std::pair<std::string, std::string>> person; // Nachname, Namenszusatz
    SelectByKeys(m_db, "Persadr", "pid,Nachname,Namenszusatz", "pid", persons, [&](CResultset& row) {
        person[m_db.GetLong(&row, "pid", 0)] = {m_db.GetString(&row, "Nachname", ""),
                                                m_db.GetString(&row, "Namenszusatz", "")};
    });
    for (std::size_t i = 0; i < list->size(); ++i) {
        const auto [fid, pid] = links[i];
        if (const auto found = firma.find(fid); fid > 0 && found != firma.end())
            (*list)[i].firma = found->second;
        if (const auto found = person.find(pid); pid > 0 && found != person.end()) {
            (*list)[i].nachname = found->second.first;
            (*list)[i].namenszusatz = found->second.second;
        }
    }
    return code;
}

short CKundeninfoService::DeleteEntry(int kdIn)
{
    return m_db.Delete("Kundeninfo", "KdIn=" + std::to_string(kdIn));
}
