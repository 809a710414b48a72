/*
 * Settles a save over fields tied together by calculation rules when a window and the stored row
 * may both have moved on since the read. The constructor does all the comparing: it builds one row
 * per side, marks which values each side typed, and fixes m_case. Decide only carries that case
 * out on the caller's row and list of written columns; Holds then checks the outcome afresh
 * through the same rules, and Undo takes it back. Everything rests on m_values being ordered inner
 * first, since each pass reads results that earlier turns of its loop left behind. The stored row
 * and the other-row parts are held by reference and pointer, so they must outlive the object.
 */
#include "kalvor/data/GroupRule.h"

#include "platform/TextFormat.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

// These three are shared by every group in the process; being atomic, they can be switched or
// counted on one thread while another reads them.
std::atomic<bool> checkOn{true};
std::atomic<bool> faultPlanted{false};
// Holds does not raise this itself: whoever acts on a failed check calls CountGroupCheckRefusal.
std::atomic<int> refusals{0};

// The kind comes from the caller, normally the column's own, so the comparison does not hang on
// the kind either value happens to carry.
bool Same(ERowValue kind, const SRowValue& a, const SRowValue& b)
{
    return SRowValue::Same(kind, a, b);
}

// Text for the failure report of Holds. Amounts show in cents and rates with six decimals; a null
// and an invalid date both show as NULL. An overlong number is cut off at the buffer's size, not
// written past it.
std::string Shown(const SRowValue& v)
{
    if (v.null)
        return "NULL";
    switch (v.kind) {
    case ERowValue::Int:
    case ERowValue::OptionalInt:
        return std::to_string(v.number);
    case ERowValue::Double: {
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", Round2(v.amount));
        return text;
    }
    case ERowValue::Rate: {
        char text[64];
        std::snprintf(text, sizeof text, "%.6f", v.amount);
        return text;
    }
    case ERowValue::Text:
        return v.text;
    case ERowValue::Date:
    case ERowValue::Time:
        return v.date.GetStatus() == COleDateTime::valid ? v.date.Format("%d.%m.%Y %H:%M:%S").Str() : "NULL";
    }
    return "";
}

// Rounds before wrapping, so that a sum such as 10.10 + 0.01 carries no binary remainder into a
// comparison.
SRowValue Amount(double amount)
{
    return SRowValue::Double(Round2(amount));
}

} // namespace

void SetGroupCheckForTests(bool on)
{
    checkOn = on;
}

void SetGroupFaultForTests(bool on)
{
    faultPlanted = on;
}

int GroupCheckRefusals()
{
    return refusals;
}

void CountGroupCheckRefusal()
{
    ++refusals;
}

// Here ignores read, and There ignores typeable. With an empty partsGive no candidate can match,
// so a typeable value counts as typed here, and a stored one counts as typed there once it differs
// from read.
bool Typed(ESide side, ERowValue kind, const SRowValue& value, const std::vector<SRowValue>& partsGive,
           const SRowValue& read, bool typeable)
{
    if (side == ESide::Here)
        return typeable && std::none_of(partsGive.begin(), partsGive.end(),
                                        [&](const SRowValue& give) { return Same(kind, value, give); });
    // A stored value equal to the one read was not entered since, even if its parts give something
    // else. Read 100, stored 120: typed if the candidates give 100 and 110, not typed if one of
    // them gives 120.
    if (Same(kind, value, read))
        return false;
    return std::none_of(partsGive.begin(), partsGive.end(),
                        [&](const SRowValue& give) { return Same(kind, value, give); });
}

CGroupRule::CGroupRule(std::vector<SGroupColumn> columns, std::vector<SGroupOther> others,
                       std::vector<SGroupValue> values, const CRowValues& stored)
    : m_columns(std::move(columns)), m_others(std::move(others)), m_values(std::move(values)), m_stored(stored)
{
    // Every side starts as a full copy of the stored row, so a column the group does not list
    // reads the same on all of them; the loops below lay only the differences over it.
    m_read = m_mine = m_theirs = stored;
    for (const SGroupColumn& c : m_columns) {
        m_read.At(c.name, c.kind) = c.loaded;
        m_mine.At(c.name, c.kind) = c.now;
    }
    for (const SGroupOther& o : m_others) {
        m_read.SetDouble(o.part->name, o.part->loaded);
        m_mine.SetDouble(o.part->name, o.part->now);
        m_theirs.SetDouble(o.part->name, o.stored);
    }
    // The other user may have worked out his total before this window's dialog stored its part.
    // Part read as 100, dialog stored 120: m_theirs holds 120 and this row 100, so a total he
    // worked out over 100 is not mistaken for a typed one.
    m_theirsAsRead = m_theirs;
    for (const SGroupOther& o : m_others)
        if (WrittenHere(o) && !ChangedThere(o))
            m_theirsAsRead.SetDouble(o.part->name, o.part->loaded);
    // Covers a part that moved more than once: the other's save may have seen the amount that
    // stood just before the dialog wrote, which need be neither the stored one nor the one read.
    // Parts without a storedBefore stay as in m_theirs.
    m_theirsBefore = m_theirs;
    for (const SGroupOther& o : m_others)
        if (o.changedHere && o.part->storedBefore)
            m_theirsBefore.SetDouble(o.part->name, *o.part->storedBefore);
    for (const SGroupValue& v : m_values)
        m_read.At(v.name, v.kind) = v.loaded;

    // Each side's values, inner first.
    const std::size_t count = m_values.size();
    m_typedHere.assign(count, false);
    m_setHere.assign(count, false);
    m_setThere.assign(count, false);
    // The order matters: the rule of an outer value reads inner ones from m_mine, and PartChanged
    // reads their m_setHere and m_setThere, all filled by earlier turns of this loop.
    for (std::size_t v = 0; v < count; ++v) {
        const SGroupValue& value = m_values[v];
        const SRowValue give = RuleOf(v, m_mine, value.loaded);
        const bool marked = !value.mark.empty();
        m_typedHere[v] = marked ? value.typeable && value.markNow
                                : Typed(ESide::Here, value.kind, value.now, {give}, value.loaded, value.typeable);
        // An untyped value enters m_mine as its rule gives it, not as the window shows it, so the
        // values above it are judged against consistent parts.
        SRowValue held = m_typedHere[v] ? value.now : give;
        held.kind = value.kind;
        m_mine.At(value.name, value.kind) = held;
        const bool partsHere = PartChanged(v, ESide::Here);
        const bool changed = !Same(value.kind, value.now, value.loaded);
        // Dereferenced unchecked, here and below: the stored row must hold the column of every
        // value and every SGroupColumn.
        const SRowValue& storedValue = *m_stored.Find(value.name);
        if (marked) {
            // Typed since the read: over the value as read, after a change of a part, or typed back to it.
            m_setHere[v] = m_typedHere[v] && (changed || partsHere || !value.markLoaded);
            m_setThere[v] = MarkedThere(v) && (!value.markLoaded || !Same(value.kind, storedValue, value.loaded));
            continue;
        }
        // Typed after a change of a part or over the value as read; or typed back to what its parts give.
        m_setHere[v] = value.typeable && (m_typedHere[v] ? changed || partsHere : changed && !partsHere);
        // Three candidates, because the stored total may have been worked out over any of the
        // three states of the parts; matching one is enough to make it a worked-out value and not
        // an entry.
        m_setThere[v] = Typed(ESide::There, value.kind, storedValue,
                              {RuleOf(v, m_theirs, value.loaded), RuleOf(v, m_theirsAsRead, value.loaded),
                               RuleOf(v, m_theirsBefore, value.loaded)},
                              value.loaded);
    }

    // A change that the row already holds (both made it alike) is none of this user's against the row: a
    // group whose every change is such is left as stored, the other's values with it.
    bool changedHere = false, changedThere = false;
    // Read 5, held 7, stored 7: changedThere becomes true but changedHere does not, so such a
    // column alone leaves the group Unchanged.
    for (const SGroupColumn& c : m_columns) {
        changedHere = changedHere || (c.changed && !Same(c.kind, *m_stored.Find(c.name), c.now));
        changedThere = changedThere || !Same(c.kind, *m_stored.Find(c.name), c.loaded);
    }
    for (const SGroupOther& o : m_others) {
        changedHere = changedHere || WrittenHere(o);
        changedThere = changedThere || ChangedThere(o);
    }
    for (std::size_t v = 0; v < count; ++v) {
        const SGroupValue& value = m_values[v];
        // A value the window only works out is no change of its user's: its parts are.
        const bool marked = !value.mark.empty();
        // A marked value equal to the stored one still counts while the stored mark is unset, as
        // otherwise the mark itself would never be saved.
        changedHere = changedHere ||
                      (m_setHere[v] && (!Same(value.kind, *m_mine.Find(value.name), *m_stored.Find(value.name)) ||
                                        (marked && !MarkedThere(v))));
        // A value the window worked out anew over parts that did not move (it read one its parts do not give):
        // the group is written, the value worked out.
        changedHere = changedHere || (marked && !m_typedHere[v] && !Same(value.kind, value.now, value.loaded) &&
                                      !PartChanged(v, ESide::Here) &&
                                      !Same(value.kind, value.now, *m_stored.Find(value.name)));
        changedThere = changedThere || !Same(value.kind, *m_stored.Find(value.name), value.loaded) ||
                       (marked && MarkedThere(v) != value.markLoaded);
    }
    // Must come before the test of changedThere: with nothing of this user's to store, whatever
    // the other side did stays and no conflict can arise.
    if (!changedHere) {
        m_case = ECase::Unchanged;
        return;
    }
    if (!changedThere) {
        m_case = ECase::Write;
        return;
    }
    // From here on both sides changed something. A column clashes only when all three states
    // differ: read 5, held 7, stored 6 is refused, while stored 5 or 7 is not.
    bool refused = false;
    for (const SGroupColumn& c : m_columns) {
        const SRowValue& s = *m_stored.Find(c.name);
        refused = refused || (c.changed && !Same(c.kind, s, c.loaded) && !Same(c.kind, s, c.now));
    }
    for (const SGroupOther& o : m_others)
        refused = refused || (o.part->now != o.part->loaded && ChangedThere(o) && o.stored != o.part->now);
    for (std::size_t v = 0; v < count; ++v) {
        const SGroupValue& value = m_values[v];
        const bool sameTyped = m_setHere[v] && m_setThere[v] &&
                               Same(value.kind, *m_mine.Find(value.name), *m_stored.Find(value.name));
        if (sameTyped) {
            // Typed alike on both sides: the value is either side's, as long as only one side moved its parts.
            refused = refused || (PartChanged(v, ESide::Here, true) && PartChanged(v, ESide::There));
            continue;
        }
        // A typed value belongs to the parts its typist saw. If this user types 500 while the
        // other changes a part below it, keeping both would store a total nobody meant for those
        // parts, so the group is refused. The last argument leaves out columns both changed alike.
        refused = refused || (m_setHere[v] && m_setThere[v]) || (m_setHere[v] && PartChanged(v, ESide::There)) ||
                  (m_setThere[v] && PartChanged(v, ESide::Here, true));
    }
    m_case = refused ? ECase::Refuse : ECase::Merge;
}

// A missing mark column, a null and a zero all count as not set.
bool CGroupRule::MarkedThere(std::size_t v) const
{
    const SGroupValue& value = m_values[v];
    if (value.mark.empty())
        return false;
    const SRowValue* mark = m_stored.Find(value.mark);
    return mark && !mark->null && mark->number != 0;
}

// The row always receives 1 or 0, but the column is listed as written only when that differs in
// meaning from the stored mark: a stored null with an untyped value becomes 0 in after and is not
// written.
void CGroupRule::SetMark(std::size_t v, bool typed, CRowValues& after, std::vector<std::string>& written) const
{
    const SGroupValue& value = m_values[v];
    if (value.mark.empty())
        return;
    after.At(value.mark, ERowValue::Int) = SRowValue::Int(typed ? 1 : 0);
    if (typed != MarkedThere(v))
        written.push_back(value.mark);
}

// Gives -1 when the name is no worked-out value of this group; callers then try it as another
// row's part or as a column.
std::ptrdiff_t CGroupRule::ValueOf(const std::string& name) const
{
    for (std::size_t v = 0; v < m_values.size(); ++v)
        if (m_values[v].name == name)
            return static_cast<std::ptrdiff_t>(v);
    return -1;
}

const SGroupOther* CGroupRule::OtherOf(const std::string& name) const
{
    for (const SGroupOther& o : m_others)
        if (o.part->name == name)
            return &o;
    return nullptr;
}

const SGroupColumn* CGroupRule::ColumnOf(const std::string& name) const
{
    for (const SGroupColumn& c : m_columns)
        if (c.name == name)
            return &c;
    return nullptr;
}

// Amounts from other rows are compared exactly as doubles here and in ChangedThere, not through
// Same.
bool CGroupRule::WrittenHere(const SGroupOther& other)
{
    return other.changedHere || other.part->now != other.part->loaded;
}

// Read 100, held 120: stored 100 or 120 is no foreign change, stored 130 is one.
bool CGroupRule::ChangedThere(const SGroupOther& other)
{
    // What this window's own save of that row put there is no other workstation's change.
    if (other.stored == other.part->loaded)
        return false;
    return !(other.stored == other.part->now && WrittenHere(other));
}

// Runs the rule on a small row holding only what the value declares, so an undeclared dependency
// cannot slip in unnoticed. A part absent from row is passed as a null of its declared kind. What
// own holds is up to the caller: the constructor passes the value as read, WorkOut the stored one,
// Holds the one about to be stored. A rule that keeps its own value returns just that.
SRowValue CGroupRule::RuleOf(std::size_t v, const CRowValues& row, const SRowValue& own) const
{
    const SGroupValue& value = m_values[v];
    CRowValues named;
    for (const SRowColumn& part : value.parts)
        if (const SRowValue* at = row.Find(part.name))
            named.At(part.name, at->kind) = *at;
        else
            named.At(part.name, part.kind) = SRowValue::Null(part.kind);
    for (const std::string& name : value.otherRows)
        named.SetDouble(name, row.Double(name));
    SRowValue self = own;
    self.kind = value.kind;
    named.At(value.name, value.kind) = self;
    named.Only(value.name); // a rule that reads anything else ends the program
    SRowValue result = value.rule(named);
    // The result takes the column's kind whatever the rule returned, since later comparisons and
    // the report go by it.
    result.kind = value.kind;
    return result;
}

// Looks the name up as an inner value first, then as another row's part, then as a column; a name
// found nowhere counts as unchanged. An inner value counts if it was typed or if anything beneath
// it changed, so this and PartChanged call each other down the nesting, which ends only because
// values never contain themselves.
bool CGroupRule::PartChangedHere(const std::string& name, bool against) const
{
    if (const std::ptrdiff_t inner = ValueOf(name); inner >= 0)
        return m_setHere[static_cast<std::size_t>(inner)] ||
               PartChanged(static_cast<std::size_t>(inner), ESide::Here, against);
    if (const SGroupOther* o = OtherOf(name))
        return WrittenHere(*o);
    // Against the other side, a column both changed alike is no change of this window's.
    const SGroupColumn* c = ColumnOf(name);
    return c && c->changed && !(against && Same(c->kind, *m_stored.Find(c->name), c->now));
}

// Mirrors PartChangedHere, but a column both sides changed alike is left out in every case,
// without a flag to ask for it.
bool CGroupRule::PartChangedThere(const std::string& name) const
{
    if (const std::ptrdiff_t inner = ValueOf(name); inner >= 0)
        return m_setThere[static_cast<std::size_t>(inner)] ||
               PartChanged(static_cast<std::size_t>(inner), ESide::There);
    if (const SGroupOther* o = OtherOf(name))
        return ChangedThere(*o);
    // A column both changed alike is no change of the other's against this window.
    const SGroupColumn* c = ColumnOf(name);
    return c && !Same(c->kind, *m_stored.Find(c->name), c->loaded) && !Same(c->kind, *m_stored.Find(c->name), c->now);
}

// Goes by WrittenHere, so a copy in the window that merely differs from what it read counts too,
// not only a part already stored.
bool CGroupRule::BelowThisUsersDialog(std::size_t v) const
{
    const SGroupValue& value = m_values[v];
    for (const std::string& name : value.otherRows)
        if (const SGroupOther* o = OtherOf(name); o && WrittenHere(*o))
            return true;
    for (const SRowColumn& part : value.parts)
        if (const std::ptrdiff_t inner = ValueOf(part.name); inner >= 0 && BelowThisUsersDialog(static_cast<std::size_t>(inner)))
            return true;
    return false;
}

// The against flag reaches only the Here side; for There it has no effect.
bool CGroupRule::PartChanged(std::size_t v, ESide side, bool against) const
{
    const SGroupValue& value = m_values[v];
    for (const SRowColumn& part : value.parts)
        if (side == ESide::Here ? PartChangedHere(part.name, against) : PartChangedThere(part.name))
            return true;
    for (const std::string& name : value.otherRows)
        if (side == ESide::Here ? PartChangedHere(name, against) : PartChangedThere(name))
            return true;
    return false;
}

// Relies on the constructor's flags and m_case and compares nothing anew to pick the case, so the
// stored row must not change between construction and this call.
void CGroupRule::Decide(CRowValues& after, std::vector<std::string>& written, SEditConflicts& conflicts)
{
    switch (m_case) {
    case ECase::Unchanged:
        Unchanged(after);
        break;
    case ECase::Write:
        Write(after, written);
        break;
    case ECase::Merge:
        Merge(after, written);
        break;
    case ECase::Refuse:
        Refuse(after, written, conflicts);
        break;
    }
}

// Sets only the other-row parts; columns and values stay as the caller passed them in, so after
// must already hold the stored row.
void CGroupRule::Unchanged(CRowValues& after)
{
    for (const SGroupOther& o : m_others)
        after.SetDouble(o.part->name, o.stored);
}

void CGroupRule::Write(CRowValues& after, std::vector<std::string>& written)
{
    WorkOut(after, written, false);
}

void CGroupRule::Merge(CRowValues& after, std::vector<std::string>& written)
{
    WorkOut(after, written, true);
}

// Serves Write and Merge alike, because taking each side's own changes gives the window's state
// when only the window changed something. The merge flag matters only to the planted test fault.
void CGroupRule::WorkOut(CRowValues& after, std::vector<std::string>& written, bool merge)
{
    // The row is always set, but a column is listed as written only if it differs from what is
    // stored, so a value worked out to the same result causes no write.
    const auto write = [&](const std::string& name, ERowValue kind, const SRowValue& now) {
        after.At(name, kind) = now;
        if (!Same(kind, now, *m_stored.Find(name)))
            written.push_back(name);
    };
    // A column this window left alone takes the stored value, not the one read, which is how the
    // other side's change survives.
    for (const SGroupColumn& c : m_columns)
        write(c.name, c.kind, c.changed ? c.now : *m_stored.Find(c.name));
    for (const SGroupOther& o : m_others) {
        // A copy only this window changed, whose row still holds what was read, counts as the window holds
        // it: that row is not this save's to write.
        const SOtherRowPart& part = *o.part;
        after.SetDouble(part.name, part.now != part.loaded && o.stored == part.loaded ? part.now : o.stored);
    }
    // Columns and other-row parts are final in after by now, and each turn adds one finished
    // value, so the rules of outer values work on what will really be stored.
    for (std::size_t v = 0; v < m_values.size(); ++v) {
        const SGroupValue& value = m_values[v];
        const SRowValue& storedValue = *m_stored.Find(value.name);
        SRowValue result;
        bool typed = true;
        // Both flags are needed: a value typed back to what its parts give is set here but not
        // typed, and must go on to be worked out by its rule.
        if (m_setHere[v] && m_typedHere[v]) {
            result = value.now;
        } else if (m_setThere[v]) {
            result = storedValue;
        } else if (m_typedHere[v] && Same(value.kind, storedValue, value.loaded) &&
                   (value.mark.empty() || MarkedThere(v))) {
            result = storedValue; // typed as read, and nobody changed it since
        } else {
            typed = false;
            result = RuleOf(v, after, storedValue);
            if (merge && faultPlanted && value.kind == ERowValue::Double)
                result = Amount(result.amount + 0.01);
        }
        result.kind = value.kind;
        write(value.name, value.kind, result);
        SetMark(v, typed, after, written);
    }
}

// Puts this user's columns back as stored and sorts the captions into three lists: changed by
// others, his but not stored, and his already stored by a dialog. Values may still be written
// here, but only those that follow a part which is already in the database.
void CGroupRule::Refuse(CRowValues& after, std::vector<std::string>& written, SEditConflicts& conflicts)
{
    std::vector<std::pair<std::string, std::string>> elsewhere, notStored, storedHere;
    for (const SGroupColumn& c : m_columns) {
        const SRowValue& s = *m_stored.Find(c.name);
        after.At(c.name, c.kind) = s;
        // A column both changed alike appears among the other's changes but not among the unsaved
        // ones, since the stored row already holds what this user wanted.
        if (!Same(c.kind, s, c.loaded))
            elsewhere.emplace_back(c.name, c.caption);
        if (c.changed && !Same(c.kind, s, c.now))
            notStored.emplace_back(c.name, c.caption);
    }
    bool dialogStored = false;
    for (const SGroupOther& o : m_others) {
        after.SetDouble(o.part->name, o.stored);
        if (ChangedThere(o))
            elsewhere.emplace_back(o.part->name, o.part->caption);
        if (WrittenHere(o) && o.stored == o.part->now) {
            if (o.part->dialogWrote)
                storedHere.emplace_back(o.part->name, o.part->caption);
            // Set even when dialogWrote is false: the amount this window holds is stored either
            // way, so the totals over it have to follow.
            dialogStored = true;
        }
    }
    for (std::size_t v = 0; v < m_values.size(); ++v) {
        const SGroupValue& value = m_values[v];
        const SRowValue& storedValue = *m_stored.Find(value.name);
        if (m_setThere[v])
            elsewhere.emplace_back(value.name, value.caption);
        if (m_setHere[v] && !Same(value.kind, *m_mine.Find(value.name), storedValue))
            notStored.emplace_back(value.name, value.caption);
        // A part this user's dialog stored stays: a value nobody typed follows it, and so does every value
        // above that part that the other did not type (a net typed before both read it, which his details
        // replaced by the premium they stored, and the gross over it).
        SRowValue result = storedValue;
        // Part read as 100 and now stored as 120 by the dialog, total still stored as 100: the
        // rule over the parts as read gives 100, so nobody typed that total and it is worked out
        // again to 120. Without this the stored total would no longer fit its part.
        if (dialogStored && !m_setThere[v] && !MarkedThere(v) &&
            (BelowThisUsersDialog(v) || Same(value.kind, storedValue, RuleOf(v, m_theirsAsRead, value.loaded)) ||
             Same(value.kind, storedValue, RuleOf(v, m_theirsBefore, value.loaded))))
            result = RuleOf(v, after, storedValue);
        result.kind = value.kind;
        after.At(value.name, value.kind) = result;
        if (!Same(value.kind, result, storedValue))
            written.push_back(value.name);
    }
    conflicts.AddGroup(notStored, elsewhere, storedHere);
}

// Does not trust m_case: it looks at the finished row alone and asks of each value whether its
// rule or a typed entry accounts for it. The row must hold every value and every part, as they are
// dereferenced unchecked.
bool CGroupRule::Holds(const CRowValues& after, std::string* report) const
{
    if (!checkOn)
        return true;
    // Other-row parts are no columns of the stored row, so their amounts come from m_others,
    // rounded to cents.
    const auto storedOf = [this](const std::string& name) -> SRowValue {
        if (const SGroupOther* o = OtherOf(name))
            return Amount(o->stored);
        return *m_stored.Find(name);
    };
    const auto same = [](const SRowValue& a, const SRowValue& b) { return SRowValue::Same(a.kind, a, b); };
    // Compares only the direct parts; deeper ones are covered because each inner value has its own
    // turn in the loop.
    const auto partsAsIn = [&](std::size_t v, const CRowValues& side) {
        const SGroupValue& value = m_values[v];
        for (const SRowColumn& part : value.parts)
            if (!same(*after.Find(part.name), *side.Find(part.name)))
                return false;
        for (const std::string& name : value.otherRows)
            if (after.Double(name) != side.Double(name))
                return false;
        return true;
    };
    bool holds = true;
    for (std::size_t v = 0; v < m_values.size(); ++v) {
        const SGroupValue& value = m_values[v];
        const SRowValue& now = *after.Find(value.name);
        bool touched = !same(now, storedOf(value.name));
        for (const SRowColumn& part : value.parts)
            touched = touched || !same(*after.Find(part.name), storedOf(part.name));
        for (const std::string& name : value.otherRows)
            touched = touched || after.Double(name) != storedOf(name).amount;
        // A stored total that never fitted its parts does not block a save that leaves it and them
        // alone.
        if (!touched)
            continue; // as stored, with its parts: not this save's
        const SRowValue give = RuleOf(v, after, now);
        if (same(now, give))
            continue;
        // A typed value may differ from its rule only over the parts its typist had. An entry of
        // 500 made over a part of 100 fails if that part is about to be stored as 120, even though
        // the entry itself came through intact.
        if (!value.mark.empty()) {
            // A marked value is typed by its mark as it will be stored, or else its rule's.
            const SRowValue* mark = after.Find(value.mark);
            if (mark && !mark->null && mark->number != 0)
                continue;
        } else if ((m_setHere[v] && m_typedHere[v] && same(now, *m_mine.Find(value.name)) && partsAsIn(v, m_mine)) ||
                   (m_setThere[v] && same(now, storedOf(value.name)) &&
                    (partsAsIn(v, m_theirs) || partsAsIn(v, m_theirsAsRead)))) {
            continue;
        }
        // Goes on after a failure, so the report names every value that does not add up; report
        // may be null when only the answer is wanted.
        holds = false;
        if (report) {
            *report += (report->empty() ? "" : "; ") + value.name + " would be " + Shown(now) + ", its parts give " +
                       Shown(give) + " (stored " + Shown(storedOf(value.name)) + ", read " + Shown(value.loaded) +
                       ", this window " + Shown(value.now) + ")";
            std::string parts;
            const auto part = [&](const std::string& name) {
                parts += (parts.empty() ? "" : ", ") + name + " " + Shown(*after.Find(name)) + " (stored " +
                         Shown(storedOf(name)) + ", read " + Shown(*m_read.Find(name)) + ", this window " +
                         Shown(*m_mine.Find(name)) + ")";
            };
            for (const SRowColumn& p : value.parts)
                part(p.name);
            for (const std::string& name : value.otherRows)
                part(name);
            *report += ": " + parts;
        }
    }
    return holds;
}

// Also takes back values that Refuse worked out. Names are removed from written wherever they
// occur, while columns of other groups in the list keep their order.
void CGroupRule::Undo(CRowValues& after, std::vector<std::string>& written) const
{
    const auto undo = [&](const std::string& name, ERowValue kind) {
        after.At(name, kind) = *m_stored.Find(name);
        written.erase(std::remove(written.begin(), written.end(), name), written.end());
    };
    for (const SGroupColumn& c : m_columns)
        undo(c.name, c.kind);
    for (const SGroupValue& v : m_values) {
        undo(v.name, v.kind);
        if (!v.mark.empty())
            undo(v.mark, ERowValue::Int);
    }
    for (const SGroupOther& o : m_others)
        after.SetDouble(o.part->name, o.stored);
}

// Lists changed columns even where the other side stored the same value, and values set here
// whether typed or typed back. Parts in other rows are left out, as this save does not write them.
std::vector<std::pair<std::string, std::string>> CGroupRule::MyEntries() const
{
    std::vector<std::pair<std::string, std::string>> mine;
    for (const SGroupColumn& c : m_columns)
        if (c.changed)
            mine.emplace_back(c.name, c.caption);
    for (std::size_t v = 0; v < m_values.size(); ++v)
        if (m_setHere[v])
            mine.emplace_back(m_values[v].name, m_values[v].caption);
    return mine;
}
