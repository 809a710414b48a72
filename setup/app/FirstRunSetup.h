#pragma once
// The first run of a single-user installation on the embedded database: what the installer does for an
// office, done unattended for the user who starts the programs from the source tree. Everything lies in one folder
// of the user's data home, and the program finds it through three environment variables:
//
//   <data home>/kalvor/               the installation folder (InstallDir), mode 0700
//       registry                      the settings store (KALVOR_REGISTRY)
//       odbc.ini                      the data source "KALV_Database" (ODBCINI)
//       odbc/odbcinst.ini             the driver list (ODBCSYSINI): the system's, with the PostgreSQL
//                                     driver's connection log off; having no odbc.ini beside it keeps
//                                     data sources out of the system's files, also for root
//       Kalvor.db                     the database, made from the schema scripts
//       Briefvorlage.db               the letter-template database (data source "Kalvor_Briefvorlage",
//                                     also in odbc.ini), made from the scripts in the schema's "letters"
//       Dokumente/, ReadMe.rtf        the customers' folders and the notes shown at the first start
//       Vorlagen/                     the report templates (*.rpt) and the letter templates
//       KALV_Profile.ini              the rights program's connection profile for "KALV_Database"
//                                     (mode 0660; the password in its stored form)
//
// <data home> is $XDG_DATA_HOME when it names an absolute path, else ~/.local/share.
//
// The settings are the installer's: Database\Server "KALV_Database", Database\User "admin", an empty
// database password (the embedded database has none), Common\InstallDir, Common\AskMode 1 (the local
// database) and Common\FirstStart 1. The database gets one administrator ("Administrator, Kalvor", group
// 1) whose one-time password is generated then, written to the terminal once and stored only as its
// hash; the first login makes him choose his own (MustChangePassword 1). The rights program's settings
// (below "software\Quorvex\Zelvar": ProfilePath the installation folder, DefaultProfile
// "KALV_Profile.ini", DefaultGroup 2) make it start on that profile without asking.
//
// Every piece is made only when it is missing, so a later run changes nothing. A database that cannot
// be made completely is removed again, so that the next run starts it afresh.

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

inline constexpr const char* kFirstRunDsn = "KALV_Database";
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

    // The layout above inside the folder.
    static FirstRunPaths Below(const std::filesystem::path& installDir);
    // Below <data home>/kalvor of the environment as it is now.
    static FirstRunPaths ForUser();

    // The variables the program needs to find it all: KALVOR_REGISTRY, ODBCSYSINI, ODBCINI.
    std::vector<std::pair<std::string, std::string>> Environment() const;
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

// Sets the environment of this process to the paths (Environment) and makes what is missing. The
// schema folder holds the scripts of the prepared database; readMeSource is copied when it exists, and
// so is every file of templatesSource (a folder) that Vorlagen/ lacks: a template the office changed
// stays as it is. The one-time password of a new database goes to terminal, and nowhere else.
FirstRunResult RunFirstRun(const FirstRunPaths& paths, const std::string& schemaFolder,
                           const std::string& readMeSource, std::ostream& terminal,
                           const std::string& templatesSource = {});
