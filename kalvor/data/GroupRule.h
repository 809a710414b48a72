#pragma once
// CGroupRule: how one group of a save (RowChange.h) is decided: a value that a window works out from parts
// and its user may type, the fields its rule reads and every value that shares one of them, nested values
// and parts in other rows included. One object per group at a save, under the row's lock.
//
// Each side is read once: the group as this window read it, as it holds it now, and as stored (the other
// workstations' side). A value is typed (Typed, the one definition):
//   - on this window: it may be typed there and it shows a value other than what its parts give;
//   - on the other side, as stored: it differs, in whole cents, from what its stored parts give and from
//     the value as read.
// The four cases:
//   Unchanged  nothing of the group changed here, or only as it is stored already (both made the same
//              change): nothing of it is written;
//   Write      nobody else changed it since the read: written as the window holds it;
//   Merge      both changed it, but no field and no typed value was changed by both to different values,
//              and no value typed on one side has a part (at any depth) the other changed: each side's
//              fields and typed values stay;
//   Refuse     else nothing of this user's unsaved group is written; he is told the other's fields beside
//              his own that were not stored, and which of his a dialog of his had stored already.
// Whenever the group is written, every value not kept as typed is worked out from the parts as they will be
// stored, inner first, all of them. A refused group whose part this window's own dialog stored has its
// untyped values worked out from the parts as stored too.
//
// Holds, before the save commits, checks what the save is about to store: every value of the group that
// the save wrote, or one of whose parts it wrote, is what its rule gives from the stored parts, or a typed
// value of the side whose value it is, whose parts are as that side holds them. A group that fails is not
// stored (CRowChange leaves it as it was stored and tells its user), so a fault left in the rule refuses a
// save and never stores a wrong total.
#include "kalvor/data/RowChange.h"

#include <functional>
#include <string>
#include <vector>

// The check before a save commits is on in every program; a test of the rule's faults switches it off to
// see what a fault would store without it.
void SetGroupCheckForTests(bool on);
// A test's planted fault: every value worked out on a merge comes out a cent too high (the check must then
// refuse the save).
void SetGroupFaultForTests(bool on);
// How many groups the check before the commit refused since the program started ("Summenpruefung" in the
// log): a correct program never refuses one, and the tests fail on any they did not plant.
int GroupCheckRefusals();
// Counts one refusal (the save that logs it).
void CountGroupCheckRefusal();

// A column of the save's row that a value's rule reads.
struct SGroupColumn {
    std::string name;
    std::string caption;
    ERowValue kind = ERowValue::Text;
    SRowValue now{}, loaded{};
    bool changed = false;
};

// A part in another row, read as stored once under the save's lock.
struct SGroupOther {
    const SOtherRowPart* part = nullptr;
    double stored = 0.0;
    bool changedHere = false; // a dialog of this window stored it
};

// A worked-out value: its column, whether the window lets its user type it, its parts and its rule.
struct SGroupValue {
    std::string name;
    std::string caption;
    ERowValue kind = ERowValue::Double;
    SRowValue now{}, loaded{};
    bool typeable = false;
    std::vector<SRowColumn> parts{};
    std::vector<std::string> otherRows{};
    std::function<SRowValue(const CRowValues& row)> rule{};
    // The value's stored mark (TypedMarks.h), when it has one: its column, and whether this window holds the
    // value typed now and read it typed. A marked value is typed by its mark alone, on either side.
    std::string mark{};
    bool markNow = false, markLoaded = false;
};

enum class ESide { Here, There };

// Whether value is typed on side: on this window (Here) whether it shows a value other than what its parts
// give (typeable: whether the window lets its user type it at all); on the other side (There), as stored,
// whether it differs from what its stored parts give (each of partsGive: a part this window's dialog stored
// counts as stored, as read, or as it stood just before that dialog wrote it, as the other's save may have
// come before or after it) and from the value as read.
bool Typed(ESide side, ERowValue kind, const SRowValue& value, const std::vector<SRowValue>& partsGive,
           const SRowValue& read, bool typeable = true);

class CGroupRule {
public:
    CGroupRule(std::vector<SGroupColumn> columns, std::vector<SGroupOther> others, std::vector<SGroupValue> values,
               const CRowValues& stored);

    // Decides the group: sets in *after the group's columns, values and other-row parts as they will be
    // stored, adds the columns to write to *written, a refusal to *conflicts.
    void Decide(CRowValues& after, std::vector<std::string>& written, SEditConflicts& conflicts);

    // The check before the commit (see the head of this file) of *after, the row as the save would store it.
    // False when it fails; *report then names the group and both sides' values, for the program log.
    bool Holds(const CRowValues& after, std::string* report) const;
    // Puts the group back as stored in *after and takes its columns out of *written.
    void Undo(CRowValues& after, std::vector<std::string>& written) const;
    // The fields of this user's in the group that the save would have written (named as on screen).
    std::vector<std::pair<std::string, std::string>> MyEntries() const;

private:
    enum class ECase { Unchanged, Write, Merge, Refuse };

    void Unchanged(CRowValues& after);
    void Write(CRowValues& after, std::vector<std::string>& written);
    void Merge(CRowValues& after, std::vector<std::string>& written);
    void Refuse(CRowValues& after, std::vector<std::string>& written, SEditConflicts& conflicts);
    // The parts as they will be stored, every value not kept as typed worked out from them, inner first;
    // what differs from the row as stored is written.
    void WorkOut(CRowValues& after, std::vector<std::string>& written, bool merge);

    // The rule of value v over row, which shows it its named parts alone and its own column as read (a
    // rule that keeps the value where its parts give none then gives the value as read).
    SRowValue RuleOf(std::size_t v, const CRowValues& row, const SRowValue& own) const;
    std::ptrdiff_t ValueOf(const std::string& name) const;
    const SGroupOther* OtherOf(const std::string& name) const;
    const SGroupColumn* ColumnOf(const std::string& name) const;
    // This window wrote the other-row part (its dialog, or its copy differs from what it read).
    static bool WrittenHere(const SGroupOther& other);
    // Another workstation changed the other-row part since this window read it.
    static bool ChangedThere(const SGroupOther& other);
    // A part of value v, at any depth, changed on a side; against: here, leaving out a column changed alike
    // to what the other side stored.
    bool PartChanged(std::size_t v, ESide side, bool against = false) const;
    // Whether a part of value v, at any depth, is one this user's dialog wrote.
    bool BelowThisUsersDialog(std::size_t v) const;
    bool PartChangedHere(const std::string& name, bool against = false) const;
    bool PartChangedThere(const std::string& name) const;

    std::vector<SGroupColumn> m_columns;
    std::vector<SGroupOther> m_others;
    std::vector<SGroupValue> m_values;
    const CRowValues& m_stored;
    // The sides, read once.
    // m_theirsBefore: as stored, with each part this user's dialog stored as it stood before that write.
    CRowValues m_read, m_mine, m_theirs, m_theirsAsRead, m_theirsBefore;
    std::vector<bool> m_typedHere, m_setHere, m_setThere;
    // Whether the value's mark is set as stored (false for a value without a mark).
    bool MarkedThere(std::size_t v) const;
    // Sets the value's mark in *after as the decision leaves it (typed: its result is a typed value).
    void SetMark(std::size_t v, bool typed, CRowValues& after, std::vector<std::string>& written) const;
    ECase m_case = ECase::Unchanged;
};
