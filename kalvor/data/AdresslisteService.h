#pragma once
// CAdresslisteService: what the address list shows, read from the signed-in user's views, so that each
// user sees only the persons and companies he may read: every person with his own address and his
// company (Persadrview_, by surname), and the companies that no person refers to (Firmenrest_, by the
// first company name). A text is empty for NULL, a key 0.
//
// A read appends to the rows given. On a failed read nothing is appended, and *failedView (when given)
// names the view, since an empty list would look like an office without entries.
#include "kalvor/data/AppDatabase.h"

#include <string>
#include <vector>

// A company with its address.
struct SAdresslisteFirma {
    int fid = 0;       // 0: none (a person without company)
    int adresseId = 0; // the company's address
    std::string firma1{}, firma2{};
    std::string strasse{}, plz{}, ort{}, land{};
};

// A person with his own address (adresseId 0: none) and his company.
struct SAdresslistePerson {
    int pid = 0;
    int adresseId = 0;
    std::string vorname{}, nachname{}, namenszusatz{}, anrede{};
    std::string strasse{}, plz{}, ort{}, land{};
    SAdresslisteFirma firma{};
};

class CAdresslisteService {
public:
    explicit CAdresslisteService(CAppDatabase& db = theDatabase);

    short Personen(std::vector<SAdresslistePerson>& rows, std::string* failedView = nullptr);
    // The companies without contact persons.
    short Firmen(std::vector<SAdresslisteFirma>& rows, std::string* failedView = nullptr);

private:
    CAppDatabase& m_db;
};
