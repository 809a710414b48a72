#pragma once
// CProdukteService: the products (table Produkte) a contract is sold as. A product's iDtId is its line
// of insurance (1 motor ... 9 health), which chooses the contract's detail dialog.
//
// The commission parameters of a product are what the commission calculation reads; the value of each
// hierarchy level for the product is in ProvWerte (CProvWerteService).
//
// Reads go through the rights layer's Select; writes through the reporting wrappers of the program's
// database, so a failed write has been shown to the user when a call returns.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/DataFailure.h"
#include "kalvor/data/RowChange.h"

#include <optional>
#include <string>
#include <vector>

struct SProdukt {
    int iSpId = 0;
    std::string produkt{};
    int iDtId = 0; // 0 when NULL
};

// One line of the products window's list: the product with the name of its line's detail mask.
struct SProduktZeile {
    int iSpId = 0;
    std::string produkt{};
    int iDtId = 0;         // 0 when NULL
    std::string detail{};  // "" without a line (iDtId below 1) or without its Sys_Details row
};

// A detail mask: the dialog of a line of insurance (table Sys_Details).
struct SDetailMaske {
    int iDtId = 0;
    std::string detail{};
};

// A product with its commission parameters. Empty texts and a term without value are stored as NULL.
struct SProduktParameter {
    std::string produkt{};
    int iDtId = -1;              // line of insurance; -1: none
    std::string grundlagenText{}; // caption of the calculation basis
    std::string stornoHaftung{};
    std::string provision{};      // unit of dividend: "absolut Betrag", "Promille", "Prozent" or ""
    double dividend = 0.0;
    double multiplikator = 0.0;   // payment basis: 0, 1, 6, 12, 999
    double pauschale = 0.0;
    double stornoReserve = 0.0;   // percent of the commission
    std::string art{};            // kind of insurance, copied into commission records
    std::optional<long> maxLfz{}; // maximum term

    bool operator==(const SProduktParameter&) const = default;
};

// A level that has a value above 0 for a product.
struct SProduktStufenwert {
    int hrId = 0;
    std::string bezeichnung{};
    double wert = 0.0;
};

// LastFailure() names the table after every call.
class CProdukteService : public CDataFailureRecord {
public:
    explicit CProdukteService(CAppDatabase& db = theDatabase);

    // Every product, ordered by name. The Select's code.
    short List(std::vector<SProdukt>& rows);
    // The products a contract list can narrow to, each once, ordered by name: with fid 1 or more those of
    // the insurer's contracts, else with iSpId 1 or more product iSpId when a contract has it, else every
    // product. Products with key 0 are left out. The failing read's code; LastFailure names its table.
    short ListForContracts(int fid, int iSpId, std::vector<SProdukt>& rows);
    // Every product ordered by name, with its detail mask's name, in one read. The Select's code.
    short ListZeilen(std::vector<SProduktZeile>& rows);
    // Every detail mask a product can be given, ordered by name. The Select's code.
    short DetailMasken(std::vector<SDetailMaske>& rows);
    // The levels with a value above 0 for product iSpId, ordered by the level's name. The Select's code.
    short Stufenwerte(int iSpId, std::vector<SProduktStufenwert>& rows);

    // Product iSpId into row; *found tells whether it exists (row stays untouched when not).
    short Load(int iSpId, SProduktParameter& row, bool* found);
    // Inserts the product with all its parameters; *iSpId is its key after success. A product without
    // a name is not stored (100).
    short Insert(const SProduktParameter& row, int* iSpId);
    // The save of the products window: writes into product iSpId the parameters whose value now differs
    // from loaded (the product as the window read or last stored it), an emptied text as NULL, the name
    // only when not empty, since the lists find a product by it; through CRowChange, so that a field
    // another workstation changed meanwhile is left as stored and added to *conflicts (when given).
    // 0 when done (also with conflicts or nothing to write); 100 when the product is gone; else the
    // failed call's code.
    short Update(int iSpId, const SProduktParameter& now, const SProduktParameter& loaded, SEditConflicts* conflicts);
    // Deletes product iSpId with its commission values in one transaction, unless a contract uses it,
    // also one the user's rights hide (*inUse, nothing deleted, 0). When the check cannot be read nothing is deleted either: its code.
    // After a failure nothing has changed; LastFailure names the table.
    short Delete(int iSpId, bool* inUse);

private:
    CAppDatabase& m_db;
};
