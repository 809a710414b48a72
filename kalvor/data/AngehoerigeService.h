#pragma once
// CAngehoerigeService: a customer's relatives (table Angehoerige): one row per customer (Kunden.AnId
// points to it) with the partner and up to six children, their names and birthdays, and the partner's
// kind of employment (AbId).
//
// A save writes only the columns whose value differs from what the page loaded, so two workstations
// that change different relatives of one customer both keep their change.
//
// Reads go through the rights layer's Select; writes through the reporting wrappers of the program's
// database, so a failed write has been shown to the user when a call returns.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/RowChange.h"
#include "kalvor/data/DataFailure.h"

#include "platform/OleDateTime.h"

#include <string>
#include <vector>

// A column of the row: a text, or a date.
struct SAngehoerigeSpalte {
    const char* column;
    bool date = false;
    std::string caption{}; // how a conflict names the field; the column when empty
};

// The values of a row in the order of its columns: texts as they are (empty: NULL), dates as
// "dd.mm.yyyy" (empty: NULL); abId 0 is no entry.
struct SAngehoerige {
    std::vector<std::string> values{};
    long abId = 0;

    bool operator==(const SAngehoerige&) const = default;
};

// LastFailure() names the table after Load and Insert.
class CAngehoerigeService : public CDataFailureRecord {
public:
    explicit CAngehoerigeService(CAppDatabase& db = theDatabase);

    // Row anId: the columns' texts into texts and their dates into dates (null when none), in the order
    // of columns, and AbId; *found tells whether the row exists. The Select's code.
    short Load(int anId, const std::vector<SAngehoerigeSpalte>& columns, std::vector<std::string>* texts,
               std::vector<COleDateTime>* dates, long* abId, bool* found);

    // Whether an insert (without loaded) or an update of now writes anything.
    static bool Writes(const std::vector<SAngehoerigeSpalte>& columns, const SAngehoerige& now,
                       const SAngehoerige* loaded);
    // Inserts a row with the non-empty values. *newId the new key (-1 when it could not be read back).
    short Insert(const std::vector<SAngehoerigeSpalte>& columns, const SAngehoerige& row, long* newId);
    // Writes into row anId what differs from loaded (the row as read: abId as stored, also when the page's
    // list lacks it), through CRowChange: a value that another workstation changed meanwhile stays as
    // stored and is added to *conflicts (when given). 100 when the row no longer exists.
    short Update(int anId, const std::vector<SAngehoerigeSpalte>& columns, const SAngehoerige& now,
                 const SAngehoerige& loaded, SEditConflicts* conflicts = nullptr);

private:
    CAppDatabase& m_db;
};
