#pragma once
// CWiedervorlagenListeService: the resubmissions (table Wiedervorlagen) as the resubmission list shows
// them, and the one write of that list: marking a resubmission done.
//
// A resubmission belongs to its customer by his customer NUMBER (KdId holds Kunden.Kundennr as text).
// ErledigtAm 1999-01-01 means "not done yet".
#include "kalvor/data/AppDatabase.h"

#include "platform/OleDateTime.h"

#include <string>
#include <vector>

struct SWiedervorlageZeile {
    long wdId = 0;
    long pid = 0;
    std::string kdId{}; // the customer number
    std::string stWort{};
    std::string vertragsnr{};
    COleDateTime erledigenBis{}; // null when none
    COleDateTime erledigtAm{};   // null when none
};

// The recipient of a resubmission's e-mail: its person, or without one its company.
struct SWiedervorlageEmpfaenger {
    long pid = 0;
    long fid = 0;
    std::string notiz{};
    std::string name{};    // "Namenszusatz Nachname, Vorname", or Firma1
    std::string address{}; // eMail of the person, email of the company
};

class CWiedervorlagenListeService {
public:
    explicit CWiedervorlagenListeService(CAppDatabase& db = theDatabase);

    // The resubmissions of the customer with number *kundennr, or every one when kundennr is null, in
    // the order the database returns them; without doneOverdue those done but due before the day (or
    // without a due date) are left out. The Select's code.
    short ListResubmissions(const std::string* kundennr, bool doneOverdue, const COleDateTime& today,
                            std::vector<SWiedervorlageZeile>* rows);
    // Sets ErledigtAm of resubmission wdId to the day; a failure has been shown when it returns.
    short MarkDone(long wdId, const COleDateTime& day);

    // The resubmission's note and recipient. *loaded false when the resubmission could not be read (or is
    // gone); then the code of that read. Else the code of the recipient's read (kResultOk also when the
    // resubmission has no recipient: pid and fid below 1).
    short LoadEmpfaenger(long wdId, SWiedervorlageEmpfaenger* empfaenger, bool* loaded);

private:
    CAppDatabase& m_db;
};
