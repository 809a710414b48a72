/*
 * Fills the address list from two user views. Both methods hand ReadUserView a view, a column
 * list, a sort order and a callback that turns the current row into a struct and appends it to the
 * caller's vector. The company part of both lists is built by one helper, so both column lists
 * must carry the same eight company columns. The code of ReadUserView is returned unchanged.
 */
#include "kalvor/data/AdresslisteService.h"

#include "kalvor/data/UserViewReads.h"

#include <utility>

namespace {

// The person view names its company's columns as the company view does.
SAdresslisteFirma FirmaOf(CAppDatabase& db, CResultset& rows)
{
    SAdresslisteFirma firma;
    firma.fid = db.GetInt(&rows, "FId", 0);
    firma.adresseId = db.GetInt(&rows, "FirmenId", 0);
    firma.firma1 = db.GetString(&rows, "Firma1", "");
    firma.firma2 = db.GetString(&rows, "Firma2", "");
    firma.strasse = db.GetString(&rows, "FirmenStr", "");
    firma.plz = db.GetString(&rows, "FirmenPlz", "");
    firma.ort = db.GetString(&rows, "FirmenOrt", "");
    firma.land = db.GetString(&rows, "FirmenLand", "");
    return firma;
}

} // namespace

CAdresslisteService::CAdresslisteService(CAppDatabase& db) : m_db(db) {}

short CAdresslisteService::Personen(std::vector<SAdresslistePerson>& rows, std::string* failedView)
{
    // The first string of names fills the person and the second his company; a column that the
    // callback reads has to be listed here too.
    return ReadUserView(
        m_db, g_strPersadrview,
        "Vorname, Nachname, Namenszusatz, Anrede, Strasse, Plz, Ort, Land, id, pid"
        ", Firma1, Firma2, FirmenStr, FirmenPlz, FirmenOrt, FirmenLand, FirmenId, FId",
        "Nachname ASC",
        [this, &rows](CResultset& result) {
            // Built anew for each row, so no value of the previous person can remain. Two address
            // keys meet here: id is the person's own address, FirmenId that of his company.
            SAdresslistePerson person;
            person.pid = m_db.GetInt(&result, "pid", 0);
            person.adresseId = m_db.GetInt(&result, "id", 0);
            person.vorname = m_db.GetString(&result, "Vorname", "");
            person.nachname = m_db.GetString(&result, "Nachname", "");
            person.namenszusatz = m_db.GetString(&result, "Namenszusatz", "");
            person.anrede = m_db.GetString(&result, "Anrede", "");
            person.strasse = m_db.GetString(&result, "Strasse", "");
            person.plz = m_db.GetString(&result, "Plz", "");
            person.ort = m_db.GetString(&result, "Ort", "");
            person.land = m_db.GetString(&result, "Land", "");
            person.firma = FirmaOf(m_db, result);
            rows.push_back(std::move(person));
        },
        failedView);
}

short CAdresslisteService::Firmen(std::vector<SAdresslisteFirma>& rows, std::string* failedView)
{
    return ReadUserView(
        m_db, g_strFirmenrest, "Firma1, Firma2, FirmenStr, FirmenPlz, FirmenOrt, FirmenLand, FirmenId, FId",
        "Firma1 ASC", [this, &rows](CResultset& result) { rows.push_back(FirmaOf(m_db, result)); }, failedView);
}
