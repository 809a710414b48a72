/*
 * Reads the phone book's persons and companies from the user's views into plain structs. Both
 * methods hand ReadUserView a column list and a callback that turns one result row into one entry,
 * and both build the company part with FirmaOf. The view's code and the name of a failed view go
 * back to the caller unchanged.
 */
#include "kalvor/data/TelefonbuchService.h"

#include "kalvor/data/UserViewReads.h"

#include <utility>

namespace {

// The person view names its company's columns as the company view does.
STelefonbuchFirma FirmaOf(CAppDatabase& db, CResultset& rows)
{
    // Both column lists below must contain the six names read here; a field added to this function
    // has to be added to both.
    STelefonbuchFirma firma;
    firma.fid = db.GetInt(&rows, "FId", 0);
    firma.firma1 = db.GetString(&rows, "Firma1", "");
    firma.firma2 = db.GetString(&rows, "Firma2", "");
    firma.telefon = db.GetString(&rows, "FirmenTel", "");
    firma.fax = db.GetString(&rows, "FirmenFax", "");
    firma.email = db.GetString(&rows, "FirmenEmail", "");
    return firma;
}

} // namespace

CTelefonbuchService::CTelefonbuchService(CAppDatabase& db) : m_db(db) {}

short CTelefonbuchService::Personen(std::vector<STelefonbuchPerson>& rows, std::string* failedView)
{
    return ReadUserView(
        m_db, g_strPersTelefon,
        "Vorname, Nachname, Namenszusatz, TelefonPriv, TelefonGesch, Fax, eMail, Handy, pid, FId"
        ", FirmenTel, FirmenFax, FirmenEmail, Firma1, Firma2",
        "",
        [this, &rows](CResultset& result) {
            // Fields are read by name, so the order of the column list does not matter, but each
            // name read here must stand in it.
            STelefonbuchPerson person;
            person.pid = m_db.GetInt(&result, "pid", 0);
            person.vorname = m_db.GetString(&result, "Vorname", "");
            person.nachname = m_db.GetString(&result, "Nachname", "");
            person.namenszusatz = m_db.GetString(&result, "Namenszusatz", "");
            person.telefonPriv = m_db.GetString(&result, "TelefonPriv", "");
            person.telefonGesch = m_db.GetString(&result, "TelefonGesch", "");
            person.fax = m_db.GetString(&result, "Fax", "");
            person.handy = m_db.GetString(&result, "Handy", "");
            person.email = m_db.GetString(&result, "eMail", "");
            // A NULL FId becomes fid 0, the mark of a person without company.
            person.firma = FirmaOf(m_db, result);
            rows.push_back(std::move(person));
        },
        failedView);
}

short CTelefonbuchService::Firmen(std::vector<STelefonbuchFirma>& rows, std::string* failedView)
{
    // These rows are companies alone, so the entry is what FirmaOf returns, with no person around
    // it.
    return ReadUserView(
        m_db, g_strFirmenrest, "Firma1, Firma2, FirmenTel, FirmenFax, FirmenEmail, FId", "",
        [this, &rows](CResultset& result) { rows.push_back(FirmaOf(m_db, result)); }, failedView);
}
