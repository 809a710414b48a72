#pragma once
// Customer numbers (Kunden.Kundennr, a text) and their counter, the one row of Sys_Kundennummer with
// KdId = 1:
//
//   Kundennummer  the last number handed out by the master, or by a database of its own;
//   KundenStart   on a field copy: the last number handed out from the block the master reserved;
//   KundenMax     on a field copy: the block's highest number;
//   LfdVorl       on a field copy: the running number of the last provisional number.
//
// A final number is the integer as "%d". A field copy whose block is used up hands out provisional
// numbers "#" + KundenMax + "#" + running number (#2500#3); the master replaces such a number with a
// final one the first time the customer is opened there.
//
// Two workstations never receive the same number: a number is taken by an UPDATE that moves the
// counter, read back in the same transaction. On PostgreSQL the UPDATE's row lock makes a second
// workstation wait and then count on from the first one's value; on SQLite the database's write lock
// does the same. The other steps are single conditional UPDATEs, so no read-then-write gap remains.
//
// The counter never moves back below a number that is in use: giving a number back moves it down only
// over that one unused number, and the counter follows a saved or entered number only upwards.
//
// The functions on ISQLDatabase report nothing: they return the result code and, on a failure, the
// details in *failure (read before anything is undone). In transaction mode 0 each step is its own
// transaction; in mode 1 it joins the caller's, who must then undo it after a failure. Nothing here
// shows a window: the customer windows show the messages (kalvor/customers/CustomerNumbers.h).
#include "dblib/ISQLDatabase.h"
#include "platform/CString.h"

#include <vector>

class CAppDatabase;

// Which numbers a database hands out.
enum class NumberCounter {
    Master,    // the master or a database of its own: Kundennummer + 1
    FieldCopy, // a field copy: its block, then provisional numbers
};

// The integer a text begins with (blanks, an optional sign, digits); 0 when it begins otherwise or the
// value does not fit an int.
int LeadingInteger(const CString& text);
// A provisional number begins with "#".
bool IsProvisionalNumber(const CString& number);
// "#" + blockEnd + "#" + running.
CString ProvisionalNumber(long blockEnd, long running);

// The counter's table, for the messages about it.
inline constexpr const char* kCustomerCounterTable = "Sys_Kundennummer";

struct CounterRow {
    long kundennummer = 0;
    long kundenStart = 0;
    long kundenMax = 0;
    long lfdVorl = 0;
};

// Reads the counter row (NULL reads as 0). 0; 100 when there is no row; else the failure.
short ReadCounter(ISQLDatabase& db, CounterRow* row, CSQLErrorInfo* failure = nullptr);

struct AllocatedNumber {
    CString number;
    bool provisional = false;
};

// Takes the next number for a new customer and writes the counter at once. 0 with the number; 100 when
// there is no counter row (no number, nothing written); else the failure, nothing written.
short AllocateCustomerNumber(ISQLDatabase& db, NumberCounter counter, AllocatedNumber* result,
                             CSQLErrorInfo* failure = nullptr);

// Gives back a number that was allocated for a customer who was then abandoned: the counter goes down by
// one when it still stands at the number's leading integer and no customer holds that number. Provisional
// numbers are never given back. 0 when given back; 100 when there was nothing to give back.
short ReleaseCustomerNumber(ISQLDatabase& db, NumberCounter counter, const CString& number,
                            CSQLErrorInfo* failure = nullptr);

// After a customer was saved with number (which the user may have typed): the master's counter rises to
// its leading integer when that is higher; a field copy's block pointer rises to it when it lies inside
// the block, so that a number typed outside the block does not use up the block. Never lowers anything;
// provisional numbers leave the counter alone. 0 when moved; 100 when there was nothing to move.
short AdvanceCounterTo(ISQLDatabase& db, NumberCounter counter, const CString& number,
                       CSQLErrorInfo* failure = nullptr);

// Sets the last handed-out number of the master (the counter dialog). A value below 1, or below what the
// counter holds by the time of the write, is refused: 100, nothing written.
short SetLastCustomerNumber(ISQLDatabase& db, long value, CSQLErrorInfo* failure = nullptr);

// The block of customer numbers that the master reserves for a field copy before the copy is made.
//
// The counter row holds in Kundennummer the master's last number handed out. Reserving n numbers after
// the last number p sets KundenStart := p, KundenMax := p + n, LfdVorl := 0 and moves Kundennummer to
// p + n + 1; the copy then hands out p + 1 to p + n.
//
// The block is taken by one UPDATE that computes everything from the row as it stands and is read back
// in the same transaction: the row lock (PostgreSQL) or the write lock (SQLite) makes a second laptop
// wait and then count on from the first one's counter, so two blocks never overlap.

// The largest number of customer numbers one reservation takes.
inline constexpr long kMaxReservedNumbers = 1000000;

struct CustomerNumberBlock {
    long start = 0; // the master's last number before the block (KundenStart)
    long end = 0;   // the block's highest number (KundenMax)
};

// Reserves count numbers on db (the master) in a transaction of its own, or in the caller's when
// one is open. 0 with the block; 100 when there is no counter row (nothing written); else the
// failure, with its details in *failure, nothing written.
short ReserveCustomerNumbers(ISQLDatabase& db, long count, CustomerNumberBlock* block,
                             CSQLErrorInfo* failure = nullptr);

// Writes the block into the counter row of a new field copy (KundenStart, KundenMax, LfdVorl 0): the
// copy hands out exactly the numbers reserved for it, whatever another laptop reserved meanwhile.
short WriteBlockToCopy(ISQLDatabase& copy, const CustomerNumberBlock& block, CSQLErrorInfo* failure = nullptr);

// Shows and logs a failure of one of the steps above like a failed write of the program's database.
void ReportCounterFailure(short code, const CSQLErrorInfo& failure);

// A provisional number replaced by a final one, and the customer's names for his document folder.
struct SNumberConverted {
    CString finalNumber; // the customer's number afterwards
    CString vorname;
    CString nachname;
};

// Replaces the customer's provisional number by the next final number of the master counter wherever
// the number is stored: Kunden.Kundennr, the contract line tables that copy it for each of the
// customer's contracts, Kundeninfo.KundenNr and Wiedervorlagen.KdId, together with the counter in one
// transaction. Failures are reported by the database's wrappers (a failed read once the transaction
// has ended). 0 when converted; 100 when there was nothing to convert: no counter row, or the customer
// no longer holds that number (another workstation converted it first; finalNumber is then the number
// he holds); else the failure, and nothing has changed.
short ConvertCustomerNumber(CAppDatabase& db, int kdId, const CString& provisional, SNumberConverted* result);

// Puts newNumber where oldNumber stands as a copy of a customer's number: the line tables of the
// contracts (their VtIds), his outgoing-mail entries and his resubmissions. Part of the caller's
// transaction: the first failing write's code (the wrapper has reported it), else 0.
short RewriteCustomerNumberCopies(CAppDatabase& db, const std::vector<long>& contracts, const CString& oldNumber,
                                  const CString& newNumber);
