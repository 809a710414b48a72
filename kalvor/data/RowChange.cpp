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

namespace {

bool Same(ERowValue kind, const SRowValue& a, const SRowValue& b)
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

SRowValue Read(CAppDatabase& db, CResultset& rows, int at, ERowValue kind)
{
    switch (kind) {
    case ERowValue::Text:
        return SRowValue::Text(db.GetString(&rows, at, ""));
    case ERowValue::Int:
        return SRowValue::Int(db.GetLong(&rows, at, 0));
    case ERowValue::OptionalInt: {
        const long read = db.GetLong(&rows, at, LONG_MIN);
        return SRowValue::OptionalInt(read == LONG_MIN ? std::nullopt : std::optional<long>(read));
    }
    case ERowValue::Double:
        return SRowValue::Double(Round2(db.GetDouble(&rows, at, 0.0)));
    case ERowValue::Rate:
        return SRowValue::Rate(db.GetDouble(&rows, at, 0.0));
    case ERowValue::Date:
        return SRowValue::Date(db.GetDateTime(&rows, at, NullDate()));
    case ERowValue::Time:
        return SRowValue::Time(db.GetDateTime(&rows, at, NullDate()));
    }
    return SRowValue::Null(kind);
}

void Write(CSqlValues& values, const std::string& column, const SRowValue& value)
{
    const char* name = column.c_str();
    switch (value.kind) {
    case ERowValue::Text:
        values.Text(name, value.text);
        break;
    case ERowValue::Int:
        values.Int(name, value.Number().value_or(0));
        break;
    case ERowValue::OptionalInt:
        if (!value.null)
            values.Int(name, value.number);
        else
            values.Null(name);
        break;
    case ERowValue::Double:
        values.Double(name, value.amount);
        break;
    case ERowValue::Rate:
        values.Rate(name, value.amount);
        break;
    case ERowValue::Date:
        values.Date(name, &value.date);
        break;
    case ERowValue::Time:
        if (const std::string time = TimeOf(value.date); time.empty())
            values.Null(name);
        else
            values.Text(name, time);
        break;
    }
}

} // namespace

CRowChange::CRowChange(std::string table, std::string where) : m_table(std::move(table)), m_where(std::move(where)) {}

CRowChange& CRowChange::Add(SColumn column)
{
    if (column.caption.empty())
        column.caption = column.name;
    column.now.kind = column.loaded.kind = column.kind;
    column.changed = !Same(column.kind, column.now, column.loaded);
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
    worked.value.changed = !Same(worked.value.kind, worked.value.now, worked.value.loaded);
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

CRowChange& CRowChange::DeriveEvenUnchanged()
{
    m_deriveEvenUnchanged = true;
    return *this;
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
    if (Empty() && (m_derives.empty() || !m_deriveEvenUnchanged))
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
        stored.At(read[i].name, read[i].kind) = Read(db, rows, static_cast<int>(i) + 1, read[i].kind);

    const auto storedOf = [&stored](const SColumn& column) -> const SRowValue& { return *stored.Find(column.name); };
    std::vector<bool> write(m_columns.size(), false);
    // A single column: written while it is stored as loaded; a conflict when it is neither that nor what
    // this user typed.
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const SColumn& c = m_columns[i];
        if (!c.changed || c.group > 0)
            continue;
        if (Same(c.kind, storedOf(c), c.loaded))
            write[i] = true;
        else if (!Same(c.kind, storedOf(c), c.now))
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
            if (!Same(c.kind, storedOf(c), c.loaded))
                elsewhere.push_back(&c);
            if (c.changed && !Same(c.kind, storedOf(c), c.now))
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
        Write(values, c.name, c.now);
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
            if (Same(column.kind, value, *stored.Find(column.name)))
                continue;
            Write(values, column.name, value);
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

short CRowChange::SaveWorked(CAppDatabase& db, const CRowValues& stored, CRowValues& after, CSqlValues& values)
{
    // What another workstation changed since this window read it: stored is neither as loaded nor as the
    // window holds it now (both making the same change is none).
    const auto elsewhere = [](ERowValue kind, const SRowValue& storedValue, const SRowValue& now,
                              const SRowValue& loaded) {
        return !Same(kind, storedValue, loaded) && !Same(kind, storedValue, now);
    };
    const auto written = [this](const std::string& name) {
        return std::find(m_written.begin(), m_written.end(), name) != m_written.end();
    };
    // This user's value not stored, named beside the fields another workstation changed.
    const auto notStored = [this](const SColumn& value, const std::vector<std::pair<std::string, std::string>>& theirs) {
        if (m_conflicts.elsewhereColumns.empty()) {
            m_conflicts.elsewhereColumns = m_conflicts.columns;
            m_conflicts.elsewhereCaptions = m_conflicts.captions;
        }
        m_conflicts.columns.push_back(value.name);
        m_conflicts.captions.push_back(value.caption);
        for (const auto& [column, caption] : theirs)
            if (std::find(m_conflicts.elsewhereColumns.begin(), m_conflicts.elsewhereColumns.end(), column) ==
                m_conflicts.elsewhereColumns.end()) {
                m_conflicts.elsewhereColumns.push_back(column);
                m_conflicts.elsewhereCaptions.push_back(caption);
            }
    };
    for (std::size_t w = 0; w < m_worked.size(); ++w) {
        const SWorked& worked = m_worked[w];
        const SColumn& value = worked.value;
        // The parts as the other workstations left them, in this row and in others; the value itself as this
        // window read it (a rule that keeps the value while its parts give none must not find the stored one).
        CRowValues before = stored;
        before.At(value.name, value.kind) = value.loaded;
        // The parts: who changed which (this user; another workstation, named by its caption).
        bool mine = false;
        std::vector<std::pair<std::string, std::string>> theirs; // column, caption
        for (const SRowColumn& part : worked.parts) {
            const SColumn* listed = nullptr;
            for (const SColumn& c : m_columns)
                if (c.name == part.name)
                    listed = &c;
            for (std::size_t e = 0; e < w && !listed; ++e)
                if (m_worked[e].value.name == part.name)
                    listed = &m_worked[e].value;
            if (!listed)
                continue; // read as stored, changed by nobody
            mine = mine || listed->changed || written(listed->name);
            if (elsewhere(listed->kind, *stored.Find(listed->name), listed->now, listed->loaded))
                theirs.emplace_back(listed->name, listed->caption);
        }
        for (const SOtherRowPart& part : worked.otherRows) {
            double storedPart = 0.0;
            if (const short code = part.read(db, &storedPart); code != kResultOk)
                return code;
            storedPart = Round2(storedPart);
            before.SetDouble(part.name, storedPart);
            const bool changedHere = part.changedHere || part.now != part.loaded;
            mine = mine || changedHere;
            if (storedPart != part.loaded && storedPart != part.now)
                theirs.emplace_back(part.name, part.caption);
            // A copy only this window changed, whose row still holds what was loaded, counts as the window
            // holds it: the row is not this save's to write.
            after.SetDouble(part.name, storedPart == part.loaded && part.now != part.loaded ? part.now : storedPart);
        }

        const SRowValue& storedValue = *stored.Find(value.name);
        SRowValue result = storedValue;
        result.kind = value.kind;
        if (worked.typed) {
            if (Same(value.kind, storedValue, value.now)) {
                after.At(value.name, value.kind) = storedValue; // stored already
                continue;
            }
            const bool valueElsewhere = elsewhere(value.kind, storedValue, value.now, value.loaded);
            if (theirs.empty() && !valueElsewhere) {
                result = value.now;
            } else {
                // Not stored: named beside what the other workstation changed, its parts rather than the
                // value it worked out from them.
                if (theirs.empty())
                    theirs.emplace_back(value.name, value.caption);
                notStored(value, theirs);
            }
        } else if (mine) {
            // A value that another workstation typed since this window read it (it is not what its parts as
            // stored give) is that user's figure: worked out anew from this user's parts it would be lost
            // without a word. It stays, and this user is told.
            if (elsewhere(value.kind, storedValue, value.now, value.loaded) &&
                !Same(value.kind, worked.rule(before), storedValue))
                notStored(value, {{value.name, value.caption}});
            else
                result = worked.rule(after);
        }
        after.At(value.name, value.kind) = result;
        if (Same(value.kind, result, storedValue))
            continue;
        Write(values, value.name, result);
        m_written.push_back(value.name);
    }
    return kResultOk;
}
