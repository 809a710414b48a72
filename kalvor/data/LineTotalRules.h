#pragma once
// The totals of the contract line rows that a window both works out from parts and lets its user type: per
// table, each total's column, the parts its rule reads (columns of the row, and parts that lie in another
// row, which the rule reads by a name of their own) and the rule itself, a pure function of the row as it
// will be stored (CRowChange::WorkedOut, RowChange.h). The line windows and every other save of a line row
// take their totals from here, so that a total is decided by the same parts wherever it is saved.
#include "kalvor/data/RowChange.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A part of a total that lies in another row of the contract: the amount column of the contract's row of
// table (none counts 0; null table: the window names it). The rule reads it by name.
struct SLineOtherPart {
    const char* name;
    const char* table;
    const char* column;
};

struct SLineTotalRule {
    const char* column;
    std::vector<std::string> parts{};
    std::vector<SLineOtherPart> otherRows{};
    CRowChange::WorkRule rule{}; // reads only what the rule names (CLineRuleRow)
};

// What a total's rule sees of the row: the columns it names alone (its parts, its parts in other rows by
// their names, and its own column, which a rule that keeps its value where its parts give none reads), a
// CRowValues::Named copy: reading any other column ends the program with a message naming the rule and the
// column, so that a rule can never be decided by parts the save does not check.
using CLineRuleRow = CRowValues;

// The rule of column of table over parts and otherRows, reading the row only through a Named copy.
SLineTotalRule MakeLineTotalRule(const char* table, const char* column, std::vector<std::string> parts,
                                 std::vector<SLineOtherPart> otherRows,
                                 std::function<double(const CLineRuleRow& row)> rule);

// The totals of table (a table of kContractLineTables); none for a table without one. Within a table a
// total comes after the totals it reads.
const std::vector<SLineTotalRule>& LineTotalRules(const char* table);
// The rule of the total column of table; null when there is none.
const SLineTotalRule* FindLineTotalRule(const char* table, const char* column);

// The health line's contributions: per insured person (A, B) one per benefit.
const std::vector<std::string>& KrankheitBeitraege();
// The health line's premium, which its row keeps no column for: the sum of its contributions (a rule of
// LineTotalRules("Krankheit") that no window holds as a field).
inline constexpr const char* kKrankheitBeitragssumme = "Beitragssumme";

// The name the life contract's total reads its tariff panel's premium by (the panel's table differs by tariff).
inline constexpr const char* kLebenTarifBeitrag = "Tarif.Beitrag";
