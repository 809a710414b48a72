#include "kalvor/data/RowChange.h"

#include "kalvor/data/SqlValues.h"

#include "platform/TextFormat.h"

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

short LockRow(CAppDatabase& db, const std::string& table, const std::string& where,
              const std::vector<std::string>& columns)
{
    std::string self;
    for (const std::string& column : columns)
        self += (self.empty() ? "" : ",") + column + "=" + column;
    return db.Update(CString(table), CString(self), CString(where));
}

void SEditConflicts::Append(const SEditConflicts& other)
{
    columns.insert(columns.end(), other.columns.begin(), other.columns.end());
    captions.insert(captions.end(), other.captions.begin(), other.captions.end());
}

std::string SEditConflicts::Message() const
{
    if (Empty())
        return {};
    std::string fields;
    for (const std::string& caption : captions)
        fields += (fields.empty() ? "" : ", ") + std::string("\u201E") + caption + "\u201C";
    return "Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz ge\u00E4ndert: " + fields +
           ".\nIhre Eingaben in diesen Feldern wurden nicht gespeichert; es gilt der Wert des anderen "
           "Arbeitsplatzes.";
}

CRowChange::CRowChange(std::string table, std::string where) : m_table(std::move(table)), m_where(std::move(where)) {}

CRowChange& CRowChange::Add(SColumn column)
{
    if (column.caption.empty())
        column.caption = column.name;
    m_columns.push_back(std::move(column));
    return *this;
}

CRowChange& CRowChange::Text(const char* column, const std::string& now, const std::string& loaded, const char* caption)
{
    if (now == loaded)
        return *this;
    SColumn c{column, caption ? caption : "", EKind::Text};
    c.textNow = now;
    c.textLoaded = loaded;
    return Add(std::move(c));
}

CRowChange& CRowChange::Int(const char* column, long now, long loaded, const char* caption)
{
    if (now == loaded)
        return *this;
    SColumn c{column, caption ? caption : "", EKind::Int};
    c.intNow = now;
    c.intLoaded = loaded;
    return Add(std::move(c));
}

CRowChange& CRowChange::OptionalInt(const char* column, std::optional<long> now, std::optional<long> loaded,
                                    const char* caption)
{
    if (now == loaded)
        return *this;
    SColumn c{column, caption ? caption : "", EKind::OptionalInt};
    c.optionalNow = now;
    c.optionalLoaded = loaded;
    return Add(std::move(c));
}

CRowChange& CRowChange::Double(const char* column, double now, double loaded, const char* caption)
{
    if (Round2(now) == Round2(loaded))
        return *this;
    SColumn c{column, caption ? caption : "", EKind::Double};
    c.doubleNow = now;
    c.doubleLoaded = loaded;
    return Add(std::move(c));
}

CRowChange& CRowChange::Rate(const char* column, double now, double loaded, const char* caption)
{
    if (SameRate(now, loaded))
        return *this;
    SColumn c{column, caption ? caption : "", EKind::Rate};
    c.doubleNow = now;
    c.doubleLoaded = loaded;
    return Add(std::move(c));
}

CRowChange& CRowChange::Date(const char* column, const COleDateTime& now, const COleDateTime& loaded, const char* caption)
{
    if (DayOf(now) == DayOf(loaded))
        return *this;
    SColumn c{column, caption ? caption : "", EKind::Date};
    c.dateNow = now;
    c.dateLoaded = loaded;
    return Add(std::move(c));
}

CRowChange& CRowChange::Time(const char* column, const COleDateTime& now, const COleDateTime& loaded, const char* caption)
{
    if (TimeOf(now) == TimeOf(loaded))
        return *this;
    SColumn c{column, caption ? caption : "", EKind::Time};
    c.dateNow = now;
    c.dateLoaded = loaded;
    return Add(std::move(c));
}

std::vector<std::string> CRowChange::ChangedColumns() const
{
    std::vector<std::string> names;
    for (const SColumn& column : m_columns)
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
    if (m_columns.empty())
        return kResultOk;

    const CString where(m_where);
    CDbAction action(db);
    // The lock first: after it no other workstation writes the row until this transaction ends, so what
    // the read below finds is what the write replaces. A row that is gone matches nothing (100). Every
    // changed column is locked: one the table lacks fails in the lock, not silently in the read.
    std::string list;
    for (const SColumn& column : m_columns)
        list += (list.empty() ? "" : ",") + column.name;
    if (const short code = LockRow(db, m_table, m_where, ChangedColumns()); code != kResultOk)
        return code == kResultNoData ? NoRow(action) : code;

    CResultset rows;
    if (const short code = db.Select(CSQLString(m_table), CSQLString(list), CSQLString(m_where), "", &rows);
        code != kResultOk)
        return code;
    if (!db.MoveNext(&rows))
        return NoRow(action); // the rights layer hides it: nothing to compare with, nothing written

    CSqlValues values;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const SColumn& c = m_columns[i];
        const int at = static_cast<int>(i) + 1;
        bool asLoaded = false, asNow = false;
        switch (c.kind) {
        case EKind::Text: {
            const std::string stored = db.GetString(&rows, at, "");
            asLoaded = stored == c.textLoaded;
            asNow = stored == c.textNow;
            if (asLoaded)
                values.Text(c.name.c_str(), c.textNow);
            break;
        }
        case EKind::Int: {
            const long stored = db.GetLong(&rows, at, 0);
            asLoaded = stored == c.intLoaded;
            asNow = stored == c.intNow;
            if (asLoaded)
                values.Int(c.name.c_str(), c.intNow);
            break;
        }
        case EKind::OptionalInt: {
            const long read = db.GetLong(&rows, at, LONG_MIN);
            const std::optional<long> stored = read == LONG_MIN ? std::nullopt : std::optional<long>(read);
            asLoaded = stored == c.optionalLoaded;
            asNow = stored == c.optionalNow;
            if (asLoaded) {
                if (c.optionalNow)
                    values.Int(c.name.c_str(), *c.optionalNow);
                else
                    values.Null(c.name.c_str());
            }
            break;
        }
        case EKind::Double: {
            const double stored = Round2(db.GetDouble(&rows, at, 0.0));
            asLoaded = stored == Round2(c.doubleLoaded);
            asNow = stored == Round2(c.doubleNow);
            if (asLoaded)
                values.Double(c.name.c_str(), c.doubleNow);
            break;
        }
        case EKind::Rate: {
            const double stored = db.GetDouble(&rows, at, 0.0);
            asLoaded = SameRate(stored, c.doubleLoaded);
            asNow = SameRate(stored, c.doubleNow);
            if (asLoaded)
                values.Rate(c.name.c_str(), c.doubleNow);
            break;
        }
        case EKind::Date: {
            const std::string stored = DayOf(db.GetDateTime(&rows, at, NullDate()));
            asLoaded = stored == DayOf(c.dateLoaded);
            asNow = stored == DayOf(c.dateNow);
            if (asLoaded)
                values.Date(c.name.c_str(), &c.dateNow);
            break;
        }
        case EKind::Time: {
            const std::string stored = TimeOf(db.GetDateTime(&rows, at, NullDate()));
            asLoaded = stored == TimeOf(c.dateLoaded);
            asNow = stored == TimeOf(c.dateNow);
            if (asLoaded) {
                if (const std::string time = TimeOf(c.dateNow); time.empty())
                    values.Null(c.name.c_str());
                else
                    values.Text(c.name.c_str(), time);
            }
            break;
        }
        }
        if (asLoaded)
            m_written.push_back(c.name);
        else if (!asNow) {
            m_conflicts.columns.push_back(c.name);
            m_conflicts.captions.push_back(c.caption);
        }
    }
    if (!values.Empty())
        if (const short code = db.Update(CString(m_table), values.SetList(), where); code != kResultOk) {
            m_written.clear();
            return code;
        }
    const short committed = action.Commit();
    if (committed != kResultOk)
        m_written.clear();
    return committed;
}
