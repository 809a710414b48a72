#pragma once
// Deleting a customer: his Kunden row with what belongs to him alone, the relatives row (Angehoerige),
// his contracts (Vertragsdaten) with their rows in every line table, and his resubmissions
// (Wiedervorlagen, which carry the customer number). His person and its address, the employer and its
// company, the outgoing-mail entries and the document folder stay: other windows may still use them.
//
// The customer list, the address dialog and the address list all delete customers through these
// functions (the latter two by asking the customer list through the application event KundeLoeschen), so
// the rules hold for every road.
#include "platform/CString.h"

class CAppDatabase;
class CKalvorDoc;

// The message when a customer is to be deleted while his window is open: the window would otherwise
// write its pages back into rows that no longer exist.
inline constexpr const char* kKundeGeoeffnetText =
    "Der Kunde kann nicht gelöscht werden, solange sein Fenster geöffnet ist. "
    "Bitte schließen Sie zuerst das Kundenfenster.";

// The line tables whose rows belong to one contract (column iVtId), deleted with it.
inline constexpr const char* kContractLineTables[] = {
    "Elementar", "Haftpflicht", "Leben",        "Mitversicherte", "Portfolios",  "Rechtsschutz",
    "Rente",     "Risiko",      "Schutzbrief",  "Unfall",         "Wohngebaeude", "ZusatzVers",
    "Kapital",   "KFZ_Vertrag", "Hausrat",      "Krankheit",
};

// Deletes the rows of the customer kdId in one transaction: all of them or, after any failure, none.
// A failed write is shown and logged by the database's wrappers. A failed read is not shown here (the
// transaction is still open then): *unreadTable names the table, and the caller shows the read error
// once this has returned. 0 when the rows are gone (also when there was no such customer); else the
// failure, and nothing has changed. A kdId below 1 deletes nothing and returns 0: contracts without a
// customer carry KdId 0 and must never go with "a customer 0".
short DeleteCustomerRows(CAppDatabase& db, int kdId, CString* unreadTable);

// The open customer window of the customer kdId (compared by key, since his names may have changed
// since the window was opened); null when he is not open or there is no main frame.
CKalvorDoc* FindOpenCustomer(int kdId);
