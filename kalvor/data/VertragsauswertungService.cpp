/*
 * Fills the evaluation list with one Select on the user's contract view and copies each record
 * into a plain row. The view's name comes from the global that SetUserViewNames fills, so that
 * call must come before Read. Failures are recorded through Note, the refusal without a view
 * included.
 */
#include "kalvor/data/VertragsauswertungService.h"

#include "kalvor/data/ReportService.h"
#include "kalvor/data/UserViewReads.h"

#include "dblib/SQLResultCodes.h"

short CVertragsauswertungService::Read(int fid, int iSpId, const COleDateTime& beginn, const COleDateTime& ende,
                                       std::vector<SVertragsauswertungZeile>* rows)
{
    // Emptied before anything can fail, so that a refused or failed read does not leave the
    // previous result in the list.
    rows->clear();
    const std::string view = g_strViewVertraege.Str();
    // With no view name to report, the refusal is noted under the contract table instead.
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
    // The columns are found once, not on every row.
    const int vornameCol = result.ColumnNumber("Vorname");
    const int nachnameCol = result.ColumnNumber("Nachname");
    const int anredeCol = result.ColumnNumber("Anrede");
    const int namenszusatzCol = result.ColumnNumber("Namenszusatz");
    const int kundennrCol = result.ColumnNumber("Kundennr");
    const int vertragsnummerCol = result.ColumnNumber("Vertragsnummer");
    const int produktCol = result.ColumnNumber("Produkt");
    const int firma1Col = result.ColumnNumber("Firma1");
    const int firma2Col = result.ColumnNumber("Firma2");
    const int pidCol = result.ColumnNumber("pid");
    const int idCol = result.ColumnNumber("id");
    while (m_db.MoveNext(&result)) {
        SVertragsauswertungZeile& row = rows->emplace_back();
        row.vorname = m_db.GetString(&result, vornameCol, "");
        row.nachname = m_db.GetString(&result, nachnameCol, "");
        row.anrede = m_db.GetString(&result, anredeCol, "");
        row.namenszusatz = m_db.GetString(&result, namenszusatzCol, "");
        row.kundennr = m_db.GetString(&result, kundennrCol, "");
        // Product and insurer reach the view through LEFT JOINs: a contract without them still
        // gets a row, with these texts empty.
        row.vertragsnummer = m_db.GetString(&result, vertragsnummerCol, "");
        row.produkt = m_db.GetString(&result, produktCol, "");
        row.firma1 = m_db.GetString(&result, firma1Col, "");
        row.firma2 = m_db.GetString(&result, firma2Col, "");
        row.pid = m_db.GetInt(&result, pidCol, 0);
        // The view takes this from Persadr.id, which refers to the person's address; it is not the
        // contract's key.
        row.id = m_db.GetInt(&result, idCol, 0);
    }
    return code;
}
