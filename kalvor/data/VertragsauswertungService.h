#pragma once
// CVertragsauswertungService: the contracts of the evaluation list, read from the signed-in user's
// contract view (g_strViewVertraege) under the contract list's condition (VertragsListeCondition), so that
// the screen shows what the printed list holds. Rows come ordered by surname; NULL texts are empty.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/DataFailure.h"

#include "platform/OleDateTime.h"

#include <string>
#include <vector>

struct SVertragsauswertungZeile {
    std::string kundennr, anrede, nachname, vorname, namenszusatz, vertragsnummer, produkt, firma1, firma2;
    int pid = 0;
    int id = 0; // the address
};

class CVertragsauswertungService : public CDataFailureRecord {
public:
    explicit CVertragsauswertungService(CAppDatabase& db = theDatabase) : m_db(db) {}

    // The contracts of insurer fid and product iSpId (each when 1 or more) beginning on or after beginn
    // and ending on or after ende (unless 01.01.1910 and 01.01.2100). The Select's code; LastFailure
    // names the view. Without a signed-in user (no view) nothing is read: kResultRefused.
    short Read(int fid, int iSpId, const COleDateTime& beginn, const COleDateTime& ende,
               std::vector<SVertragsauswertungZeile>* rows);

private:
    CAppDatabase& m_db;
};
