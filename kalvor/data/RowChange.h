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
// The lock (a write of the changed columns onto themselves, which holds the row on PostgreSQL and the
// database on SQLite until the transaction ends), the re-read and the write run in one transaction: no
// other workstation can change the row between the check and the write.
//
// A service uses it like this (inside the window's CDbAction, or alone: it opens its own then):
//
//     short CPersadrService::Update(int pid, const SPerson& now, const SPerson& loaded, SEditConflicts* conflicts)
//     {
//         CRowChange change("Persadr", "pid=" + std::to_string(pid));
//         change.Text("Vorname", now.vorname, loaded.vorname, "Vorname")
//               .Text("TelefonPriv", now.telefonPriv, loaded.telefonPriv, "Telefon Privat");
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

#include <optional>
#include <string>
#include <vector>

// Holds the row of table that where selects until the running transaction ends, so that what is read
// after it is what a write in the same transaction replaces: the columns (at least one) are written onto
// themselves, which holds the row on PostgreSQL and the database on SQLite. A column the table lacks (or
// the user may not write) fails here, in a wrapper that shows why. 0 when held; 100 when no row matches
// (nothing shown: what that means is the caller's to say); else the wrapper's code (shown).
short LockRow(CAppDatabase& db, const std::string& table, const std::string& where,
              const std::vector<std::string>& columns);

// The changed columns of a save that another workstation had changed meanwhile: not written.
struct SEditConflicts {
    std::vector<std::string> columns{};  // as the table names them
    std::vector<std::string> captions{}; // as the window names the fields (the column when none was given)

    bool Empty() const { return columns.empty(); }
    void Append(const SEditConflicts& other);
    // "Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz geändert: „Telefon Privat",
    // „Handy".\nIhre Eingaben in diesen Feldern wurden nicht gespeichert; es gilt der Wert des anderen
    // Arbeitsplatzes." The empty text when there is no conflict.
    std::string Message() const;
};

class CRowChange {
public:
    // The row of table that where (a key condition, "pid=12") selects.
    CRowChange(std::string table, std::string where);

    // The columns the window edits, as it shows them now and as it loaded them; caption names the field
    // for the user (null: the column's name). An empty text is NULL; a date whose status is not valid
    // is NULL.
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

    // Whether no column differs from what was loaded (Save then does nothing).
    bool Empty() const { return m_columns.empty(); }
    // The names of the columns that differ, in the order given.
    std::vector<std::string> ChangedColumns() const;

    // Writes the changed columns that nobody else changed meanwhile, in one transaction (joining the
    // caller's CDbAction when one is open). 0 when done, also when some columns conflicted (Conflicts())
    // and when nothing differed (then without a statement); 100 when the row does not exist (nothing
    // written, nothing shown); else the code of the failed statement, which its wrapper has shown.
    short Save(CAppDatabase& db);
    // As Save, and the conflicts are added to *conflicts, when given: what a service hands its window.
    short Save(CAppDatabase& db, SEditConflicts* conflicts);

    // After Save: the changed columns left as stored because another workstation had changed them, and
    // those written.
    const SEditConflicts& Conflicts() const { return m_conflicts; }
    const std::vector<std::string>& Written() const { return m_written; }

private:
    enum class EKind { Text, Int, OptionalInt, Double, Rate, Date, Time };
    struct SColumn {
        std::string name;
        std::string caption;
        EKind kind;
        std::string textNow{}, textLoaded{};
        long intNow = 0, intLoaded = 0;
        std::optional<long> optionalNow{}, optionalLoaded{};
        double doubleNow = 0.0, doubleLoaded = 0.0;
        COleDateTime dateNow{}, dateLoaded{};
    };
    CRowChange& Add(SColumn column);

    std::string m_table;
    std::string m_where;
    std::vector<SColumn> m_columns; // only those that differ
    SEditConflicts m_conflicts;
    std::vector<std::string> m_written;
};
