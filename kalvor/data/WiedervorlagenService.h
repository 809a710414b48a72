#pragma once
// CWiedervorlagenService: the resubmissions (table Wiedervorlagen), one dated follow-up each: the customer
// number it concerns (KdId, the text of Kunden.Kundennr), its recipient (person pid, company Fid), the
// adviser in charge (BeId), keyword, note, contract number, the day it is due (ErledigenBis) and the day
// it was done (ErledigtAm; 1999-01-01 means not done), and the UID of its event in the user's calendar
// (TerminUid, empty when it has none).
//
// A resubmission can be open at several workstations: an update writes only the columns whose value
// differs from what the window loaded, so two users who change different fields both keep their change,
// and a field the other changed meanwhile is left as stored and reported (CRowChange).
//
// Reads go through the rights layer's Select; writes through the reporting wrappers of the program's
// database, so a failed write has been shown to the user when a call returns.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/DataFailure.h"
#include "kalvor/data/RowChange.h"
#include "platform/OleDateTime.h"

#include <string>

// One resubmission as the resubmission dialog edits it. Empty texts are stored as NULL; NULL reads as ""
// (texts), 0 (keys) and a null date.
struct SWiedervorlage {
    std::string kdId{};
    int pid = 0;
    int fid = 0;
    int beId = 0;
    std::string stWort{};
    std::string notiz{};
    std::string vertragsnr{};
    COleDateTime erledigenBis = NullDate();
    COleDateTime erledigtAm = NullDate();
    std::string terminUid{};
};

// The done date of a resubmission that is not done.
COleDateTime NichtErledigt();

// LastFailure() names the table after Load, Insert, Update and SetTerminUid.
class CWiedervorlagenService : public CDataFailureRecord {
public:
    explicit CWiedervorlagenService(CAppDatabase& db = theDatabase);

    // Resubmission wdId into row; *found tells whether it exists, and row stays untouched when it does
    // not. The Select's code.
    short Load(int wdId, SWiedervorlage& row, bool* found);

    // Inserts the resubmission when it holds a recipient (pid or fid above 0), a note, a keyword or a
    // contract number; else nothing is written and the answer is 100. With these: the customer number when
    // there is one, the adviser when above 0, and both dates. *wdId is the new key after success (-1 when
    // it could not be read back). The wrapper's code.
    short Insert(const SWiedervorlage& row, int* wdId);
    // Writes now into resubmission wdId: without loaded every column, with it only the columns whose value
    // differs from loaded, through CRowChange: a column another workstation changed meanwhile is left as
    // stored and added to *conflicts (when given). The calendar UID is not written here. *written (when
    // given) tells whether a column was. 0 when written (also with conflicts, or when nothing was to be
    // written); 100 when there is no such resubmission; else the failed call's code.
    short Update(int wdId, const SWiedervorlage& now, const SWiedervorlage* loaded, bool* written = nullptr,
                 SEditConflicts* conflicts = nullptr);
    // The calendar event's UID of resubmission wdId. The wrapper's code.
    short SetTerminUid(int wdId, const std::string& uid);
    // Deletes resubmission wdId. The wrapper's code (100: no such resubmission).
    short Delete(int wdId);

private:
    CAppDatabase& m_db;
};
