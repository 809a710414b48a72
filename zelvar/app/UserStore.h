#pragma once
// The statements on the users (Sys_Users), their persons (persadr) and their rights rows (Sec_<table>).
#include "dblib/SQLErrorInfo.h"

#include <string>
#include <vector>

class CTables;
class ISQLDatabase;

struct SPersonRow {
    int pid = 0;
    std::string name; // "Nachname, Vorname" as the database gives it
};

struct SPersonNames {
    std::string anrede;
    std::string vorname;
    std::string namenszusatz;
    std::string nachname;
};

struct SUserRow {
    int uid = -1;
    int gid = -1;
    SPersonNames names;
    bool mustChangePassword = false;
};

enum class EUserRead { kFound, kMissing, kFailed };

// The rights table of a watched table; empty for a name that is no plain SQL name, which never enters a
// statement.
std::string RightsTableOf(const std::string& table);

// The persons that are users (withoutUser false) or that are none (true). The select's result code.
short ReadPersons(ISQLDatabase& db, bool withoutUser, std::vector<SPersonRow>& persons);
// The names of one person.
EUserRead ReadPersonNames(ISQLDatabase& db, int pid, SPersonNames& names);
// The user of the person, with his person's names.
EUserRead ReadUser(ISQLDatabase& db, int pid, SUserRow& user);

// Makes the person a user of group gid who must change his password (only its hash is stored), gives him
// the group's default rights on every watched table and, while persons are watched, his full rights on
// his own person record; then commits. On failure error describes it and the transaction stays open for
// the caller to undo.
bool InsertUser(ISQLDatabase& db, CTables& tables, int pid, int gid, const std::string& passwordHash, long* uid,
                CSQLErrorInfo* error);
// Writes a new person through the rights layer as the administrator who logged in (it checks his right
// to create persons and writes the record's rights rows), on a connection of its own. The result code;
// on failure error describes it.
short InsertPersonAsLoginUser(const SPersonNames& names, long* pid, CSQLErrorInfo* error);

// The user's group, his password hash with its must-change flag, or the flag alone. An update that finds
// no row fails too, since the user is gone. No commit.
bool UpdateUserGroup(ISQLDatabase& db, int uid, int gid, CSQLErrorInfo* error);
// Gives the user the default rights of group gid on every watched table (the rights catalogue's step).
bool ApplyUserGroupDefaults(ISQLDatabase& db, CTables& tables, int uid, int gid, CSQLErrorInfo* error);
bool UpdateUserPassword(ISQLDatabase& db, int uid, const std::string& passwordHash, bool mustChange,
                        CSQLErrorInfo* error);
bool UpdateMustChangePassword(ISQLDatabase& db, int uid, bool mustChange, CSQLErrorInfo* error);

// The user's table-level letters on a watched table, blanks removed (empty without a row). The select's
// result code; kResultRefused for a table name that cannot go into a statement.
short ReadTableLevelLetters(ISQLDatabase& db, const std::string& table, int uid, std::string& letters);

// Deletes the user's rights rows on every watched table and his user row, then commits. On failure error
// describes it and the transaction stays open for the caller to undo.
bool DeleteUser(ISQLDatabase& db, const CTables& tables, int uid, CSQLErrorInfo* error);
