#include "kalvor/data/RowChange.h"

#include "kalvor/data/SqlValues.h"

#include "platform/TextFormat.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A date compares by its day; no valid date is the empty text, as NULL.
std::string DayOf(const COleDateTime& date)
{
    return date.GetStatus() == COleDateTime::valid ? DateToStr(date).Str() : std::string();
}

// A time of day to the second; no valid time is the empty text, as NULL.
std::string TimeOf(const COleDateTime& time)
{
    return time.GetStatus() == COleDateTime::valid ? time.Format("%H:%M:%S").Str() : std::string();
}

bool SameRate(double a, double b)
{
    return std::fabs(a - b) < 0.0000005;
}

// A row that is not there ends the action without failing the caller's: nothing was written, and
// what that means is the caller's to say.
short NoRow(CDbAction& action)
{
    action.Commit();
    return kResultNoData;
}

} // namespace

short LockRow(CAppDatabase& db, const std::string& table, const std::string& where)
{
    return db.LockRows(CString(table), CString(where));
}

void SEditConflicts::Add(const std::string& column, const std::string& caption)
{
    // Whatever this object held, the other workstation's fields stay a list of their own from here on.
    if (elsewhereColumns.empty()) {
        elsewhereColumns = columns;
        elsewhereCaptions = captions;
    }
    columns.push_back(column);
    captions.push_back(caption);
    elsewhereColumns.push_back(column);
    elsewhereCaptions.push_back(caption);
}

void SEditConflicts::Append(const SEditConflicts& other)
{
    if (other.Empty())
        return;
    const auto elsewhere = [](const SEditConflicts& c) {
        return c.elsewhereColumns.empty() ? std::make_pair(c.columns, c.captions)
                                          : std::make_pair(c.elsewhereColumns, c.elsewhereCaptions);
    };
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

std::string SEditConflicts::Message() const
{
    if (Empty())
        return {};
    const auto list = [](const std::vector<std::string>& captions) {
        std::string fields;
        for (const std::string& caption : captions)
            fields += (fields.empty() ? "" : ", ") + std::string("\u201E") + caption + "\u201C";
        return fields;
    };
    const std::vector<std::string>& elsewhere = elsewhereCaptions.empty() ? captions : elsewhereCaptions;
    std::vector<std::string> mine = captions, theirs = elsewhere;
    std::sort(mine.begin(), mine.end());
    std::sort(theirs.begin(), theirs.end());
    if (mine == theirs)
        return "Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz ge\u00E4ndert: " + list(captions) +
               ".\nIhre Eingaben in diesen Feldern wurden nicht gespeichert; es gilt der Wert des anderen "
               "Arbeitsplatzes.";
    return "Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz ge\u00E4ndert: " + list(elsewhere) +
           ".\nIhre Eingaben in den Feldern, die damit zusammengeh\u00F6ren, wurden deshalb nicht gespeichert: " +
           list(captions) + "; es gelten die Werte des anderen Arbeitsplatzes.";
}

// ---------------------------------------------------------------------------------------------------------

SRowValue SRowValue::Null(ERowValue kind)
{
    SRowValue v;
    v.kind = kind;
    return v;
}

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
    v.null = value.empty();
    v.text = std::move(value);
    return v;
}

SRowValue SRowValue::Date(const COleDateTime& value)
{
    SRowValue v = Null(ERowValue::Date);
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

SRowValue& CRowValues::At(const std::string& column, ERowValue kind)
{
    for (auto& [name, value] : m_values)
        if (name == column)
            return value;
    SRowValue& value = m_values.emplace_back(column, SRowValue{}).second;
    value.kind = kind;
    return value;
}

const std::string& CRowValues::Text(const std::string& column) const
{
    static const std::string none;
    const SRowValue* value = Find(column);
    return value ? value->text : none;
}

long CRowValues::Int(const std::string& column) const
{
    const SRowValue* value = Find(column);
    return value ? value->Number().value_or(0) : 0;
}

std::optional<long> CRowValues::OptionalInt(const std::string& column) const
{
    const SRowValue* value = Find(column);
    return value ? value->Number() : std::nullopt;
}

double CRowValues::Double(const std::string& column) const
{
    const SRowValue* value = Find(column);
    return value ? Round2(value->amount) : 0.0;
}

double CRowValues::Rate(const std::string& column) const
{
    const SRowValue* value = Find(column);
    return value ? value->amount : 0.0;
}

COleDateTime CRowValues::Date(const std::string& column) const
{
    const SRowValue* value = Find(column);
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

CRowChange& CRowChange::Computed()
{
    if (!m_columns.empty())
        m_columns.back().computed = true;
    return *this;
}

CRowChange& CRowChange::Derive(std::vector<SRowColumn> derived, std::vector<SRowColumn> parts, DeriveRule rule)
{
    m_derives.push_back({std::move(derived), std::move(parts), std::move(rule)});
    return *this;
}

CRowChange& CRowChange::AddWorked(SColumn value, bool typed, std::vector<SRowColumn> parts,
                                  std::vector<SOtherRowPart> otherRows,
                                  std::function<SRowValue(const CRowValues& row)> rule)
{
    SWorked worked;
    worked.value = std::move(value);
    if (worked.value.caption.empty())
        worked.value.caption = worked.value.name;
    worked.value.changed = !SRowValue::Same(worked.value.kind, worked.value.now, worked.value.loaded);
    worked.typed = typed;
    worked.parts = std::move(parts);
    worked.otherRows = std::move(otherRows);
    for (SOtherRowPart& part : worked.otherRows) {
        part.now = Round2(part.now);
        part.loaded = Round2(part.loaded);
    }
    worked.rule = std::move(rule);
    m_worked.push_back(std::move(worked));
    return *this;
}

CRowChange& CRowChange::WorkedOut(const char* column, double now, double loaded, bool typed, const char* caption,
                                  std::vector<SRowColumn> parts, std::vector<SOtherRowPart> otherRows, WorkRule rule)
{
    return AddWorked({column, caption ? caption : "", ERowValue::Double, SRowValue::Double(now),
                      SRowValue::Double(loaded)},
                     typed, std::move(parts), std::move(otherRows), [rule = std::move(rule)](const CRowValues& row) {
                         return SRowValue::Double(Round2(rule(row)));
                     });
}

CRowChange& CRowChange::WorkedOutWhole(const char* column, std::optional<long> now, std::optional<long> loaded,
                                       bool typed, const char* caption, std::vector<SRowColumn> parts,
                                       std::vector<SOtherRowPart> otherRows, WholeRule rule)
{
    return AddWorked({column, caption ? caption : "", ERowValue::OptionalInt, SRowValue::OptionalInt(now),
                      SRowValue::OptionalInt(loaded)},
                     typed, std::move(parts), std::move(otherRows), [rule = std::move(rule)](const CRowValues& row) {
                         return SRowValue::OptionalInt(rule(row));
                     });
}

bool CRowChange::Empty() const
{
    for (const SColumn& column : m_columns)
        if (column.changed)
            return false;
    for (const SWorked& worked : m_worked) {
        if (worked.typed)
            return false;
        for (const SOtherRowPart& part : worked.otherRows)
            if (part.changedHere || part.now != part.loaded)
                return false;
    }
    return true;
}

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
    if (conflicts)
        conflicts->Append(m_conflicts);
    return code;
}

short CRowChange::Save(CAppDatabase& db)
{
    m_conflicts = {};
    m_written.clear();
    m_stored = {};
    if (Empty())
        return kResultOk;
    CDbAction action(db);
    const short code = SaveLocked(db, action);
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
        for (const SRowColumn& column : worked.parts)
            need(column.name, column.kind);
    }
    for (const SDerive& step : m_derives) {
        for (const SRowColumn& column : step.parts)
            need(column.name, column.kind);
        for (const SRowColumn& column : step.derived)
            need(column.name, column.kind);
    }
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

    const auto storedOf = [&stored](const SColumn& column) -> const SRowValue& { return *stored.Find(column.name); };
    std::vector<bool> write(m_columns.size(), false);
    // A single column: written while it is stored as loaded; a conflict when it is neither that nor what
    // this user typed.
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const SColumn& c = m_columns[i];
        if (!c.changed || c.group > 0 || PartOfWorked(c.name))
            continue;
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

    CSqlValues values;
    CRowValues after = stored;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (!write[i])
            continue;
        const SColumn& c = m_columns[i];
        c.now.Write(values, c.name);
        after.At(c.name, c.kind) = c.now;
        m_written.push_back(c.name);
    }
    if (const short code = SaveWorked(db, stored, after, values); code != kResultOk)
        return code;
    // The derived columns follow the row as it will be stored, whoever changed its parts.
    for (const SDerive& step : m_derives) {
        if (const short code = step.rule(db, after); code != kResultOk)
            return code;
        for (const SRowColumn& column : step.derived) {
            SRowValue& value = after.At(column.name, column.kind);
            value.kind = column.kind;
            if (column.kind == ERowValue::Double)
                value.amount = Round2(value.amount);
            if (SRowValue::Same(column.kind, value, *stored.Find(column.name)))
                continue;
            value.Write(values, column.name);
            m_written.push_back(column.name);
        }
    }
    if (!values.Empty())
        if (const short code = db.Update(CString(m_table), values.SetList(), CString(m_where)); code != kResultOk)
            return code;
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

short CRowChange::SaveWorked(CAppDatabase& db, const CRowValues& stored, CRowValues& after, CSqlValues& values)
{
    const std::size_t count = m_worked.size();
    if (count == 0)
        return kResultOk;

    // The parts in other rows, read once under the lock. What another workstation holds of such a part is
    // the row as stored, unless this window's own save of that row (in this transaction or by one of its
    // dialogs) put there what it holds now: then the other's is what this window read.
    struct SOther {
        const SOtherRowPart* part = nullptr;
        double stored = 0.0;
        double theirs = 0.0;
        bool changedHere = false;
    };
    std::vector<SOther> others;
    const auto otherOf = [&others](const std::string& name) -> SOther* {
        for (SOther& other : others)
            if (other.part->name == name)
                return &other;
        return nullptr;
    };
    for (const SWorked& worked : m_worked)
        for (const SOtherRowPart& part : worked.otherRows) {
            if (SOther* known = otherOf(part.name)) {
                known->changedHere = known->changedHere || part.changedHere;
                continue;
            }
            SOther other;
            other.part = &part;
            if (const short code = part.read(db, &other.stored); code != kResultOk)
                return code;
            other.stored = Round2(other.stored);
            other.theirs = other.stored == part.now && part.now != part.loaded ? part.loaded : other.stored;
            other.changedHere = part.changedHere;
            others.push_back(other);
        }
    const auto columnOf = [this](const std::string& name) -> const SColumn* {
        for (const SColumn& c : m_columns)
            if (c.name == name)
                return &c;
        return nullptr;
    };
    const auto workedOf = [this](const std::string& name) -> std::ptrdiff_t {
        for (std::size_t w = 0; w < m_worked.size(); ++w)
            if (m_worked[w].value.name == name)
                return static_cast<std::ptrdiff_t>(w);
        return -1;
    };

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
            const std::size_t from = group[w], to = group[e];
            for (std::size_t& g : group)
                if (g == from)
                    g = to;
        }

    for (std::size_t g = 0; g < count; ++g) {
        std::vector<std::size_t> members; // inner values first: in the order given
        for (std::size_t w = 0; w < count; ++w)
            if (group[w] == g)
                members.push_back(w);
        if (members.empty())
            continue;
        // The group as this window read it, as it holds it now, and as the other workstations left it.
        CRowValues read = stored, mine = stored, theirs = stored;
        std::vector<const SColumn*> columns;
        std::vector<SOther*> otherParts;
        for (const std::size_t w : members) {
            for (const SRowColumn& part : m_worked[w].parts) {
                const SColumn* c = columnOf(part.name);
                if (!c || std::find(columns.begin(), columns.end(), c) != columns.end())
                    continue; // a part that is not listed is read as stored: nobody changed it
                columns.push_back(c);
                read.At(c->name, c->kind) = c->loaded;
                mine.At(c->name, c->kind) = c->now;
            }
            for (const SOtherRowPart& part : m_worked[w].otherRows) {
                SOther* other = otherOf(part.name);
                if (std::find(otherParts.begin(), otherParts.end(), other) == otherParts.end())
                    otherParts.push_back(other);
                read.SetDouble(part.name, other->part->loaded);
                mine.SetDouble(part.name, other->part->now);
                theirs.SetDouble(part.name, other->theirs);
            }
            const SColumn& value = m_worked[w].value;
            read.At(value.name, value.kind) = value.loaded;
            mine.At(value.name, value.kind) = value.now;
        }
        const auto storedOf = [&stored](const std::string& name) -> const SRowValue& { return *stored.Find(name); };

        // Per value, inner first: typed (it is neither what its parts give on that side nor as read), or set
        // back to what its parts give without a change of a part (both count as set by that side); this
        // window's value as its parts give it where it is not typed.
        std::vector<bool> setMine(count, false), setTheirs(count, false);
        const auto partChanged = [&](const CRowValues& side, const std::string& name, bool mineSide) {
            if (SOther* other = otherOf(name); other && mineSide && other->changedHere)
                return true;
            const SRowValue* at = side.Find(name);
            const SRowValue* before = read.Find(name);
            return at && before && !SRowValue::Same(at->kind, *at, *before);
        };
        for (const std::size_t w : members) {
            const SWorked& worked = m_worked[w];
            const SColumn& value = worked.value;
            const auto anyPart = [&](const CRowValues& side, bool mineSide) {
                for (const SRowColumn& part : worked.parts)
                    if (partChanged(side, part.name, mineSide))
                        return true;
                for (const SOtherRowPart& part : worked.otherRows)
                    if (partChanged(side, part.name, mineSide))
                        return true;
                return false;
            };
            const bool partsMine = anyPart(mine, true);
            const SRowValue ruleMine = worked.rule(mine);
            const bool typedMine = worked.typed && !SRowValue::Same(value.kind, value.now, ruleMine) &&
                                   !SRowValue::Same(value.kind, value.now, value.loaded);
            // A value the window only works out is its rule's: from the parts as they will be stored, or as
            // read while no part changed here.
            SRowValue held = typedMine ? value.now : partsMine ? ruleMine : worked.typed ? value.now : value.loaded;
            held.kind = value.kind;
            setMine[w] = typedMine;
            mine.At(value.name, value.kind) = held;
            const SRowValue& storedValue = storedOf(value.name);
            setTheirs[w] = !SRowValue::Same(value.kind, storedValue, value.loaded) &&
                           !SRowValue::Same(value.kind, storedValue, worked.rule(theirs));
        }

        // Changed at any depth by a side: a field of the group, or a value it set.
        std::function<bool(std::size_t, const CRowValues&, bool)> changedBelow;
        changedBelow = [&](std::size_t w, const CRowValues& side, bool mineSide) {
            const std::vector<bool>& set = mineSide ? setMine : setTheirs;
            for (const SRowColumn& part : m_worked[w].parts) {
                if (const std::ptrdiff_t inner = workedOf(part.name); inner >= 0 && static_cast<std::size_t>(inner) < w) {
                    if (set[inner] || changedBelow(inner, side, mineSide))
                        return true;
                } else if (partChanged(side, part.name, mineSide)) {
                    return true;
                }
            }
            for (const SOtherRowPart& part : m_worked[w].otherRows)
                if (partChanged(side, part.name, mineSide))
                    return true;
            return false;
        };

        bool changedHere = false, changedElsewhere = false;
        for (const SColumn* c : columns) {
            changedHere = changedHere || c->changed;
            changedElsewhere = changedElsewhere || !SRowValue::Same(c->kind, storedOf(c->name), c->loaded);
        }
        for (const SOther* other : otherParts) {
            changedHere = changedHere || other->changedHere || other->part->now != other->part->loaded;
            changedElsewhere = changedElsewhere || other->theirs != other->part->loaded;
        }
        for (const std::size_t w : members) {
            const SColumn& value = m_worked[w].value;
            changedHere = changedHere || !SRowValue::Same(value.kind, *mine.Find(value.name), value.loaded);
            changedElsewhere = changedElsewhere || !SRowValue::Same(value.kind, storedOf(value.name), value.loaded);
        }
        if (!changedHere) {
            for (const SOther* other : otherParts)
                after.SetDouble(other->part->name, other->stored);
            continue; // nothing of it is this user's: it stays as stored
        }

        // Both changed it: merged unless both changed one field to different values, or one side set a value
        // whose parts the other changed.
        bool refused = false;
        if (changedElsewhere) {
            for (const SColumn* c : columns)
                refused = refused || (c->changed && !SRowValue::Same(c->kind, storedOf(c->name), c->loaded) &&
                                      !SRowValue::Same(c->kind, storedOf(c->name), c->now));
            for (const SOther* other : otherParts) {
                const SOtherRowPart& part = *other->part;
                refused = refused || (part.now != part.loaded && other->theirs != part.loaded && other->theirs != part.now);
            }
            for (const std::size_t w : members) {
                const SColumn& value = m_worked[w].value;
                refused = refused ||
                          (setMine[w] && setTheirs[w] && !SRowValue::Same(value.kind, *mine.Find(value.name), storedOf(value.name))) ||
                          (setMine[w] && changedBelow(w, theirs, false)) || (setTheirs[w] && changedBelow(w, mine, true));
            }
        }
        if (refused) {
            // Nothing of what this user has not stored of the group is written; he is told the other's fields
            // and his own.
            std::vector<std::pair<std::string, std::string>> elsewhere, notStored;
            for (const SColumn* c : columns) {
                if (!SRowValue::Same(c->kind, storedOf(c->name), c->loaded))
                    elsewhere.emplace_back(c->name, c->caption);
                if (c->changed && !SRowValue::Same(c->kind, storedOf(c->name), c->now))
                    notStored.emplace_back(c->name, c->caption);
            }
            for (const SOther* other : otherParts)
                if (other->theirs != other->part->loaded)
                    elsewhere.emplace_back(other->part->name, other->part->caption);
            for (const std::size_t w : members) {
                const SColumn& value = m_worked[w].value;
                if (setTheirs[w])
                    elsewhere.emplace_back(value.name, value.caption);
                if (setMine[w] && !SRowValue::Same(value.kind, *mine.Find(value.name), storedOf(value.name)))
                    notStored.emplace_back(value.name, value.caption);
            }
            if (notStored.empty())
                notStored = elsewhere; // only worked out here: the other's fields stand
            if (m_conflicts.elsewhereColumns.empty()) {
                m_conflicts.elsewhereColumns = m_conflicts.columns;
                m_conflicts.elsewhereCaptions = m_conflicts.captions;
            }
            for (const auto& [column, caption] : notStored) {
                m_conflicts.columns.push_back(column);
                m_conflicts.captions.push_back(caption);
            }
            for (const auto& [column, caption] : elsewhere)
                if (std::find(m_conflicts.elsewhereColumns.begin(), m_conflicts.elsewhereColumns.end(), column) ==
                    m_conflicts.elsewhereColumns.end()) {
                    m_conflicts.elsewhereColumns.push_back(column);
                    m_conflicts.elsewhereCaptions.push_back(caption);
                }
            for (const SOther* other : otherParts)
                after.SetDouble(other->part->name, other->stored);
            continue;
        }

        // Written as this window holds it (nobody else changed it) or merged: the fields each side changed,
        // the values each side set, and every other value whose part changed worked out from them, inner
        // first.
        CRowValues merged = stored;
        for (const SColumn* c : columns)
            if (c->changed)
                merged.At(c->name, c->kind) = c->now;
        for (const SOther* other : otherParts) {
            // A copy only this window changed, whose row still holds what was read, counts as the window holds
            // it: that row is not this save's to write.
            const SOtherRowPart& part = *other->part;
            merged.SetDouble(part.name, part.now != part.loaded && other->theirs == part.loaded ? part.now : other->stored);
        }
        for (const std::size_t w : members) {
            const SWorked& worked = m_worked[w];
            const SColumn& value = worked.value;
            SRowValue result = storedOf(value.name);
            // A rule that keeps the value where its parts give none (a rate over rates summing to 0 or
            // less) keeps this window's where it changed it.
            if (!SRowValue::Same(value.kind, *mine.Find(value.name), value.loaded))
                merged.At(value.name, value.kind) = *mine.Find(value.name);
            if (setMine[w]) {
                result = *mine.Find(value.name);
            } else if (!setTheirs[w]) {
                bool partMoved = false;
                for (const SRowColumn& part : worked.parts)
                    partMoved = partMoved || !SRowValue::Same(part.kind, *merged.Find(part.name), *read.Find(part.name));
                for (const SOtherRowPart& part : worked.otherRows)
                    partMoved = partMoved || otherOf(part.name)->changedHere ||
                                merged.Double(part.name) != read.Double(part.name);
                if (partMoved)
                    result = worked.rule(merged);
                else if (SRowValue::Same(value.kind, result, value.loaded))
                    result = *mine.Find(value.name); // set back to its parts' value here alone
            }
            result.kind = value.kind;
            merged.At(value.name, value.kind) = result;
        }
        for (const SColumn* c : columns) {
            const SRowValue& now = *merged.Find(c->name);
            after.At(c->name, c->kind) = now;
            if (SRowValue::Same(c->kind, now, storedOf(c->name)))
                continue;
            now.Write(values, c->name);
            m_written.push_back(c->name);
        }
        for (const SOther* other : otherParts)
            after.SetDouble(other->part->name, merged.Double(other->part->name));
        for (const std::size_t w : members) {
            const SColumn& value = m_worked[w].value;
            const SRowValue& now = *merged.Find(value.name);
            after.At(value.name, value.kind) = now;
            if (SRowValue::Same(value.kind, now, storedOf(value.name)))
                continue;
            now.Write(values, value.name);
            m_written.push_back(value.name);
        }
    }
    return kResultOk;
}
