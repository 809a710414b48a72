#include "kalvor/data/SelBriefService.h"

#include "dblib/SqlText.h"

namespace {

constexpr const char* kSelection = "Sys_SelBrief";
constexpr const char* kRegister = "Sys_BriefVorlagen";

CSQLString Id(int value)
{
    return CSQLString(std::to_string(value));
}

} // namespace

CSelBriefService::CSelBriefService()
{
    m_db.Connect(kDataSource, "admin", "");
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
    return m_db.Delete(kSelection, "");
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
        BuildValueLists(names, literals, kSkipNullValues, columnList, valueList);
        if (columnList.empty())
            return kResultOk;
        long newId = 0;
        const short code = m_db.InsertGetId(kSelection, columnList, valueList, &newId);
        if (Succeeded(code))
            *selId = static_cast<int>(newId);
        return code;
    }
    CSQLString setList;
    BuildAssignmentList(names, literals, kSkipNullValues, setList);
    if (setList.empty())
        return kResultOk;
    return m_db.Update(kSelection, setList, "SelId = " + Id(*selId));
}

short CSelBriefService::ListVorlagen(std::vector<SBriefvorlage>* rows)
{
    CResultset result;
    const short code = m_db.Select(kRegister, "BrId,Beschreibung,DatName,Path", "", "DatName ASC", &result);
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
    const short code = m_db.Select(kRegister, "BrId", "DatName = " + name + " AND Path = " + folder, "", &result);
    if (!Succeeded(code))
        return false;
    if (m_db.MoveNext(&result))
        return true;
    return Succeeded(m_db.Insert(kRegister, "DatName, Path", name + ", " + folder));
}

bool CSelBriefService::DeleteAllVorlagen()
{
    CResultset result;
    if (!Succeeded(m_db.Select(kRegister, "BrId", "", "", &result)))
        return false;
    std::vector<int> keys;
    while (m_db.MoveNext(&result))
        keys.push_back(m_db.GetInt(&result, "BrId", 0));
    m_db.CloseResult(&result);
    bool all = true;
    for (int key : keys) {
        const short code = m_db.Delete(kRegister, "BrId=" + Id(key));
        all = all && (Succeeded(code) || code == kResultNoData);
    }
    return all;
}
