// Setup's helpers on temp folders: copying keeps whole names and makes writable copies, deleting never
// follows a link nor takes a system or home folder, empty parents go up to below "/", desktop entries
// pass the format's validator, a data source is written without password, the system is recognised.
//
// Refusals are checked on the predicate for real system folders, and by a real deletion only on folders of
// the test's own world: a fault here must never cost more than test data.
#include "setup/app/SetupHelpers.h"
#include "setup/app/SetupLog.h"

#include "dblib/DataSources.h"

#include "fixtures/GuiTest.h"
#include "fixtures/PrivateWorld.h"

#include <QPlainTextEdit>

#include "fixtures/PlantedFiles.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using platformtest::ReadText;
using platformtest::WriteText;

// The folder member comes from the base fixture. The tests here build their trees below it, and
// this class only adds the conversion to the helpers' string type.
class SetupHelpersTest : public platformtest::PrivateWorldTest {
protected:
    CString C(const fs::path& path) const { return CString(path.c_str()); }
};

TEST_F(SetupHelpersTest, CopyKeepsWholeNamesOverwritesAndMakesWritableCopies)
{
    const fs::path source = folder / "quelle";
    fs::create_directories(source / "Vorlagen.alt" / "innen");
    WriteText(source / "ReadMe.rtf", "neu");
    WriteText(source / "Vorlagen.alt" / "innen" / "Brief.odt", "brief");
    // A copy that took over these permissions would be read-only as well and could not simply be
    // overwritten later. The check of owner_write below guards against that.
    fs::permissions(source / "ReadMe.rtf", fs::perms::owner_read);
    // Nothing is created at "nirgends", so the link dangles. A copy that followed it would find no
    // file; the link itself has to be recreated.
    fs::create_symlink(folder / "nirgends", source / "verweis");
    const fs::path target = folder / "ziel" / "tief";
    fs::create_directories(target);
    // The older file of the same name must be replaced, while "eigen.txt", unknown to the source,
    // must survive: copying merges into the target and does not clear it first.
    WriteText(target / "ReadMe.rtf", "alt");
    WriteText(target / "eigen.txt", "bleibt");

    EXPECT_EQ(CopyFolderTree(C(source) + "/", C(target)), 0);
    EXPECT_EQ(ReadText(target / "ReadMe.rtf"), "neu");
    EXPECT_EQ(ReadText(target / "eigen.txt"), "bleibt");
    EXPECT_EQ(ReadText(target / "Vorlagen.alt" / "innen" / "Brief.odt"), "brief") << "a dotted folder keeps its name";
    // is_symlink looks at the link itself. fs::exists would follow it and say false, because its
    // target is missing.
    EXPECT_TRUE(fs::is_symlink(target / "verweis"));
    EXPECT_NE(fs::status(target / "ReadMe.rtf").permissions() & fs::perms::owner_write, fs::perms::none);

    EXPECT_EQ(CopyFolderTree(C(folder / "fehlt"), C(folder / "ziel2")), ENOENT);
    EXPECT_EQ(CreateFolderPath(C(target)), 0) << "an existing folder is no failure";
    EXPECT_EQ(CreateFolderPath("relativ/pfad"), EINVAL);
    WriteText(folder / "datei", "");
    EXPECT_NE(CreateFolderPath(C(folder / "datei" / "unter")), 0);
}

TEST_F(SetupHelpersTest, DeletingNeverFollowsALinkNorTakesASystemOrHomeFolder)
{
    const fs::path outside = folder / "draussen";
    fs::create_directories(outside);
    WriteText(outside / "wichtig", "x");
    const fs::path tree = folder / "opt" / "Kalvor";
    fs::create_directories(tree / "Hilfe");
    WriteText(tree / "Hilfe" / "a.html", "");
    fs::create_symlink(outside, tree / "verweis");

    EXPECT_TRUE(DeleteFolderTree(C(tree)));
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_TRUE(fs::exists(outside / "wichtig"));

    // A folder that is a link: the link goes, its target stays.
    fs::create_symlink(outside, folder / "opt" / "Link");
    EXPECT_TRUE(DeleteFolderTree(C(folder / "opt" / "Link")));
    // symlink_status asks about the link itself. Plain fs::exists would follow it and also say
    // false for a link left behind after its target was deleted.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "opt" / "Link")));
    EXPECT_TRUE(fs::exists(outside / "wichtig"));
    EXPECT_FALSE(DeleteFolderTree(C(folder / "fehlt")));

    // The home folder, also reached through a link or "..": refused, and nothing of it goes.
    const char* oldHome = std::getenv("HOME");
    // Kept to put HOME back further down. oldHome remains the sign of whether HOME was set at all,
    // so an unset variable is unset again and not left empty.
    const std::string savedHome = oldHome ? oldHome : "";
    const fs::path home = folder / "home" / "makler";
    fs::create_directories(home / "Dokumente");
    WriteText(home / "Dokumente" / "brief.odt", "x");
    fs::create_symlink(home, folder / "zuhause");
    setenv("HOME", home.c_str(), 1);
    // Joining fs::path parts does not resolve "..", so the third spelling reaches the helper
    // unresolved and has to be recognised there. A link to an ordinary folder may be deleted, as
    // above, but a link to the home folder is refused.
    for (const fs::path& path : {home, folder / "zuhause", home / "Dokumente" / ".."})
        EXPECT_FALSE(DeleteFolderTree(C(path))) << path;
    // The loop uses EXPECT and not ASSERT, so a failed check there still gets to this point and
    // HOME is restored.
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
    EXPECT_TRUE(fs::exists(home / "Dokumente" / "brief.odt"));

    // The system's own folders are only asked about, never handed to the deletion.
    for (const char* refused : {"/", "/usr", "/tmp/", "/etc/../var", "relativ", "/root"})
        EXPECT_TRUE(IsProtectedFolder(refused)) << refused;
    if (oldHome)
        EXPECT_TRUE(IsProtectedFolder(oldHome));
    EXPECT_FALSE(IsProtectedFolder(C(folder / "opt")));
}

TEST_F(SetupHelpersTest, EmptyFoldersGoUpToAFolderThatIsNotEmpty)
{
    const fs::path backup = folder / "system" / "qvx" / "SystemBackup";
    fs::create_directories(backup);
    // This file ends the climb. SystemBackup is empty and goes, which leaves qvx empty, so that
    // goes as well; "system" still holds andere.so and stays.
    WriteText(folder / "system" / "andere.so", "");
    EXPECT_TRUE(RemoveEmptyFolderPath(C(backup) + "/"));
    EXPECT_FALSE(fs::exists(folder / "system" / "qvx"));
    EXPECT_TRUE(fs::exists(folder / "system"));

    EXPECT_TRUE(IsFolderEmpty(C(folder / "fehlt")));
    EXPECT_FALSE(IsFolderEmpty(C(folder / "system")));

    // Filled beforehand so that both outcomes show: a failed listing keeps "vorher", a successful
    // one replaces it, since only the two files are in the list afterwards.
    std::vector<CString> files{CString("vorher")};
    EXPECT_FALSE(ListFolderFiles(C(folder / "fehlt"), files));
    EXPECT_EQ(files.size(), 1u) << "the list is left alone";
    fs::create_directories(folder / "system" / "unter");
    WriteText(folder / "system" / "b.txt", "");
    ASSERT_TRUE(ListFolderFiles(C(folder / "system"), files));
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], "andere.so");
    EXPECT_EQ(files[1], "b.txt");

    int error = -1;
    EXPECT_TRUE(FileCanBeOpened(C(folder / "system" / "b.txt"), error));
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(FileCanBeOpened(C(folder / "system" / "fehlt"), error));
    EXPECT_EQ(error, 0) << "a missing file is no error of its own";
    // "b.txt" is a file used here as if it were a folder. Unlike a plainly missing name, which
    // gives 0, this reports the system's ENOTDIR.
    EXPECT_FALSE(FileCanBeOpened(C(folder / "system" / "b.txt" / "x"), error));
    EXPECT_EQ(error, ENOTDIR);
    // A pipe a clerk put at the name is no file that can be opened, and root does not wait on it.
    const fs::path pipe = folder / "system" / "Kalvor.db";
    // Opening a pipe for reading normally blocks until someone opens it for writing. Nobody does
    // so here, hence the wrapper around the next call.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0660), 0);
    kvtest::WithoutWaitingOn(pipe, [&] { EXPECT_FALSE(FileCanBeOpened(C(pipe), error)); });
    EXPECT_NE(error, 0);
}

TEST_F(SetupHelpersTest, ShortcutsAreDesktopEntriesThatPassTheValidator)
{
    const fs::path menu = folder / "applications";
    fs::create_directories(menu);
    const fs::path link = menu / "Sicherheitsverwaltung.desktop";
    ASSERT_TRUE(CreateShortcut(C(folder / "opt" / "Pro $gramm" / "setup"), C(link), "Kalvor 100% \"sicher\"",
                               "-uninstall a\\b", C(folder / "opt"), C(folder / "opt" / "kalvor.png"), 0));
    const std::string text = ReadText(link);
    EXPECT_NE(text.find("Name=Sicherheitsverwaltung\n"), std::string::npos) << text;
    // Two layers of escaping meet here. Quoting an Exec argument turns $ into \$ and a\b into
    // a\\b; the entry's string rules then double each backslash, so the file holds \\$ and a\\\\b.
    // The C++ literal doubles them once more. The options are split at the space and quoted one by
    // one.
    EXPECT_NE(text.find("Exec=\"" + (folder / "opt").string() + "/Pro \\\\$gramm/setup\" \"-uninstall\" \"a\\\\\\\\b\"\n"),
              std::string::npos)
        << text;
    EXPECT_FALSE(fs::exists(link.string() + ".neu"));

    // Skipping comes after the checks on the text, so those still count on a machine without the
    // validator.
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils)";
    const std::string command = "desktop-file-validate '" + link.string() + "' 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512];
    // The output is read to its end before pclose, so the validator is not cut off while it is
    // still writing.
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_EQ(output.find("error"), std::string::npos) << output;
}

TEST_F(SetupHelpersTest, ADataSourceIsWrittenWithoutPassword)
{
    ASSERT_TRUE(CreateSystemDsn("KALV_Setup_Test", C(folder / "Kalvor.db"), "", "Kalvor Datenbank"));
    // Root writes the system's file, anyone else the own one.
    const std::string ini = ReadText(fs::path(std::getenv("ODBCSYSINI")) / "odbc.ini") + ReadText(std::getenv("ODBCINI"));
    const std::size_t section = ini.find("[KALV_Setup_Test]");
    ASSERT_NE(section, std::string::npos) << ini;
    // Cuts out this one section, so entries of other data sources cannot disturb the checks. The
    // search starts behind the section's own bracket. If no section follows, find gives npos, and
    // substr stops at the end of the text.
    const std::string entry = ini.substr(section, ini.find("\n[", section + 1) - section);
    EXPECT_NE(entry.find((folder / "Kalvor.db").string()), std::string::npos) << entry;
    EXPECT_EQ(entry.find("PWD"), std::string::npos) << entry;
    EXPECT_EQ(entry.find("UID"), std::string::npos) << "an empty user is left out: " << entry;
    RemoveDataSource("KALV_Setup_Test");
}

TEST_F(SetupHelpersTest, TheSystemIsLoggedAndOnlyTheDebianFamilyIsAccepted)
{
    ASSERT_TRUE(OpenLog());
    const fs::path debian = folder / "debian";
    WriteText(debian, "PRETTY_NAME=\"Debian GNU/Linux 13 (trixie)\"\nID=debian\n");
    EXPECT_TRUE(CheckWindowsVersion(C(debian)));

    const fs::path other = folder / "other";
    WriteText(other, "PRETTY_NAME=\"Fedora Linux 41\"\nID=fedora\n");
    QString text;
    // Has to be prepared before the call that opens the box: the box is modal, so the handler must
    // read its text and close it while that call is still running.
    kvtest::WhenModal([&](QWidget* box) {
        text = box->findChild<QPlainTextEdit*>("fehlertext")->toPlainText();
        kvtest::Ui(box).Click("schliessen");
    }, "CSetupFehlerDlg");
    EXPECT_FALSE(CheckWindowsVersion(C(other)));
    // A system known by name is named, not taken for one that could not be told.
    EXPECT_TRUE(text.startsWith("Kalvor läuft nur unter Debian und verwandten Systemen, nicht unter Fedora Linux 41."))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("Setup wird wieder beendet.")) << text.toStdString();

    // Cleared so that the first box's text cannot stand in for the second one's.
    text.clear();
    kvtest::WhenModal([&](QWidget* box) {
        text = box->findChild<QPlainTextEdit*>("fehlertext")->toPlainText();
        kvtest::Ui(box).Click("schliessen");
    }, "CSetupFehlerDlg");
    EXPECT_FALSE(CheckWindowsVersion(C(folder / "fehlt")));
    EXPECT_TRUE(text.startsWith("Setup konnte die Windows-Version nicht feststellen!")) << text.toStdString();
    ASSERT_TRUE(CloseLog());
    const std::string log = ReadText(SetupLogPath().Str());
    EXPECT_NE(log.find(" Setup wurde unter Debian GNU/Linux 13 (trixie) gestartet.\n"), std::string::npos);
    EXPECT_NE(log.find(" Setup wurde unter Fedora Linux 41 gestartet.\n"), std::string::npos);
    // A global outlives the test, so it is set back for whichever test runs next.
    g_bErrorReported = false;

    // The root is given with a slash at its end, and the folders expected below contain no doubled
    // slash.
    setenv("KALVOR_SETUP_ROOT", (folder.string() + "/").c_str(), 1);
    EXPECT_EQ(GetProgramFilesDir().Str(), folder.string() + "/opt");
    EXPECT_EQ(GetSystemDir().Str(), folder.string() + "/usr/local/lib");
    EXPECT_EQ(GetCommonStartMenuDir().Str(), folder.string() + "/usr/local/share/applications");
    unsetenv("KALVOR_SETUP_ROOT");
    EXPECT_EQ(GetProgramFilesDir(), "/opt");
    EXPECT_FALSE(GetExeFolder().IsEmpty());
}

}  // namespace
