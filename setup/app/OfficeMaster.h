#pragma once
// The office's shared database on a PostgreSQL server: the master that every workstation of the office
// reaches through the data source "KALV_Database" and that Kalvor's LAN server serves.
//
// An administrating role of the server (given with its password, used for this one run and then
// forgotten) creates an office role with a generated password and a database owned by it; the database
// gets the extension citext (case-free text columns) and the schema of the program's scripts, run as the
// office role so that the office role owns every table and later upgrades can alter them. The office role
// may log in and nothing more: no superuser, no roles, no databases.
//
// The Remote settings below the registry key name the master ("host[:port]/database") and the office role
// with its password in the stored form (dblib/StoredPassword), as Kalvor's options dialog writes them.
//
// A database of that name that exists already is refused, never touched; the same holds for an existing
// office role. When a later step fails, what this call made (database, role, data source) is removed
// again, so that a second attempt starts clean.

#include "platform/CString.h"

class CInstallationRecord;

inline constexpr const char* kOfficeMasterDataSource = "KALV_Database";
inline constexpr const char* kOfficeMasterDataSourceDescription = "Kalvor Datenbank";

struct OfficeMasterInfo {
    CString strHost;                     // server name or address (an IPv6 address without brackets)
    int nPort = 5432;
    CString strAdminRole;                // a role that may create roles and databases
    CString strAdminPassword;            // wiped by RunOfficeMasterCommand after use
    CString strDatabase = "kalvor";
    CString strOfficeRole = "kalvor_office";
    CString strRegistryKey = "software\\Quorvex\\Kalvor"; // below the machine scope
    // The database scripts; empty: $KALVOR_SCHEMA when set, else the program's scripts among the
    // installation sources (g_strSourceFolder + "Kalvor/db").
    CString strSchemaFolder;
};

// Creates the office's master as described above. record, when given, gets the data source and the
// registry key. False with a German text in error; the generated password never appears in it, nor in
// the installation log.
// holdForCleanup (an installation that goes on after this step): the administering connection stays open
// with what the call made, so that the clean-up after a later failure of the installation can drop database
// and role again (DropHeldOfficeMaster). The administering role's password itself is not kept.
bool CreateOfficeMaster(const OfficeMasterInfo& info, CInstallationRecord* record, CString& error,
                        bool holdForCleanup = false);

// The checks CreateOfficeMaster makes before it makes anything: the entries, the administering role's login
// on the server and its rights, and that database and office role are not there yet. False with a German
// text in error; nothing is made on the server.
bool CheckOfficeMasterServer(const OfficeMasterInfo& info, CString& error);

// Whether a master made with holdForCleanup is still held.
bool OfficeMasterHeld();
// Drops the held master's database and office role; the hold ends either way. False with what stays on the
// server named in error (then the settings with the office role's password are the only way into it).
bool DropHeldOfficeMaster(CString& error);
// The installation has ended: the held master stays on the server, the connection is closed.
void ReleaseHeldOfficeMaster();

// setup --office-master --host H [--port P] --admin ROLE
// The administrating role's password is read from standard input: without echo from a terminal, else one
// line. Writes what it does in German to standard output and errors to standard error; 0 on success, 1
// when the master could not be created, 2 for a wrong command line.
int RunOfficeMasterCommand(int argc, char** argv);
