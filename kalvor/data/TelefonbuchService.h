#pragma once
// CTelefonbuchService: what the phone book shows, read from the signed-in user's views, so that each user
// sees only the persons and companies he may read: every person with his phone numbers and his
// company's (PersTelefon_), and the companies that no person refers to (Firmenrest_), each in the order
// the view gives. A text is empty for NULL, a key 0.
//
// A read appends to the rows given. On a failed read nothing is appended, and *failedView (when given)
// names the view, since an empty book would look like an office without entries.
#include "kalvor/data/AppDatabase.h"

#include <string>
#include <vector>

// A company with its numbers.
struct STelefonbuchFirma {
    int fid = 0; // 0: none (a person without company)
    std::string firma1{}, firma2{};
    std::string telefon{}, fax{}, email{};
};

// A person with his own numbers and his company.
struct STelefonbuchPerson {
    int pid = 0;
    std::string vorname{}, nachname{}, namenszusatz{};
    std::string telefonPriv{}, telefonGesch{}, fax{}, handy{}, email{};
    STelefonbuchFirma firma{};
};

class CTelefonbuchService {
public:
    explicit CTelefonbuchService(CAppDatabase& db = theDatabase);

    short Personen(std::vector<STelefonbuchPerson>& rows, std::string* failedView = nullptr);
    // The companies without contact persons.
    short Firmen(std::vector<STelefonbuchFirma>& rows, std::string* failedView = nullptr);

private:
    CAppDatabase& m_db;
};
