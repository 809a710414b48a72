#include "setup/app/OfficeMaster.h"

#include "setup/app/FirstRunSetup.h"
#include "setup/app/InstallationPlan.h"
#include "setup/app/InstallationRecord.h"
#include "setup/app/OfficeAccess.h"
#include "setup/app/SetupHelpers.h"
#include "setup/app/SetupLog.h"

#include "dblib/DataSources.h"
#include "dblib/PostgresServer.h"
#include "dblib/StoredPassword.h"
#include "platform/Registry.h"
#include "platform/WipeSecret.h"

#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

// The unity build joins this file with others: its helpers keep a namespace of their own.
namespace officecommands {
namespace {

using namespace office;

// What both office commands do after their own work, as the installation plan has it: the record names
// the command, and Zelvar's profile on this computer takes the office role with its password from the
// settings just written, so that Zelvar logs in where Kalvor does. False with a German text in error.
bool FinishOfficeWay(CInstallationPlan::Way way, CInstallationRecord* record, const CString& registryKey,
                     std::string& note, std::string& error)
{
    const CInstallationPlan plan(way, record);
    plan.RecordWay();
    CRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, registryKey);
    const CString user = registry.ReadString("Database", "User");
    CString password = DecodeStoredPassword(registry.ReadString("Database", "Password"));
    if (registry.TakeError()) {
        WipeSecret(password);
        error = "Die Einstellungen der Datenbank des Büros konnten nicht wieder gelesen werden.";
        return false;
    }
    bool installed = false;
    const bool pointed = plan.PointZelvarAt(kOfficeMasterDataSource, user, password, installed, error, &note);
    WipeSecret(password);
    if (pointed && !installed)
        note = "Zelvar ist auf diesem Rechner noch nicht eingerichtet: die Installation von Kalvor richtet sein Profil "
               "für die Datenbank des Büros ein.";
    return pointed;
}

// `make run` keeps the settings in the user's own folder (kalvor-firstrun --env). There, as in the first
// run, what Setup puts below the system's folders goes below that folder and the office group is the
// user's own: the user who runs it joins without the system's group or folders.
bool TakeFirstRunFolder()
{
    SetSetupInUsersOwnFolder(false);
    const char* store = std::getenv("KALVOR_REGISTRY");
    if (!SetupRoot().IsEmpty() || !store || !*store)
        return false;
    const FirstRunPaths own = FirstRunPaths::ForUser();
    std::error_code ignored;
    if (!std::filesystem::equivalent(store, own.registryFile, ignored))
        return false;
    setenv("KALVOR_SETUP_ROOT", own.installDir.c_str(), 1);
    SetSetupInUsersOwnFolder(true);
    return true;
}

void PrintUsage()
{
    std::cerr << "Aufruf: setup --office-master --host RECHNER [--port PORT] --admin ROLLE [--replace-data-source]\n"
                 "                             [--this-computer-only]\n"
                 "Das Passwort der Rolle wird von der Standardeingabe gelesen.\n"
                 "       setup --office-master --write-access-file [--role-password]\n"
                 "       setup --join-office ZUGANGSDATEI [--replace-data-source]\n";
}

// The user's answer on the terminal to a question asked just before ("Nein" unless he says yes); a "no"
// ends the command with nothing changed.
bool AnsweredYes()
{
    std::string answer;
    std::getline(std::cin, answer);
    if (answer == "j" || answer == "J" || answer == "ja" || answer == "Ja")
        return true;
    std::cerr << "Es wurde nichts geändert.\n";
    return false;
}

// An existing data source of the workstations' name is the computer's own database, perhaps: it is
// replaced only when the user says so, on a terminal, or the command line says so beforehand.
bool MayReplaceDataSource(bool replaceGiven)
{
    if (replaceGiven || !OfficeDataSourceExists())
        return true;
    // Two offices' databases may both be called "kalvor": a server's database is named with server and port.
    const std::string where = GetDataSourceValue(kOfficeMasterDataSource, "Database");
    const std::string server = GetDataSourceValue(kOfficeMasterDataSource, "Servername");
    const std::string port = GetDataSourceValue(kOfficeMasterDataSource, "Port");
    std::string database = where.empty() ? std::string() : " (Datenbank " + where + ")";
    if (!server.empty() && !where.empty())
        database = " (Datenbank \"" + where + "\" auf dem Server " + server + ":" + (port.empty() ? "5432" : port) + ")";
    const std::string described =
        std::string("Die Datenquelle ") + kOfficeMasterDataSource + " gibt es auf diesem Rechner schon" + database + ".";
    if (isatty(STDIN_FILENO) == 0) {
        std::cerr << described << " Sie wird nur ersetzt, wenn Sie es bestätigen: rufen Sie Setup an einem "
                     "Terminal auf oder geben Sie --replace-data-source an. Es wurde nichts geändert.\n";
        return false;
    }
    std::cerr << described << "\nSoll sie durch die Datenbank des Büros ersetzt werden? Die Datenbank, auf die "
                 "sie bisher zeigt, bleibt, wie sie ist. (j/N): "
              << std::flush;
    return AnsweredYes();
}

// The access file carries the host as given: a loopback address leads every other computer to itself.
// Said before anything is made, and made so only when the user says so: on a terminal, or beforehand on
// the command line.
bool MayServeThisComputerOnly(const std::string& host, bool confirmed)
{
    if (confirmed || !CInstallationPlan::IsLoopbackHost(CString(host)))
        return true;
    std::cerr << CInstallationPlan::LoopbackHostWarning(CString(host)).Str() << " Die Zugangsdatei ist "
              << OfficeAccessFilePath().Str() << "; den Namen des Servers nennt --host.\n";
    if (isatty(STDIN_FILENO) == 0) {
        std::cerr << "Soll die Datenbank des Büros nur diesem Rechner dienen, rufen Sie Setup an einem Terminal "
                     "auf oder geben Sie --this-computer-only an. Es wurde nichts geändert.\n";
        return false;
    }
    std::cerr << "Soll die Datenbank des Büros trotzdem nur für diesen Rechner eingerichtet werden? (j/N): "
              << std::flush;
    return AnsweredYes();
}

// A settings store of `make run`'s kind that is not this user's own folder (another user's, taken over by
// root with his variables): Setup would write half into it and half into the system's folders. Said before
// anything is made; empty when the command may go on.
std::string ForeignFolderRefusal(bool ownFolder)
{
    const char* store = std::getenv("KALVOR_REGISTRY");
    if (ownFolder || !SetupRoot().IsEmpty() || !store || !*store)
        return {};
    return std::string("Die Einstellungen liegen hier in ") + store + " (KALVOR_REGISTRY), nicht im eigenen Ordner "
           "dieses Benutzers (" + FirstRunPaths::ForUser().registryFile.string() + ") und nicht in denen des "
           "Rechners. Setup richtet das Büro entweder ganz im eigenen Ordner des Benutzers ein, der `make run` "
           "aufruft (als dieser Benutzer, in der Umgebung von kalvor-firstrun --env), oder ganz für den Rechner (als "
           "root, ohne die Variablen KALVOR_REGISTRY, ODBCSYSINI und ODBCINI). Es wurde nichts geändert.";
}

// One line of standard input; from a terminal without echo.
bool ReadPassword(const std::string& role, std::string& password)
{
    const bool terminal = isatty(STDIN_FILENO) != 0;
    termios saved{};
    bool quiet = false;
    if (terminal) {
        std::cerr << "Passwort der Rolle " << role << ": " << std::flush;
        if (tcgetattr(STDIN_FILENO, &saved) == 0) {
            termios noEcho = saved;
            noEcho.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            quiet = tcsetattr(STDIN_FILENO, TCSAFLUSH, &noEcho) == 0;
        }
    }
    // Room enough that reading never moves the text and leaves a copy behind in freed memory.
    password.reserve(1024);
    const bool read = static_cast<bool>(std::getline(std::cin, password));
    if (quiet)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    if (terminal)
        std::cerr << "\n";
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    return read;
}

// The command line of --office-master into info and the two confirmations: 0, or 2 for a wrong one (said).
int ParseOfficeMasterArguments(int argc, char** argv, OfficeMasterInfo& info, bool& replace, bool& thisComputerOnly)
{
    bool portGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--office-master")
            continue;
        if (arg == "--replace-data-source") {
            replace = true;
        } else if (arg == "--this-computer-only") {
            thisComputerOnly = true;
        } else if (arg == "--host" && hasValue) {
            info.strHost = argv[++i];
        } else if (arg == "--admin" && hasValue) {
            info.strAdminRole = argv[++i];
        } else if (arg == "--port" && hasValue && !portGiven) {
            const std::string port = argv[++i];
            const bool digits = !port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos;
            info.nPort = digits ? std::atoi(port.c_str()) : 0;
            portGiven = true;
            if (info.nPort < 1 || info.nPort > 65535) {
                std::cerr << "Der Port muss eine Zahl von 1 bis 65535 sein.\n";
                return 2;
            }
        } else {
            PrintUsage();
            return 2;
        }
    }
    if (info.strHost.IsEmpty() || info.strAdminRole.IsEmpty()) {
        PrintUsage();
        return 2;
    }
    return 0;
}

// The office this computer leads to, as Kalvor reaches it: server, port and database from the data source of
// the workstations' name, the office role and its stored password from the Database settings that name that
// data source (without them, the role the data source names and no password). False with a German text.
bool OfficeOfThisComputer(const CString& registryKey, OfficeAccess& access, std::string& error)
{
    CRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, registryKey);
    const CString dataSource = registry.ReadString("Database", "Server");
    const CString user = registry.ReadString("Database", "User");
    const CString stored = registry.ReadString("Database", "Password");
    const bool settings = registry.TakeError() == 0 && dataSource.Str() == kOfficeMasterDataSource;
    access.host = GetDataSourceValue(kOfficeMasterDataSource, "Servername");
    const std::string port = GetDataSourceValue(kOfficeMasterDataSource, "Port");
    access.port = port.empty() ? 5432 : std::atoi(port.c_str());
    access.database = GetDataSourceValue(kOfficeMasterDataSource, "Database");
    access.role = settings ? user.Str() : GetDataSourceValue(kOfficeMasterDataSource, "Username");
    access.storedPassword = settings ? stored.Str() : std::string();
    if (access.host.empty()) {
        error = std::string("Dieser Rechner arbeitet nicht mit der Datenbank eines Büros: die Datenquelle ") +
                kOfficeMasterDataSource + " führt zu keinem Datenbankserver. Die Zugangsdatei schreibt Setup auf dem "
                "Hauptrechner des Büros.";
        return false;
    }
    if (!IsValidHost(access.host) || access.port < 1 || access.port > 65535 ||
        !CPostgresServer::IsPlainName(access.database) || !CPostgresServer::IsPlainName(access.role)) {
        error = std::string("Die Datenquelle ") + kOfficeMasterDataSource +
                " und die Einstellungen der Datenbank des Büros sind unvollständig: Server, Port, Datenbank oder "
                "Rolle fehlen oder sind ungültig.";
        return false;
    }
    return true;
}

}  // namespace
}  // namespace officecommands

bool WriteOfficeAccessFileAgain(const CString& registryKey, CInstallationRecord* record, CString& error,
                                const std::string* rolePassword, std::string* zelvarNote, std::string* zelvarError)
{
    using namespace office;
    OfficeAccess access;
    std::string text;
    if (!officecommands::OfficeOfThisComputer(registryKey, access, text)) {
        error = text;
        return false;
    }
    const std::string path = OfficeAccessFilePath().Str();
    const std::string where = RemoteDatabaseText(access.host, access.port, access.database);
    if (rolePassword)
        access.storedPassword = EncodeStoredPassword(CString(*rolePassword)).Str();
    std::string password = DecodeStoredPassword(CString(access.storedPassword)).Str();
    if (password.empty()) {
        WipeSecret(access.storedPassword);
        error = "Die Einstellungen von Kalvor kennen das Passwort der Rolle \"" + access.role + "\" nicht. Hat der "
                "Administrator des Datenbankservers der Rolle ein neues Passwort gegeben, so geben Sie es mit "
                "--role-password an. Die Zugangsdatei " + path + " wurde nicht geschrieben.";
        return false;
    }
    // Only a file that lets a workstation in is worth writing: the settings may hold a password the server's
    // administrator has changed since.
    std::string reason;
    const bool reached = TestPostgresConnection(access.host, access.port, access.database, access.role, password, reason);
    WipeSecret(password);
    if (!reached) {
        WipeSecret(access.storedPassword);
        error = "Die Rolle \"" + access.role + "\" kommt mit dem Passwort " +
                (rolePassword ? "" : "aus den Einstellungen ") + "nicht in die Datenbank des Büros " + where + ": " +
                reason + " Die Zugangsdatei " + path + " wurde nicht geschrieben." +
                (rolePassword ? "" : " Hat der Administrator des Datenbankservers der Rolle ein neues Passwort "
                                     "gegeben, so geben Sie es mit --role-password an.");
        return false;
    }
    if (text = OtherOfficeAccessFile(path, access.host, access.port, access.database); !text.empty()) {
        WipeSecret(access.storedPassword);
        error = text;
        return false;
    }
    // A password given here becomes the settings' too, so that Kalvor and Zelvar on this computer log in with
    // it; what the settings held comes back should the file not be written.
    ReplacedOfficeState replaced;
    replaced.Take(registryKey, path);
    const bool written = (!rolePassword || WriteOfficeSettings(access, registryKey, record, text)) &&
                         WriteAccessFile(access, path, text);
    WipeSecret(access.storedPassword);
    if (!written) {
        // On a line of its own: the reason may end in the administrator's command.
        error = text + "\n" + replaced.PutBackSaid();
        return false;
    }
    // Zelvar logs in where Kalvor does. Should its profile not take the password, the file and the settings
    // stand all the same, and the caller says what is left to do.
    std::string note;
    if (bool installed = false;
        rolePassword && !CInstallationPlan(CInstallationPlan::Way::OfficeMaster)
                             .PointZelvarAt(kOfficeMasterDataSource, CString(access.role), CString(*rolePassword),
                                            installed, text, &note) && zelvarError)
        *zelvarError = text;
    if (zelvarNote)
        *zelvarNote = note;
    if (record)
        record->Add(CInstallationRecord::File, CString(path));
    WriteLog("Zugangsdatei für die Arbeitsplätze der Datenbank des Büros %s wieder geschrieben: %s", where.c_str(),
             path.c_str());
    return true;
}

bool JoinOffice(const CString& accessFile, const CString& registryKey, CInstallationRecord* record, CString& error,
                const std::function<bool()>& mayReplaceDataSource, std::string* joinNote)
{
    using namespace officecommands;
    using namespace office;
    OfficeAccess access;
    std::string text;
    if (!ReadAccessFile(accessFile.Str(), access, text)) {
        error = text;
        return false;
    }
    // The role must get in before anything of this computer changes: a wrong file or a server that is
    // down leaves the workstation as it was.
    std::string password = DecodeStoredPassword(CString(access.storedPassword)).Str();
    std::string reason;
    const bool reached = TestPostgresConnection(access.host, access.port, access.database, access.role, password, reason);
    WipeSecret(password);
    if (!reached) {
        error = "Die Datenbank des Büros " + RemoteDatabaseText(access.host, access.port, access.database) +
                " ist mit der Zugangsdatei nicht zu erreichen: " + reason;
        return false;
    }
    // Only a file that leads into the office is worth the question; a data source that leads there already
    // is the office's own and asks for none.
    if (mayReplaceDataSource && !IsOfficeDataSource(access) && !mayReplaceDataSource())
        return false;
    // A data source that no clerk would find, and settings that cannot be given to the office group, stop
    // the join before the data source changes.
    if (!OfficeDataSourceFileUsable(text)) {
        error = text;
        return false;
    }
    // A join that fails lists nothing in the record; only a group it made stays listed, as it stays made.
    const CInstallationRecord recordBefore = record ? *record : CInstallationRecord();
    std::error_code code;
    const bool recordFileBefore = record && std::filesystem::exists(record->Path().Str(), code);
    const auto forgetJoin = [&] {
        if (!record)
            return;
        const std::vector<CString> groups = record->Values(CInstallationRecord::Group);
        *record = recordBefore;
        bool kept = false;
        for (const CString& group : groups)
            if (!record->Contains(CInstallationRecord::Group, group))
                kept = record->Add(CInstallationRecord::Group, group) || kept;
        if (!kept)
            recordFileBefore ? record->Save() : record->Remove();
    };
    if (CString reason; !PrepareMachineSettings(reason, record)) {
        error = reason;
        forgetJoin();
        return false;
    }
    // What the join replaces is put back as it was when a later step fails.
    ReplacedOfficeState replaced;
    replaced.Take(registryKey, {});
    std::string note;
    if (!WriteOfficeDataSource(access, text) || !WriteOfficeSettings(access, registryKey, record, text) ||
        !FinishOfficeWay(CInstallationPlan::Way::JoinOffice, record, registryKey, note, text)) {
        // On a line of its own: the reason may end in the administrator's command.
        error = text + "\n" + replaced.PutBackSaid();
        forgetJoin();
        return false;
    }
    if (record) {
        record->Add(CInstallationRecord::DataSource, kOfficeMasterDataSource);
        record->Add(CInstallationRecord::Key, registryKey);
    }
    if (!note.empty())
        WriteLog("%s", note.c_str());
    if (joinNote)
        *joinNote = note;
    WriteLog("Arbeitsplatz mit der Datenbank des Büros %s verbunden.",
             RemoteDatabaseText(access.host, access.port, access.database).c_str());
    return true;
}

int RunJoinOfficeCommand(int argc, char** argv)
{
    CString accessFile;
    bool replace = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--join-office" && i + 1 < argc && accessFile.IsEmpty())
            accessFile = argv[++i];
        else if (arg == "--replace-data-source")
            replace = true;
        else {
            officecommands::PrintUsage();
            return 2;
        }
    }
    if (accessFile.IsEmpty()) {
        officecommands::PrintUsage();
        return 2;
    }
    // The user's own folder needs nobody in a group.
    const bool ownFolder = officecommands::TakeFirstRunFolder();
    if (const std::string refused = officecommands::ForeignFolderRefusal(ownFolder); !refused.empty()) {
        std::cerr << "Der Arbeitsplatz wurde nicht mit der Datenbank des Büros verbunden.\n" << refused << "\n";
        return 1;
    }
    if (const std::string unreadable = UnreadableSettingsStore(); !unreadable.empty()) {
        std::cerr << "Der Arbeitsplatz wurde nicht mit der Datenbank des Büros verbunden.\n" << unreadable << "\n";
        return 1;
    }
    OpenLog();
    CInstallationRecord record;
    const bool recordUsable = record.Load() || !std::filesystem::exists(record.Path().Str());
    CString error;
    std::string note;
    const bool joined = JoinOffice(accessFile, OfficeMasterInfo().strRegistryKey, recordUsable ? &record : nullptr, error,
                                   [replace] { return officecommands::MayReplaceDataSource(replace); }, &note);
    CloseLog();
    if (!joined && error.IsEmpty())
        return 1; // the data source stays, as the user said
    if (!joined) {
        std::cerr << "Der Arbeitsplatz wurde nicht mit der Datenbank des Büros verbunden.\n" << error.Str() << "\n";
        return 1;
    }
    std::cout << "Der Arbeitsplatz ist mit der Datenbank des Büros verbunden: Kalvor arbeitet über die Datenquelle "
              << kOfficeMasterDataSource << ".\n";
    if (!ownFolder)
        std::cout << OfficeGroupNotice().Str() << "\n";
    if (!note.empty())
        std::cout << note << "\n";
    return 0;
}

// setup --office-master --write-access-file
int RunWriteAccessFileAgain(int argc, char** argv)
{
    bool newPassword = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--role-password")
            newPassword = true;
        else if (arg != "--office-master" && arg != "--write-access-file") {
            officecommands::PrintUsage();
            return 2;
        }
    }
    // Where the master of `make run`'s environment put it.
    if (const std::string refused = officecommands::ForeignFolderRefusal(officecommands::TakeFirstRunFolder());
        !refused.empty()) {
        std::cerr << "Die Zugangsdatei wurde nicht geschrieben.\n" << refused << "\n";
        return 1;
    }
    // Read as empty, the settings would seem to lack the office role's password.
    if (const std::string unreadable = UnreadableSettingsStore(); !unreadable.empty()) {
        std::cerr << "Die Zugangsdatei wurde nicht geschrieben.\n" << unreadable << "\n";
        return 1;
    }
    std::string password;
    const std::string role = OfficeMasterInfo().strOfficeRole.Str();
    if (newPassword && !officecommands::ReadPassword(role, password)) {
        std::cerr << "Das Passwort der Rolle " << role << " konnte nicht gelesen werden.\n";
        return 2;
    }
    OpenLog();
    CInstallationRecord record;
    const bool recordUsable = record.Load() || !std::filesystem::exists(record.Path().Str());
    CString error;
    std::string zelvarNote, zelvarError;
    const bool written = WriteOfficeAccessFileAgain(OfficeMasterInfo().strRegistryKey, recordUsable ? &record : nullptr,
                                                    error, newPassword ? &password : nullptr, &zelvarNote, &zelvarError);
    WipeSecret(password);
    CloseLog();
    if (!written) {
        std::cerr << "Die Zugangsdatei wurde nicht geschrieben.\n" << error.Str() << "\n";
        return 1;
    }
    std::cout << "Die Zugangsdatei " << OfficeAccessFilePath().Str() << " für die Datenbank des Büros ist geschrieben "
                 "(vertraulich: sie öffnet die Datenbank). Jeder weitere Arbeitsplatz wird mit ihr verbunden: dort "
                 "als root\n"
                 "    setup --join-office ZUGANGSDATEI\n";
    if (!zelvarNote.empty())
        std::cout << zelvarNote << "\n";
    if (!zelvarError.empty()) {
        // The settings hold the new password, Zelvar's profile still the old one: Zelvar would not log in.
        std::cerr << "Kalvor arbeitet auf diesem Rechner mit dem neuen Passwort der Rolle " << role
                  << ", Zelvar noch nicht:\n"
                  << zelvarError << "\nDanach als root:\n    setup --office-master --write-access-file --role-password\n";
        return 1;
    }
    return 0;
}

int RunOfficeMasterCommand(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--write-access-file")
            return RunWriteAccessFileAgain(argc, argv);
    OfficeMasterInfo info;
    bool replace = false;
    bool thisComputerOnly = false;
    if (const int wrong = officecommands::ParseOfficeMasterArguments(argc, argv, info, replace, thisComputerOnly))
        return wrong;
    if (g_strSourceFolder.IsEmpty())
        g_strSourceFolder = GetExeFolder() + "/SourceFiles/";
    // In `make run`'s environment everything goes below the user's own folder, as on a joining workstation.
    const bool ownFolder = officecommands::TakeFirstRunFolder();
    if (const std::string refused = officecommands::ForeignFolderRefusal(ownFolder); !refused.empty()) {
        std::cerr << "Die Datenbank des Büros wurde nicht angelegt.\n" << refused << "\n";
        return 1;
    }
    if (const std::string unreadable = UnreadableSettingsStore(); !unreadable.empty()) {
        std::cerr << "Die Datenbank des Büros wurde nicht angelegt.\n" << unreadable << "\n";
        return 1;
    }
    if (!officecommands::MayServeThisComputerOnly(info.strHost.Str(), thisComputerOnly))
        return 1;

    std::string password;
    if (!officecommands::ReadPassword(info.strAdminRole.Str(), password)) {
        std::cerr << "Das Passwort der Rolle " << info.strAdminRole.Str() << " konnte nicht gelesen werden.\n";
        return 2;
    }
    // A copy, not a move: a short text moved away leaves its bytes behind where a wipe no longer sees them.
    info.strAdminPassword = CString(password);
    WipeSecret(password);

    OpenLog();
    // The role must get in, and the server must take the master, before the computer's data source is asked
    // for: a wrong password or a server that is down would make the user's answer worth nothing. A data
    // source that leads to this office's database already is the office's own and asks for none.
    CString error;
    const office::OfficeAccess master{info.strHost.Str(), info.nPort, info.strDatabase.Str(), info.strOfficeRole.Str(), {}};
    const bool checked = CheckOfficeMasterServer(info, error);
    if (!checked || (!office::IsOfficeDataSource(master) && !officecommands::MayReplaceDataSource(replace))) {
        WipeSecret(info.strAdminPassword);
        CloseLog();
        if (!checked)
            std::cerr << "Die Datenbank des Büros wurde nicht angelegt.\n" << error.Str() << "\n";
        return 1;
    }
    std::cout << "Die Datenbank des Büros wird auf dem Server " << info.strHost.Str() << ":" << info.nPort
              << " angelegt..." << std::endl;
    // An installation's record gets the data source and the key; a record that cannot be read is left
    // alone rather than replaced by one that lists only these.
    CInstallationRecord record;
    const bool recordUsable = record.Load() || !std::filesystem::exists(record.Path().Str());
    std::string administratorPassword;
    const bool created = CreateOfficeMaster(info, recordUsable ? &record : nullptr, error, &administratorPassword);
    WipeSecret(info.strAdminPassword);
    std::string note, zelvarError;
    const bool zelvar = created && officecommands::FinishOfficeWay(CInstallationPlan::Way::OfficeMaster,
                                                                 recordUsable ? &record : nullptr,
                                                                 info.strRegistryKey, note, zelvarError);
    CloseLog();
    if (!created) {
        std::cerr << "Die Datenbank des Büros wurde nicht angelegt.\n" << error.Str() << "\n";
        return 1;
    }
    std::cout << "Die Datenbank des Büros wurde angelegt: " << officecommands::RemoteDatabaseText(info)
              << "\nDie Arbeitsplätze erreichen sie über die Datenquelle " << kOfficeMasterDataSource
              << " mit der Rolle " << info.strOfficeRole.Str() << ".\n"
              << "Jeder weitere Arbeitsplatz wird mit der Zugangsdatei " << OfficeAccessFilePath().Str()
              << " verbunden (vertraulich: sie öffnet die Datenbank): dort als root\n"
                 "    setup --join-office ZUGANGSDATEI\n";
    if (!ownFolder)
        std::cout << OfficeGroupNotice().Str() << "\n";
    PrintFirstLogin(std::cout, "Die Datenbank des Büros ist eingerichtet:", administratorPassword);
    WipeSecret(administratorPassword);
    if (!note.empty())
        std::cout << note << "\n";
    if (!zelvar) {
        // The master stands and its one-time password is out; only Zelvar's profile is missing.
        std::cerr << zelvarError << "\nZelvar erreicht die Datenbank des Büros erst, wenn sein Profil die Rolle "
                  << info.strOfficeRole.Str() << " nennt.\n";
        return 1;
    }
    return 0;
}

