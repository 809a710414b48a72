#pragma once
// CArbeitgeberService: the employer of a customer as the employer page keeps it. A company (table Firmen)
// has at most one employer row (table Arbeitgeber) with the bank account, shared by every customer
// employed there; a customer points to it through Kunden.AgId. The company itself is the reference
// data's (CFirmenService).
//
// Employer rows are shared as companies are: a save writes only what the page showed and the user
// changed, never the values of an employer row that the page did not show, and leaves a field another
// workstation changed meanwhile as stored (CRowChange).
//
// Reads go through the rights layer's Select; writes through the reporting wrappers of the program's
// database, so a failed write has been shown to the user when a call returns.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/DataFailure.h"
#include "kalvor/data/RowChange.h"

#include <string>

// An employer row: the company and the bank account.
struct SArbeitgeber {
    int fid = 0;
    std::string kontonr{};
    std::string blz{};
    std::string bank{};

    bool operator==(const SArbeitgeber&) const = default;
};

// LastFailure() names the table after LoadArbeitgeber and FindArbeitgeber.
class CArbeitgeberService : public CDataFailureRecord {
public:
    explicit CArbeitgeberService(CAppDatabase& db = theDatabase);

    // Employer row agId into employer; *found tells whether it exists.
    short LoadArbeitgeber(int agId, SArbeitgeber& employer, bool* found);
    // The employer row of company fid into *agId and employer (*agId -1 when it has none). Of several
    // rows the one numbered prefer is taken when it is among them, else the last. The Select's code.
    short FindArbeitgeber(int fid, int prefer, int* agId, SArbeitgeber* employer);

    // Inserts an employer row of company fid (> 0) with the non-empty bank texts. *agId is the new key.
    short InsertArbeitgeber(const SArbeitgeber& employer, int* agId);
    // Writes into employer row agId what differs from shown as CFirmenService::UpdateChanged does, the
    // company included, conflicts too.
    short UpdateArbeitgeber(int agId, const SArbeitgeber& now, const SArbeitgeber* shown,
                            SEditConflicts* conflicts = nullptr);
    // Links customer kdId to employer row agId through CRowChange: written only when agId differs from
    // loadedAgId (the customer's link as read, 0 or below for none) and the stored link is still as read; a
    // link another workstation changed meanwhile stays and is added to *conflicts (when given) as
    // "Arbeitgeber". 0 when done (also with a conflict); 100 when the customer no longer exists.
    short LinkKunde(int kdId, int agId, int loadedAgId, SEditConflicts* conflicts = nullptr);
    // Unlinks customer kdId from employer row agId and deletes the row unless another customer is still
    // employed there, in one transaction. 0 when done.
    short DeleteArbeitgeber(int agId, int kdId);

private:
    CAppDatabase& m_db;
};
