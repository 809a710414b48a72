/*
 * Reads, inserts, changes and deletes the row a contract keeps in one line table. Save locks the
 * contract, looks again for a row the window did not find, notes the premium, writes, lets the
 * contract follow and commits. New rows are written whole. Rows the window shows as stored go
 * through CRowChange, which compares loaded, current and stored values. Totals with parts in other
 * rows are worked out again from what is stored, unless marked as typed. The private steps take no
 * contract lock themselves and rely on Save or FollowParts holding it. SurplusLineRows stands
 * apart and lists older duplicate rows.
 */
#include "kalvor/data/LineRowService.h"

#include "kalvor/data/ContractLock.h"
#include "kalvor/data/LinePremium.h"
#include "kalvor/data/LineTotalRules.h"
#include "kalvor/domain/Premium.h"
#include "kalvor/data/RowChange.h"
#include "kalvor/data/SqlValues.h"
#include "kalvor/data/TypedMarks.h"
#include "platform/TextCase.h"
#include "platform/TextFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>

namespace {

// The comparison is case-sensitive and a miss ends the program, so a service object exists only
// for a table of the catalogue. This also binds the table names that held parts and total rules
// pass to ReadOtherPart.
const SContractLineTable& CatalogueEntry(const char* table)
{
    for (const SContractLineTable& line : kContractLineTables)
        if (std::strcmp(line.table, table) == 0)
            return line;
    // A table outside the catalogue is a programming error, never input.
    std::abort();
}

// A column name of the callers' fixed lists: letters, digits and underscores, not starting with a digit.
bool IsPlainName(const char* name)
{
    // Null and empty names are refused first, so the loop below has at least one character to look
    // at.
    if (!name || !*name || (*name >= '0' && *name <= '9'))
        return false;
    for (const char* c = name; *c; ++c) {
        // Only the ASCII ranges count, whatever the locale: a name with an umlaut, a blank, a dot
        // or a quote is refused. Column names go into the statement text as they are, so nothing
        // else may pass.
        const bool ok = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '_';
        if (!ok)
            return false;
    }
    return true;
}

// An empty list passes; the callers decide for themselves what no cells means.
bool PlainNames(const LineCells& cells)
{
    for (const SLineCell& cell : cells)
        if (!IsPlainName(cell.column))
            return false;
    return true;
}

// Shares the code of a failed statement, so callers need no extra case for it. The name checks run
// before the method that makes them sends a statement.
constexpr short kRefusedName = kResultOdbcError;

} // namespace

CLineRowService::CLineRowService(const char* table, CAppDatabase& db) : m_table(CatalogueEntry(table)), m_db(db) {}

// The key is an int, so the condition is made of the catalogue's column name and digits only: key
// 12 gives the key column, "=" and "12".
std::string CLineRowService::WhereKey(int key) const
{
    return std::string(m_table.key) + "=" + std::to_string(key);
}

// Several rows of one contract are sorted by key downwards and only the first is read, so the
// newest row wins. Without a row the result is still kResultOk, *found is false and *key keeps
// what the caller put there.
short CLineRowService::Find(int vtId, bool* found, int* key)
{
    *found = false;
    CResultset rows;
    const std::string columns = std::string("iVtId,") + m_table.key;
    const short code = Note(m_db.Select(m_table.table, columns, "iVtId=" + std::to_string(vtId),
                                        std::string(m_table.key) + " DESC", &rows),
                            m_table.table);
    if (code != kResultOk)
        return code;
    if (m_db.MoveNext(&rows)) {
        *key = m_db.GetInt(&rows, m_table.key, -1);
        *found = true;
    }
    m_db.CloseResult(&rows);
    return code;
}

// Reads the columns named in cells into those same cells. The caller must set each value's kind
// beforehand, because it decides how the column is read. The group number only changes the name
// given to Note: group 2 adds " Teil 2".
short CLineRowService::Load(int key, LineCells& cells, bool* found, int group)
{
    *found = false;
    const std::string name = group == 1 ? std::string(m_table.table)
                                        : std::string(m_table.table) + " Teil " + std::to_string(group);
    // No columns means no statement, and *found stays false although the row may exist. A caller
    // that needs to know whether the row is there must ask for at least one column.
    if (cells.empty())
        return Note(kResultOk, name);
    if (!PlainNames(cells))
        return Note(kRefusedName, name);
    std::string columns;
    for (const SLineCell& cell : cells)
        columns += (columns.empty() ? "" : ",") + std::string(cell.column);
    CResultset rows;
    const short code = Note(m_db.Select(m_table.table, columns, WhereKey(key), "", &rows), name);
    if (code != kResultOk)
        return code;
    // Without a matching row the cells keep the values they came with, so *found has to be tested
    // before they are used.
    while (m_db.MoveNext(&rows)) {
        *found = true;
        for (SLineCell& cell : cells)
            cell.value = SRowValue::Read(m_db, rows, cell.column, cell.value.kind);
    }
    m_db.CloseResult(&rows);
    return code;
}

// Stores a new row with the contract's id, the copied numbers and the given cells. It does not
// look for an existing row; Save does that under the contract lock before it comes here.
short CLineRowService::Insert(int vtId, const std::string& kundennr, const std::string& versnummer,
                              const LineCells& cells, int* key)
{
    if (!PlainNames(cells))
        return kRefusedName;
    CSqlValues values;
    values.Int("iVtId", vtId);
    // An empty number is left out of the statement instead of being stored as empty text. The
    // policy number below also needs a column name in the catalogue entry, which is null for
    // tables without one.
    if (m_table.copiesKundennr && !kundennr.empty())
        values.Text("Kundennr", kundennr);
    if (m_table.policyNumber && !versnummer.empty())
        values.Text(m_table.policyNumber, versnummer);
    for (const SLineCell& cell : cells)
        cell.value.Write(values, cell.column);
    // The id starts at -1 and is handed on as it is after a successful insert. A row can therefore
    // be stored while *key is below 1, which InsertRow and InsertWhole test for.
    long newId = -1;
    const short code = m_db.InsertGetId(m_table.table, values.ColumnList(), values.ValueList(), &newId);
    if (code == kResultOk)
        *key = static_cast<int>(newId);
    return code;
}

short CLineRowService::Update(int key, const LineCells& cells)
{
    // An UPDATE with an empty SET list would be no valid statement. Callers such as WriteNumbers
    // and WriteMarksAndFollow rely on this and pass lists that may be empty, so kResultOk here
    // does not prove that the row exists.
    if (cells.empty())
        return kResultOk;
    if (!PlainNames(cells))
        return kRefusedName;
    CSqlValues values;
    for (const SLineCell& cell : cells)
        cell.value.Write(values, cell.column);
    return m_db.Update(m_table.table, values.SetList(), CString(WhereKey(key)));
}

namespace {

// A line value as CRowChange compares it: NULL numbers as no value (an Int) or 0 (an amount), NULL texts as
// "", NULL dates and times as a null date.
void AddChange(CRowChange& change, const SLineChange& cell)
{
    const SRowValue& now = cell.now;
    const SRowValue& loaded = cell.loaded;
    // The pointer leads into cell, so the list of changes has to stay alive while the change is
    // being built.
    const char* caption = cell.caption.empty() ? nullptr : cell.caption.c_str();
    const auto amount = [](const SRowValue& v) { return v.null ? 0.0 : v.amount; };
    const auto text = [](const SRowValue& v) { return v.null ? std::string() : v.text; };
    const auto date = [](const SRowValue& v) { return v.null ? NullDate() : v.date; };
    // The kind of the current value decides for both sides; loaded is read as the same kind and
    // must have been filled that way.
    switch (now.kind) {
    case ERowValue::Int:
        // A missing number counts as 0 here, so going from none to 0 is no change. OptionalInt
        // below passes the missing number on, which keeps none and 0 apart.
        change.Int(cell.column, now.Number().value_or(0), loaded.Number().value_or(0), caption);
        break;
    case ERowValue::Rate:
        change.Rate(cell.column, amount(now), amount(loaded), caption);
        break;
    case ERowValue::OptionalInt:
        change.OptionalInt(cell.column, now.Number(), loaded.Number(), caption);
        break;
    case ERowValue::Double:
        change.Double(cell.column, amount(now), amount(loaded), caption);
        break;
    case ERowValue::Text:
        change.Text(cell.column, text(now), text(loaded), caption);
        break;
    case ERowValue::Date:
        change.Date(cell.column, date(now), date(loaded), caption);
        break;
    case ERowValue::Time:
        change.Time(cell.column, date(now), date(loaded), caption);
        break;
    }
}

} // namespace

void ToRowValues(const LineCells& cells, CRowValues& row)
{
    // A null cell is replaced by a fresh null of its kind, so an amount or text left over in it
    // does not reach the row. Columns of row that cells does not name stay as they were.
    for (const SLineCell& cell : cells)
        row.At(cell.column, cell.value.kind) = cell.value.null ? SRowValue::Null(cell.value.kind) : cell.value;
}

short CLineRowService::Change(int key, const std::vector<SLineChange>& cells, SEditConflicts* conflicts,
                              std::vector<std::string>* written)
{
    // Without totals nothing is worked out: each cell is compared and saved for itself, and the
    // stored row is not handed back.
    return Change(key, cells, {}, conflicts, written, nullptr);
}

short CLineRowService::Change(int key, const std::vector<SLineChange>& cells, const std::vector<SLineTotal>& totals,
                              SEditConflicts* conflicts, std::vector<std::string>* written, CRowValues* stored,
                              const CRowChange::WriteCheck& check)
{
    // Emptied before the name checks, so after a refusal or a failure the caller does not find
    // values of an earlier save in it.
    if (stored)
        *stored = {};
    // All names of cells, totals and their parts are checked before the change is built, so one
    // bad name stops the save before a statement is sent.
    for (const SLineChange& cell : cells)
        if (!IsPlainName(cell.column))
            return kRefusedName;
    for (const SLineTotal& total : totals) {
        if (!IsPlainName(total.column))
            return kRefusedName;
        for (const SRowColumn& part : total.parts)
            if (!IsPlainName(part.name.c_str()))
                return kRefusedName;
    }
    CRowChange change(m_table.table, WhereKey(key));
    for (const SLineChange& cell : cells)
        AddChange(change, cell);
    // TypedMark names no column, so it has to come straight after the WorkedOut call of the total
    // it belongs to.
    for (const SLineTotal& total : totals) {
        change.WorkedOut(total.column, total.now, total.loaded, total.typeable,
                         total.caption.empty() ? nullptr : total.caption.c_str(), total.parts, total.otherRows,
                         total.rule);
        if (total.marked)
            change.TypedMark(total.typedNow, total.typedRead);
    }
    // An empty function means that no check was asked for. ChangeFound passes one only while a net
    // or gross typed elsewhere stands above the premium.
    if (check)
        change.CheckBeforeWrite(check);
    const short code = change.Save(m_db, conflicts);
    // Appended to what the caller already has, and also when Save failed; the caller must look at
    // the code before it trusts the list. The stored row below is handed back only after success.
    if (written)
        written->insert(written->end(), change.Written().begin(), change.Written().end());
    if (code == kResultOk && stored)
        *stored = change.Stored();
    return code;
}

// Inserts the first columns and then updates the same row once for each further group. If an
// update fails, the insert and the earlier groups are already sent, and written names them; the
// caller's action decides whether they last.
short CLineRowService::InsertRow(int vtId, const std::string& kundennr, const std::string& versnummer,
                                 const LineCells& first, const std::vector<LineCells>& rest, int* key,
                                 std::vector<std::string>* written)
{
    *key = -1;
    short code = Insert(vtId, kundennr, versnummer, first, key);
    if (code != kResultOk)
        return code;
    if (written)
        for (const SLineCell& cell : first)
            written->push_back(cell.column);
    // The row is stored but its key could not be read, so the other groups have no row to go to.
    // This still returns kResultOk, and the caller must test *key.
    if (*key < 1)
        return kResultOk;
    for (const LineCells& cells : rest) {
        if ((code = Update(*key, cells)) != kResultOk)
            return code;
        if (written)
            for (const SLineCell& cell : cells)
                written->push_back(cell.column);
    }
    return kResultOk;
}

short CLineRowService::WriteNumbers(int key, const std::string& kundennr, const std::string& versnummer,
                                    const std::string& storedKundennr, const std::string& storedVersnummer,
                                    std::vector<std::string>* written)
{
    // The numbers are the editor's copies, not the user's edits.
    LineCells cells;
    // A number is written only if it is filled and differs from the stored copy. An empty number
    // therefore does not clear the copy: "" beside a stored "4711" leaves "4711".
    if (m_table.copiesKundennr && !kundennr.empty() && kundennr != storedKundennr)
        cells.push_back({"Kundennr", SRowValue::Text(kundennr)});
    if (m_table.policyNumber && !versnummer.empty() && versnummer != storedVersnummer)
        cells.push_back({m_table.policyNumber, SRowValue::Text(versnummer)});
    const short code = Update(key, cells);
    if (code == kResultOk && written)
        for (const SLineCell& cell : cells)
            written->push_back(cell.column);
    return code;
}

namespace {

using SNamedField = std::pair<std::string, std::string>; // column, caption

// The contract's net and gross that a clerk typed at another workstation since the editor read the contract
// (save.contractRead): marked typed as stored, and not marked, or at another figure, as read.
short TypedAboveThePremium(CAppDatabase& db, const SLineSave& save, std::vector<SNamedField>* typed)
{
    // A contract that is not found gives kResultOk with nothing added to typed, which leaves the
    // premium guard inactive.
    SVertrag stored;
    bool found = false;
    if (const short code = CVertragsdatenService(db).Load(save.vtId, stored, &found); code != kResultOk || !found)
        return code;
    const SVertrag& read = save.contractRead;
    // Three cases, with the net stored as typed: not typed when read, it counts; typed at 100.00
    // and now 120.00, it counts; typed at 100.00 both times, it does not. A net no longer marked
    // as typed is skipped whatever its figure.
    if (stored.nettoGetippt &&
        (!read.nettoGetippt || Round2(stored.versicherungsbeitrag) != Round2(read.versicherungsbeitrag)))
        typed->emplace_back("Versicherungsbeitrag", "Beitrag Netto");
    if (stored.bruttoGetippt && (!read.bruttoGetippt || Round2(stored.brutto) != Round2(read.brutto)))
        typed->emplace_back("Brutto", "Beitrag Brutto");
    return kResultOk;
}

// The refusal of a save that would change the line's premium below a typed net or gross: the user's changed
// fields that make up the premium and the parts in other rows that go back with it (the total alone where he
// changed none of them: a worked-out total is no entry of his) beside the contract's fields.
SEditConflicts PremiumRefusal(const SLinienbeitragsspalte& line, const std::vector<SLineColumn>& columns,
                              const std::vector<SLineHeldPart>& otherRows, const std::vector<SNamedField>& typed)
{
    // Built in the order of LinienbeitragsfelderOf. The line's own total is left out unless the
    // user typed it; the health line has no total column, so that exclusion does not touch it.
    std::vector<SNamedField> mine;
    for (const std::string& field : LinienbeitragsfelderOf(line))
        for (const SLineColumn& column : columns)
            if (TextCase::EqualNoCase(field, column.column) && column.Changed() &&
                !(line.column && TextCase::EqualNoCase(field, line.column) && !column.typed))
                mine.emplace_back(column.column, column.caption.empty() ? column.column : column.caption);
    // A part the window stores along with the row goes back with the refusal; one its dialog stored stays.
    for (const SLineHeldPart& part : otherRows)
        if (part.savedAlong && Round2(part.now) != Round2(part.shown))
            mine.emplace_back(part.name, part.caption.empty() ? part.name : part.caption);
    // The refusal needs a field on the user's side even if only a worked-out total moved. The
    // line's total column stands in, or the name of the health sum where the line has no column.
    if (mine.empty())
        mine.emplace_back(line.column ? line.column : kKrankheitBeitragssumme, line.caption);
    SEditConflicts refusal;
    refusal.AddGroup(mine, typed, {});
    return refusal;
}

// The row as an insert or a whole update leaves it: every column as the window holds it.
CRowValues HeldRow(const std::vector<SLineColumn>& columns)
{
    // Holds only the window's columns. Any other column of the table is absent, which
    // LinienbeitragOf counts as 0 for a new row and StoredLinienbeitrag takes from the table for
    // an existing one.
    CRowValues row;
    for (const SLineColumn& column : columns)
        row.At(column.column, column.now.kind) = column.now;
    return row;
}

} // namespace

// The line's premium below the contract's net, as stored before a save, and the contract's values typed above
// it at another workstation since its editor read the contract: a save that would change the premium under
// such a value is refused whole.
struct CLineRowService::SPremiumGuard {
    // Set by GuardPremium. Null if the save names no line, the line hands back no premium, or its
    // row is kept in another table than this service's.
    const SLinienbeitragsspalte* line = nullptr;
    // Stays 0 if the contract has no row of the line yet, so a new row with a premium of 0 changes
    // nothing and is not refused.
    double before = 0.0;
    std::vector<SNamedField> typedAbove{};

    // Without a net or gross typed elsewhere the premium may change freely, and Refuses returns at
    // once without reading.
    bool Active() const { return line && !typedAbove.empty(); }
    // Whether the row as the save would leave it (stored: written in the row already, else the row whole)
    // changes the premium: then *refusal names the fields and saved->refused is set.
    short Refuses(CAppDatabase& db, const SLineSave& save, const std::vector<SLineColumn>& columns,
                  const CRowValues& after, bool stored, SLineSaved* saved, SEditConflicts* refusal) const
    {
        if (!Active())
            return kResultOk;
        // For a new row, after is the whole row and the premium comes from it alone. For an
        // existing row, after holds only what the save writes, and the stored row supplies the
        // other columns.
        double premium = 0.0;
        bool found = false;
        if (!stored)
            premium = LinienbeitragOf(*line, after);
        else if (const short failed = StoredLinienbeitrag(db, save.vtId, *line, &premium, &found, &after);
                 failed != kResultOk)
            return failed;
        // A premium of 80.00 before and 85.50 after is refused; 80.00 and 80.00 passes even if its
        // parts moved. The result is kResultOk in both cases, so callers must test saved->refused
        // before they write.
        if (Round2(premium) != Round2(before)) {
            saved->refused = true;
            *refusal = PremiumRefusal(*line, columns, save.otherRows, typedAbove);
        }
        return kResultOk;
    }
};

namespace {

std::set<int> UpdateGroups(const SLineSave& save)
{
    // Group 1 is always in the set, even if no column names it. The set sorts and drops
    // duplicates: groups 3, 1, 3, 2 give 1, 2, 3, the order in which the updates are sent.
    std::set<int> groups{1};
    for (const int group : save.updateGroups)
        groups.insert(group);
    return groups;
}

// The cells of an update group as the window holds them (withInsert: the insert's first columns too).
LineCells GroupCells(const SLineSave& save, const std::vector<SLineColumn>& columns, int group, bool withInsert)
{
    LineCells cells;
    // updateGroups and inInsert are read by the index of columns, so save must hold one entry in
    // each for every column, in the same order.
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (save.updateGroups[i] == group && (withInsert || !save.inInsert[i]))
            cells.push_back({columns[i].column, columns[i].now});
    return cells;
}

} // namespace

short CLineRowService::GuardPremium(const SLineSave& save, SPremiumGuard* guard, SLineSaved* saved)
{
    // A line whose row lives in another table is dropped as well: its premium could not change
    // through this service's row.
    guard->line = save.lineCode > 0 ? LinienbeitragsspalteOf(save.lineCode) : nullptr;
    if (guard->line && !TextCase::EqualNoCase(guard->line->table, m_table.table))
        guard->line = nullptr;
    if (!guard->line)
        return kResultOk;
    bool found = false;
    // Read after Save took the contract lock and before anything is written; a later read would
    // already contain this save's own premium.
    short code = StoredLinienbeitrag(m_db, save.vtId, *guard->line, &guard->before, &found);
    if (code == kResultOk)
        code = TypedAboveThePremium(m_db, save, &guard->typedAbove);
    if (code != kResultOk) {
        saved->readFailed = true;
        return code;
    }
    // premiumBefore is set only if a row was there, so the caller can tell no row from a premium
    // of 0.
    if (found)
        saved->premiumBefore = guard->before;
    return kResultOk;
}

short CLineRowService::InsertWhole(const SLineSave& save, const std::vector<SLineColumn>& columns, int* key,
                                   SLineSaved* saved)
{
    // The columns marked inInsert go into the INSERT; the others follow group by group as updates.
    // GroupCells is called with withInsert false so that no column is written twice.
    LineCells first;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (save.inInsert[i])
            first.push_back({columns[i].column, columns[i].now});
    std::vector<LineCells> rest;
    for (const int group : UpdateGroups(save))
        rest.push_back(GroupCells(save, columns, group, false));
    short code = InsertRow(save.vtId, save.kundennr, save.versnummer, first, rest, key, &saved->written);
    if (code != kResultOk) {
        saved->rowGone = code == kResultNoData;
        return code;
    }
    // Without the key the marks and totals could not be written. kResultNoData makes Save return
    // before its Commit, and keyNotRead tells the caller why.
    if (*key < 1) {
        saved->keyNotRead = true;
        return kResultNoData;
    }
    // Set before the marks are written, so it can be true although the save as a whole fails; only
    // the returned code tells whether the save went through.
    saved->inserted = true;
    return WriteMarksAndFollow(*key, save.vtId, columns, save.otherRows, &saved->written);
}

short CLineRowService::ChangeFound(const SLineSave& save, const std::vector<SLineColumn>& columns, int key,
                                   const SPremiumGuard& guard, SLineSaved* saved)
{
    short code = kResultOk;
    if (!save.shownAsStored) {
        // A row the window inserted: written whole as it holds it.
        code = guard.Refuses(m_db, save, columns, HeldRow(columns), true, saved, &saved->conflicts);
        for (const int group : UpdateGroups(save)) {
            if (code != kResultOk || saved->refused)
                break;
            // The insert's columns are included here, because the row exists already and no INSERT
            // will write them.
            const LineCells cells = GroupCells(save, columns, group, true);
            if ((code = Update(key, cells)) == kResultOk)
                for (const SLineCell& cell : cells)
                    saved->written.push_back(cell.column);
        }
        if (code == kResultOk && !saved->refused)
            code = WriteMarksAndFollow(key, save.vtId, columns, save.otherRows, &saved->written);
    } else {
        CRowChange::WriteCheck check;
        // The lambda holds references to save, columns, guard and saved. That works because
        // ChangeRow runs the change to its end inside this call.
        if (guard.Active())
            check = [&](CAppDatabase& db, const CRowValues& after, SEditConflicts* refusal) {
                return guard.Refuses(db, save, columns, after, true, saved, refusal);
            };
        code = ChangeRow(key, save.vtId, columns, save.otherRows, &saved->conflicts, &saved->written, &saved->stored,
                         check);
    }
    // A save refused whole leaves the row's copies of the numbers too.
    if (code == kResultOk && !saved->refused)
        code = WriteNumbers(key, save.numbersInInsertOnly ? std::string() : save.kundennr,
                            save.numbersInInsertOnly ? std::string() : save.versnummer, save.storedKundennr,
                            save.storedVersnummer, &saved->written);
    // A refusal drops the user's fields, but parts in other rows may have been stored meanwhile.
    // The untyped totals still follow those, except totals with a part the window stores along
    // itself.
    if (code == kResultOk && saved->refused)
        code = FollowUntypedTotals(key, save.vtId, save.otherRows, &saved->written);
    if (code != kResultOk)
        saved->rowGone = code == kResultNoData;
    return code;
}

short CLineRowService::Save(const SLineSave& save, SLineSaved* saved)
{
    *saved = {};
    // Each early return below leaves without Commit, so no step may report success to the caller
    // before the Commit at the end.
    CDbAction action(m_db);
    short code = LockContract(save.vtId);
    if (code != kResultOk) {
        saved->contractGone = code == kResultNoData;
        return code;
    }
    // A copy, because FindAgain replaces the read values by those of the row it finds. From here
    // on columns counts, not save.columns.
    std::vector<SLineColumn> columns = save.columns;
    int key = save.key;
    // A key below 1 means that the window knows no row. The search must come after the contract
    // lock, otherwise two workstations could both find none and both insert.
    if (key < 1) {
        // Another workstation may have stored the contract's row since this window found none: the save goes
        // into that row as a change, never beside it.
        bool found = false;
        if ((code = FindAgain(save.vtId, columns, &found, &key)) != kResultOk) {
            saved->readFailed = true;
            return code;
        }
        saved->foundAgain = found;
        // The values that now count as read go back in the order of the columns, so that the
        // editor can take them over one by one.
        for (const SLineColumn& column : columns)
            if (found)
                saved->read.push_back(column.read);
        key = found ? key : -1;
    }
    SPremiumGuard guard;
    // The guard has to be filled before the first write, since it keeps the old premium for
    // comparison.
    if ((code = GuardPremium(save, &guard, saved)) != kResultOk)
        return code;
    // Only a new row is checked here, from the window's values alone. For an existing row
    // ChangeFound makes the check, where the stored columns can be counted in.
    if (key < 1 && (code = guard.Refuses(m_db, save, columns, HeldRow(columns), false, saved, &saved->conflicts)) !=
                       kResultOk)
        return code;
    if (saved->refused && key < 1) {
        // Nothing of the new row is stored.
        saved->key = -1;
        return action.Commit();
    }
    code = key < 1 ? InsertWhole(save, columns, &key, saved) : ChangeFound(save, columns, key, guard, saved);
    if (code != kResultOk)
        return code;
    // The contract's net and gross that nobody typed follow the line's premium as this save left it.
    const SLinienbeitragsspalte* line = guard.line;
    // Runs after the row is written, because the contract's figures follow the stored premium.
    // After a refusal it is left out, as the user's premium was not stored.
    if (line && !saved->refused &&
        (code = CVertragsdatenService(m_db).FollowLinienbeitrag(save.vtId, line->lineCode)) != kResultOk)
        return code;
    if (line) {
        // What the editor takes back: the premium as this save left it, merged or refused.
        bool found = false;
        double after = 0.0;
        // Read again instead of taken from the window, because merged columns or totals that
        // followed other rows can give another premium than the window shows.
        if ((code = StoredLinienbeitrag(m_db, save.vtId, *line, &after, &found)) != kResultOk) {
            saved->readFailed = true;
            return code;
        }
        if (found)
            saved->premiumAfter = after;
    }
    if ((code = action.Commit()) != kResultOk)
        return code;
    // The key is handed over only after a successful Commit, so a failed save does not give the
    // editor the key of a row that was not kept.
    saved->key = key;
    return kResultOk;
}

short CLineRowService::LockContract(int vtId)
{
    // The member hides the free function of the same name; the leading :: is needed to reach the
    // free one.
    return ::LockContract(m_db, vtId);
}

short CLineRowService::FindAgain(int vtId, std::vector<SLineColumn>& columns, bool* found, int* key)
{
    // Without a row this returns kResultOk and leaves columns untouched, so the caller goes on
    // with an insert.
    if (const short code = Find(vtId, found, key); code != kResultOk || !*found)
        return code;
    LineCells stored;
    // Null values of the window's kinds tell Load how to read each column; the vector keeps the
    // order of columns, which the loop below relies on.
    for (const SLineColumn& column : columns)
        stored.push_back({column.column, SRowValue::Null(column.now.kind)});
    bool read = false;
    if (!stored.empty())
        if (const short code = Load(*key, stored, &read); code != kResultOk)
            return code;
    // If the stored value, as the window would hold it, equals what the window showed, the exact
    // stored value becomes the one read. Otherwise the shown value stays, so that the difference
    // to the row is treated as another workstation's change and not silently overwritten.
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i].read = read && columns[i].Held(stored[i].value) == columns[i].shown ? stored[i].value
                                                                                       : columns[i].shown;
    return kResultOk;
}

namespace {

double AmountOf(const SRowValue& v)
{
    // An OptionalInt keeps its figure in number and is not rounded; the other kinds are taken from
    // amount. A null counts 0 in either case.
    return v.null ? 0.0 : v.kind == ERowValue::OptionalInt ? static_cast<double>(v.number) : Round2(v.amount);
}

// A part in another row as stored, read under a lock on its row: no other workstation changes it until the
// save has ended. No row (or one deleted meanwhile) counts 0.
short ReadOtherPart(CAppDatabase& db, int vtId, const std::string& table, const std::string& column, double* stored)
{
    *stored = 0.0;
    // The constructor ends the program for a table outside the catalogue, so the name must come
    // from a rule or from a held part with a catalogue table.
    CLineRowService rows(table.c_str(), db);
    bool found = false;
    int key = -1;
    short code = rows.Find(vtId, &found, &key);
    if (code != kResultOk || !found)
        return code;
    // Lock first, then load: a figure read before the lock could be changed before the save ends.
    // kResultNoData means that the row went between Find and Lock, which counts as 0 and is no
    // failure.
    if ((code = rows.Lock(key)) == kResultNoData)
        return kResultOk;
    if (code != kResultOk)
        return code;
    // The cell keeps only a pointer to the name, so column has to outlive the Load below, which it
    // does as the caller's string.
    LineCells cells{{column.c_str(), SRowValue::Null(ERowValue::Double)}};
    if ((code = rows.Load(key, cells, &found)) != kResultOk)
        return code;
    *stored = found && !cells[0].value.null ? Round2(cells[0].value.amount) : 0.0;
    return kResultOk;
}

} // namespace

short CLineRowService::FollowUntypedTotals(int key, int vtId, const std::vector<SLineHeldPart>& otherRows,
                                           std::vector<std::string>* written, CRowValues* stored)
{
    // Only rules with parts in other rows are taken, as those totals can go stale without a change
    // to this row. The pointers are kept, so LineTotalRules must hand out rules that outlive the
    // loop.
    std::vector<const SLineTotalRule*> rules;
    for (const SLineTotalRule& rule : LineTotalRules(m_table.table))
        if (!rule.otherRows.empty())
            rules.push_back(&rule);
    if (rules.empty())
        return kResultOk;
    LineCells cells;
    std::vector<std::string> marks;
    for (const SLineTotalRule* rule : rules) {
        for (const std::string& name : rule->parts)
            cells.push_back({name.c_str(), SRowValue::Null(ERowValue::Double)});
        cells.push_back({rule->column, SRowValue::Null(ERowValue::Double)});
        marks.push_back(TypedMarkOf(rule->column));
    }
    // A loop of its own, after marks is complete: push_back may move the strings, and pointers
    // taken earlier would then lead nowhere.
    for (const std::string& mark : marks)
        cells.push_back({mark.c_str(), SRowValue::Null(ERowValue::Int)});
    bool found = false;
    short code = Load(key, cells, &found);
    if (code != kResultOk || !found)
        return code;
    CRowValues row;
    // Only number is filled in; amount stays exact. An amount of 12.5 gets number 13, since lround
    // rounds halves away from zero.
    for (SLineCell& cell : cells)
        if (cell.value.kind == ERowValue::Double && !cell.value.null)
            cell.value.number = std::lround(cell.value.amount); // a rate part is read as a whole number
    ToRowValues(cells, row);
    for (const SLineTotalRule* rule : rules) {
        if (row.Int(TypedMarkOf(rule->column)) != 0)
            continue; // typed: it stays
        // A part the window stores itself in this action (the life panel's premium) is the window's to count:
        // its save decides that total.
        const bool alongWithWindow = std::any_of(rule->otherRows.begin(), rule->otherRows.end(), [&](const SLineOtherPart& p) {
            return std::any_of(otherRows.begin(), otherRows.end(),
                               [&p](const SLineHeldPart& h) { return h.name == p.name && h.savedAlong; });
        });
        if (alongWithWindow)
            continue;
        for (const SLineOtherPart& part : rule->otherRows) {
            // The table of the part the window holds comes first, then the one the rule names. If
            // neither gives a table, the part counts 0 without a read.
            const auto held = std::find_if(otherRows.begin(), otherRows.end(),
                                           [&part](const SLineHeldPart& h) { return h.name == part.name; });
            const std::string table = held != otherRows.end() ? held->table : part.table ? part.table : "";
            double now = 0.0; // a part in no row the window holds counts 0, as at its save
            if (!table.empty() && (code = ReadOtherPart(m_db, vtId, table, part.column, &now)) != kResultOk)
                return code;
            row.SetDouble(part.name, now);
        }
        // The rule sees the parts of this row as stored and the other rows' parts under their own
        // names, so it needs no database access.
        const double after = Round2(rule->rule(row));
        // Handed back even if the total turns out unchanged, so the window can show the current
        // parts and total although nothing was written.
        if (stored) {
            stored->SetDouble(rule->column, after);
            for (const SLineOtherPart& part : rule->otherRows)
                stored->SetDouble(part.name, row.Double(part.name));
        }
        // If the row holds 100.00 and the rule gives 105.50, the total is updated and named in
        // written. If it gives 100.00, neither happens.
        if (after == Round2(row.Double(rule->column)))
            continue;
        if ((code = Update(key, {{rule->column, SRowValue::Double(after)}})) != kResultOk)
            return code;
        // A later rule may count this total among its parts and must then see the new figure, not
        // the one loaded at the start.
        row.SetDouble(rule->column, after);
        written->push_back(rule->column);
    }
    return kResultOk;
}

short CLineRowService::WriteMarksAndFollow(int key, int vtId, const std::vector<SLineColumn>& columns,
                                           const std::vector<SLineHeldPart>& otherRows,
                                           std::vector<std::string>* written)
{
    // A row written whole as its window holds it: each total's mark as the window holds it, then every
    // untyped total follows its parts as stored (another workstation may have changed one in another row).
    std::vector<std::string> names;
    // All names are collected before the first c_str() is taken, because a growing vector would
    // invalidate the pointers. The second loop must use the same condition, as n pairs each total
    // with its name by order.
    for (const SLineColumn& column : columns)
        if (FindLineTotalRule(m_table.table, column.column))
            names.push_back(TypedMarkOf(column.column));
    LineCells marks;
    std::size_t n = 0;
    for (const SLineColumn& column : columns)
        if (FindLineTotalRule(m_table.table, column.column))
            marks.push_back({names[n++].c_str(), SRowValue::Int(column.typed ? 1 : 0)});
    // The marks must be stored before the totals follow: FollowUntypedTotals reads them from the
    // row to decide which totals stay as typed.
    if (const short code = Update(key, marks); code != kResultOk)
        return code;
    for (const SLineCell& cell : marks)
        written->push_back(cell.column);
    return FollowUntypedTotals(key, vtId, otherRows, written);
}

// Brings the row's untyped totals and the contract up to date after a part in another row was
// stored; none of the window's own fields are written. Like Save it takes the contract lock first
// and commits last.
short CLineRowService::FollowParts(int vtId, int key, const std::vector<SLineHeldPart>& otherRows, int lineCode,
                                   SLineSaved* saved)
{
    *saved = {};
    CDbAction action(m_db);
    short code = LockContract(vtId);
    if (code != kResultOk) {
        saved->contractGone = code == kResultNoData;
        return code;
    }
    const SLinienbeitragsspalte* line = lineCode > 0 ? LinienbeitragsspalteOf(lineCode) : nullptr;
    if (line && !TextCase::EqualNoCase(line->table, m_table.table))
        line = nullptr;
    // Uses line without a test, so it may be called only where line is set. Without a row, *into
    // stays empty, which is different from a premium of 0.
    const auto premium = [&](std::optional<double>* into) {
        bool found = false;
        double value = 0.0;
        const short failed = StoredLinienbeitrag(m_db, vtId, *line, &value, &found);
        if (failed == kResultOk && found)
            *into = value;
        return failed;
    };
    if (line && (code = premium(&saved->premiumBefore)) != kResultOk) {
        saved->readFailed = true;
        return code;
    }
    // The totals come first, because the contract follows the premium as the row then holds it. A
    // failure in either step, reading or writing, is reported as readFailed.
    if ((code = FollowUntypedTotals(key, vtId, otherRows, &saved->written, &saved->stored)) != kResultOk ||
        (line && (code = CVertragsdatenService(m_db).FollowLinienbeitrag(vtId, line->lineCode)) != kResultOk)) {
        saved->readFailed = true;
        return code;
    }
    if (line && (code = premium(&saved->premiumAfter)) != kResultOk) {
        saved->readFailed = true;
        return code;
    }
    if ((code = action.Commit()) != kResultOk)
        return code;
    saved->key = key;
    return kResultOk;
}

// Turns the table's rules into the totals that Change works out, with the current and loaded
// figures from the window's columns and a reader for each part kept in another row.
std::vector<SLineTotal> CLineRowService::Totals(int vtId, const std::vector<SLineColumn>& columns,
                                                const std::vector<SLineHeldPart>& otherRows)
{
    std::vector<SLineTotal> totals;
    for (const SLineTotalRule& rule : LineTotalRules(m_table.table)) {
        const auto at = std::find_if(columns.begin(), columns.end(),
                                     [&rule](const SLineColumn& c) { return std::strcmp(c.column, rule.column) == 0; });
        if (at == columns.end())
            continue; // a window that does not keep the total
        SLineTotal total{rule.column};
        total.now = AmountOf(at->now);
        total.loaded = AmountOf(at->Loaded());
        total.caption = at->caption;
        total.rule = rule.rule;
        // Every total of a line window may be typed; whether it was is its mark.
        total.typeable = true;
        total.marked = true;
        total.typedNow = at->typed;
        total.typedRead = at->typedRead;
        // Only parts that the window keeps as columns are listed, each with the kind it has there.
        for (const SLineColumn& column : columns)
            if (std::find(rule.parts.begin(), rule.parts.end(), column.column) != rule.parts.end())
                total.parts.push_back({column.column, column.now.kind});
        for (const SLineOtherPart& rulePart : rule.otherRows) {
            SOtherRowPart other;
            other.name = rulePart.name;
            // The default reader gives 0 and is replaced below as soon as a held part has the same
            // name. If several held parts share the name, the last one counts.
            other.read = [](CAppDatabase&, double* stored) {
                *stored = 0.0; // a part the window does not hold (a life contract without its tariff's panel)
                return kResultOk;
            };
            for (const SLineHeldPart& part : otherRows) {
                if (part.name != rulePart.name)
                    continue;
                other.caption = part.caption;
                other.now = Round2(part.now);
                other.loaded = Round2(part.shown);
                // The reader receives only the database and the place for the figure, so the
                // contract, table and column are captured. When it runs, it also locks the other
                // row through ReadOtherPart.
                other.read = [vtId, table = part.table, column = part.column](CAppDatabase& db, double* stored) {
                    return ReadOtherPart(db, vtId, table, column, stored);
                };
            }
            total.otherRows.push_back(std::move(other));
        }
        totals.push_back(std::move(total));
    }
    return totals;
}

short CLineRowService::ChangeRow(int key, int vtId, const std::vector<SLineColumn>& columns,
                                 const std::vector<SLineHeldPart>& otherRows, SEditConflicts* conflicts,
                                 std::vector<std::string>* written, CRowValues* stored,
                                 const CRowChange::WriteCheck& check)
{
    const std::vector<SLineTotal> totals = Totals(vtId, columns, otherRows);
    // What the user changed; every part of a total, changed or not, so that the change tells another
    // workstation's change of a part from this user's; never a total (decided by its parts).
    std::vector<SLineChange> changes;
    for (const SLineColumn& column : columns) {
        bool total = false, part = false;
        for (const SLineTotal& t : totals) {
            total = total || std::strcmp(t.column, column.column) == 0;
            for (const SRowColumn& p : t.parts)
                part = part || p.name == column.column;
        }
        // The total is already in totals; as a plain change it would also be compared and written
        // as an entry of the user's.
        if (total)
            continue;
        if (column.Changed())
            changes.push_back({column.column, column.now, column.Loaded(), column.caption});
        else if (part)
            changes.push_back({column.column, column.Loaded(), column.Loaded(), column.caption});
    }
    return Change(key, changes, totals, conflicts, written, stored, check);
}

short CLineRowService::Lock(int key)
{
    // kResultNoData means that the row is gone, as ReadOtherPart reads it.
    return LockRow(m_db, m_table.table, WhereKey(key));
}

short CLineRowService::Delete(int key)
{
    // Removes this one row only. If the contract has an older row in the table, Find gives that
    // one from then on.
    return m_db.Delete(m_table.table, CString(WhereKey(key)));
}

short CLineRowService::AddAmounts(int vtId, const std::vector<SAmountSum>& sums)
{
    if (sums.empty())
        return kResultOk;
    std::string columns;
    for (const SAmountSum& sum : sums) {
        if (!IsPlainName(sum.column))
            return kRefusedName;
        // Builds a comma-separated list without a leading comma; a refused name ends the loop
        // before anything is read or added.
        columns += (columns.empty() ? "" : ",") + std::string(sum.column);
    }
    CResultset rows;
    // The newest row alone: the one that Find gives the windows.
    const short code = m_db.Select(m_table.table, columns, "iVtId=" + std::to_string(vtId),
                                   std::string(m_table.key) + " DESC", &rows);
    if (code != kResultOk)
        return code;
    // One read fills all sums. A contract without a row adds nothing and still gives kResultOk; a
    // column without a value adds 0.
    if (m_db.MoveNext(&rows))
        for (const SAmountSum& sum : sums)
            sum.sum->Add(m_db.GetDouble(&rows, sum.column, 0.0));
    m_db.CloseResult(&rows);
    return code;
}

short SurplusLineRows(ISQLDatabase& db, std::vector<SSurplusLineRow>& rows)
{
    short failed = kResultOk;
    for (const SContractLineTable& line : kContractLineTables) {
        if (!OneRowPerContract(line))
            continue;
        const std::string table = line.table;
        const std::string key = line.key;
        // For each row this finds the highest key of the same contract. The alias newer separates
        // the inner table from the outer one, so that iVtId is compared between the two.
        const std::string newer = "(SELECT MAX(newer." + key + ") FROM " + table + " AS newer WHERE newer.iVtId = " +
                                  table + ".iVtId)";
        CResultset result;
        // With keys 3, 8 and 12 for one contract, the rows 3 and 8 are listed, each with 12 as
        // Behalten. A contract with a single row is not listed, because its key is not below
        // itself.
        const short code = db.Select(table, "*, " + newer + " AS Behalten", key + " < " + newer,
                                     "iVtId, " + key, &result);
        // The first failure is kept for the return value and the loop goes on, so rows may be
        // filled although the result is not kResultOk.
        if (code != kResultOk) {
            // A database older than the table: the others are still read.
            failed = failed == kResultOk ? code : failed;
            continue;
        }
        while (result.MoveNext()) {
            SSurplusLineRow row{line.table, static_cast<int>(result.GetLong("iVtId", 0)),
                                static_cast<int>(result.GetLong(key, 0)),
                                static_cast<int>(result.GetLong("Behalten", 0)), {}};
            // Result columns are counted from 1. The ids and Behalten are left out, as the row
            // already carries them as numbers.
            for (int column = 1; column <= result.GetColumnCount(); ++column) {
                const std::string name = result.GetColumnName(column);
                const bool keyColumn = TextCase::EqualNoCase(name, "iVtId") || TextCase::EqualNoCase(name, key) ||
                                       TextCase::EqualNoCase(name, "Behalten");
                if (keyColumn || !result.GetValuePtr(column))
                    continue;
                const std::string value = result.GetString(column, "");
                char* end = nullptr;
                const double number = std::strtod(value.c_str(), &end);
                // Skips texts that are a zero as a whole, such as "0" or "0.00". "0 A" stays,
                // because strtod stops before the end of it, and so does a text that is no number
                // at all.
                if (value.empty() || (end && *end == '\0' && number == 0.0))
                    continue;
                // Gives one text such as "A=12.5; B=3", which shows what would be lost with the
                // surplus row; it stays empty if the row holds only nulls, empty texts and zeros.
                row.values += (row.values.empty() ? "" : "; ") + name + "=" + value;
            }
            rows.push_back(std::move(row));
        }
    }
    return failed;
}
