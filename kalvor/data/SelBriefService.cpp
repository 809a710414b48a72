/*
 * Reads and writes the addressee records and the template rows of the letter database as text SQL
 * over one connection, open from constructor to destructor. Statements on existing addressee
 * records carry the condition from OwnRecords, and a new record gets the same owner in UID; the
 * template rows have no owner and are shared. Values become literals through Id or SqlLiteral
 * before they enter a statement. Result codes pass through Note together with the table, which is
 * what LastFailure later reports.
 */
#include "kalvor/data/SelBriefService.h"

#include "kalvor/data/AppDatabase.h"

#include "dblib/SqlText.h"

namespace {

constexpr const char* kSelection = "Sys_SelBrief";
constexpr const char* kRegister = "Sys_BriefVorlagen";

CSQLString Id(int value)
{
    return CSQLString(std::to_string(value));
}

} // namespace

// The user is read from theDatabase once, here, so a later login does not change whose records
// this object handles.
CSelBriefService::CSelBriefService() : CSelBriefService(theDatabase.GetUID()) {}

CSelBriefService::CSelBriefService(int owner) : m_owner(owner)
{
    // A constructor has no code to return, so the outcome of Connect is left to IsConnected.
    m_db.Connect(kDataSource, "admin", "");
}

CSQLString CSelBriefService::OwnRecords() const
{
    return "UID = " + Id(m_owner);
}

CSelBriefService::~CSelBriefService()
{
    m_db.Close();
}

bool CSelBriefService::IsConnected()
{
    return m_db.IsConnected();
}

short CSelBriefService::ClearSelection()
{
    return Note(m_db.Delete(kSelection, OwnRecords()), kSelection);
}

short CSelBriefService::WriteRecord(int* selId, const std::vector<SSelBriefWert>& values)
{
    std::vector<CSQLString> names, literals;
    for (const SSelBriefWert& value : values) {
        names.push_back(value.column);
        literals.push_back(value.isKey ? Id(value.key) : SqlLiteral(value.text));
    }
    if (*selId == 0) {
        CSQLString columnList, valueList;
        // Columns whose literal is NULL are dropped: pid 7 with an empty Fax leaves only pid and 7
        // in the lists.
        BuildValueLists(names, literals, kSkipNullValues, columnList, valueList);
        if (columnList.empty())
            return Note(kResultOk, kSelection);
        // UID joins only after the empty check; earlier, the list would never be empty and a
        // record without values would be inserted. For owner 42 the example ends as "pid, UID" and
        // "7, 42".
        columnList += ", UID";
        valueList += ", " + Id(m_owner);
        long newId = 0;
        const short code = Note(m_db.InsertGetId(kSelection, columnList, valueList, &newId), kSelection);
        if (Succeeded(code))
            *selId = static_cast<int>(newId);
        return code;
    }
    CSQLString setList;
    // Empty texts are skipped here too, so an update leaves the stored value of such a column
    // standing instead of clearing it.
    BuildAssignmentList(names, literals, kSkipNullValues, setList);
    if (setList.empty())
        return Note(kResultOk, kSelection);
    // The owner condition stays beside the key, so a SelId that belongs to another user matches no
    // row.
    return Note(m_db.Update(kSelection, setList, "SelId = " + Id(*selId) + " AND " + OwnRecords()), kSelection);
}

short CSelBriefService::ListVorlagen(std::vector<SBriefvorlage>* rows)
{
    CResultset result;
    const short code = Note(m_db.Select(kRegister, "BrId,Beschreibung,DatName,Path", "", "DatName ASC", &result), kRegister);
    if (!Succeeded(code))
        return code;
    while (result.MoveNext())
        rows->push_back({result.GetInt("BrId", 0), result.GetString("Beschreibung", ""),
                         result.GetString("DatName", ""), result.GetString("Path", "")});
    return code;
}

bool CSelBriefService::RegisterVorlage(const std::string& datName, const std::string& path)
{
    const CSQLString name = SqlLiteral(datName);
    const CSQLString folder = SqlLiteral(path);
    CResultset result;
    const short code =
        Note(m_db.Select(kRegister, "BrId", "DatName = " + name + " AND Path = " + folder, "", &result), kRegister);
    if (!Succeeded(code))
        return false;
    if (m_db.MoveNext(&result))
        return true;
    return Succeeded(Note(m_db.Insert(kRegister, "DatName, Path", name + ", " + folder), kRegister));
}

short CSelBriefService::GetVorlage(int brId, SBriefvorlage* row, bool* found)
{
    *found = false;
    // *found is already false at this point, so it also holds when the Select fails.
    CResultset result;
    const short code = Note(m_db.Select(kRegister, "DatName,Path,Beschreibung", "BrId=" + Id(brId), "", &result), kRegister);
    if (!Succeeded(code))
        return code;
    if (m_db.MoveNext(&result)) {
        *found = true;
        *row = {brId, m_db.GetString(&result, "Beschreibung", ""), m_db.GetString(&result, "DatName", ""),
                m_db.GetString(&result, "Path", "")};
    }
    m_db.CloseResult(&result);
    return code;
}

bool CSelBriefService::SaveVorlage(const std::string& datName, const std::string& path,
                                   const std::string& beschreibung, int* brId)
{
    const CSQLString name = SqlLiteral(datName);
    const CSQLString folder = SqlLiteral(path);
    const CSQLString text = SqlLiteral(beschreibung);
    // One update covers the row with the key and the rows of the same file: with *brId 5 and the
    // file also in row 9, both change. Only when neither condition matches does the code become
    // kResultNoData and a row is inserted.
    const short code = Note(m_db.Update(kRegister, "DatName = " + name + ", Path = " + folder + ", Beschreibung = " + text,
                                        "BrId = " + Id(*brId) + " OR (DatName = " + name + " AND Path = " + folder + ")"),
                            kRegister);
    if (code == kResultNoData) {
        long newId = 0;
        if (!Succeeded(Note(m_db.InsertGetId(kRegister, "DatName, Path, Beschreibung",
                                             name + ", " + folder + ", " + text, &newId),
                            kRegister)))
            return false;
        *brId = static_cast<int>(newId);
        return true;
    }
    // After an update *brId stays as it was passed, even when the row was found through its file.
    return Succeeded(code);
}

short CSelBriefService::DeleteVorlage(int brId)
{
    return Note(m_db.Delete(kRegister, "BrId = " + Id(brId)), kRegister);
}

short CSelBriefService::ReadIds(int* pid, int* id, int* fid)
{
    CResultset result;
    // Ascending SelId makes the single MoveNext below land on the user's record with the lowest
    // key.
    const short code = Note(m_db.Select(kSelection, "pid, id, fid", OwnRecords(), "SelId ASC", &result), kSelection);
    if (!Succeeded(code))
        return code;
    if (m_db.MoveNext(&result)) {
        *pid = m_db.GetInt(&result, "pid", 0);
        *id = m_db.GetInt(&result, "id", 0);
        *fid = m_db.GetInt(&result, "fid", 0);
    }
    m_db.CloseResult(&result);
    return code;
}

short CSelBriefService::ReadSelection(std::vector<std::vector<std::pair<std::string, std::string>>>* records)
{
    // This one list drives both the Select and the reading loop, so a column added here is fetched
    // and returned without another change, and the pairs of each record follow this order.
    static const char* const kColumns[] = {"SelId", "pid", "id", "fid", "Kdnr", "Versicherungsnr", "Anrede",
                                           "Vorname", "Nachname", "NaZuSatz", "Firma1", "Firma2", "Fax", "Tel",
                                           "Strasse", "Land", "Plz", "Ort", "Notiz", "STwort"};
    CSQLString columns;
    for (const char* column : kColumns)
        columns += (columns.empty() ? "" : ",") + std::string(column);
    CResultset result;
    const short code = Note(m_db.Select(kSelection, columns, OwnRecords(), "SelId ASC", &result), kSelection);
    if (!Succeeded(code))
        return code;
    while (m_db.MoveNext(&result)) {
        std::vector<std::pair<std::string, std::string>> record;
        for (const char* column : kColumns)
            record.emplace_back(column, m_db.GetString(&result, column, ""));
        records->push_back(std::move(record));
    }
    m_db.CloseResult(&result);
    return code;
}
