// Setup's helpers over system tools: the share of the database folder through a stand-in file server
// tool, the desktop folder through a stand-in xdg-user-dir, package versions through dpkg-query, and the
// office group below a setup root (the real group tools are never run).
#include "setup/app/SetupHelpers.h"

#include "FakeTools.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using CallList = std::vector<std::vector<std::string>>;

class SystemToolsTest : public setuptest::FakeToolsTest {};

TEST_F(SystemToolsTest, ShareReplacesAnOlderShareForTheOfficeGroupAlone)
{
    FakeRecorder("net");
    const std::string group = ::getgrgid(::getgid())->gr_name; // below a setup root: the user's own group
    EXPECT_EQ(OfficeGroupName().Str(), group);

    ASSERT_TRUE(ShareFolder("/srv/Kalvor Daten/", "Kalvor_Database", "Kalvor Datenbank"));
    const CallList expected{
        {"usershare", "delete", "Kalvor_Database"},
        {"usershare", "add", "Kalvor_Database", "/srv/Kalvor Daten", "Kalvor Datenbank", group + ":F", "guest_ok=n"}};
    EXPECT_EQ(Calls("net"), expected);

    // No older share: the failed removal does not stop the share; a refused share is false.
    fs::remove(tools / "net.calls");
    Fake("net", "[ \"$2\" = delete ] && exit 255\nexit 0\n");
    EXPECT_TRUE(ShareFolder("/srv/db", "Kalvor_Database", ""));
    EXPECT_FALSE(UnshareFolder("Kalvor_Database"));
    Fake("net", "echo 'net usershare add: cannot share path /srv/db'\nexit 1\n");
    CString reason;
    EXPECT_FALSE(ShareFolder("/srv/db", "Kalvor_Database", "", &reason));
    EXPECT_EQ(reason.Str().rfind("\"net\" endete mit dem Code 1: net usershare add: cannot share path /srv/db", 0), 0u)
        << reason.Str();
}

TEST_F(SystemToolsTest, WithoutAFileServerSharingIsFalseAndNothingElseBreaks)
{
    setenv("PATH", tools.c_str(), 1); // nothing else: no file server tool anywhere
    CString reason;
    EXPECT_FALSE(ShareFolder(CString((folder / "db").c_str()), "Kalvor_Database", "Kalvor Datenbank", &reason));
    EXPECT_EQ(reason.Str(), "Der Dateiserver ist nicht installiert: das Programm \"net\" fehlt.");
    EXPECT_FALSE(UnshareFolder("Kalvor_Database"));
    gid_t gid = 0;
    CString error;
    EXPECT_TRUE(EnsureOfficeGroup(gid, error)) << error.Str();
    EXPECT_EQ(gid, ::getgid());
}

TEST_F(SystemToolsTest, DesktopFolderIsTheUsersOwnWhenItExists)
{
    const fs::path desktop = folder / "home" / "Schreibtisch";
    fs::create_directories(desktop);
    struct Case {
        std::string answer; // what xdg-user-dir says
        std::string desktop;
    };
    const Case cases[] = {
        {desktop.string() + "/", desktop.string()},
        {(folder / "home" / "fehlt").string(), ""}, // named, but not there
        {(folder / "home").string(), ""},           // the home folder: the user keeps no desktop
        {"Schreibtisch", ""},                       // not absolute
    };
    for (const Case& c : cases) {
        Fake("xdg-user-dir", "[ \"$1\" = DESKTOP ] || exit 1\necho '" + c.answer + "'\n");
        EXPECT_EQ(GetCommonDesktopDir().Str(), c.desktop) << c.answer;
    }
    fs::remove(tools / "xdg-user-dir");
    setenv("PATH", tools.c_str(), 1);
    EXPECT_EQ(GetCommonDesktopDir().Str(), "") << "without the tool";
}

TEST_F(SystemToolsTest, PackageVersionsOnlyOfInstalledPackages)
{
    // The real package database, only read: the ODBC driver manager is installed wherever Kalvor runs.
    const CString installed = GetFileVersion("libodbc2");
    EXPECT_FALSE(installed.IsEmpty());
    EXPECT_TRUE(GetFileVersion("kalvor-kein-solches-paket").IsEmpty());

    Fake("dpkg-query", "printf 'config-files|1.0\\n'\n");
    EXPECT_TRUE(GetFileVersion("libalt1").IsEmpty()) << "a removed package whose settings stay";
}

}  // namespace
