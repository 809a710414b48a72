#pragma once
// CWaehrungService: the currencies with their rate to the euro (table Waehrung: name Waehrung, rate
// Faktor, a second factor Faktor2 that is written as 0 and never read). The office keeps them in a list of
// its own; no other row refers to them. A currency is addressed by its name, which is its identity: a new
// one needs a name that no currency bears yet, compared without regard to case, and a call with an empty
// name touches nothing (as a condition the empty name would be NULL and match every nameless row). The
// counter key WaId is only there for the field copy.
//
// Rates are written with six decimals, as their field takes them. Reads go through the rights layer's
// Select; every write runs in one CDbAction through the reporting wrappers of the program's database, so
// a failure has been shown to the user when a call returns.
#include "kalvor/data/AppDatabase.h"

#include <string>
#include <vector>

struct SWaehrung {
    std::string name;
    double faktor = 0.0;
};

class CWaehrungService {
public:
    static constexpr const char* kTable = "Waehrung";

    enum class EInsert {
        Stored,
        Refused,    // an empty name, or one that a currency bears already; nothing written
        ReadFailed, // the currencies could not be read to compare the name; nothing written or shown
        Failed,     // the write failed (shown by the database object)
    };

    explicit CWaehrungService(CAppDatabase& db = theDatabase);

    // Every currency that has a name, in the table's order (a NULL rate reads as 0). The Select's code;
    // rows stay empty after a failure.
    short List(std::vector<SWaehrung>& rows);
    // A new currency of that name and rate (Faktor2 0).
    EInsert Insert(const std::string& name, double faktor);
    // The rate of the currency of that name. 100 when there is none (or the name is empty), else the
    // write's code.
    short SetRate(const std::string& name, double faktor);
    // Deletes the currency of that name. 100 when there is none (or the name is empty), else the write's code.
    short Delete(const std::string& name);

private:
    std::string ByName(const std::string& name) const;

    CAppDatabase& m_db;
};
