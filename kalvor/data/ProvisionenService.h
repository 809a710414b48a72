#pragma once
// CProvisionenService: the commission records (table Provisionen): the adviser BtId earned a commission
// on contract VtId at hierarchy level HrId, with the basis and term it was computed from, its amounts,
// and what has been paid out of it.
//
// Reads go through the rights layer's Select; writes through the reporting wrappers of the program's
// database, so a failed write has been shown to the user when a call returns.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/DataFailure.h"
#include "kalvor/data/RowChange.h"
#include "kalvor/data/SqlValues.h"

#include "platform/OleDateTime.h"

#include <optional>
#include <string>
#include <vector>

// A commission record. NULL reads back as 0, "", a null date and no value; a date whose status is not
// valid is stored as NULL, an empty text as NULL.
struct SProvision {
    int vtId = 0;
    int btId = 0;
    int hrId = 0;
    COleDateTime abschluss = NullDate();
    COleDateTime abgerechnet = NullDate();
    double berGrundlage = 0.0;
    std::optional<long> laufzeit{};
    double provBrutto = 0.0;
    double stornoReserve = 0.0;
    double provNetto = 0.0;
    std::optional<long> punkte{};
    double auszahlung = 0.0;
    double restBetrag = 0.0;
    std::string art{};
};

// One adviser's commission record as his overview lists it, from the user's commission view: the
// contract, the customer's names, the insurer, and the amounts. NULL reads back as 0, "" and a null date.
struct SProvisionUebersicht {
    int pvId = 0;
    int vtId = 0;
    int btId = 0;
    std::string vertragsnummer{};
    std::string nachname{};
    std::string vorname{};
    std::string namenszusatz{};
    std::string firma1{};
    std::string firma2{};
    std::string art{};
    COleDateTime abgerechnet = NullDate();
    double provNetto = 0.0;
    double stornoReserve = 0.0;
    double restBetrag = 0.0;
};

// A row of the commission list: a record settled in the period, with its contract, insurer and customer.
struct SProvisionsListenZeile {
    std::string vertragsnummer{}, firma1{}, firma2{}, vorname{}, nachname{}, namenszusatz{};
    COleDateTime abgerechnet = NullDate();
    double provBrutto = 0.0, stornoReserve = 0.0, provNetto = 0.0, auszahlung = 0.0, restBetrag = 0.0;
};

// LastFailure() names the table after every call.
class CProvisionenService : public CDataFailureRecord {
public:
    explicit CProvisionenService(CAppDatabase& db = theDatabase);

    // Record pvId into row, whatever level it was written at; *found tells whether it exists (row stays
    // untouched when not). The Select's code.
    short Load(int pvId, SProvision& row, bool* found);
    // Inserts the record with all its fields; *pvId is its key after success. A record without contract,
    // adviser and level (none above 0) is not stored (100). A record of a contract is written under the
    // lock of the contract's customer, taken as his delete takes it, then the contract's: when either was
    // deleted meanwhile nothing is written, the code is 100 and *goneKdId (when given) is the customer as
    // the contract named him (0 when none, or when the contract was gone already).
    short Insert(const SProvision& row, int* pvId, int* goneKdId = nullptr);
    // Writes every field of record pvId but contract and adviser, zeros and empty texts included, so
    // that no amount of an earlier calculation stays beside the new one. The wrapper's code.
    short Save(int pvId, const SProvision& row);
    // The save of the commission window: writes into record pvId the fields but contract and adviser
    // whose value now differs from loaded (the record as the window read or last stored it), through
    // CRowChange: a field another workstation changed meanwhile is left as stored and added to
    // *conflicts. The calculation (level, basis, term and the gross, reserve, net and points computed from
    // them) is one group of CRowChange: when another workstation changed any of it meanwhile, none of this
    // window's changes to it is written; the conflict names the fields of it the other changed (the term,
    // say) beside this user's typed fields that were not stored (the amounts only when no typed field
    // is). The open amount is not the window's to write: it is derived, in the same transaction, from the
    // stored gross and paid amounts. *stored (when given) is the record as stored afterwards.
    // 0 when done (also with conflicts); 100 when the record is gone; else the failed call's code.
    short Update(int pvId, const SProvision& now, const SProvision& loaded, SEditConflicts* conflicts,
                 SProvision* stored = nullptr);
    // Books a payout of amount (above 0) on record pvId relative to what is stored, in one transaction
    // under a lock on the record: paid becomes the stored paid plus amount, open the stored gross less
    // that, so that payouts booked by two workstations at once both count. *stored (when given) is the
    // record as stored afterwards. 0 when booked; 100 when the record is gone or amount is not above 0
    // (nothing booked); else the failed call's code.
    short BookAuszahlung(int pvId, double amount, SProvision* stored = nullptr);
    // Starts the payouts of record pvId anew, the correction of a mistyped one: paid becomes 0 and open the
    // stored gross, under a lock on the record, when the stored paid total is still shown (what the window
    // shows); else (another workstation booked meanwhile) nothing changes and "Auszahlung" is added to
    // *conflicts. *stored (when given) is the record as stored afterwards. 0 when done (also with the
    // conflict); 100 when the record is gone; else the failed call's code.
    short ResetAuszahlung(int pvId, double shown, SEditConflicts* conflicts, SProvision* stored = nullptr);

    // The single-field writes of a stored record. The wrapper's code.
    short SetVertrag(int pvId, int vtId);
    short SetAbschluss(int pvId, const COleDateTime& date);
    short SetAbgerechnet(int pvId, const COleDateTime& date);

    // Deletes record pvId. 0 also when it was gone.
    short Delete(int pvId);

    // The records of adviser btId that the user may read, through his commission view (its name in
    // view), in the view's order. rows holds them after success and is empty after a failure, which
    // names the view. The Select's code.
    short ListUebersicht(const CString& view, int btId, std::vector<SProvisionUebersicht>& rows);

    // The commission list: the records of the user's commission view (view: its name) of adviser btId
    // (below 1: every adviser) settled from the day of von to the day of bis, of insurer fId when that
    // is above 0; by settlement date. A record without settlement date is in no period. The Select's code
    // (the failure names the view).
    short ListAbgerechnet(const std::string& view, long btId, long fId, const COleDateTime& von,
                          const COleDateTime& bis, std::vector<SProvisionsListenZeile>* rows);

private:
    short Set(int pvId, const CSqlValues& values);
    // Holds record pvId until the transaction ends (LockRow). 100 when it is gone.
    short Lock(int pvId);
    // Holds the customer of contract vtId (when it has one), then the contract, until the transaction ends.
    // 100 when either is gone (*kdId the customer as read, 0 for none); else the failed call's code.
    short LockVertragMitKunde(int vtId, int* kdId);
    // Locks the record and reads it, inside action: a payout is then booked on what is stored. A record that
    // is gone commits action and returns kResultNoData.
    short LockedRow(int pvId, CDbAction& action, SProvision& row);

    CAppDatabase& m_db;
};
