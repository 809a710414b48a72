/*
 * Saves a user's edits of one table row without overwriting what another workstation stored in the
 * meantime. A CRowChange collects for each column the value now and the value as loaded; Save()
 * locks the row, reads it again and compares three ways: loaded, stored, now. Single columns,
 * column groups and worked-out values are decided in that order, then derived columns are computed
 * and an optional check may refuse the whole write, all inside one CDbAction. CRowValues carries
 * the row through these steps, once as stored and once as it will be after the write. Whatever was
 * not stored is collected in SEditConflicts, whose Message() turns it into the German text for the
 * user.
 */
#include "kalvor/data/RowChange.h"

#include "kalvor/data/GroupRule.h"
#include "kalvor/data/ProgramLog.h"
#include "kalvor/data/SqlValues.h"
#include "kalvor/data/TypedMarks.h"

#include "platform/TextFormat.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// A date compares by its day; no valid date is the empty text, as NULL.
std::string DayOf(const COleDateTime& date)
{
    // Two dates without a valid status both give the empty text, so Same() finds them equal; the
    // status is tested first so that no invalid date is ever formatted.
    return date.GetStatus() == COleDateTime::valid ? DateToStr(date).Str() : std::string();
}

// A time of day to the second; no valid time is the empty text, as NULL.
std::string TimeOf(const COleDateTime& time)
{
    return time.GetStatus() == COleDateTime::valid ? time.Format("%H:%M:%S").Str() : std::string();
}

// Rates are compared with a tolerance instead of Round2, which would drop their finer decimals.
// The limit is half a unit of the sixth decimal: 0.0512340 and 0.0512344 differ by 0.0000004 and
// are the same, 0.051234 and 0.051235 differ by 0.000001 and are not.
bool SameRate(double a, double b)
{
    return std::fabs(a - b) < 0.0000005;
}

// A row that is not there ends the action without failing the caller's: nothing was written, and
// what that means is the caller's to say.
short NoRow(CDbAction& action)
{
    // The action is ended by a commit although nothing was written, and the result of that commit
    // is not looked at: the caller gets kResultNoData either way.
    action.Commit();
    return kResultNoData;
}

} // namespace

// Must run inside an open action and before the row is read for comparison; a value read before
// the lock could be changed again before the write.
short LockRow(CAppDatabase& db, const std::string& table, const std::string& where)
{
    return db.LockRows(CString(table), CString(where));
}

// Records one field that this user typed and another workstation changed, so it goes into both
// pairs of lists. Names and captions are parallel vectors and must grow together. Duplicates are
// not filtered here; Message() names each caption once.
void SEditConflicts::Add(const std::string& column, const std::string& caption)
{
    // Whatever this object held, the other workstation's fields stay a list of their own from here on.
    if (elsewhereColumns.empty()) {
        // An empty elsewhereColumns stands for "the same fields as columns". Before the first
        // entry of its own, the list has to take over what columns holds, or the earlier fields
        // would no longer count as changed elsewhere.
        elsewhereColumns = columns;
        elsewhereCaptions = captions;
    }
    columns.push_back(column);
    captions.push_back(caption);
    elsewhereColumns.push_back(column);
    elsewhereCaptions.push_back(caption);
}

// Records a group that was held back: the fields of this user that are not stored, the fields the
// other workstation changed, and those of this user that are already stored. The first two lists
// may differ, which is why they are kept apart.
void SEditConflicts::AddGroup(const std::vector<std::pair<std::string, std::string>>& notStored,
                              const std::vector<std::pair<std::string, std::string>>& elsewhere,
                              const std::vector<std::pair<std::string, std::string>>& storedHere)
{
    // Example: columns holds A and elsewhereColumns is empty, then a group arrives with notStored
    // B and elsewhere C. The copy makes the list A, C; without it, it would be C alone and A would
    // be lost from it. It must happen before B is added to columns.
    if (elsewhereColumns.empty()) {
        elsewhereColumns = columns;
        elsewhereCaptions = captions;
    }
    // A field that belongs to two groups (a part of each) is named once.
    for (const auto& [column, caption] : notStored)
        if (std::find(columns.begin(), columns.end(), column) == columns.end()) {
            columns.push_back(column);
            captions.push_back(caption);
        }
    for (const auto& [column, caption] : elsewhere)
        if (std::find(elsewhereColumns.begin(), elsewhereColumns.end(), column) == elsewhereColumns.end()) {
            elsewhereColumns.push_back(column);
            elsewhereCaptions.push_back(caption);
        }
    for (const auto& [column, caption] : storedHere)
        storedCaptions.push_back(caption);
}

void SEditConflicts::Append(const SEditConflicts& other)
{
    // These two lists are taken over before the early return, because a result can carry stored or
    // unchecked captions without naming a single column.
    storedCaptions.insert(storedCaptions.end(), other.storedCaptions.begin(), other.storedCaptions.end());
    uncheckedCaptions.insert(uncheckedCaptions.end(), other.uncheckedCaptions.begin(), other.uncheckedCaptions.end());
    if (other.columns.empty() && other.elsewhereColumns.empty())
        return;
    const auto elsewhere = [](const SEditConflicts& c) {
        return c.elsewhereColumns.empty() ? std::make_pair(c.columns, c.captions)
                                          : std::make_pair(c.elsewhereColumns, c.elsewhereCaptions);
    };
    // Both lists are worked out before columns is extended below. Done afterwards, the fallback to
    // columns would already include the fields of other.
    auto [theirColumns, theirCaptions] = elsewhere(*this);
    const auto [moreColumns, moreCaptions] = elsewhere(other);
    for (std::size_t i = 0; i < moreColumns.size(); ++i)
        if (std::find(theirColumns.begin(), theirColumns.end(), moreColumns[i]) == theirColumns.end()) {
            theirColumns.push_back(moreColumns[i]);
            theirCaptions.push_back(moreCaptions[i]);
        }
    elsewhereColumns = std::move(theirColumns);
    elsewhereCaptions = std::move(theirCaptions);
    columns.insert(columns.end(), other.columns.begin(), other.columns.end());
    captions.insert(captions.end(), other.captions.begin(), other.captions.end());
}

// Builds up to three sentences, joined by line breaks: what was changed elsewhere, what of this
// user is stored already, and what the check before the commit refused. Fields are told apart by
// caption, not by column name, so two columns with one caption appear as one field.
std::string SEditConflicts::Message() const
{
    if (Empty())
        return {};
    // Each field once, in the order first named.
    const auto once = [](const std::vector<std::string>& captions) {
        std::vector<std::string> fields;
        for (const std::string& caption : captions)
            if (std::find(fields.begin(), fields.end(), caption) == fields.end())
                fields.push_back(caption);
        return fields;
    };
    const auto list = [](const std::vector<std::string>& captions) {
        std::string fields;
        for (const std::string& caption : captions)
            fields += (fields.empty() ? "" : ", ") + std::string("\u201E") + caption + "\u201C";
        return fields;
    };
    // The fields the check before the commit kept out are told in their own sentence.
    std::vector<std::string> mine;
    for (const std::string& caption : once(captions))
        if (std::find(uncheckedCaptions.begin(), uncheckedCaptions.end(), caption) == uncheckedCaptions.end())
            mine.push_back(caption);
    // With no list of its own, the other workstation's fields are the same as this user's. Fields
    // refused by the check are then left out by taking mine, since they have a sentence to
    // themselves below.
    std::vector<std::string> theirs = once(elsewhereCaptions.empty() ? captions : elsewhereCaptions);
    if (elsewhereCaptions.empty() && !uncheckedCaptions.empty())
        theirs = mine;
    std::string text;
    const auto sentence = [&text](const std::string& more) { text += (text.empty() ? "" : "\n") + more; };
    // Sorted copies serve only to compare the two lists as sets; the texts keep the order in which
    // the fields were first named.
    std::vector<std::string> sortedMine = mine, sortedTheirs = theirs;
    std::sort(sortedMine.begin(), sortedMine.end());
    std::sort(sortedTheirs.begin(), sortedTheirs.end());
    // A field is named once: one the other workstation changed too is among his changes, and the fields
    // beside them are this user's others that belong with them.
    std::vector<std::string> besides;
    // The three cases by example: mine A, B and theirs B, A gives the first sentence. Mine A, B
    // and theirs A leaves B in besides, so A is told as changed elsewhere and B as held back with
    // it. Mine A and theirs A, B leaves besides empty and gives the third sentence, which names
    // only what the other workstation changed.
    for (const std::string& caption : mine)
        if (std::find(theirs.begin(), theirs.end(), caption) == theirs.end())
            besides.push_back(caption);
    if (!mine.empty() && sortedMine == sortedTheirs)
        sentence("Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz ge\u00E4ndert: " + list(mine) +
                 ".\nIhre Eingaben in diesen Feldern wurden nicht gespeichert; es gilt der Wert des anderen "
                 "Arbeitsplatzes.");
    else if (!besides.empty())
        sentence("Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz ge\u00E4ndert: " + list(theirs) +
                 ".\nIhre Eingaben in den Feldern, die damit zusammengeh\u00F6ren, wurden deshalb nicht gespeichert: " +
                 list(besides) + "; es gelten die Werte des anderen Arbeitsplatzes.");
    else if (!theirs.empty())
        sentence("Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz ge\u00E4ndert: " + list(theirs) +
                 "; es gelten die Werte des anderen Arbeitsplatzes.");
    if (!storedCaptions.empty())
        sentence("Bereits gespeichert sind Ihre Eingaben in: " + list(once(storedCaptions)) + ".");
    if (!uncheckedCaptions.empty())
        sentence("Ihre Eingaben in " + list(once(uncheckedCaptions)) +
                 " konnten nicht gespeichert werden, weil die daraus berechneten Betr\u00E4ge nicht zu den "
                 "gespeicherten Werten passten.");
    return text;
}

// ---------------------------------------------------------------------------------------------------------

SRowValue SRowValue::Null(ERowValue kind)
{
    SRowValue v;
    v.kind = kind;
    return v;
}

// A plain Int is never null, so 0 is written as 0. A column where "no number" must stay distinct
// from 0 needs OptionalInt.
SRowValue SRowValue::Int(long value)
{
    SRowValue v = Null(ERowValue::Int);
    v.null = false;
    v.number = value;
    return v;
}

SRowValue SRowValue::OptionalInt(std::optional<long> value)
{
    SRowValue v = Null(ERowValue::OptionalInt);
    v.null = !value;
    v.number = value.value_or(0);
    return v;
}

SRowValue SRowValue::Double(double value)
{
    SRowValue v = Null(ERowValue::Double);
    v.null = false;
    v.amount = value;
    return v;
}

SRowValue SRowValue::Rate(double value)
{
    SRowValue v = Double(value);
    v.kind = ERowValue::Rate;
    return v;
}

SRowValue SRowValue::Text(std::string value)
{
    SRowValue v = Null(ERowValue::Text);
    // The empty text is the null value, so clearing a text field writes NULL. The test has to
    // stand before the move, which leaves value without its content.
    v.null = value.empty();
    v.text = std::move(value);
    return v;
}

SRowValue SRowValue::Date(const COleDateTime& value)
{
    SRowValue v = Null(ERowValue::Date);
    // The null flag follows from the status, so an invalid date is written as NULL; Time()
    // inherits this by going through Date().
    v.null = value.GetStatus() != COleDateTime::valid;
    v.date = value;
    return v;
}

SRowValue SRowValue::Time(const COleDateTime& value)
{
    SRowValue v = Date(value);
    v.kind = ERowValue::Time;
    return v;
}

// Strict comparison: the kinds must match, and a null equals only another null. Same() is the
// tolerant one that decides about changes and conflicts; exchanging them would make a NULL and a 0
// in an Int column count as a change.
bool SRowValue::operator==(const SRowValue& other) const
{
    if (kind != other.kind || null != other.null)
        return false;
    if (null)
        return true;
    switch (kind) {
    case ERowValue::Int:
    case ERowValue::OptionalInt:
        return number == other.number;
    case ERowValue::Double:
        return Round2(amount) == Round2(other.amount);
    case ERowValue::Rate:
        return SameRate(amount, other.amount);
    case ERowValue::Text:
        return text == other.text;
    case ERowValue::Date:
        return date.Format("%d.%m.%Y") == other.date.Format("%d.%m.%Y");
    case ERowValue::Time:
        return date.Format("%H:%M:%S") == other.date.Format("%H:%M:%S");
    }
    return false;
}

// Compares by the kind of the column and ignores the null flag, so that a NULL in the database and
// an empty field in the window do not look like an edit. For Int a missing number counts as 0,
// while OptionalInt compares the optionals themselves and keeps "none" apart from 0.
bool SRowValue::Same(ERowValue kind, const SRowValue& a, const SRowValue& b)
{
    switch (kind) {
    case ERowValue::Text:
        return a.text == b.text;
    case ERowValue::Int:
        return a.Number().value_or(0) == b.Number().value_or(0);
    case ERowValue::OptionalInt:
        return a.Number() == b.Number();
    case ERowValue::Double:
        return Round2(a.amount) == Round2(b.amount);
    case ERowValue::Rate:
        return SameRate(a.amount, b.amount);
    case ERowValue::Date:
        return DayOf(a.date) == DayOf(b.date);
    case ERowValue::Time:
        return TimeOf(a.date) == TimeOf(b.date);
    }
    return false;
}

// A column that is NULL, or for which GetValuePtr gives nothing, becomes the null value of the
// kind before any typed getter is asked; otherwise the getter's default, such as 0, would pass for
// a stored value.
SRowValue SRowValue::Read(CAppDatabase& db, CResultset& rows, const std::string& column, ERowValue kind)
{
    SRowValue v = Null(kind);
    if (db.GetValuePtr(&rows, column.c_str()) == nullptr)
        return v;
    switch (kind) {
    case ERowValue::Int:
        return Int(db.GetLong(&rows, column.c_str(), 0));
    case ERowValue::OptionalInt:
        return OptionalInt(db.GetLong(&rows, column.c_str(), 0));
    case ERowValue::Double:
        // Amounts are rounded on reading as they are on writing and comparing, so that decimals
        // beyond the cents in the database cannot appear as another workstation's change. Rates
        // keep their decimals.
        return Double(Round2(db.GetDouble(&rows, column.c_str(), 0.0)));
    case ERowValue::Rate:
        return Rate(db.GetDouble(&rows, column.c_str(), 0.0));
    case ERowValue::Text:
        return Text(db.GetString(&rows, column.c_str(), ""));
    case ERowValue::Date:
        return Date(db.GetDateTime(&rows, column.c_str(), NullDate()));
    case ERowValue::Time:
        return Time(db.GetDateTime(&rows, column.c_str(), NullDate()));
    }
    return v;
}

void SRowValue::Write(CSqlValues& values, const std::string& column) const
{
    const char* name = column.c_str();
    // Null is dealt with before the kinds, so the cases below can rely on a real value.
    if (null) {
        values.Null(name);
        return;
    }
    switch (kind) {
    case ERowValue::Int:
    case ERowValue::OptionalInt:
        values.Int(name, number);
        break;
    case ERowValue::Double:
        values.Double(name, Round2(amount));
        break;
    case ERowValue::Rate:
        values.Rate(name, amount);
        break;
    case ERowValue::Text:
        values.Text(name, text);
        break;
    case ERowValue::Date:
        values.Date(name, &date);
        break;
    case ERowValue::Time:
        // A time of day is stored as text in the form HH:MM:SS, not as a date value.
        values.Text(name, TimeOf(date));
        break;
    }
}

const SRowValue* CRowValues::Find(const std::string& column) const
{
    for (const auto& [name, value] : m_values)
        if (name == column)
            return &value;
    return nullptr;
}

// Gives the value of the column and appends it when it is missing. The kind is used only for a new
// entry: an existing one keeps the kind it has, also when one of the setters below is called for
// another type.
SRowValue& CRowValues::At(const std::string& column, ERowValue kind)
{
    for (auto& [name, value] : m_values)
        if (name == column)
            return value;
    SRowValue& value = m_values.emplace_back(column, SRowValue{}).second;
    value.kind = kind;
    return value;
}

// Makes the restricted row that a rule works on. A named column that this row lacks is entered all
// the same, so that reading it gives an empty value; setting the owner last turns on the check in
// Read().
CRowValues CRowValues::Named(const std::vector<std::string>& columns, const std::string& owner) const
{
    CRowValues named;
    for (const std::string& column : columns)
        if (const SRowValue* value = Find(column))
            named.At(column, value->kind) = *value;
        else
            named.At(column, ERowValue::Text);
    named.m_owner = owner;
    return named;
}

// Without an owner a missing column is simply nullptr, and the typed getters answer with their
// empty value. With an owner, as set by Named(), a missing column means the rule and its declared
// columns disagree, and the program is ended rather than computing an amount from it.
const SRowValue* CRowValues::Read(const std::string& column) const
{
    const SRowValue* value = Find(column);
    if (value || m_owner.empty())
        return value;
    // A rule reading what it does not name would be decided by a column the save never checks.
    std::fprintf(stderr, "The rule of %s reads the column %s, which it does not name.\n", m_owner.c_str(),
                 column.c_str());
    std::abort();
}

const std::string& CRowValues::Text(const std::string& column) const
{
    static const std::string none;
    const SRowValue* value = Read(column);
    return value ? value->text : none;
}

long CRowValues::Int(const std::string& column) const
{
    const SRowValue* value = Read(column);
    return value ? value->Number().value_or(0) : 0;
}

std::optional<long> CRowValues::OptionalInt(const std::string& column) const
{
    const SRowValue* value = Read(column);
    return value ? value->Number() : std::nullopt;
}

double CRowValues::Double(const std::string& column) const
{
    const SRowValue* value = Read(column);
    // Rounded here as well, so a rule calculates with the same amount that would be stored; Rate()
    // below hands out the value unrounded.
    return value ? Round2(value->amount) : 0.0;
}

double CRowValues::Rate(const std::string& column) const
{
    const SRowValue* value = Read(column);
    return value ? value->amount : 0.0;
}

COleDateTime CRowValues::Date(const std::string& column) const
{
    const SRowValue* value = Read(column);
    return value ? value->date : NullDate();
}

void CRowValues::SetText(const std::string& column, const std::string& value)
{
    SRowValue& held = At(column, ERowValue::Text);
    held.text = value;
    held.null = value.empty();
}

void CRowValues::SetInt(const std::string& column, long value)
{
    SRowValue& held = At(column, ERowValue::Int);
    held.number = value;
    held.null = false;
}

void CRowValues::SetOptionalInt(const std::string& column, std::optional<long> value)
{
    SRowValue& held = At(column, ERowValue::OptionalInt);
    held.number = value.value_or(0);
    held.null = !value;
}

void CRowValues::SetDouble(const std::string& column, double value)
{
    SRowValue& held = At(column, ERowValue::Double);
    held.amount = Round2(value);
    held.null = false;
}

void CRowValues::SetRate(const std::string& column, double value)
{
    SRowValue& held = At(column, ERowValue::Rate);
    held.amount = value;
    held.null = false;
}

void CRowValues::SetDate(const std::string& column, const COleDateTime& value)
{
    SRowValue& held = At(column, ERowValue::Date);
    held.date = value;
    held.null = value.GetStatus() != COleDateTime::valid;
}

// ---------------------------------------------------------------------------------------------------------

CRowChange::CRowChange(std::string table, std::string where) : m_table(std::move(table)), m_where(std::move(where)) {}

// Every ordinary column goes through here. The kind is put on both values so that they match the
// column, and changed is fixed at this moment: later changes of the window's variables have no
// effect. Group 0 means that the column is decided by itself.
CRowChange& CRowChange::Add(SColumn column)
{
    if (column.caption.empty())
        column.caption = column.name;
    column.now.kind = column.loaded.kind = column.kind;
    column.changed = !SRowValue::Same(column.kind, column.now, column.loaded);
    column.group = m_inGroup ? m_groups : 0;
    m_columns.push_back(std::move(column));
    return *this;
}

CRowChange& CRowChange::Text(const char* column, const std::string& now, const std::string& loaded, const char* caption)
{
    return Add({column, caption ? caption : "", ERowValue::Text, SRowValue::Text(now), SRowValue::Text(loaded)});
}

CRowChange& CRowChange::Int(const char* column, long now, long loaded, const char* caption)
{
    return Add({column, caption ? caption : "", ERowValue::Int, SRowValue::Int(now),
                SRowValue::Int(loaded)});
}

CRowChange& CRowChange::OptionalInt(const char* column, std::optional<long> now, std::optional<long> loaded,
                                    const char* caption)
{
    return Add({column, caption ? caption : "", ERowValue::OptionalInt, SRowValue::OptionalInt(now),
                SRowValue::OptionalInt(loaded)});
}

CRowChange& CRowChange::Double(const char* column, double now, double loaded, const char* caption)
{
    return Add({column, caption ? caption : "", ERowValue::Double, SRowValue::Double(now),
                SRowValue::Double(loaded)});
}

CRowChange& CRowChange::Rate(const char* column, double now, double loaded, const char* caption)
{
    return Add({column, caption ? caption : "", ERowValue::Rate, SRowValue::Rate(now),
                SRowValue::Rate(loaded)});
}

CRowChange& CRowChange::Date(const char* column, const COleDateTime& now, const COleDateTime& loaded, const char* caption)
{
    return Add({column, caption ? caption : "", ERowValue::Date, SRowValue::Date(now),
                SRowValue::Date(loaded)});
}

CRowChange& CRowChange::Time(const char* column, const COleDateTime& now, const COleDateTime& loaded, const char* caption)
{
    return Add({column, caption ? caption : "", ERowValue::Time, SRowValue::Time(now),
                SRowValue::Time(loaded)});
}

// Columns added until EndGroup() are stored together or not at all. Groups are numbered from 1 and
// the counter is never set back, so a second group gets 2 and does not join the first; EndGroup()
// only clears the flag.
CRowChange& CRowChange::BeginGroup()
{
    ++m_groups;
    m_inGroup = true;
    return *this;
}

CRowChange& CRowChange::EndGroup()
{
    m_inGroup = false;
    return *this;
}

// Marks the column added last as calculated by the window. It does not affect whether the column
// is written, only whether a conflict names it: SaveLocked() prefers the typed fields of a group.
CRowChange& CRowChange::Computed()
{
    if (!m_columns.empty())
        m_columns.back().computed = true;
    return *this;
}

// Steps run in the order they are added, and each sees the results of those before it. The rule
// may read only the columns listed in derived and parts; any other ends the program through
// CRowValues::Read().
CRowChange& CRowChange::Derive(std::vector<SRowColumn> derived, std::vector<SRowColumn> parts, DeriveRule rule)
{
    m_derives.push_back({std::move(derived), std::move(parts), std::move(rule)});
    return *this;
}

// Common end of WorkedOut() and WorkedOutWhole(). The columns in parts are afterwards decided
// together with this value in SaveWorked() and no longer one by one, see PartOfWorked().
CRowChange& CRowChange::AddWorked(SColumn value, bool typeable, std::vector<SRowColumn> parts,
                                  std::vector<SOtherRowPart> otherRows,
                                  std::function<SRowValue(const CRowValues& row)> rule)
{
    SWorked worked;
    worked.value = std::move(value);
    if (worked.value.caption.empty())
        worked.value.caption = worked.value.name;
    worked.value.changed = !SRowValue::Same(worked.value.kind, worked.value.now, worked.value.loaded);
    worked.typeable = typeable;
    worked.parts = std::move(parts);
    worked.otherRows = std::move(otherRows);
    for (SOtherRowPart& part : worked.otherRows) {
        // Both amounts are rounded because Empty() compares them with a plain !=; a calculation
        // remainder far below a cent would otherwise start a save.
        part.now = Round2(part.now);
        part.loaded = Round2(part.loaded);
    }
    worked.rule = std::move(rule);
    m_worked.push_back(std::move(worked));
    return *this;
}

// Belongs to the worked-out value added last, so it has to follow a WorkedOut() or
// WorkedOutWhole() call directly; back() needs at least one entry in m_worked.
CRowChange& CRowChange::TypedMark(bool now, bool loaded)
{
    SWorked& worked = m_worked.back();
    worked.mark = TypedMarkOf(worked.value.name);
    worked.markNow = now;
    worked.markLoaded = loaded;
    return *this;
}

CRowChange& CRowChange::WorkedOut(const char* column, double now, double loaded, bool typeable, const char* caption,
                                  std::vector<SRowColumn> parts, std::vector<SOtherRowPart> otherRows, WorkRule rule)
{
    return AddWorked({column, caption ? caption : "", ERowValue::Double, SRowValue::Double(now),
                      SRowValue::Double(loaded)},
                     typeable, std::move(parts), std::move(otherRows), [rule = std::move(rule)](const CRowValues& row) {
                         return SRowValue::Double(Round2(rule(row)));
                     });
}

CRowChange& CRowChange::WorkedOutWhole(const char* column, std::optional<long> now, std::optional<long> loaded,
                                       bool typeable, const char* caption, std::vector<SRowColumn> parts,
                                       std::vector<SOtherRowPart> otherRows, WholeRule rule)
{
    return AddWorked({column, caption ? caption : "", ERowValue::OptionalInt, SRowValue::OptionalInt(now),
                      SRowValue::OptionalInt(loaded)},
                     typeable, std::move(parts), std::move(otherRows), [rule = std::move(rule)](const CRowValues& row) {
                         return SRowValue::OptionalInt(rule(row));
                     });
}

CRowChange& CRowChange::CheckBeforeWrite(WriteCheck check)
{
    m_check = std::move(check);
    return *this;
}

// Tells whether a save has anything to do. A worked-out value counts by itself only if the user
// can type it, or if its mark was switched; one that is merely calculated follows from its parts,
// which count as columns or through otherRows.
bool CRowChange::Empty() const
{
    for (const SColumn& column : m_columns)
        if (column.changed)
            return false;
    for (const SWorked& worked : m_worked) {
        if (worked.typeable && (worked.value.changed || (!worked.mark.empty() && worked.markNow != worked.markLoaded)))
            return false;
        for (const SOtherRowPart& part : worked.otherRows)
            if (part.changedHere || part.now != part.loaded)
                return false;
    }
    return true;
}

// Names the ordinary columns only; worked-out and derived values are not included.
std::vector<std::string> CRowChange::ChangedColumns() const
{
    std::vector<std::string> names;
    for (const SColumn& column : m_columns)
        if (column.changed)
            names.push_back(column.name);
    return names;
}

short CRowChange::Save(CAppDatabase& db, SEditConflicts* conflicts)
{
    const short code = Save(db);
    // Appended whatever the result code is, and added to what the caller has already collected, so
    // several saves can share one SEditConflicts.
    if (conflicts)
        conflicts->Append(m_conflicts);
    return code;
}

short CRowChange::Save(CAppDatabase& db)
{
    // The results of an earlier run are cleared first, so one object can be saved again. With
    // nothing changed, no action is opened and m_stored stays empty.
    m_conflicts = {};
    m_written.clear();
    m_stored = {};
    if (Empty())
        return kResultOk;
    CDbAction action(db);
    const short code = SaveLocked(db, action);
    // SaveLocked() fills m_written before the update and the commit; after a failure the names
    // would claim columns that never reached the table.
    if (code != kResultOk)
        m_written.clear();
    return code;
}

short CRowChange::SaveLocked(CAppDatabase& db, CDbAction& action)
{
    // The lock first: after it no other workstation writes the row until this transaction ends, so what
    // the read below finds is what the write replaces. A row that is gone matches nothing (100).
    if (const short code = LockRow(db, m_table, m_where); code != kResultOk)
        return code == kResultNoData ? NoRow(action) : code;

    // Read: the changed columns, the unchanged ones of a group (its check needs them), and what the derive
    // steps name.
    std::vector<SRowColumn> read;
    // Lists each column once. If a name is needed with two kinds, the first one asked for decides
    // how it is read.
    const auto need = [&read](const std::string& name, ERowValue kind) {
        for (const SRowColumn& column : read)
            if (column.name == name)
                return;
        read.push_back({name, kind});
    };
    for (const SColumn& column : m_columns)
        if (column.changed || column.group > 0)
            need(column.name, column.kind);
    for (const SWorked& worked : m_worked) {
        need(worked.value.name, worked.value.kind);
        if (!worked.mark.empty())
            need(worked.mark, ERowValue::Int);
        for (const SRowColumn& column : worked.parts)
            need(column.name, column.kind);
    }
    for (const SDerive& step : m_derives) {
        for (const SRowColumn& column : step.parts)
            need(column.name, column.kind);
        for (const SRowColumn& column : step.derived)
            need(column.name, column.kind);
    }
    // The list cannot be empty here: Save() has ruled out Empty(), so there is a changed column or
    // a worked-out value, and both were entered above.
    std::string list;
    for (const SRowColumn& column : read)
        list += (list.empty() ? "" : ",") + column.name;
    CResultset rows;
    // A column the table lacks fails here: shown as a failed write would be, since nothing is written.
    if (const short code = db.Select(CSQLString(m_table), CSQLString(list), CSQLString(m_where), "", &rows);
        code != kResultOk)
        return db.ReportReadFailure(code, CString(m_table));
    if (!db.MoveNext(&rows))
        return NoRow(action); // the rights layer hides it: nothing to compare with, nothing written
    CRowValues stored;
    for (std::size_t i = 0; i < read.size(); ++i)
        stored.At(read[i].name, read[i].kind) = SRowValue::Read(db, rows, read[i].name, read[i].kind);

    // Dereferences without a test, which holds only for columns that need() entered: the changed
    // ones and those of a group. An unchanged single column would be a null pointer, so the loops
    // below must test changed or group first.
    const auto storedOf = [&stored](const SColumn& column) -> const SRowValue& { return *stored.Find(column.name); };
    std::vector<bool> write(m_columns.size(), false);
    // A single column: written while it is stored as loaded; a conflict when it is neither that nor what
    // this user typed.
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const SColumn& c = m_columns[i];
        if (!c.changed || c.group > 0 || PartOfWorked(c.name))
            continue;
        // Example with loaded 10 and typed 12: if 10 is stored, 12 is written; if 12 is stored,
        // the other workstation entered the same and nothing is left to do; if 11 is stored, the
        // field becomes a conflict and 11 stays.
        if (SRowValue::Same(c.kind, storedOf(c), c.loaded))
            write[i] = true;
        else if (!SRowValue::Same(c.kind, storedOf(c), c.now))
            m_conflicts.Add(c.name, c.caption);
    }
    // A group: written while every column of it is stored as loaded; else nothing of it, and what this user
    // typed that is not stored is a conflict, named beside what the other workstation changed.
    for (int group = 1; group <= m_groups; ++group) {
        std::vector<const SColumn*> elsewhere, mine;
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            const SColumn& c = m_columns[i];
            if (c.group != group)
                continue;
            // Unchanged columns are tested as well: a change elsewhere in a field this user did
            // not touch still holds back the whole group, because the values only make sense
            // together.
            if (!SRowValue::Same(c.kind, storedOf(c), c.loaded))
                elsewhere.push_back(&c);
            if (c.changed && !SRowValue::Same(c.kind, storedOf(c), c.now))
                mine.push_back(&c);
        }
        if (elsewhere.empty()) {
            for (std::size_t i = 0; i < m_columns.size(); ++i)
                write[i] = write[i] || (m_columns[i].group == group && m_columns[i].changed);
            continue;
        }
        if (mine.empty())
            continue; // this user's changes of the group are stored already
        // The fields a user typed are named; what a window computed from them only when none is.
        const auto named = [](const std::vector<const SColumn*>& columns) {
            std::vector<const SColumn*> typed;
            for (const SColumn* c : columns)
                if (!c->computed)
                    typed.push_back(c);
            return typed.empty() ? columns : typed;
        };
        // The same handover as in SEditConflicts::Add(): conflicts of single columns found above
        // must be in the other workstation's list before it gets entries of its own.
        if (m_conflicts.elsewhereColumns.empty()) {
            m_conflicts.elsewhereColumns = m_conflicts.columns;
            m_conflicts.elsewhereCaptions = m_conflicts.captions;
        }
        for (const SColumn* c : named(mine)) {
            m_conflicts.columns.push_back(c->name);
            m_conflicts.captions.push_back(c->caption);
        }
        for (const SColumn* c : named(elsewhere)) {
            m_conflicts.elsewhereColumns.push_back(c->name);
            m_conflicts.elsewhereCaptions.push_back(c->caption);
        }
    }

    // The row as it will be stored starts as the stored row and takes over only the columns
    // cleared for writing. Rules therefore calculate with the other workstation's values wherever
    // this user's were held back.
    CRowValues after = stored;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (!write[i])
            continue;
        const SColumn& c = m_columns[i];
        after.At(c.name, c.kind) = c.now;
        m_written.push_back(c.name);
    }
    // Has to come before the derive steps, since those may use worked-out values as parts.
    if (const short code = SaveWorked(db, stored, after); code != kResultOk)
        return code;
    // The derived columns follow the row as it will be stored, whoever changed its parts.
    for (const SDerive& step : m_derives) {
        std::vector<std::string> named;
        for (const SRowColumn& column : step.parts)
            named.push_back(column.name);
        for (const SRowColumn& column : step.derived)
            named.push_back(column.name);
        // The rule gets a copy with just its named columns. Only the derived ones are taken back
        // below, so a rule cannot change one of its parts in the row.
        CRowValues row = after.Named(named, m_table + " (abgeleitet)");
        if (const short code = step.rule(db, row); code != kResultOk)
            return code;
        for (const SRowColumn& column : step.derived) {
            SRowValue value = *row.Find(column.name);
            // The declared kind is set again because Named() enters a missing column as Text; the
            // kind decides how the value is compared and written.
            value.kind = column.kind;
            if (column.kind == ERowValue::Double)
                value.amount = Round2(value.amount);
            after.At(column.name, column.kind) = value;
            if (!SRowValue::Same(column.kind, value, *stored.Find(column.name)))
                m_written.push_back(column.name);
        }
    }
    // Runs only when something would be written and sees the finished row, with worked-out and
    // derived values. A refusal replaces the conflicts collected so far, and after goes back to
    // the stored row, so that neither the update nor m_stored contains anything of this user's
    // input.
    if (m_check && !m_written.empty()) {
        SEditConflicts refusal;
        if (const short code = m_check(db, after, &refusal); code != kResultOk)
            return code;
        if (!refusal.Empty()) {
            m_conflicts = refusal;
            m_written.clear();
            after = stored;
        }
    }
    CSqlValues values;
    std::vector<std::string> listed;
    for (const std::string& name : m_written) {
        // A name can be in m_written twice, for instance as a typed column and as a derived one.
        // It is written once, with the value after holds at the end, which is the derived one.
        if (std::find(listed.begin(), listed.end(), name) != listed.end())
            continue;
        listed.push_back(name);
        after.Find(name)->Write(values, name);
    }
    m_written = listed;
    if (!values.Empty())
        if (const short code = db.Update(CString(m_table), values.SetList(), CString(m_where)); code != kResultOk)
            return code;
    // Also reached when no column is written, to end the action and release the lock. kResultOk
    // therefore does not mean that all input was stored: what was held back is known only from the
    // conflicts.
    if (const short committed = action.Commit(); committed != kResultOk)
        return committed;
    m_stored = std::move(after);
    return kResultOk;
}

bool CRowChange::PartOfWorked(const std::string& name) const
{
    for (const SWorked& worked : m_worked)
        for (const SRowColumn& part : worked.parts)
            if (part.name == name)
                return true;
    return false;
}

// Decides the worked-out values together with the columns and other rows their rules read. It
// changes after, m_written and m_conflicts but writes nothing itself; the update follows in
// SaveLocked().
short CRowChange::SaveWorked(CAppDatabase& db, const CRowValues& stored, CRowValues& after)
{
    const std::size_t count = m_worked.size();
    if (count == 0)
        return kResultOk;

    // The parts in other rows, read once under the lock.
    std::vector<SGroupOther> others;
    const auto otherOf = [&others](const std::string& name) -> SGroupOther* {
        for (SGroupOther& other : others)
            if (other.part->name == name)
                return &other;
        return nullptr;
    };
    for (const SWorked& worked : m_worked)
        for (const SOtherRowPart& part : worked.otherRows) {
            if (SGroupOther* known = otherOf(part.name)) {
                // Several values may read the same part of another row. It is read from the
                // database once, and a change noted by one of them counts for all.
                known->changedHere = known->changedHere || part.changedHere;
                continue;
            }
            SGroupOther other;
            // Points into m_worked, which must not grow or be reordered while the save is running.
            other.part = &part;
            if (const short code = part.read(db, &other.stored); code != kResultOk)
                return code;
            // Rounded like now and loaded in AddWorked(), so that all three amounts can be
            // compared.
            other.stored = Round2(other.stored);
            other.changedHere = part.changedHere;
            others.push_back(other);
        }

    // A value and the fields its rule reads form one group, and so do values that share a field or read
    // one another: the groups are decided one by one.
    std::vector<std::size_t> group(count);
    for (std::size_t w = 0; w < count; ++w)
        group[w] = w;
    const auto namesOf = [this](std::size_t w) {
        std::vector<std::string> names{m_worked[w].value.name};
        for (const SRowColumn& part : m_worked[w].parts)
            names.push_back(part.name);
        for (const SOtherRowPart& part : m_worked[w].otherRows)
            names.push_back(part.name);
        return names;
    };
    for (std::size_t w = 0; w < count; ++w)
        for (std::size_t e = 0; e < w; ++e) {
            const std::vector<std::string> a = namesOf(w), b = namesOf(e);
            const bool shared = std::any_of(a.begin(), a.end(), [&b](const std::string& name) {
                return std::find(b.begin(), b.end(), name) != b.end();
            });
            if (!shared || group[w] == group[e])
                continue;
            // Joining relabels every member, not just w. Example: value 0 reads x, value 1 reads
            // y, value 2 reads both. The labels start as 0, 1, 2; x makes them 0, 1, 0, and y then
            // turns each 0 into 1, giving 1, 1, 1. Changing only value 2 would cut value 0 off
            // again.
            const std::size_t from = group[w], to = group[e];
            for (std::size_t& g : group)
                if (g == from)
                    g = to;
        }

    std::vector<CGroupRule> rules;
    for (std::size_t g = 0; g < count; ++g) {
        std::vector<SGroupColumn> columns;
        std::vector<SGroupOther> groupOthers;
        std::vector<SGroupValue> values; // inner values first: in the order given
        for (std::size_t w = 0; w < count; ++w) {
            if (group[w] != g)
                continue;
            const SWorked& worked = m_worked[w];
            SGroupValue value{worked.value.name, worked.value.caption, worked.value.kind, worked.value.now,
                              worked.value.loaded, worked.typeable, worked.parts};
            for (const SRowColumn& part : worked.parts) {
                const auto c = std::find_if(m_columns.begin(), m_columns.end(),
                                            [&part](const SColumn& column) { return column.name == part.name; });
                const bool known = std::any_of(columns.begin(), columns.end(),
                                               [&part](const SGroupColumn& column) { return column.name == part.name; });
                // A part that is not listed is read as stored: nobody changed it.
                if (c != m_columns.end() && !known)
                    columns.push_back({c->name, c->caption, c->kind, c->now, c->loaded, c->changed});
            }
            for (const SOtherRowPart& part : worked.otherRows) {
                value.otherRows.push_back(part.name);
                const bool known = std::any_of(groupOthers.begin(), groupOthers.end(), [&part](const SGroupOther& o) {
                    return o.part->name == part.name;
                });
                if (!known)
                    groupOthers.push_back(*otherOf(part.name));
            }
            value.rule = worked.rule;
            value.mark = worked.mark;
            value.markNow = worked.markNow;
            value.markLoaded = worked.markLoaded;
            values.push_back(std::move(value));
        }
        // A label whose members were all moved to another group has nothing left to decide, like
        // label 0 in the example above.
        if (values.empty())
            continue;
        rules.emplace_back(std::move(columns), std::move(groupOthers), std::move(values), stored);
        // Decided at once and into the shared after row; the check of all groups waits for the
        // second loop, when every group has been decided.
        rules.back().Decide(after, m_written, m_conflicts);
    }

    // The check before the commit: a group whose values are not what their rule gives from the parts as
    // they will be stored, nor typed by the side they came from, is not stored.
    for (const CGroupRule& rule : rules) {
        std::string report;
        if (rule.Holds(after, &report))
            continue;
        // Takes back this group only; the other groups and the single columns remain to be
        // written.
        rule.Undo(after, m_written);
        CountGroupCheckRefusal();
        WriteLogLine("Summenpruefung %s %s: Gruppe nicht gespeichert: %s", m_table.c_str(), m_where.c_str(),
                     report.c_str());
        for (const auto& [column, caption] : rule.MyEntries()) {
            m_conflicts.columns.push_back(column);
            m_conflicts.captions.push_back(caption);
            // The entry in uncheckedCaptions is what makes Message() leave the field out of this
            // user's conflicting fields and explain it in the sentence about calculated amounts.
            m_conflicts.uncheckedCaptions.push_back(caption);
        }
    }
    return kResultOk;
}
