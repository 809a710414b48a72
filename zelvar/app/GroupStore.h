#pragma once
// The statements on the groups (Sys_Groups) and their default rights (Sys_TableSec).
#include "dblib/SQLErrorInfo.h"

#include <map>
#include <string>
#include <vector>

class CTables;
class ISQLDatabase;

struct SGroupRow {
    int gid = 0;
    std::string name;
};

// Every row of Sys_Groups, in order (an ORDER BY list; empty: as the engine gives them). The select's
// result code.
short ReadGroups(ISQLDatabase& db, const char* order, std::vector<SGroupRow>& groups);
// Adds a group of that name; its GID, or -1 when the insert fails (the connection tells why).
long InsertGroup(ISQLDatabase& db, const std::string& name);
// The group's default letters by watched table name (padding removed). False when the select fails.
bool ReadGroupRights(ISQLDatabase& db, int gid, std::map<std::string, std::string>& letters);
// Stores the group's default letters on one watched table (empty: none) and gives them to every user of
// the group. No commit; on failure error describes it.
bool WriteGroupRights(ISQLDatabase& db, CTables& tables, int gid, const std::string& table, const std::string& letters,
                     CSQLErrorInfo* error);
