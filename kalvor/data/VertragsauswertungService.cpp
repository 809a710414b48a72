#include "kalvor/data/VertragsauswertungService.h"

#include "kalvor/data/ReportService.h"
#include "kalvor/data/UserViewReads.h"

#include "dblib/SQLResultCodes.h"

short CVertragsauswertungService::Read(int fid, int iSpId, const COleDateTime& beginn, const COleDateTime& ende,
                                       std::vector<SVertragsauswertungZeile>* rows)
{
    rows->clear();
    const std::string view = g_strViewVertraege.Str();
    if (view.empty())
        return Note(kResultRefused, "Vertragsdaten");
    CResultset result;
    const short code = Note(m_db.Select(view,
                                        "Vorname, Nachname,Anrede, Namenszusatz,Kundennr,Vertragsnummer,Produkt,Firma1, "
                                        "Firma2, pid, id",
                                        VertragsListeCondition(fid, iSpId, beginn, ende), "Nachname ASC", &result),
                            view);
    if (!Succeeded(code))
        return code;
    while (m_db.MoveNext(&result)) {
        SVertragsauswertungZeile& row = rows->emplace_back();
        row.vorname = m_db.GetString(&result, "Vorname", "");
        row.nachname = m_db.GetString(&result, "Nachname", "");
        row.anrede = m_db.GetString(&result, "Anrede", "");
        row.namenszusatz = m_db.GetString(&result, "Namenszusatz", "");
        row.kundennr = m_db.GetString(&result, "Kundennr", "");
        row.vertragsnummer = m_db.GetString(&result, "Vertragsnummer", "");
        row.produkt = m_db.GetString(&result, "Produkt", "");
        row.firma1 = m_db.GetString(&result, "Firma1", "");
        row.firma2 = m_db.GetString(&result, "Firma2", "");
        row.pid = m_db.GetInt(&result, "pid", 0);
        row.id = m_db.GetInt(&result, "id", 0);
    }
    return code;
}
