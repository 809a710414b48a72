#include "kalvor/documents/SelBrief.h"

#include "kalvor/data/AppDatabase.h"

#include "dblib/SqlText.h"
#include "platform/TextFormat.h"

#include <vector>

namespace {

CSQLString Id(int value)
{
    return CSQLString(IntToStr(value));
}

} // namespace

CSelBrief::CSelBrief(QWidget*)
{
    m_db.Connect(kDataSource, "admin", "");
}

CSelBrief::~CSelBrief()
{
    m_db.Close();
}

bool CSelBrief::IsConnected()
{
    return m_db.IsConnected();
}

short CSelBrief::ClearSelection()
{
    return m_db.Delete("Sys_SelBrief", "");
}

short CSelBrief::FillRecord()
{
    SelId = 0;
    short code = kResultOk;
    if (pid >= 1 && !Succeeded(code = WritePerson()))
        return code;
    if (fid >= 1 && !Succeeded(code = WriteFirma()))
        return code;
    // The parts before may have found the address.
    if (id >= 1 && !Succeeded(code = WriteAdresse()))
        return code;
    if ((!Kdnr.IsEmpty() || !Versicherungsnr.IsEmpty()) && !Succeeded(code = WriteKundennummer()))
        return code;
    if ((!Notiz.IsEmpty() || !STwort.IsEmpty()) && !Succeeded(code = WriteNotiz()))
        return code;
    return kResultOk;
}

short CSelBrief::WriteColumns(const std::vector<CSQLString>& names, const std::vector<CSQLString>& values)
{
    if (SelId == 0) {
        CSQLString columns, literals;
        BuildValueLists(names, values, kSkipNullValues, columns, literals);
        if (columns.empty())
            return kResultOk;
        long newId = 0;
        const short code = m_db.InsertGetId("Sys_SelBrief", columns, literals, &newId);
        if (Succeeded(code))
            SelId = static_cast<int>(newId);
        return code;
    }
    CSQLString setList;
    BuildAssignmentList(names, values, kSkipNullValues, setList);
    if (setList.empty())
        return kResultOk;
    return m_db.Update("Sys_SelBrief", setList, "SelId = " + Id(SelId));
}

short CSelBrief::WritePerson()
{
    CResultset result;
    short code = theDatabase.Select("Kunden", "Kundennr", "pid=" + Id(pid), "", &result);
    if (!Succeeded(code))
        return code;
    CSQLString kundennr;
    while (theDatabase.MoveNext(&result))
        kundennr = theDatabase.GetString(&result, "Kundennr", "");
    theDatabase.CloseResult(&result);

    code = theDatabase.Select("Persadr", "Anrede,Vorname,Nachname,Namenszusatz,id", "pid=" + Id(pid), "", &result);
    if (!Succeeded(code))
        return code;
    CSQLString anrede, vorname, nachname, namenszusatz;
    int adresseId = 0;
    while (theDatabase.MoveNext(&result)) {
        anrede = theDatabase.GetString(&result, "Anrede", "");
        vorname = theDatabase.GetString(&result, "Vorname", "");
        nachname = theDatabase.GetString(&result, "Nachname", "");
        namenszusatz = theDatabase.GetString(&result, "Namenszusatz", "");
        adresseId = theDatabase.GetInt(&result, "id", 0);
    }
    theDatabase.CloseResult(&result);
    // An address the caller chose (a contact person's letter to his company's address) stays; only
    // without one does the person's own address serve.
    if (id < 1)
        id = adresseId;

    return WriteColumns({"pid", "Kdnr", "Anrede", "Vorname", "Nachname", "NaZuSatz"},
                        {Id(pid), SqlLiteral(kundennr), SqlLiteral(anrede), SqlLiteral(vorname), SqlLiteral(nachname),
                         SqlLiteral(namenszusatz)});
}

short CSelBrief::WriteFirma()
{
    CResultset result;
    const short code = theDatabase.Select("Firmen", "Firma1,Firma2,id, Telefon,Fax", "FId=" + Id(fid), "", &result);
    if (!Succeeded(code))
        return code;
    CSQLString firma1, firma2, telefon, fax;
    while (theDatabase.MoveNext(&result)) {
        firma1 = theDatabase.GetString(&result, "Firma1", "");
        firma2 = theDatabase.GetString(&result, "Firma2", "");
        telefon = theDatabase.GetString(&result, "Telefon", "");
        fax = theDatabase.GetString(&result, "Fax", "");
        if (id < 1)
            id = theDatabase.GetInt(&result, "id", 0);
    }
    theDatabase.CloseResult(&result);

    std::vector<CSQLString> names = {"Firma1", "Firma2", "Tel", "Fax"};
    std::vector<CSQLString> values = {SqlLiteral(firma1), SqlLiteral(firma2), SqlLiteral(telefon), SqlLiteral(fax)};
    if (SelId == 0) {
        names.insert(names.begin(), "fid");
        values.insert(values.begin(), Id(fid));
        if (id >= 1) {
            names.push_back("id");
            values.push_back(Id(id));
        }
    } else {
        names.insert(names.end(), {"id", "fid"});
        values.insert(values.end(), {Id(id), Id(fid)});
    }
    return WriteColumns(names, values);
}

short CSelBrief::WriteAdresse()
{
    CResultset result;
    const short code = theDatabase.Select("Adressen", "Strasse,Land,Plz,Ort", "id=" + Id(id), "", &result);
    if (!Succeeded(code))
        return code;
    CSQLString strasse, land, plz, ort;
    while (theDatabase.MoveNext(&result)) {
        strasse = theDatabase.GetString(&result, "Strasse", "");
        land = theDatabase.GetString(&result, "Land", "");
        plz = theDatabase.GetString(&result, "Plz", "");
        ort = theDatabase.GetString(&result, "Ort", "");
    }
    theDatabase.CloseResult(&result);
    return WriteColumns({"id", "Strasse", "Land", "Plz", "Ort"},
                        {Id(id), SqlLiteral(strasse), SqlLiteral(land), SqlLiteral(plz), SqlLiteral(ort)});
}

short CSelBrief::WriteKundennummer()
{
    return WriteColumns({"Kdnr", "Versicherungsnr"}, {SqlLiteral(Kdnr), SqlLiteral(Versicherungsnr)});
}

short CSelBrief::WriteNotiz()
{
    // A note belongs to an addressee: without a record it is not stored.
    if (SelId == 0)
        return kResultOk;
    return WriteColumns({"Notiz", "STwort"}, {SqlLiteral(Notiz), SqlLiteral(STwort)});
}

short CSelBrief::ListVorlagen(CResultset* result)
{
    return m_db.Select("Sys_BriefVorlagen", "BrId,Beschreibung,DatName,Path", "", "DatName ASC", result);
}

bool CSelBrief::RegisterVorlage(const CString& datName, const CString& path)
{
    const CSQLString name = SqlLiteral(CSQLString(datName));
    const CSQLString folder = SqlLiteral(CSQLString(path));
    CResultset result;
    const short code = m_db.Select("Sys_BriefVorlagen", "BrId", "DatName = " + name + " AND Path = " + folder, "",
                                   &result);
    if (!Succeeded(code))
        return false;
    if (m_db.MoveNext(&result))
        return true;
    return Succeeded(m_db.Insert("Sys_BriefVorlagen", "DatName, Path", name + ", " + folder));
}

bool CSelBrief::DeleteAllVorlagen()
{
    CResultset result;
    if (!Succeeded(m_db.Select("Sys_BriefVorlagen", "BrId", "", "", &result)))
        return false;
    std::vector<int> keys;
    while (m_db.MoveNext(&result))
        keys.push_back(m_db.GetInt(&result, "BrId", 0));
    m_db.CloseResult(&result);
    bool all = true;
    for (int key : keys) {
        const short code = m_db.Delete("Sys_BriefVorlagen", "BrId=" + Id(key));
        all = all && (Succeeded(code) || code == kResultNoData);
    }
    return all;
}
