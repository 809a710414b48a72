#pragma once
// CHierarchienService: the advisers' commission hierarchy levels (table Hierarchien), and the delete of
// a level with the rows that name it: commission records (Provisionen) and advisers (Betreuer) hold a
// level in HrId, -1 meaning none; the commission values (ProvWerte) hold one row per level and product.
//
// Reads go through the rights layer's Select; writes through the reporting wrappers of the program's
// database, so a failed write has been shown to the user when a call returns.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/DataFailure.h"

#include <string>
#include <vector>

struct SHierarchie {
    int hrId = 0;
    std::string bezeichnung{};
};

// Whether rows name a level, for the questions before it is deleted.
struct SHierarchieVerwendung {
    bool provisionen = false; // commission records
    bool betreuer = false;    // advisers
    bool provWerte = false;   // commission values (of the product, when one was given)
};

// What a level delete does with the rows that name it.
struct SHierarchieLoeschen {
    bool provisionenLoesen = false; // commission records get level -1
    bool betreuerLoesen = false;    // advisers get level -1
    bool provWerteLoeschen = false; // the level's commission values are deleted
    int produkt = -1;               // > 0: only this product's value of the level is deleted
};

// LastFailure() names the table after every call.
class CHierarchienService : public CDataFailureRecord {
public:
    explicit CHierarchienService(CAppDatabase& db = theDatabase);

    // Every level, ordered by name. The Select's code.
    short List(std::vector<SHierarchie>& rows);
    // Whether level hrId exists (*found). The Select's code.
    short Exists(int hrId, bool* found);
    // Inserts a level; *hrId is its key after success. The wrapper's code.
    short Insert(const std::string& bezeichnung, int* hrId);
    // Which tables hold rows naming level hrId, also rows the user's rights hide; the values only of
    // product produkt when it is > 0. The code of the first read that failed (LastFailure names its
    // table), else 0.
    short Verwendung(int hrId, int produkt, SHierarchieVerwendung* used);
    // Deletes level hrId and does with the rows naming it what how says, in one transaction: all of it
    // or, after a failure (shown by the wrappers, LastFailure names the table), nothing.
    short Delete(int hrId, const SHierarchieLoeschen& how);

private:
    CAppDatabase& m_db;
};
