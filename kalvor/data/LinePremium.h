#pragma once
// The premium that a line's details hand back to its contract: which column of which line row holds it
// (the health line keeps none: its premium is the sum of its contributions), how it is read as stored, and
// what a pending change of that row makes of it. The contract's net follows it (VertragsdatenService), and a
// line save that changes it is held against a net or gross typed at another workstation (LineRowService).
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/RowChange.h"

#include <string>
#include <vector>

struct SLinienbeitragsspalte {
    int lineCode;
    const char* table;
    const char* column; // null: the sum of the health contributions (kKrankheitBeitragssumme)
    const char* caption; // as the line's window labels its total, spelling and spaces included
};

// The line of lineCode; null for a line that hands back no premium.
const SLinienbeitragsspalte* LinienbeitragsspalteOf(int lineCode);
// The line whose row is kept in table; null for none.
const SLinienbeitragsspalte* LinienbeitragsspalteOfTable(const char* table);

// The columns of the line's row that make up its premium: its total and the total's parts, or the
// contributions that are summed.
std::vector<std::string> LinienbeitragsfelderOf(const SLinienbeitragsspalte& line);

// The premium the line's row gives as row holds it (a column it lacks counts 0).
double LinienbeitragOf(const SLinienbeitragsspalte& line, const CRowValues& row);

// The premium of contract vtId's row of the line as stored (of several rows the newest, the one the line
// dialog shows), 0 included; *found tells whether the contract has a row of the line (0 when not). A
// column that pending holds counts as pending holds it (the row as a save is about to leave it). Read under
// the contract's lock, which every save of a line row takes first.
short StoredLinienbeitrag(CAppDatabase& db, int vtId, const SLinienbeitragsspalte& line, double* stored,
                          bool* found, const CRowValues* pending = nullptr);
