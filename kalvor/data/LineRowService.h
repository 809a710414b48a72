#pragma once
// CLineRowService: the one row that a line dialog (or the natural-hazard add-on, the riders, a life
// panel) keeps per contract in its line table of the catalogue (ContractLineTables.h). Every statement
// of those windows is made here: find the contract's row (iVtId), read columns of the row by its key,
// insert it, update a group of columns, delete it.
//
// Table and column names come only from the program's own fixed lists: the table is looked up in the
// catalogue (an unknown one is a programming error), and a column name that is not a plain identifier is
// refused before any statement is built. Values become SQL text only through CSqlValues.
//
// Writes go through the reporting wrappers of the program's database, so a failed write has been shown
// when a call returns; the caller runs its insert and updates inside one CDbAction.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/DataFailure.h"
#include "kalvor/data/ContractLineTables.h"
#include "kalvor/data/RowChange.h"
#include "kalvor/data/VertragsdatenService.h"
#include "platform/OleDateTime.h"
#include "platform/TextFormat.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct SEditConflicts;

// A column (a name from the caller's fixed list) and its value.
struct SLineCell {
    const char* column;
    SRowValue value;
};
using LineCells = std::vector<SLineCell>;

// A column a window's user may have changed: its value as the window holds it now, as it was read from the
// row, and the caption that names its field to the user.
struct SLineChange {
    const char* column;
    SRowValue now;
    SRowValue loaded;
    std::string caption{};
};

// A total of the row that its window works out from parts and its user may also type (CRowChange::WorkedOut,
// RowChange.h): as the window shows it now and as it was read, whether its user may type it (whether he
// did is decided at the save, GroupRule.h: Typed), the parts of this row its rule reads (each also among the cells of the Change, changed
// or not, so that the save tells who changed it) and those in other rows, and the rule, a pure function of
// the row as it will be stored. A whole-number total (a rate) is worked out as an amount of whole units.
struct SLineTotal {
    const char* column;
    double now = 0.0;
    double loaded = 0.0;
    bool typeable = false;
    std::string caption{};
    std::vector<SRowColumn> parts{};
    std::vector<SOtherRowPart> otherRows{};
    CRowChange::WorkRule rule{};
    // The total's stored mark (TypedMarks.h): whether the table keeps one, whether the window holds the total
    // typed now and whether it read it typed.
    bool marked = false;
    bool typedNow = false;
    bool typedRead = false;
};

// A column of a line row as its window holds it, for the save: its value now, as the window showed it as
// stored (a new row: as it opened), as it was read from the row or last written (nullopt: not read), and
// how the window shows a NULL of it (an unticked box, an amount of 0). A total (LineTotalRules.h) is one of
// them; its parts and rule are the table's.
struct SLineColumn {
    const char* column;
    SRowValue now;
    SRowValue shown;
    std::optional<SRowValue> read{};
    SRowValue nullShown{};
    std::string caption{};
    // For a total: whether the window holds it typed now (its user typed it and the window has not worked it
    // out since) and whether its mark was set as read (TypedMarks.h).
    bool typed = false;
    bool typedRead = false;

    bool Changed() const { return !(now == shown); }
    SRowValue Loaded() const { return read ? *read : shown; }
    // A stored value as the window holds it once shown.
    SRowValue Held(const SRowValue& stored) const { return stored.null ? nullShown : stored; }
};

// A part of a total that lies in another row (SLineOtherPart, LineTotalRules.h) as the window holds it: its
// name in the rule, the row's table and column, its value now and as the window showed it, its caption.
struct SLineHeldPart {
    std::string name;
    std::string table;
    std::string column;
    double now = 0.0;
    double shown = 0.0;
    std::string caption{};
    // The window stores the part's row in the same action as this row and takes it back with a refusal.
    bool savedAlong = false;
};

// A line window's save as its frame hands it over: the contract, the row the window shows (below 1: it found
// none), the editor's customer and policy numbers with the copies read from the row, and every column as the
// window holds, shows and read it, with its update group and whether the insert names it.
struct SLineSave {
    int vtId = 0;
    int key = -1;
    std::string kundennr{};
    std::string versnummer{};
    std::string storedKundennr{};
    std::string storedVersnummer{};
    // The numbers go into a new row only; an existing row keeps its copies.
    bool numbersInInsertOnly = false;
    std::vector<SLineColumn> columns{};
    std::vector<int> updateGroups{}; // per column
    std::vector<bool> inInsert{};    // per column
    // False: nothing was shown as stored (a row just inserted by an earlier save of the window): every column
    // is written as the window holds it.
    bool shownAsStored = true;
    std::vector<SLineHeldPart> otherRows{};
    // The line (its code) whose details a contract editor opened, with the contract as that editor read it;
    // 0: no editor's details (or a row that is not the line's). The line's premium is the part below the
    // contract's net: a save that changes it is refused whole while the contract's net or gross, changed at
    // another workstation since the editor read it, is typed there (differs from what its rule gives from the
    // stored parts), and its user is told, naming his premium's fields and the contract's.
    int lineCode = 0;
    SVertrag contractRead{};
};

// What a save did: the row's key, whether it inserted it, what it read of a row another workstation stored
// meanwhile, the columns it wrote, the conflicts, the totals and other-row parts as stored, and what was gone.
struct SLineSaved {
    int key = -1;
    bool inserted = false;
    bool foundAgain = false;
    std::vector<std::optional<SRowValue>> read{}; // per column, when foundAgain
    std::vector<std::string> written{};
    SEditConflicts conflicts{};
    CRowValues stored{};
    bool contractGone = false; // the contract was deleted meanwhile: nothing stored
    bool rowGone = false;      // the row was deleted meanwhile: nothing stored
    bool keyNotRead = false;   // a row was inserted but its key not read back: nothing stored
    bool readFailed = false;   // the look for the row failed (LastFailure names the table)
    // For a save with a lineCode: the line's premium as stored just before this save wrote (none: the
    // contract had no row of the line) and as stored after it, merged or refused; whether it was refused.
    std::optional<double> premiumBefore{};
    std::optional<double> premiumAfter{};
    bool refused = false;
};

// Line values as a rule reads them (a NULL of its kind: the empty text, 0, no number, a null date).
void ToRowValues(const LineCells& cells, CRowValues& row);

// An amount column (a name from the caller's fixed list) and the sum its values are added to.
struct SAmountSum {
    const char* column;
    CCentSum* sum;
};

// A row of a table that keeps one row per contract (OneRowPerContract) beside a newer row of its contract:
// a database made before the saves looked for the contract's row again under the contract's lock may
// hold such rows.
struct SSurplusLineRow {
    const char* table;
    int vtId;
    int key;  // the row's own key
    int kept; // the key of the contract's newest row, the one the windows show
    // "Column=value" of every cell that holds something (not NULL, no empty text, no 0), but the keys,
    // joined by "; ".
    std::string values;
};

// The surplus rows of every table that keeps one row per contract, ordered by table, contract and key. A
// table that cannot be read (a database older than the table) is passed over. The code of the first
// Select that failed, else 0.
short SurplusLineRows(ISQLDatabase& db, std::vector<SSurplusLineRow>& rows);

// LastFailure() names the table after Find and Load (a read group from the second on as
// "<table> Teil <group>").
class CLineRowService : public CDataFailureRecord {
public:
    // table: a table of kContractLineTables.
    explicit CLineRowService(const char* table, CAppDatabase& db = theDatabase);

    const SContractLineTable& Table() const { return m_table; }

    // The row of contract vtId: *found tells whether there is one and then *key is its key. A database
    // that still holds several rows of one contract in the table (made before its saves looked again under
    // the contract's lock) counts the newest (the highest key), here as in AddAmounts. The Select's code.
    short Find(int vtId, bool* found, int* key);


    // Reads the columns of row key into cells; each cell is read by the kind its value has on entry and
    // becomes NULL for a NULL cell. *found tells whether the row exists; cells stay as they were when it
    // does not. The Select's code. group: the read group the cells are, for the name of a failure.
    short Load(int key, LineCells& cells, bool* found, int group = 1);

    // Inserts the contract's row: iVtId, the customer number and the policy number copies (each only when
    // not empty and when the table keeps it), then the cells. *key: the new key. The wrapper's code.
    short Insert(int vtId, const std::string& kundennr, const std::string& versnummer, const LineCells& cells,
                 int* key);

    // Writes the cells into row key in one statement; no cell: no statement and 0. The wrapper's code
    // (100: no such row).
    short Update(int key, const LineCells& cells);

    // Writes into row key the cells whose value now differs from loaded through CRowChange (RowChange.h):
    // a column another workstation changed since it was read is left as stored and added to *conflicts;
    // *written gets the columns written. No such cell: no statement and 0. 100: no such row (nothing
    // written); else the wrapper's code. Joins the caller's CDbAction.
    short Change(int key, const std::vector<SLineChange>& cells, SEditConflicts* conflicts,
                 std::vector<std::string>* written);
    // As Change, and the row's totals decided under the same lock (see SLineTotal); *stored gets the
    // columns named and the totals as the row holds them after the save, the parts in other rows as the
    // totals counted them (empty when the save did not reach the row).
    short Change(int key, const std::vector<SLineChange>& cells, const std::vector<SLineTotal>& totals,
                 SEditConflicts* conflicts, std::vector<std::string>* written, CRowValues* stored,
                 const CRowChange::WriteCheck& check = {});
    // The steps of a line window's save, in the caller's CDbAction:
    //   LockContract  the contract's lock (ContractLock.h), first in the transaction: the saves of
    //                 the contract's line rows wait for each other, and a contract deleted meanwhile is found
    //                 (100; nothing is shown). Else the wrapper's code (shown).
    //   FindAgain     for a window that found no row: the contract's row as stored now. When another
    //                 workstation stored one meanwhile, *found and *key tell it, and each column's read is what
    //                 the window showed, or the stored value where the window shows that alike (so that it
    //                 alone is no conflict): the save goes into that row as a change. The Select's code.
    //   ChangeRow     the user's changes of row key in one change through CRowChange, each of the table's
    //                 totals (LineTotalRules.h) decided with its parts as one group (CRowChange::WorkedOut,
    //                 RowChange.h): merged where the other workstation changed other fields of it, kept out
    //                 whole and named where both changed one field to different values or one side typed a
    //                 total whose part the other changed. Parts in other rows are read under a lock on their
    //                 row. *stored: the totals and those parts as they count after the save. The codes of
    //                 Change.
    //   InsertRow     for a window whose contract has no row (after FindAgain): iVtId, the numbers (as Insert)
    //                 and the first columns in the insert, then every other column as the window holds it, a
    //                 statement per group of cells (nobody else sees the new row yet, so nothing is compared).
    //                 *key: the new key; below 1 when it was not read back (nothing more is written then).
    //                 *written (when given) gets the columns written. The wrappers' code (shown).
    //   WriteNumbers  for the row the window found: the editor's customer and policy number copies where they
    //                 differ from the stored ones; an empty number never overwrites the stored copy. The
    //                 wrapper's code (100: no such row).
    // A line window's OK in one call, in one transaction (joining the caller's CDbAction): the contract's
    // lock; for a window that found no row, FindAgain; then InsertRow for a row still missing, else
    // WriteNumbers and ChangeRow (or, when nothing was shown as stored, every column by its update group);
    // then the commit. 0 when stored (conflicts may be in saved->conflicts); else the failing step's code, and
    // nothing is stored (saved tells a contract or row that is gone, a key not read back, a failed read).
    short Save(const SLineSave& save, SLineSaved* saved);
    short LockContract(int vtId);
    short FindAgain(int vtId, std::vector<SLineColumn>& columns, bool* found, int* key);
    short InsertRow(int vtId, const std::string& kundennr, const std::string& versnummer, const LineCells& first,
                    const std::vector<LineCells>& rest, int* key, std::vector<std::string>* written);
    short WriteNumbers(int key, const std::string& kundennr, const std::string& versnummer,
                       const std::string& storedKundennr, const std::string& storedVersnummer,
                       std::vector<std::string>* written);
    short ChangeRow(int key, int vtId, const std::vector<SLineColumn>& columns,
                    const std::vector<SLineHeldPart>& otherRows, SEditConflicts* conflicts,
                    std::vector<std::string>* written, CRowValues* stored, const CRowChange::WriteCheck& check = {});
    //   FollowUntypedTotals  every total of row key over a part in another row whose mark is not set
    //                 (TypedMarks.h) is worked out from its parts as stored, inner first, the parts in other rows
    //                 read under a lock on their row (otherRows names the tables the window holds them in): so
    //                 that a stored part moves every untyped total above it. *written gets the totals written,
    //                 *stored (when given) each total and the parts it counted.
    short FollowUntypedTotals(int key, int vtId, const std::vector<SLineHeldPart>& otherRows,
                              std::vector<std::string>* written, CRowValues* stored = nullptr);
    //   WriteMarksAndFollow  for a row written whole as the window holds it (a first row, a row the window
    //                 inserted): each total's mark as the window holds it, then FollowUntypedTotals.
    short WriteMarksAndFollow(int key, int vtId, const std::vector<SLineColumn>& columns,
                              const std::vector<SLineHeldPart>& otherRows, std::vector<std::string>* written);
    // After a dialog of a line window stored a part in another row (the natural-hazard add-on's premium): in
    // one transaction of its own, under the contract's lock, the untyped totals of row key over such parts
    // follow them (FollowUntypedTotals), and the contract's untyped net and gross the line's premium,
    // whichever button then closes the window. lineCode as with Save:
    // saved->premiumBefore and premiumAfter tell the line's premium around it. saved->written, ->stored:
    // the totals written and what they counted. 0, or the failing step's code (nothing is stored; saved tells
    // a contract that is gone or a failed read).
    short FollowParts(int vtId, int key, const std::vector<SLineHeldPart>& otherRows, int lineCode,
                      SLineSaved* saved);
    // The totals ChangeRow decides, with their parts (for a window's check before it saves).
    std::vector<SLineTotal> Totals(int vtId, const std::vector<SLineColumn>& columns,
                                   const std::vector<SLineHeldPart>& otherRows);

    // Holds row key against the writes of other workstations until the caller's transaction ends
    // (LockRow), so that what is read next stays as read. 100: no such row.
    short Lock(int key);

    // Deletes row key. 0 deleted, 100 no such row, else the wrapper's code (shown).
    short Delete(int key);

    // Adds the amounts of the contract's row (of several the newest, the one Find counts) to the sums, each
    // column's value to its own sum; a NULL cell adds nothing. The Select's code: after a failure nothing
    // is added.
    short AddAmounts(int vtId, const std::vector<SAmountSum>& sums);

private:
    std::string WhereKey(int key) const;
    // The steps of Save: the premium's guard (the line's premium and the contract's values typed above it),
    // the insert of a row the contract has none of, the change of the row found.
    struct SPremiumGuard;
    short GuardPremium(const SLineSave& save, SPremiumGuard* guard, SLineSaved* saved);
    short InsertWhole(const SLineSave& save, const std::vector<SLineColumn>& columns, int* key, SLineSaved* saved);
    short ChangeFound(const SLineSave& save, const std::vector<SLineColumn>& columns, int key,
                      const SPremiumGuard& guard, SLineSaved* saved);

    const SContractLineTable& m_table;
    CAppDatabase& m_db;
};
