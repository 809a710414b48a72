#pragma once
// CKundeninfoService: the outgoing-mail entries (table Kundeninfo) as the customer info page lists them.
// An entry belongs to its customer by his number (KundenNr, a copy of Kunden.Kundennr), names a company
// (fid) and a person (pid) it went to, and is keyed by KdIn.
//
// Reads go through the rights layer's Select; writes through the reporting wrappers of the program's
// database, so a failed write has been shown to the user when a call returns.
#include "kalvor/data/AppDatabase.h"

#include "platform/OleDateTime.h"

#include <string>
#include <vector>

// One listed entry, with the names of its company and person (empty when none or not readable).
struct SKundeninfoZeile {
    long kdIn = 0;
    COleDateTime ausgang{}; // null when none
    std::string stichwort{};
    std::string bemerkung{};
    std::string firma{};        // Firmen.Firma1
    std::string nachname{};     // Persadr.Nachname
    std::string namenszusatz{}; // Persadr.Namenszusatz
};

class CKundeninfoService {
public:
    explicit CKundeninfoService(CAppDatabase& db = theDatabase);

    // The entries of the customer with number *kundennr, or every entry when kundennr is null. The
    // names are read in blocks of keys; a failed block leaves its names empty. The entries' Select's code.
    short ListEntries(const std::string* kundennr, std::vector<SKundeninfoZeile>* rows);
    // Deletes entry kdIn.
    short DeleteEntry(int kdIn);

private:
    CAppDatabase& m_db;
};
