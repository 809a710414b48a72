#pragma once
// The installation plan: what every way into Setup does alike, kept in one place so that the ways cannot
// drift apart. The ways are the wizard's complete installation, the first run of `make run` for one user,
// the office's master (`setup --office-master`) and a workstation joining it (`setup --join-office`).
//
//   what                        complete (wizard)     first run            office master, join office
//   Kalvor's Common settings    Version (kVersion),   Version (kVersion),  none: they install no Kalvor
//                               InstallDir, MainDb,   InstallDir, AskMode,
//                               FirstStart            FirstStart (each
//                                                     only where missing)
//   folder "Dokumente"          office group, 2770    the user's, 0700     none
//   Zelvar's profile [ODBC]     the database the      the database the     the office role with its stored
//                               installation uses     first run made       password, where Zelvar is installed
//   Zelvar's profile versions   kVersion              kVersion             kVersion
//   "way" in the record         complete              none (its own        office-master, join-office
//                                                     record, no uninstall)
//
// The version is one constant: Kalvor's settings, the mode page's comparison and Zelvar's profile all name
// it, and a certificate is imported only into a program whose installed version equals the profile's.
//
// Every value of Kalvor's settings a way writes stands in the plan's table of settings (SettingFacts), with
// the ways that take it, and is written by its runner (WriteSettings): the Database settings by the wizard's
// database step, the first run and the office's commands alike; the Remote settings of an office by the
// office's commands (OfficeAccess). The wizard keeps them when the office's data source stays, and empties
// Remote only when it replaces it. The other facts (data sources, folders, Zelvar's profile, the record's
// entry, the wizard's own steps) stand in the table Facts.

#include "setup/app/SetupVersion.h"

#include "platform/CString.h"

#include <functional>
#include <string>
#include <vector>

class CInstallationRecord;
class CRegistry;

class CInstallationPlan {
public:
    enum class Way { Complete, FirstRun, OfficeMaster, JoinOffice };

    // The version this Setup installs.
    static constexpr const char* kVersion = kSetupVersionText;
    // Below the installation folder: the customers' folders, which Kalvor makes there.
    static constexpr const char* kDocumentsFolder = "Dokumente";
    // The data sources of Kalvor's database and of the letter templates, with their descriptions: the same
    // for every way that writes them.
    static constexpr const char* kDataSource = "KALV_Database";
    static constexpr const char* kDataSourceDescription = "Kalvor Datenbank";
    static constexpr const char* kLetterDataSource = "Kalvor_Briefvorlage";
    static constexpr const char* kLetterDataSourceDescription = "Kalvor Datenquelle für Microsoft Word";
    // Zelvar's connection profile of Kalvor's database, without ".ini".
    static constexpr const char* kZelvarProfile = "KALV_Profile";

    explicit CInstallationPlan(Way way, CInstallationRecord* record = nullptr);

    Way GetWay() const { return m_way; }
    // The way's name in the record: "complete", "firstrun", "office-master", "join-office".
    static const char* WayName(Way way);
    // Whether the name is that of an office command's way.
    static bool IsOfficeWay(const CString& name);

    // One value of Kalvor's settings: a text, or a number.
    struct Setting {
        const char* section;
        const char* name;
        bool text;
        CString string;
        int number = 0;
    };
    // Kalvor's Common settings of an installation in installDir, in the order they are written: Version
    // (kVersion), InstallDir, then MainDb 1 (the complete installation: its database is the main one) or
    // AskMode 1 (the first run: Kalvor starts on the embedded database without asking), and FirstStart 1.
    // The office's commands install no Kalvor and write none of them.
    std::vector<Setting> CommonSettings(const CString& installDir) const;

    // What a way writes into Kalvor's settings, from which the plan's table of settings takes each value.
    // Only the values of the sections a caller writes at that point need be filled.
    struct SettingValues {
        CString installDir;
        // Database: the data source Kalvor starts on, its user and the password in its stored form.
        CString dataSource;
        CString user;
        CString storedPassword;
        // The wizard's choices of e-mail and of appointments.
        int mail = 0;
        int outlook = 0;
        // Remote is written only where this is set: by the office's commands with the office's database,
        // and by the wizard, emptied, when it replaces the office's data source or none was there.
        bool remote = false;
        int remoteEnable = 0;
        CString remoteDatabase;
        CString remoteUser;
        CString remoteStoredPassword;
    };
    // One value of Kalvor's settings in the plan's table, with the ways that take it.
    struct SettingFact {
        const char* section;
        const char* name;
        bool text;
        unsigned ways;  // WayBit of each way that takes it
        CString (*string)(const SettingValues&);
        int (*number)(const SettingValues&);
    };
    static constexpr unsigned WayBit(Way way) { return 1u << static_cast<unsigned>(way); }
    // The table of Kalvor's settings every way writes, in the order they are written. The first run takes
    // no MAPI, Outlook or Scan settings: those follow the wizard's choices, and Kalvor gives its own defaults
    // to what is missing when it starts.
    static const std::vector<SettingFact>& SettingFacts();
    // Whether this way takes the fact.
    bool Takes(const SettingFact& fact) const { return (fact.ways & WayBit(m_way)) != 0; }
    // The settings of the table this way takes, with their values; of one section alone where section is
    // given. Remote is left out unless values.remote is set.
    std::vector<Setting> Settings(const SettingValues& values, const char* section = nullptr) const;
    // Writes Settings(values, section) under the settings key of the registry given, each value only where
    // it is missing when onlyMissing is set. False at the first value that cannot be written, with errno
    // set (EIO where the store names no system error). wrote, when given, tells whether anything was written.
    bool WriteSettings(CRegistry& registry, const SettingValues& values, const char* section = nullptr,
                       bool onlyMissing = false, bool* wrote = nullptr) const;
    // For a test that shows the plan's check finds a fact a way did not carry out: the runner then passes
    // over the setting named so. Empty names pass over nothing.
    static void PassOverSettingForTest(const char* section, const char* name);

    // The installation's other facts, each with the ways that take it: the data sources with their
    // descriptions, the folders with their owner and mode, Zelvar's profile, the record's entry of the way,
    // and the steps that are one way's own.
    struct Fact {
        enum class Kind { DataSource, Folder, ZelvarProfile, RecordEntry, WayStep };
        Kind kind;
        const char* name;    // the data source, the folder below the installation folder, the profile, the step
        const char* detail;  // the data source's description, the folder's owner ("office" or "user")
        unsigned mode;       // a folder's mode
        unsigned ways;       // WayBit of each way that takes it
    };
    static const std::vector<Fact>& Facts();
    bool Takes(const Fact& fact) const { return (fact.ways & WayBit(m_way)) != 0; }
    // The fact of the kind and name this way takes; none when the way does not take it.
    const Fact* Find(Fact::Kind kind, const char* name) const;

    // Names the way in the record (once). A record that cannot be written is logged; the work goes on.
    void RecordWay() const;

    // Makes installDir/Dokumente when it is missing and gives it the way's owner and mode; a folder kept
    // from an earlier installation stays with its documents. 0 or an errno value.
    int MakeDocumentsFolder(const CString& installDir) const;

    // Points the profile file at the database: [ODBC] Server, User and Password (in its stored form), and
    // kVersion in [Profile] Version and in the version of the Kalvor entry of [Programs], where the file
    // has them. Other lines stay. A profile that is no regular file of its own is replaced by the shipped one
    // first (CZelvarInstaller::WriteProfile). 0 or an errno value.
    static int WriteZelvarProfile(const CString& profileFile, const CString& dataSource, const CString& user,
                                  const CString& password);

    // For the office's commands: Zelvar's profile on this computer, in the profiles folder Zelvar's
    // settings name, is pointed at the database (WriteZelvarProfile). True when it was written, and when
    // Zelvar is not installed here (installed then false: its installation writes the profile later);
    // false with a German text in error. A profile that was no regular file of its own (a link, a pipe, a
    // second name of another file, which any clerk may put in the profiles' folder) is written anew whole, as
    // shipped, with nothing of what it led to; notice then names it (and the log). A profile that cannot be
    // written (a folder at its name) is named in error, with the command that takes away what lies there.
    bool PointZelvarAt(const CString& dataSource, const CString& user, const CString& password, bool& installed,
                       std::string& error, std::string* notice = nullptr) const;

    // The numeric addresses a host name resolves to on this computer (getaddrinfo); none when it does not.
    using HostResolver = std::function<std::vector<std::string>(const std::string& host)>;
    static std::vector<std::string> ResolveHost(const std::string& host);
    // Whether the office's database server, named so in the access file, leads the workstations to
    // themselves: "localhost" and its kin, a loopback address, or a name that resolves here to loopback
    // addresses alone. A name that does not resolve here warns of nothing: the workstations may know it.
    static bool IsLoopbackHost(const CString& host, const HostResolver& resolve = ResolveHost);
    // What the wizard's server page and the master's command say of such a host before anything is made.
    static CString LoopbackHostWarning(const CString& host);

    // After a finished installation of the wizard: the office commands' record that its run set aside
    // joins the installation's record (CInstallationRecord::TakeInOfficeWorkSetAside).
    static void TakeInOfficeWork();

private:
    Way m_way;
    CInstallationRecord* m_pRecord;
};
