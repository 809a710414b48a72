#pragma once
// CContactPersonService: the contact persons of a company, the rows of Persadr whose FId names the
// company (0 = none). Only FId is written here; the person's own fields belong to CPersonService.
//
// Reads go through the rights layer's Select; writes through the reporting wrappers of the program's
// database, so a failed write has been shown to the user when a call returns.
#include "kalvor/shell/AppDatabase.h"

#include <string>
#include <vector>

// One listed contact person.
struct SAnsprechpartner {
    int pid = 0;
    std::string anrede{};
    std::string vorname{};
    std::string nachname{};
    std::string namenszusatz{};
    std::string bemerkung{};
    std::string telefonGesch{};

    // "Nachname, Vorname, Namenszusatz, Anrede" (empty parts left out with their comma), then a tab, a
    // blank and the business phone, then a tab and the remark, each only when filled.
    std::string EntryText() const;
};

class CContactPersonService {
public:
    explicit CContactPersonService(CAppDatabase& db = theDatabase);

    // The persons ordered by last and first name: of company fid when id and pid are both -1; with fid
    // -1 those at address id (pid -1) or person pid (id -1); otherwise the persons that match all three.
    // A company below 1 has no contact persons: "FId=0" would list every person who is nobody's contact.
    // The Select's code (0: read).
    short List(int fid, int id, int pid, std::vector<SAnsprechpartner>& rows);

    // Makes person pid a contact person of company fid. The wrapper's code.
    short Attach(int pid, int fid);
    // Detaches person pid from his company; the person stays. The wrapper's code.
    short Detach(int pid);
    // Person newPid takes oldPid's place at company fid, in one transaction. 0 when done.
    short Replace(int oldPid, int newPid, int fid);

private:
    CAppDatabase& m_db;
};
