#pragma once
// The contract line tables: the rows that belong to one contract (Vertragsdaten.VtId in column iVtId),
// one table per line of insurance and the life line's side tables. Whoever deletes a contract or a
// customer, rewrites a customer number or sums a contract's amounts walks this one list, so a table
// added here is never forgotten by one of them.
//
//   table        the table's name as the schema spells it
//   key          its own counter key
//   lineCode     the line code (Produkte.iDtId) whose detail dialog writes the table; the life line's
//                side tables carry 7, Mitversicherte too (the health line's dialog uses it as well);
//                0: no dialog of its own
//   copiesKundennr  whether each row carries a copy of the customer number (Kundennr), which a change
//                of the number must rewrite
//   policyNumber the column that copies the policy number ("Versnummer", spelt "Vernummer" in two
//                tables); null when the table keeps none
#include <array>
#include <cstring>
#include <vector>

struct SContractLineTable {
    const char* table;
    const char* key;
    int lineCode;
    bool copiesKundennr;
    const char* policyNumber;
};

inline constexpr std::array<SContractLineTable, 16> kContractLineTables{{
    {"Elementar", "iElId", 0, true, "Versnummer"},
    {"Haftpflicht", "iHaId", 3, true, "Versnummer"},
    {"Leben", "iLbId", 7, true, "Versnummer"},
    {"Mitversicherte", "iMtId", 7, true, "Versnummer"},
    {"Portfolios", "iPoId", 7, true, "Versnummer"},
    {"Rechtsschutz", "RsId", 4, true, "Vernummer"},
    {"Rente", "iReId", 7, false, nullptr},
    {"Risiko", "iRsId", 7, false, nullptr},
    {"Schutzbrief", "iShId", 6, true, "Vernummer"},
    {"Unfall", "iUfId", 8, true, "Versnummer"},
    {"Wohngebaeude", "iWoId", 5, true, "Versnummer"},
    {"ZusatzVers", "iZuId", 7, true, "Versnummer"},
    {"Kapital", "iKpId", 7, false, nullptr},
    {"KFZ_Vertrag", "KfzId", 1, true, "Versnummer"},
    {"Hausrat", "iHsId", 2, true, "Versnummer"},
    {"Krankheit", "iKrId", 9, true, "Versnummer"},
}};

// The tables' names in the order above; with onlyNumberCopies those that copy the customer number.
inline std::vector<const char*> ContractLineTableNames(bool onlyNumberCopies = false)
{
    std::vector<const char*> names;
    for (const SContractLineTable& line : kContractLineTables)
        if (!onlyNumberCopies || line.copiesKundennr)
            names.push_back(line.table);
    return names;
}

// Whether a contract has at most one row of the table: the row its details window (or panel) keeps. The
// co-insured persons of a health contract and the funds of a portfolio are several rows of one contract.
inline bool OneRowPerContract(const SContractLineTable& line)
{
    return std::strcmp(line.table, "Mitversicherte") != 0 && std::strcmp(line.table, "Portfolios") != 0;
}
