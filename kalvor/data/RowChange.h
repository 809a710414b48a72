#pragma once
// CRowChange: how every window that saves a row its user edited writes it, so that the workstations of
// one office lose nothing of each other's work.
//
// A window keeps the row as it loaded it (or last saved it) beside what it shows now. At the save its
// service lists each editable column with both values; only the columns whose value differs are
// written. For each of those the stored value is read again under a lock on the row and compared with
// what the window loaded:
//   - still as loaded:                     this user's value is written;
//   - already what this user typed:        nothing to write (both made the same change);
//   - something else (another workstation changed it meanwhile): the column is left as stored and
//     reported, so that the window can tell its user which fields were not saved.
// Columns of the same row that another workstation changed but this user did not are never touched.
// Columns that belong together without a rule (BeginGroup) are checked as one group: another
// workstation's change of any of them keeps all of this user's changes in the group out, and the conflict
// names the other's fields beside this user's.
// A value the window works out from parts and its user may also type (a gross premium, a line's total, a
// person total; WorkedOut) forms one group with every field its rule reads, nested values and parts in
// other rows included. Each group is decided by a CGroupRule (GroupRule.h, which also holds the one
// definition of a typed value):
//   1. this user changed nothing of it, or only as it is stored already: nothing of it is written;
//   2. nobody else changed it since it was read: it is written as the window holds it;
//   3. both changed it, but no field and no typed value was changed by both to different values, and no
//      value typed on one side has a part (at any depth) the other changed: merged, without a box: each
//      side's fields and typed values stay;
//   4. else nothing of what this user has not stored of the group is written: the conflict names the
//      fields the other changed beside this user's that were not stored.
// Whenever a group is written, every value of it not kept as typed is worked out from the parts as they
// will be stored, inner values first. Before the commit the save checks that each value of a group it
// wrote, or whose part it wrote, is what its rule gives from the stored parts or typed by the side it came
// from; a group that fails is not stored and its user told. So each side's changes of the group are
// stored together or not at all. For the contract's gross premium (net 200, tax 19 %, gross 238 read):
// B stores tax 16 (gross 232), C then the net 300 with the gross as its parts give it: merged, net 300,
// tax 16, gross 348; had C typed the gross 360, nothing of C's group is stored (200 | 16 | 232) and C is
// told "Steuer in %" beside "Beitrag Netto" and "Beitrag Brutto". A value that is never typed (Derive) is
// worked out from the row as it will be stored whenever the save writes, parts in other rows read under
// the same transaction; it is never compared and never named.
// The lock (LockRow: the row on PostgreSQL, the database on SQLite, until the transaction ends; it needs
// no right to change the row), the re-read and the write run in one transaction: no other workstation can
// change the row between the check and the write.
//
// A service uses it like this (inside the window's CDbAction, or alone: it opens its own then):
//
//     short CProdukteService::Update(int iSpId, const SProduktParameter& now, const SProduktParameter& loaded,
//                                   SEditConflicts* conflicts)
//     {
//         CRowChange change("Produkte", ByProduct(iSpId).Str());
//         change.Text("GrundlagenText", now.grundlagenText, loaded.grundlagenText, "Grundlagen Text")
//               .Text("Provision", now.provision, loaded.provision, "Provision");
//         return change.Save(m_db, conflicts);   // 100: the row is gone; else the wrappers' code
//     }
//
// and the window, after a successful save with conflicts, shows conflicts.Message() (German, naming the
// fields by their captions) and shows the stored values of those fields again (it reloads the row).
//
// Values compare as the services read them: NULL as "", 0 (no value for OptionalInt) or a null date;
// amounts in whole cents; rates to six decimals; dates by their day, times by the second; texts exactly (the engines compare
// text without regard to case, this check does not: a change of case by another workstation is a change).
// A column's value as now is written as CSqlValues writes it.
//
// A running total that several workstations add to (a payout) is no column for this: it is booked
// relative to what is stored, under the same kind of lock (CProvisionenService::BookAuszahlung).
#include "kalvor/data/AppDatabase.h"

#include "platform/OleDateTime.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CSqlValues;

// Holds the row of table that where selects until the running transaction ends, so that what is read
// after it is what a write in the same transaction replaces (the rights layer's LockRows: the row on
// PostgreSQL, the database on SQLite). It writes nothing and needs only the right to read the row, which
// a window showing it has. A lock that is not granted within the connection's lock wait fails with the
// busy database's sentence, shown by the wrapper, and undoes the action. 0 when held; 100 when no row
// the user may read matches (nothing shown: what that means is the caller's to say); else the wrapper's
// code (shown).
short LockRow(CAppDatabase& db, const std::string& table, const std::string& where);

// The changed columns of a save that another workstation had changed meanwhile: not written; and the
// fields that other workstation changed, which kept them from being written. For a single column both
// name the same field; for a group (CRowChange::BeginGroup) the other's change of one field keeps this
// user's changes of the others out, and the box names both.
struct SEditConflicts {
    std::vector<std::string> columns{};  // this user's, as the table names them
    std::vector<std::string> captions{}; // as the window names the fields (the column when none was given)
    // The fields the other workstation changed; empty: the same as columns and captions.
    std::vector<std::string> elsewhereColumns{};
    std::vector<std::string> elsewhereCaptions{};

    // Fields of this user's that a dialog of his had stored already (a part in another row of a refused
    // group): the box says they are stored.
    std::vector<std::string> storedCaptions{};
    // This user's fields of a group whose values did not come out as their rule gives them at the check
    // before the commit: not stored.
    std::vector<std::string> uncheckedCaptions{};

    bool Empty() const { return columns.empty() && elsewhereColumns.empty() && uncheckedCaptions.empty(); }
    // A field of this user's that another workstation changed meanwhile.
    void Add(const std::string& column, const std::string& caption);
    // A refused group: this user's fields not stored, the other's fields, and this user's fields that a dialog
    // of his had stored already (each a column and its caption).
    void AddGroup(const std::vector<std::pair<std::string, std::string>>& notStored,
                  const std::vector<std::pair<std::string, std::string>>& elsewhere,
                  const std::vector<std::pair<std::string, std::string>>& storedHere);
    void Append(const SEditConflicts& other);
    // When both lists name the same fields: "Die folgenden Felder wurden inzwischen an einem anderen
    // Arbeitsplatz geändert: „Telefon Privat", „Handy".\nIhre Eingaben in diesen Feldern wurden nicht
    // gespeichert; es gilt der Wert des anderen Arbeitsplatzes." Else the other's fields first, then this
    // user's that were not stored; the other's fields alone when none of this user's was lost; then which of
    // his fields a dialog of his had stored, and the fields the check before the commit kept out. Each field
    // is named once. The empty text when there is no conflict.
    std::string Message() const;
};

// How CRowChange reads, compares and writes a column's value: NULL as "", 0, no value or a null date;
// amounts in whole cents; rates to six decimals; dates by their day; times by the second ("HH:MM:SS").
enum class ERowValue { Text, Int, OptionalInt, Double, Rate, Date, Time };

// One value of a column, as the windows hold it and the saves read and write it: NULL, or a value of its
// kind (only the member of the kind counts: number for Int and OptionalInt, amount for Double and Rate,
// text, date for Date and Time). An Int compares NULL as 0 (Same); an OptionalInt is a
// whole number where NULL is not 0.
struct SRowValue {
    ERowValue kind = ERowValue::Text;
    bool null = true;
    long number = 0;
    double amount = 0.0;
    std::string text{};
    COleDateTime date = NullDate();

    static SRowValue Null(ERowValue kind);
    static SRowValue Int(long value);
    // No value: NULL.
    static SRowValue OptionalInt(std::optional<long> value);
    static SRowValue Double(double value);
    static SRowValue Rate(double value);
    // The empty text is NULL.
    static SRowValue Text(std::string value);
    // A date whose status is not valid is NULL.
    static SRowValue Date(const COleDateTime& value);
    static SRowValue Time(const COleDateTime& value);

    // The whole number, no value when NULL.
    std::optional<long> Number() const { return null ? std::nullopt : std::optional<long>(number); }

    // Same kind, both NULL or neither, and the same stored value (amounts in whole cents, rates to six
    // decimals, a date by its day, a time by the second): how a window tells a value it shows from another.
    bool operator==(const SRowValue& other) const;

    // How every save reads, writes and compares a stored value, decided here alone for each kind. A NULL is
    // read as the kind's NULL (its number and amount 0, its text empty, its date null) and written as NULL;
    // two values are stored alike when Same says so: NULL as 0 for an Int, an amount or a rate, as "" for a
    // text, as a null date for a date or a time; an OptionalInt's NULL is no value, not 0.
    static SRowValue Read(CAppDatabase& db, CResultset& rows, const std::string& column, ERowValue kind);
    // Amounts in whole cents; a time as "HH:MM:SS" (the engine step stores such a text on 30.12.1899).
    void Write(CSqlValues& values, const std::string& column) const;
    static bool Same(ERowValue kind, const SRowValue& a, const SRowValue& b);
};

struct SRowColumn {
    std::string name;
    ERowValue kind = ERowValue::Text;
};

// The values of a row by column name, as a rule of CRowChange sees them: the row as it will be stored. A
// rule (a worked-out value's, a derive step's, a line total's) gets a copy that holds only what it names
// (Named): reading any other column of it is a programming error that ends the program with a message
// naming the rule and the column, so that no rule is decided by a part the save does not check.
class CRowValues {
public:
    // The columns named alone, for the rule owner ("Hausrat.GesamtPraemie"); a named column the row lacks
    // reads as NULL.
    CRowValues Named(const std::vector<std::string>& columns, const std::string& owner) const;
    // Makes this copy refuse any column it does not hold, for the rule owner.
    void Only(const std::string& owner) { m_owner = owner; }

    const std::string& Text(const std::string& column) const;
    long Int(const std::string& column) const;
    std::optional<long> OptionalInt(const std::string& column) const;
    double Double(const std::string& column) const; // in whole cents
    double Rate(const std::string& column) const;
    COleDateTime Date(const std::string& column) const; // also the time of a Time column

    void SetText(const std::string& column, const std::string& value);
    void SetInt(const std::string& column, long value);
    void SetOptionalInt(const std::string& column, std::optional<long> value);
    void SetDouble(const std::string& column, double value); // stored in whole cents
    void SetRate(const std::string& column, double value);
    void SetDate(const std::string& column, const COleDateTime& value);

    bool Has(const std::string& column) const { return Find(column) != nullptr; }
    const SRowValue* Find(const std::string& column) const;
    SRowValue& At(const std::string& column, ERowValue kind); // made when missing

private:
    // The value a rule reads: ends the program for a column a rule's copy does not hold.
    const SRowValue* Read(const std::string& column) const;

    std::vector<std::pair<std::string, SRowValue>> m_values;
    std::string m_owner{}; // the rule a Named copy is for; empty: any column, a missing one as empty
};

// A part of a worked-out value (CRowChange::WorkedOut) that lies in another row (an add-on's premium, the
// total of a contract's line row). This save does not write it (the window's save of that row does); it
// reads it as stored, and the value's rule finds it in its CRowValues by name.
struct SOtherRowPart {
    std::string name{};    // the name the rule reads it by (CRowValues::Double), e.g. "Elementar.Beitrag"
    std::string caption{}; // names it in a conflict box
    double now = 0.0;      // as the window holds it, in whole cents
    double loaded = 0.0;   // as the window read it (or its own save of that row stored it)
    // This window's user changed it (a dialog of his stored it), also when now is as loaded.
    bool changedHere = false;
    // Reads the part as stored into *stored (an amount; 0 where its row holds none). Runs inside the save's
    // transaction after the lock on the save's row; what keeps the part's row unchanged until the save ends
    // is its business: a lock on that row, or a lock that every writer of it takes first (its contract's).
    // 0, or the code of a failed statement, which ends the save without a write.
    std::function<short(CAppDatabase& db, double* stored)> read{};
    // With changedHere: the part as stored just before that dialog's save wrote it (none: not known). A
    // value of the other side that its rule gives from it is no typed value: that side saw the part so.
    std::optional<double> storedBefore{};
    // With changedHere: false when that dialog wrote nothing (its save refused, or nothing changed in it):
    // a refusal does not tell the user it is stored.
    bool dialogWrote = true;
};

class CRowChange {
public:
    // The row of table that where (a key condition, "pid=12") selects.
    CRowChange(std::string table, std::string where);

    // The columns the window edits, as it shows them now and as it loaded them; caption names the field
    // for the user (null: the column's name). An empty text is NULL; a date whose status is not valid
    // is NULL. A column whose value is as loaded is not written; it is kept for the check of its group
    // and for the naming of what another workstation changed.
    CRowChange& Text(const char* column, const std::string& now, const std::string& loaded, const char* caption = nullptr);
    CRowChange& Int(const char* column, long now, long loaded, const char* caption = nullptr);
    // A whole number where NULL (no value) is not 0.
    CRowChange& OptionalInt(const char* column, std::optional<long> now, std::optional<long> loaded,
                            const char* caption = nullptr);
    // An amount, stored in whole cents (Round2).
    CRowChange& Double(const char* column, double now, double loaded, const char* caption = nullptr);
    // A rate of six decimals.
    CRowChange& Rate(const char* column, double now, double loaded, const char* caption = nullptr);
    CRowChange& Date(const char* column, const COleDateTime& now, const COleDateTime& loaded, const char* caption = nullptr);
    // The time of day of a date-time column, compared and written as "HH:MM:SS" (the engine step stores
    // such a text on 30.12.1899).
    CRowChange& Time(const char* column, const COleDateTime& now, const COleDateTime& loaded, const char* caption = nullptr);

    // The columns listed from BeginGroup to EndGroup belong together (a calculation and what it was
    // computed from): when another workstation changed any of them since this one loaded the row, none
    // of this user's changes in the group is written. The conflict names the group's fields the other
    // changed beside this user's fields that were not stored.
    CRowChange& BeginGroup();
    CRowChange& EndGroup();
    // Marks the column listed last as worked out by the window from the others of its group (a
    // commission's amounts): it is checked and written with its group, but named in a conflict only when
    // no field of the group typed by a user is.
    CRowChange& Computed();

    // A derive step: columns derived (never listed above) are worked out by rule from the row as it will
    // be stored, the stored row read under the lock with this save's written columns applied. rule gets
    // the columns of parts and of derived (amounts in whole cents, so that a total comes from the rounded
    // parts) and sets each derived one; what it needs of other rows or tables it reads through db in the
    // same transaction (locking those rows with LockRow first). A derived column is written with the row
    // whenever it differs from what the rule worked out; it is never compared with what the window loaded
    // and never named in a conflict. The step runs when the save has a changed column. rule returns 0,
    // or the code of a failed statement (shown by its wrapper), which ends the save without a write.
    using DeriveRule = std::function<short(CAppDatabase& db, CRowValues& row)>;
    CRowChange& Derive(std::vector<SRowColumn> derived, std::vector<SRowColumn> parts, DeriveRule rule);

    // A value the window works out from parts and that its user may also type over (a gross premium, a
    // line's total), an amount of column. It names its parts, the fields its rule reads, and nothing else:
    //   parts       the columns of this row the rule reads; each listed above (or as an earlier worked-out
    //               value) with its value now and as loaded, changed or not, so that the save can tell who
    //               changed it (a part not listed is read as stored and counts as changed by nobody);
    //   otherRows   the parts in other rows (SOtherRowPart);
    //   typeable    the window lets its user type the value; whether he did is decided at the save by
    //               what the window shows (GroupRule.h, Typed): a value other than what its parts give;
    //   rule        works the value out from the row as it will be stored (amounts in whole cents, each
    //               other-row part under its name); pure: it reads nothing else.
    // At the save, under the row's lock, the value is decided with its group as the head of this file
    // says (the rule itself in GroupRule.h); a value the window only works out is never typed here, whatever
    // its rounding. Before the commit each group the save wrote is checked (CGroupRule::Holds): a group that
    // fails is left as stored, its user's fields named (SEditConflicts::uncheckedCaptions) and the group
    // with both sides' values written to the program log. Other-row parts are read as stored; one that only this
    // window's copy changed, its row still holding what was read, counts as the window holds it, and one
    // this window's own save of that row wrote counts as this user's change.
    // Values are worked out in the order given, before the derive steps (Derive).
    using WorkRule = std::function<double(const CRowValues& row)>;
    CRowChange& WorkedOut(const char* column, double now, double loaded, bool typeable, const char* caption,
                          std::vector<SRowColumn> parts, std::vector<SOtherRowPart> otherRows, WorkRule rule);
    // The same for a whole number where NULL (no value) is not 0 (a rate the window adds up, kept as the
    // text of a number).
    using WholeRule = std::function<std::optional<long>(const CRowValues& row)>;
    CRowChange& WorkedOutWhole(const char* column, std::optional<long> now, std::optional<long> loaded, bool typeable,
                               const char* caption, std::vector<SRowColumn> parts,
                               std::vector<SOtherRowPart> otherRows, WholeRule rule);

    // Gives the worked-out value listed last its stored mark (TypedMarks.h): whether this window holds it
    // typed now (its user typed it and no part changed in the window since) and whether it read it typed. The
    // mark is read under the lock with the value, decides whether either side typed it, and is written with
    // the value as the group's decision leaves it: set for a typed value, cleared for a worked-out one.
    CRowChange& TypedMark(bool now, bool loaded);

    // A last look under the lock before anything is written: check gets the row as the save is about to
    // leave it (the columns it read, with this save's writes, worked-out and derived values applied). What it
    // adds to *refusal keeps the whole save out: nothing is written and *refusal is the save's conflicts. A
    // code other than 0 ends the save without a write. It runs when the save has something to write.
    using WriteCheck = std::function<short(CAppDatabase& db, const CRowValues& after, SEditConflicts* refusal)>;
    CRowChange& CheckBeforeWrite(WriteCheck check);

    // Whether no column differs from what was loaded, no worked-out value differs from it and no part in another
    // row was changed here (Save then does nothing).
    bool Empty() const;
    // The names of the columns that differ, in the order given.
    std::vector<std::string> ChangedColumns() const;

    // Writes the changed columns that nobody else changed meanwhile, with the derived ones, in one
    // transaction (joining the caller's CDbAction when one is open). 0 when done, also when some columns
    // conflicted (Conflicts()) and when nothing differed (then without a statement); 100 when the row
    // does not exist (nothing written, nothing shown); else the code of the failed statement, which its
    // wrapper has shown.
    short Save(CAppDatabase& db);
    // As Save, and the conflicts are added to *conflicts, when given: what a service hands its window.
    short Save(CAppDatabase& db, SEditConflicts* conflicts);

    // After Save: the changed columns left as stored because another workstation had changed them, and
    // those written (derived ones included).
    const SEditConflicts& Conflicts() const { return m_conflicts; }
    const std::vector<std::string>& Written() const { return m_written; }
    // After a Save that reached the row: the columns listed and derived as they are stored now.
    const CRowValues& Stored() const { return m_stored; }

private:
    struct SColumn {
        std::string name;
        std::string caption;
        ERowValue kind;
        SRowValue now{}, loaded{};
        bool changed = false;
        int group = 0;         // 0: none
        bool computed = false; // see Computed()
    };
    struct SDerive {
        std::vector<SRowColumn> derived;
        std::vector<SRowColumn> parts;
        DeriveRule rule;
    };
    struct SWorked {
        SColumn value;
        bool typeable = false;
        std::vector<SRowColumn> parts;
        std::vector<SOtherRowPart> otherRows;
        std::function<SRowValue(const CRowValues& row)> rule;
        std::string mark{}; // TypedMark: its column, else empty
        bool markNow = false, markLoaded = false;
    };
    CRowChange& AddWorked(SColumn value, bool typeable, std::vector<SRowColumn> parts,
                          std::vector<SOtherRowPart> otherRows,
                          std::function<SRowValue(const CRowValues& row)> rule);
    CRowChange& Add(SColumn column);
    short SaveLocked(CAppDatabase& db, CDbAction& action);
    // The worked-out values at a save (see WorkedOut), each group decided and checked by a CGroupRule:
    // stored is the row as read under the lock, after the row as it will be stored; the columns to write
    // go into m_written.
    short SaveWorked(CAppDatabase& db, const CRowValues& stored, CRowValues& after);
    // Whether column is a part of a worked-out value: it is then decided with that value's group.
    bool PartOfWorked(const std::string& name) const;

    std::string m_table;
    std::string m_where;
    std::vector<SColumn> m_columns; // every column listed, changed or not
    std::vector<SDerive> m_derives;
    WriteCheck m_check{};
    std::vector<SWorked> m_worked;
    int m_groups = 0;
    bool m_inGroup = false;
    SEditConflicts m_conflicts;
    std::vector<std::string> m_written;
    CRowValues m_stored;
};
