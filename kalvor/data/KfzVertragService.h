#pragma once
// CKfzVertragService: a motor contract's row (table KFZ_Vertrag, key KfzId, one row per contract by
// iVtId). The motor dialog reads and writes the tariff, classification and cover columns in three
// groups; the vehicle dialog the vehicle columns. Neither ever writes the other's columns.
//
// The updates send only the columns whose values differ from those the window loaded (all of them
// when it loaded none), so that two workstations that change different fields keep both changes, and
// a group without a change sends no statement at all.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/KfzVertragValues.h"

#include <string>

// The columns every line row shares: the contract and the copies of the customer and policy numbers.
struct SKfzKopf {
    long iVtId = -1;
    std::string Kundennr{};
    std::string Versnummer{};

    bool operator==(const SKfzKopf&) const = default;
};

class CKfzVertragService {
public:
    static constexpr int kLoadGroups = 3;

    explicit CKfzVertragService(CAppDatabase& db = theDatabase);

    // The motor group (0, 1, 2) of row kfzId into head (group 0 only) and v. A NULL cell leaves its
    // value as it was, so the caller presets what NULL shall mean (the total handed over, no date).
    // The Select's code.
    short LoadGroup(int group, long kfzId, SKfzKopf& head, SKfzVertrag& v);

    // A new row for the contract with the tariff features; *kfzId is its key. The key is read only
    // through the insert. The insert's code.
    short Insert(const SKfzKopf& head, const SKfzVertrag& v, long* kfzId);
    // The three update statements of row kfzId, each with the columns that differ from the loaded
    // values (every column when loaded is null); the copies of the numbers are left alone when empty.
    // The first failing code, else 0; a failure stops the statements that follow (the caller's action
    // undoes them anyway).
    short Update(long kfzId, const SKfzKopf& head, const SKfzVertrag& v, const SKfzKopf* loadedHead,
                 const SKfzVertrag* loaded);
    short Delete(long kfzId);

    // The vehicle columns of row kfzId; *found tells whether the row exists. The Select's code.
    short LoadFahrzeugdaten(long kfzId, SFahrzeugdaten& f, bool* found);
    // The vehicle columns and iVtId of row kfzId, those that differ from loaded. The update's code.
    short SaveFahrzeugdaten(long kfzId, long vtId, const SFahrzeugdaten& f, const SFahrzeugdaten* loaded,
                            long loadedVtId);

private:
    CAppDatabase& m_db;
};

// The whole number a text begins with, as the claim counts and premium rates are stored: "3" and
// "3 Schäden" give 3, a text that begins with no digit 0.
long LeadingNumber(const std::string& text);
