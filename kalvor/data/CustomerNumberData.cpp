/*
 * Hands out customer numbers from a single counter row and carries a changed number into the rows
 * that copy it. AllocateCustomerNumber raises the counter first and reads it back in the same
 * transaction, so two workstations do not get the same number. ReserveCustomerNumbers cuts a block
 * from the master counter and WriteBlockToCopy stores it in a database copy. Once the block is
 * used up, the copy gives provisional numbers starting with #, which ConvertCustomerNumber later
 * exchanges for numbers of the master counter. Functions taking ISQLDatabase leave failure details
 * to the caller, while the conversion reports its failed reads itself.
 */
#include "kalvor/data/CustomerNumberData.h"

#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/ContractLineTables.h"
#include "kalvor/data/ProgramLog.h"

#include "dblib/SqlText.h"

#include <cctype>
#include <climits>
#include <string>
#include <vector>

namespace {

constexpr const char* kCounterTable = kCustomerCounterTable;
// The counters share one row, so an update of it makes other workstations' steps wait until the
// transaction ends.
constexpr const char* kCounterRow = "KdId = 1";

void Capture(ISQLDatabase& db, CSQLErrorInfo* failure)
{
    if (failure)
        db.LoadDiagnostics(failure);
}

// One step of the counter as one transaction of its own, or as part of the caller's when one is open.
class StepTransaction {
public:
    // Mode 0 means that no transaction is open: this object then opens one and must end it.
    // Otherwise the caller owns the transaction, and neither commit nor rollback happens here.
    explicit StepTransaction(ISQLDatabase& db) : m_db(db), m_own(db.GetTransactionMode() == 0)
    {
        if (m_own)
            m_db.SetTransactionMode(1);
    }
    ~StepTransaction()
    {
        if (!m_own)
            return;
        // A return before Commit lands here, so an increment whose result could not be read back
        // is undone.
        if (!m_committed)
            m_db.Rollback();
        // Only after the end of the transaction: the switch itself would commit it.
        m_db.SetTransactionMode(0);
    }
    StepTransaction(const StepTransaction&) = delete;
    StepTransaction& operator=(const StepTransaction&) = delete;

    short Commit(CSQLErrorInfo* failure)
    {
        // Set before the outcome is known, because a failed commit is rolled back right below and
        // the destructor must not repeat that. The diagnostics are fetched before the rollback,
        // which could replace them.
        m_committed = true;
        if (!m_own)
            return kResultOk;
        const short code = m_db.Commit();
        if (code != kResultOk) {
            Capture(m_db, failure);
            m_db.Rollback();
        }
        return code;
    }

private:
    ISQLDatabase& m_db;
    bool m_own;
    bool m_committed = false;
};

// An update of the counter step: 0 and 100 pass through, a failure is captured.
short CounterUpdate(ISQLDatabase& db, const std::string& setList, const std::string& where, CSQLErrorInfo* failure)
{
    const short code = db.Update(kCounterTable, setList, where);
    if (code != kResultOk && code != kResultNoData)
        Capture(db, failure);
    return code;
}

CString Text(long value)
{
    return CString(std::to_string(value));
}

CSQLString Literal(const CString& text)
{
    return SqlLiteral(CSQLString(text));
}

// A failure inside a conversion that no wrapper has reported; shown once the transaction has ended,
// so that its locks do not hold up other workstations while the box is open.
struct UnreportedFailure {
    short code = kResultOk;
    CSQLErrorInfo record;
    CString table;
};

void Report(const UnreportedFailure& failure)
{
    // The code in the record goes first; the plain return code stands in when the record holds 0.
    const int number = failure.record.code != 0 ? failure.record.code : failure.code;
    ReportDbError(number, CString(failure.record.text), failure.table, number == kResultRefused);
}

short ReadInAction(CAppDatabase& db, const char* table, const std::string& columns, const std::string& where,
                   CResultset* rows, UnreportedFailure* failure)
{
    const short code = db.Select(table, columns, where, "", rows);
    if (code != kResultOk) {
        failure->code = code;
        failure->table = table;
        // Saved at once, because the end of the action comes before Report shows the failure.
        db.LoadDiagnostics(&failure->record);
    }
    return code;
}

short ConvertInAction(CAppDatabase& db, int kdId, const CString& provisional, CString* finalNumber,
                      UnreportedFailure* unreported)
{
    // The returns before action.Commit leave the action uncommitted, so the counter step, the
    // customer's number and its copies take effect together or not at all.
    CDbAction action(db);
    // Raising the counter before reading it holds the row for this transaction, so the Select
    // below sees the number of this step and not that of another workstation.
    short code = db.Update(kCounterTable, "Kundennummer = COALESCE(Kundennummer, 0) + 1", kCounterRow);
    if (code != kResultOk)
        return code; // 100: no counter row; else reported by the wrapper
    CResultset counter;
    if ((code = ReadInAction(db, kCounterTable, "Kundennummer", kCounterRow, &counter, unreported)) != kResultOk)
        return code;
    const CString number = counter.MoveNext() ? Text(counter.GetLong(1, 0)) : CString();
    const CSQLString numberLiteral = Literal(number);
    const CSQLString provisionalLiteral = Literal(provisional);
    const std::string customer = "KdId = " + std::to_string(kdId);

    // Only while the customer still holds the provisional number: a workstation that opened him at the
    // same moment finds the final number here and gives its counter step back.
    code = db.Update("Kunden", "Kundennr = " + numberLiteral, customer + " AND Kundennr = " + provisionalLiteral);
    if (code != kResultOk)
        return code;

    CResultset contracts;
    // The line tables are reached through the contract key, so the customer's contracts are
    // collected before the copies are rewritten.
    if ((code = ReadInAction(db, "Vertragsdaten", "VtId", customer, &contracts, unreported)) != kResultOk)
        return code;
    std::vector<long> keys;
    while (contracts.MoveNext())
        keys.push_back(contracts.GetLong(1, 0));
    if ((code = RewriteCustomerNumberCopies(db, keys, provisional, number)) != kResultOk)
        return code;

    code = action.Commit();
    // The number goes out after a successful commit, so the caller does not get one that was
    // rolled back.
    if (code == kResultOk)
        *finalNumber = number;
    return code;
}

// The customer's number as it stands, and his names for the folder; what cannot be read stays empty.
void ReadCustomer(CAppDatabase& db, int kdId, CString* number, CString* vorname, CString* nachname)
{
    CResultset rows;
    long pid = 0;
    if (db.Select("Kunden", "Kundennr, pid", "KdId = " + std::to_string(kdId), "", &rows) == kResultOk) {
        while (rows.MoveNext()) {
            if (number)
                *number = CString(rows.GetString(1, ""));
            pid = rows.GetLong(2, 0);
        }
    }
    rows.Clear();
    // pid is still 0 when the customer could not be read or has no person; the name query is then
    // skipped.
    if (pid > 0 && (vorname || nachname) &&
        db.Select("Persadr", "Vorname, Nachname", "pid = " + std::to_string(pid), "", &rows) == kResultOk) {
        while (rows.MoveNext()) {
            if (vorname)
                *vorname = CString(rows.GetString(1, ""));
            if (nachname)
                *nachname = CString(rows.GetString(2, ""));
        }
    }
}

} // namespace

// Reads leading blanks, one sign and the digits up to the first other character: "12a" gives 12,
// "#600#1" gives 0. A value outside the range of int gives 0 too, which the callers below treat as
// no number.
int LeadingInteger(const CString& text)
{
    const std::string& s = text.Str();
    size_t pos = 0;
    while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos])))
        ++pos;
    bool negative = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-'))
        negative = s[pos++] == '-';
    long long value = 0;
    for (; pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])); ++pos) {
        value = value * 10 + (s[pos] - '0');
        // Stops before long long can overflow on a long row of digits. INT_MAX + 1 is still let
        // through, because with a minus sign it is INT_MIN; without one the last check turns it
        // into 0.
        if (value > static_cast<long long>(INT_MAX) + 1)
            return 0;
    }
    value = negative ? -value : value;
    return value < INT_MIN || value > INT_MAX ? 0 : static_cast<int>(value);
}

bool IsProvisionalNumber(const CString& number)
{
    return !number.IsEmpty() && number.Str()[0] == '#';
}

// The block's end is part of the number, so the running part can restart at 1 with a new block:
// "#600#1" and "#700#1" stay different.
CString ProvisionalNumber(long blockEnd, long running)
{
    return "#" + Text(blockEnd) + "#" + Text(running);
}

short ReadCounter(ISQLDatabase& db, CounterRow* row, CSQLErrorInfo* failure)
{
    CResultset rows;
    const short code = db.Select(kCounterTable, "Kundennummer, KundenStart, KundenMax, LfdVorl", kCounterRow, "", &rows);
    if (code != kResultOk) {
        Capture(db, failure);
        return code;
    }
    if (!rows.MoveNext())
        return kResultNoData;
    row->kundennummer = rows.GetLong(1, 0);
    row->kundenStart = rows.GetLong(2, 0);
    row->kundenMax = rows.GetLong(3, 0);
    row->lfdVorl = rows.GetLong(4, 0);
    return kResultOk;
}

// The result is filled after the commit; on a failure *result stays untouched. Within a caller's
// transaction the number becomes final when the caller commits.
short AllocateCustomerNumber(ISQLDatabase& db, NumberCounter counter, AllocatedNumber* result, CSQLErrorInfo* failure)
{
    StepTransaction transaction(db);
    bool provisional = false;
    short code;
    if (counter == NumberCounter::Master) {
        code = CounterUpdate(db, "Kundennummer = COALESCE(Kundennummer, 0) + 1", kCounterRow, failure);
    } else {
        // KundenStart is the last number given from the block and KundenMax the last one it holds.
        // With 599 and 600 the step gives 600; the next call finds 600 < 600 false, changes no row
        // and goes on to the provisional counter.
        code = CounterUpdate(db, "KundenStart = COALESCE(KundenStart, 0) + 1",
                             "KdId = 1 AND COALESCE(KundenStart, 0) < COALESCE(KundenMax, 0)", failure);
        if (code == kResultNoData) {
            // The block is used up (or there is no row, which the next update finds out).
            provisional = true;
            code = CounterUpdate(db, "LfdVorl = COALESCE(LfdVorl, 0) + 1", kCounterRow, failure);
        }
    }
    if (code != kResultOk)
        return code;

    CounterRow row;
    // Still inside the transaction, so the values read are those of the update above.
    if ((code = ReadCounter(db, &row, failure)) != kResultOk)
        return code;
    if ((code = transaction.Commit(failure)) != kResultOk)
        return code;

    result->provisional = provisional;
    if (counter == NumberCounter::Master)
        result->number = Text(row.kundennummer);
    else
        result->number = provisional ? ProvisionalNumber(row.kundenMax, row.lfdVorl) : Text(row.kundenStart);
    return kResultOk;
}

// Takes back a number that was not used, provided it is still the last one given: releasing 501
// sets the counter to 500 if it stands at 501. If another number followed, no row matches, the
// result is 100 and the gap remains.
short ReleaseCustomerNumber(ISQLDatabase& db, NumberCounter counter, const CString& number, CSQLErrorInfo* failure)
{
    const int n = LeadingInteger(number);
    if (n <= 0 || IsProvisionalNumber(number))
        return kResultNoData;
    const char* column = counter == NumberCounter::Master ? "Kundennummer" : "KundenStart";
    const std::string value = std::to_string(n);
    // A customer saved meanwhile with this number (typed on another workstation) keeps it to himself.
    return CounterUpdate(db, std::string(column) + " = " + std::to_string(n - 1),
                         std::string("KdId = 1 AND ") + column + " = " + value +
                             " AND NOT EXISTS (SELECT 1 FROM Kunden WHERE Kundennr = " + Literal(CString(value)) + ")",
                         failure);
}

// Raises the counter to a number that came from elsewhere, so that it is not handed out again, and
// does not lower it: with the counter at 500, 520 moves it to 520 and 480 gives 100.
short AdvanceCounterTo(ISQLDatabase& db, NumberCounter counter, const CString& number, CSQLErrorInfo* failure)
{
    const int n = LeadingInteger(number);
    if (n <= 0 || IsProvisionalNumber(number))
        return kResultNoData;
    const std::string value = std::to_string(n);
    if (counter == NumberCounter::Master)
        return CounterUpdate(db, "Kundennummer = " + value,
                             "KdId = 1 AND (Kundennummer IS NULL OR Kundennummer < " + value + ")", failure);
    // A copy's counter must stay inside its block. With KundenStart 500 and KundenMax 600, the
    // number 550 moves it, while 700 belongs to no number of this block and changes nothing.
    return CounterUpdate(db, "KundenStart = " + value,
                         "KdId = 1 AND (KundenStart IS NULL OR KundenStart < " + value + ") AND KundenMax >= " + value,
                         failure);
}

short SetLastCustomerNumber(ISQLDatabase& db, long value, CSQLErrorInfo* failure)
{
    if (value < 1)
        return kResultNoData;
    const std::string text = std::to_string(value);
    // The condition is checked by the write itself: a number handed out after the dialog read the
    // counter is not handed out a second time.
    return CounterUpdate(db, "Kundennummer = " + text, "KdId = 1 AND (Kundennummer IS NULL OR Kundennummer <= " + text + ")",
                         failure);
}

void ReportCounterFailure(short code, const CSQLErrorInfo& failure)
{
    Report(UnreportedFailure{code, failure, CString(kCounterTable)});
}

// Returns 100 without touching the database when the number is not provisional. It also returns
// 100 when no row matched, for instance because another workstation converted the customer first.
short ConvertCustomerNumber(CAppDatabase& db, int kdId, const CString& provisional, SNumberConverted* result)
{
    if (!IsProvisionalNumber(provisional) || kdId <= 0)
        return kResultNoData;
    UnreportedFailure unreported;
    CString number;
    const short code = ConvertInAction(db, kdId, provisional, &number, &unreported);
    // ConvertInAction has returned, so its action is over and the message box holds no locks.
    if (unreported.code != kResultOk)
        Report(unreported);
    if (code == kResultNoData) {
        // Gives the caller the number the customer has now, which may be the one another
        // workstation assigned.
        ReadCustomer(db, kdId, &result->finalNumber, nullptr, nullptr);
        return code;
    }
    if (code != kResultOk)
        return code;
    result->finalNumber = number;
    ReadCustomer(db, kdId, nullptr, &result->vorname, &result->nachname);
    return kResultOk;
}

// Opens no transaction and stops at the first failure, so the caller needs one around it to avoid
// half-rewritten copies. The line tables are matched by contract key, whatever number they hold;
// oldText matters for Kundeninfo and Wiedervorlagen.
short RewriteCustomerNumberCopies(CAppDatabase& db, const std::vector<long>& contracts, const CString& oldText,
                                  const CString& newText)
{
    const CSQLString oldNumber = Literal(oldText);
    const CSQLString newNumber = Literal(newText);
    // Contracts per statement: a customer with many contracts still gives statements of a sensible length.
    constexpr std::size_t kKeysPerStatement = 200;
    short code = kResultOk;
    // 450 contracts make three conditions of up to 200 keys, and each runs against the 13 tables
    // that copy the number. A table without rows for these contracts is no failure.
    for (const std::string& condition : KeyInConditions("iVtId", contracts, kKeysPerStatement))
        for (const SContractLineTable& line : kContractLineTables)
            if (line.copiesKundennr && !DoneOrNoRow(code = db.Update(line.table, "Kundennr = " + newNumber, condition)))
                return code;
    // Outgoing mail and resubmissions find their customer by number, not by key.
    if (!DoneOrNoRow(code = db.Update("Kundeninfo", "KundenNr = " + newNumber, "KundenNr = " + oldNumber)))
        return code;
    if (!DoneOrNoRow(code = db.Update("Wiedervorlagen", "KdId = " + newNumber, "KdId = " + oldNumber)))
        return code;
    return kResultOk;
}

// Moves the master counter past a block of count numbers and returns its bounds. Inside a caller's
// transaction the block is reserved for good once the caller commits.
short ReserveCustomerNumbers(ISQLDatabase& db, long count, CustomerNumberBlock* block, CSQLErrorInfo* failure)
{
    // Rejected before any transaction is opened. A count of 0 is accepted and gives a block whose
    // start equals its end, so a copy using it goes straight to provisional numbers.
    if (count < 0 || count > kMaxReservedNumbers) {
        if (failure)
            *failure = CSQLErrorInfo(kResultOdbcError, "RESERVE", "Ungültige Anzahl von Kundennummern.");
        return kResultOdbcError;
    }
    const bool own = db.GetTransactionMode() == 0;
    if (own)
        db.SetTransactionMode(1);
    // The ways out after this point go through finish, which rolls back on a failure and restores
    // mode 0, but leaves a caller's transaction alone.
    auto finish = [&](short code) {
        if (own) {
            if (code != kResultOk)
                db.Rollback();
            // Only after the end of the transaction: switching the mode commits.
            db.SetTransactionMode(0);
        }
        return code;
    };

    // Every right-hand side sees the row as it was before this UPDATE.
    const std::string n = std::to_string(count);
    const std::string last = "COALESCE(Kundennummer, 0)";
    // With the counter at 500 and a count of 100, KundenStart becomes 500, KundenMax 600 and
    // Kundennummer 601. The copy raises KundenStart before use and so gives 501 to 600, while the
    // master goes on with 602.
    short code = db.Update(kCounterTable,
                           "Kundennummer = " + last + " + " + n + " + 1, KundenMax = " + last + " + " + n +
                               ", KundenStart = " + last + ", LfdVorl = 0",
                           kCounterRow);
    if (code == kResultNoData)
        return finish(code);
    if (code != kResultOk) {
        Capture(db, failure);
        return finish(code);
    }
    CResultset row;
    code = db.Select(kCounterTable, "KundenStart, KundenMax", kCounterRow, "", &row);
    if (code != kResultOk) {
        Capture(db, failure);
        return finish(code);
    }
    if (!row.MoveNext())
        return finish(kResultNoData);
    CustomerNumberBlock reserved;
    reserved.start = row.GetLong(1, 0);
    reserved.end = row.GetLong(2, 0);
    // *block is assigned after this commit, so the caller does not receive bounds that were rolled
    // back.
    if (own && (code = db.Commit()) != kResultOk) {
        Capture(db, failure);
        return finish(code);
    }
    *block = reserved;
    return finish(kResultOk);
}

// Stores the block in the copy's own counter row and restarts its provisional count. Kundennummer
// is left alone, since a copy draws from KundenStart. A result of 100 means that the copy has no
// counter row.
short WriteBlockToCopy(ISQLDatabase& copy, const CustomerNumberBlock& block, CSQLErrorInfo* failure)
{
    const short code = copy.Update(kCounterTable,
                                   "KundenStart = " + std::to_string(block.start) + ", KundenMax = " +
                                       std::to_string(block.end) + ", LfdVorl = 0",
                                   kCounterRow);
    if (code != kResultOk && code != kResultNoData)
        Capture(copy, failure);
    return code;
}
