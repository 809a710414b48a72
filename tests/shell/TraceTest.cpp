// The trace file: its place, its switch, and passwords kept out of it.
#include "kalvor/shell/Trace.h"

#include "kalvor/shell/Settings.h"
#include "platform/Registry.h"

#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class TraceFileTest : public shelltest::ShellTest {
protected:
    // CloseTraceFile leaves the file open while the switch is off, so the switch goes on first.
    // Otherwise an open file would carry over into the next test.
    void TearDown() override
    {
        g_bTrace = true;
        CloseTraceFile();
        g_bTrace = false;
    }
};

TEST_F(TraceFileTest, TraceGoesToThePrivateTempFolderOnlyWhileSwitchedOn)
{
    g_bTrace = true;
    const CString name = OpenTraceFile();
    ASSERT_EQ(name.Str(), (folder / "tmp" / ("kalvor-" + std::to_string(::getuid())) / "KV_Error.Prot").string());
    TraceLine("Gestzter Dezimalpunkt = . \n");
    // The value after PWD= must reach the file as three asterisks, while the rest of the line
    // stays.
    TraceLine("DSN=x;PWD=geheim");
    g_bTrace = false;
    TraceLine("nicht geschrieben");
    CloseTraceFile(); // switch off: stays open
    g_bTrace = true;
    // The close made while the switch was off had no effect, so this line still lands in the same
    // file. The one after the real close is dropped, although the switch is on.
    TraceLine("zuletzt");
    CloseTraceFile();
    TraceLine("nach dem Schließen");

    // TraceLine adds a line end of its own, so the first text, which already has one, is followed
    // by an empty line.
    EXPECT_EQ(shelltest::ReadText(name.Str()), "Gestzter Dezimalpunkt = . \n\nDSN=x;PWD=***\nzuletzt\n");
    struct stat st {};
    ASSERT_EQ(::stat(name.GetString(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(TraceFileTest, TracePathIsAUserSettingAndAMissingFolderOnlyTurnsItOff)
{
    CRegistry user;
    user.SetKey(HKEY_CURRENT_USER, kSettingsKey);
    // The folder "missing" is not created by anyone, so the open gives an empty name and the next
    // TraceLine has to pass without harm.
    user.WriteString("Common", "TraceFile", CString((folder / "missing" / "trace.txt").string()));
    g_bTrace = true;
    EXPECT_EQ(OpenTraceFile(), "");
    TraceLine("nirgends");

    const std::string target = (folder / "trace.txt").string();
    user.WriteString("Common", "TraceFile", CString(target));
    // Old content shows that opening starts the file afresh instead of appending.
    shelltest::WriteText(target, "alter Inhalt");
    EXPECT_EQ(OpenTraceFile(), CString(target));
    TraceLine("neu");
    CloseTraceFile();
    EXPECT_EQ(shelltest::ReadText(target), "neu\n");

    std::filesystem::remove(target);
    // The link points to a file that does not exist. Following it would create "victim", which is
    // why its absence is checked as well as the empty name.
    std::filesystem::create_symlink(folder / "victim", target);
    EXPECT_EQ(OpenTraceFile(), "") << "a link at the path is refused";
    EXPECT_FALSE(std::filesystem::exists(folder / "victim"));
}

} // namespace
