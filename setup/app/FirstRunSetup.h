#pragma once
// The first run of a single-user installation on the embedded database: Setup's steps, taken unattended
// for the user who starts the programs from the source tree. Everything lies in one folder of the user's
// data home, and the programs find it through three environment variables:
//
//   <data home>/kalvor/               the installation folder (InstallDir), mode 0700; Setup's root folder
//                                     (KALVOR_SETUP_ROOT) while the first run works, so that what Setup puts
//                                     below the system's folders lands here and the office group is the
//                                     user's own
//       registry                      the settings store (KALVOR_REGISTRY)
//       odbc.ini                      the data sources "KALV_Database" and "Kalvor_Briefvorlage" (ODBCINI)
//       odbc/odbcinst.ini             the driver list (ODBCSYSINI): the system's, with the PostgreSQL
//                                     driver's connection log off; having no odbc.ini beside it keeps
//                                     data sources out of the system's files, also for root
//       Kalvor.db                     the database: a copy of the installation sources' prepared database,
//                                     put in place with its data source by Setup's database step
//       Briefvorlage.db               the letter-template database, likewise
//       Dokumente/, ReadMe.rtf        the customers' folders and the notes shown at the first start
//       Vorlagen/                     the report templates (*.rpt) and the letter templates
//       opt/qvx/Sicherheitsverwaltung/   the rights program as Setup's Zelvar step installs it, with its
//                                     connection profile Profiles/KALV_Profile.ini for "KALV_Database"
//       installation                  the record of what the first run made (mode 0600)
//
// <data home> is $XDG_DATA_HOME when it names an absolute path, else ~/.local/share.
//
// The settings are the installer's: Database\Server "KALV_Database", Database\User "admin", the prepared
// database's password (none) in its stored form, Common\Version (the version Setup installs),
// Common\InstallDir, Common\AskMode 1 (the local database) and Common\FirstStart 1, each written only
// where it is missing. The database gets one administrator
// ("Administrator, Kalvor", group 1, with the administrators' rights) whose one-time password is generated
// then, written to the terminal once and stored only as its hash; the first login makes him choose his
// own (MustChangePassword 1). The rights program starts on the profile without asking (DefaultProfile).
//
// Every piece is made only when it is missing, so a later run changes nothing; a folder an earlier
// version made (its profile KALV_Profile.ini in the folder itself) is taken as it is. A database that
// cannot be made completely is removed again, so that the next run starts it afresh.

#include "setup/app/InstallationPlan.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

inline constexpr const char* kFirstRunDsn = CInstallationPlan::kDataSource;
inline constexpr const char* kFirstRunDbUser = "admin";
inline constexpr const char* kFirstRunAdminFirstName = "Kalvor";
inline constexpr const char* kFirstRunAdminLastName = "Administrator";
inline constexpr const char* kFirstRunProfile = "KALV_Profile.ini";

struct FirstRunPaths {
    std::filesystem::path installDir;
    std::filesystem::path registryFile;
    std::filesystem::path odbcSysFolder;
    std::filesystem::path odbcUserFile;
    std::filesystem::path databaseFile;
    std::filesystem::path recordFile;

    // The layout above inside the folder.
    static FirstRunPaths Below(const std::filesystem::path& installDir);
    // Below <data home>/kalvor of the environment as it is now.
    static FirstRunPaths ForUser();

    // The variables the program needs to find it all: KALVOR_REGISTRY, ODBCSYSINI, ODBCINI.
    std::vector<std::pair<std::string, std::string>> Environment() const;
};

// Where the first run takes what it puts in place.
struct FirstRunSources {
    // Setup's installation sources: Database/Kalvor.db, Database/<version>/Briefvorlage.db and Zelvar/.
    std::string installationSources;
    // Copied when it exists and the folder has none.
    std::string readMe;
    // A folder whose files are copied where Vorlagen/ lacks them: a template the office changed stays.
    std::string templates;
};

struct FirstRunResult {
    enum class Outcome {
        Created,     // something was missing and has been made; a new database's password was printed
        AlreadyDone, // everything was there
        Failed
    };
    Outcome outcome = Outcome::Failed;
    std::string message; // Failed: why, in German
};

class ISQLDatabase;

// Makes the first administrator ("Administrator, Kalvor", group 1, with the administrators' rights) in the
// connected database with a generated one-time password that the first login must change. True with the
// password (the caller wipes it); false with a German text in error.
bool CreateOneTimeAdministrator(ISQLDatabase& db, std::string& password, std::string& error);

// Writes the first login (the administrator's name and his one-time password) to the terminal below the
// heading, with the note that it is shown this once.
void PrintFirstLogin(std::ostream& terminal, const std::string& heading, const std::string& password);

// Sets the environment of this process to the paths (Environment, and Setup's root) and makes what is
// missing. The one-time password of a new database goes to terminal, and nowhere else.
FirstRunResult RunFirstRun(const FirstRunPaths& paths, const FirstRunSources& sources, std::ostream& terminal);
