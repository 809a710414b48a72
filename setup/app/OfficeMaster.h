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
// with its password in the stored form (dblib/StoredPassword), as Kalvor's options dialog writes them; the
// Database settings name the data source with the same role and password, so that Kalvor connects with
// them and never asks anybody for a password that only the settings know.
//
// Workstations join with the access file that the command writes beside the installation record
// (OfficeAccessFilePath): server, port, database, office role and its password in the stored form, mode
// 0600. `setup --join-office FILE` on a workstation writes from it the same data source and settings.
//
// Both commands then take the installation plan's office step (CInstallationPlan): Zelvar's profile on the
// computer, where Zelvar is installed, names the office role with its stored password, so that Zelvar logs
// in where Kalvor does; and the installation record names the command, so that a later wizard takes the
// command's work into its installation instead of leaving it aside.
//
// The work is split by job: the server's statements (OfficeMaster.cpp), the access file with the data source
// and the settings it gives a computer (OfficeAccess), and the two commands (OfficeCommands.cpp).
//
// A database of that name that exists already is refused, never touched; the same holds for an existing
// office role, and for an access file on this computer that leads to another office (another server, port
// or database). The computer's part (access file, data source, settings) is written last, once the master
// stands; when a step fails, what this call made on the server (database, role) is removed again, so that
// a second attempt starts clean, and what it replaced on this computer is put back as it was.

#include "setup/app/InstallationPlan.h"

#include "platform/CString.h"
#include "platform/ProgramKeys.h"

#include <functional>
#include <string>

class CInstallationRecord;

inline constexpr const char* kOfficeMasterDataSource = CInstallationPlan::kDataSource;
inline constexpr const char* kOfficeMasterDataSourceDescription = CInstallationPlan::kDataSourceDescription;

struct OfficeMasterInfo {
    CString strHost;                     // server name or address (an IPv6 address without brackets)
    int nPort = 5432;
    CString strAdminRole;                // a role that may create roles and databases
    CString strAdminPassword;            // wiped by RunOfficeMasterCommand after use
    CString strDatabase = "kalvor";
    CString strOfficeRole = "kalvor_office";
    CString strRegistryKey = kSettingsKey; // below the machine scope
    // The database scripts; empty: $KALVOR_SCHEMA when set, else the program's scripts among the
    // installation sources (g_strSourceFolder + "Kalvor/db").
    CString strSchemaFolder;
};

// Creates the office's master as described above. record, when given, gets the data source and the
// registry key. administratorPassword, when given, gets the one-time password of the first administrator
// ("Administrator, Kalvor") made in the new database; without it no user is made (the wizard has a page
// for him). False with a German text in error; the generated passwords never appear in it, nor in the
// installation log.
// holdForCleanup (an installation that goes on after this step): the administering connection stays open
// with what the call made, so that the clean-up after a later failure of the installation can drop database
// and role again (DropHeldOfficeMaster). The administering role's password itself is not kept.
bool CreateOfficeMaster(const OfficeMasterInfo& info, CInstallationRecord* record, CString& error,
                        std::string* administratorPassword = nullptr, bool holdForCleanup = false);

// The checks CreateOfficeMaster makes before it makes anything: the entries, the administering role's login
// on the server and its rights, and that database and office role are not there yet. False with a German
// text in error; nothing is made on the server.
bool CheckOfficeMasterServer(const OfficeMasterInfo& info, CString& error);

// Whether a master made with holdForCleanup is still held.
bool OfficeMasterHeld();
// Drops the held master's database and office role; the hold ends either way. False with what stays on the
// server named in error (then the settings with the office role's password are the only way into it, and
// what the creation replaced on this computer is not put back over them).
bool DropHeldOfficeMaster(CString& error);
// The installation has ended: the held master stays on the server, the connection is closed, and what
// the installation replaced of an office on this computer is no longer kept.
void ReleaseHeldOfficeMaster();
// What the installation is about to replace of an office on this computer (the data source of the
// workstations' name, the settings' Database and Remote sections) is kept for its clean-up; a master made
// with holdForCleanup keeps what it replaced itself (the access file too).
void KeepOfficeStateForCleanup(const CString& registryKey, const CString& dataSource);
// The clean-up after a failed installation, once it has removed what the installation listed: puts back
// what was kept. False with what could not be put back named in error.
bool PutBackOfficeStateKeptForCleanup(CString& error);

// Where the office master leaves the access file for the workstations: beside the installation record.
CString OfficeAccessFilePath();

// An installation's record names the master it made on the server ("host port database role admin"), so
// that the removal of an installation that stopped halfway can offer to drop it again.
CString OfficeServerRecordValue(const OfficeMasterInfo& info);
// The entry's host, port, database, office role and administering role into info; false when the entry is
// not one of these.
bool ParseOfficeServerRecordValue(const CString& value, OfficeMasterInfo& info);
// Drops the database and the office role named in info, as its administering role with its password.
// False with what stays on the server in error.
bool DropOfficeMaster(const OfficeMasterInfo& info, CString& error);

// Whether this computer has a data source of the workstations' name already (of any driver).
bool OfficeDataSourceExists();

// Joins this computer to the office's master with the access file: checks the file and that the office role
// can log in with it, then writes the data source, the settings and Zelvar's profile as the master's command
// does (registry key as in info). record, when given, gets the data source, the key, the way and the office
// group when the join made it. False with a German text in error.
// mayReplaceDataSource, when given, is asked after those checks whether a data source of the workstations'
// name that leads elsewhere may be replaced (not when it leads to this office already); false from it ends
// the join with nothing changed and error empty. note, when given, gets what the user is to know of a
// join that succeeded (Zelvar not installed yet, its profile written anew).
bool JoinOffice(const CString& accessFile, const CString& registryKey, CInstallationRecord* record, CString& error,
                const std::function<bool()>& mayReplaceDataSource = {}, std::string* note = nullptr);

// setup --office-master --host H [--port P] --admin ROLE [--replace-data-source] [--this-computer-only]
// The administrating role's password is read from standard input: without echo from a terminal, else one
// line. Writes what it does in German to standard output and errors to standard error, the first
// administrator's one-time password once to standard output; 0 on success, 1 when the master could not
// be created, 2 for a wrong command line.
//
// An existing data source of the workstations' name is replaced only when the user says so: asked on a
// terminal, else only with --replace-data-source; otherwise nothing is made (1). It is asked for once the
// administrating role has logged in and the server has room for the master, and not when it leads to this
// office's database already. A loopback host gives an
// access file for this computer alone: said before anything is made, and asked on a terminal, else made
// only with --this-computer-only.
//
// setup --office-master --write-access-file [--role-password]: WriteOfficeAccessFileAgain, with the office
// role's new password read as the administrating role's is; 0 when written, 1 when not or when Zelvar's
// profile could not take the new password (said, with the file and the command to run again), 2 for a wrong
// command line.
int RunOfficeMasterCommand(int argc, char** argv);

// The access file again, on a computer whose settings lead to an office's database (its master): server,
// port and database from the data source of the workstations' name, the office role and its password from
// the Database settings, checked by a login before the file is written. rolePassword, when given, is the
// password the server's administrator gave the office role since (ALTER ROLE): it is checked the same way
// and then written into the settings (and Zelvar's profile) as well. An access file of another office is not
// replaced. record, when given, lists the file. False with a German text in error, nothing changed.
// True once the file and the settings are written; zelvarNote then gets what the user is to know of Zelvar's
// profile written anew, zelvarError why the profile could not take the new password (both when given).
bool WriteOfficeAccessFileAgain(const CString& registryKey, CInstallationRecord* record, CString& error,
                                const std::string* rolePassword = nullptr, std::string* zelvarNote = nullptr,
                                std::string* zelvarError = nullptr);

// setup --join-office FILE [--replace-data-source]: JoinOffice with the access file, asking before it
// replaces a data source as above. 0 on success, 1 when the workstation could not join, 2 for a wrong
// command line.
int RunJoinOfficeCommand(int argc, char** argv);
