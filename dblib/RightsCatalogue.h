#pragma once
// The rights letters and the catalogue of watched tables, as the rights administration writes them.
//
// Letters of a Rechte value (a set: order without meaning, blanks ignored, the empty set stored as NULL):
//   n  in the table-level row (RefIndex -1): the user may insert records into the table
//   r  read, w  change, d  delete: in a record row the rights on that record; in the table-level row
//      the rights the user receives on records that other users create later
//   b  marks the row of a record's creator ("brwd"); such rows are never changed by the rights
//      operations, so a user may hold a "b" row and a second row for one record.
//
// The rights layer (SQLDatabaseSec.h) and the rights administration read letters through these
// functions only, so that both agree on the rules.

#include "dblib/SQLErrorInfo.h"
#include "dblib/SQLString.h"
#include "dblib/Table.h"

class ISQLDatabase;

// True when every character of need occurs in have; true for an empty need.
bool ContainsAllRights(CSQLString have, CSQLString need);
// True when a and b have the same length and every character of b occurs in a.
bool SameRights(CSQLString a, CSQLString b);
// from with every occurrence of each character of letters removed.
CSQLString RemoveRights(CSQLString from, CSQLString letters);
// to with each character of letters that it does not hold yet appended, in the order of letters.
CSQLString AddRights(CSQLString to, CSQLString letters);

// The letters of a stored Rechte value: blanks (the padding of a char(4) column) removed.
CSQLString RightsLetters(CSQLString rights);
// The letters that a and b have in common, each once, in the order of a.
CSQLString CommonRights(CSQLString a, CSQLString b);
// The condition on a rights table's column Rechte that selects the rows the rights operations may
// change: every row but a creator's (one holding "b"); a row without letters is no creator's.
CSQLString NotCreatorRowCondition();

// The catalogue of watched tables (Sys_Tables), in the order of their TID.
class CTables {
public:
    virtual ~CTables();

    // Fills the catalogue anew from Sys_Tables of the open database. Rows without a name or with a TID
    // of 0 or less are skipped, as are rows whose name or key column is no plain SQL name (their rights
    // table cannot be named in a statement); for those, and when the select fails, the result is false
    // and error (when given) describes the first problem. The entries read stay.
    bool Load(ISQLDatabase& database, CSQLErrorInfo* error = nullptr);

    int GetCount() const { return m_Tables.GetSize(); }
    long GetTidAt(int index) const { return m_Tables.GetKeyAt(index); }
    CSQLString GetNameAt(int index) const { return m_Tables.GetValueAt(index); }
    // The key column of a watched table; empty for a name that is not in the catalogue.
    CSQLString GetPrimKey(CSQLString table) const;

    // Writes letters as the table-level row and the record rows on every record of table (key > 0)
    // for every user that userCondition (a condition on Sys_Users, e.g. "GID = 3") selects: the
    // table-level row gets the letters without "b", the record rows the letters without "b" and "n";
    // an empty set deletes the rows. Rows holding "b" are never touched: a user with only such a row
    // for a record gets a second row. mode 1 (the only mode): existing rows are replaced. Runs on the
    // caller's connection and neither commits nor rolls back; on failure the rows written before stay
    // in the caller's transaction, the connection's error record describes the failure and so does
    // error (when given).
    bool ApplyGroupRights(CSQLString table, CSQLString letters, CSQLString userCondition, int mode,
                          ISQLDatabase& database, CSQLErrorInfo* error = nullptr);
    // Gives the users that userCondition selects their group's default rights on every watched table: for
    // each table of the catalogue the group's letters (Sys_TableSec.Rechte of its TID and gid; none when
    // the group has no row) go through ApplyGroupRights. Runs on the caller's connection and neither
    // commits nor rolls back; on failure error (when given) describes it.
    bool ApplyGroupDefaults(int gid, CSQLString userCondition, ISQLDatabase& database, CSQLErrorInfo* error = nullptr);
    // Whether the user holds record rows on table that deviate from his table-level letters (without
    // "n"). False without a table-level row and when a select fails.
    bool HasIndividualRights(CSQLString table, int uid, ISQLDatabase& database, CSQLErrorInfo* error = nullptr);
    // Writes the user's table-level row (empty letters store NULL). No commit.
    bool SetTableLevelRights(CSQLString table, int uid, CSQLString letters, ISQLDatabase& database,
                             CSQLErrorInfo* error = nullptr);

private:
    CTable<long, long, CSQLString, const CSQLString&> m_Tables;                // TID -> table name
    CTable<CSQLString, const CSQLString&, CSQLString, const CSQLString&> m_Keys; // table name -> key column
};
