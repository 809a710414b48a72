// Setup as a program: the uninstall switch on its command line, and the installation remover that only a
// finished uninstall starts at the end.
#include "setup/app/SetupApp.h"
#include "setup/app/SetupWizard.h"

#include "FakeTools.h"

#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Checks when CSetupApp sees the uninstall switch and when its exit starts the remover. The first
// test is a plain table; the second sets the global g_nRunMode, calls theApp.ExitInstance() and
// reads what a planted script wrote.
TEST(SetupAppSwitchTest, TheUninstallSwitchCountsAnywhereInAnyCase)
{
    // "--uninstall-now" counts because it contains "-uninstall"; "-un", "install" does not, as the
    // switch must stand within one argument.
    struct Case {
        QStringList arguments;
        bool uninstall;
    } const cases[] = {
        {{}, false},
        {{"-uninstall"}, true},
        {{"/x", "-UnInstall"}, true},
        {{"--uninstall-now"}, true},
        {{"uninstall"}, false},
        {{"-un", "install"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSetupApp::HasUninstallSwitch(c.arguments), c.uninstall) << c.arguments.join(' ').toStdString();
}

class SetupAppExitTest : public setuptest::FakeToolsTest {
protected:
    void TearDown() override
    {
        // The run mode is global and would otherwise carry RunModeRemoved into the next test.
        g_nRunMode = RunModeNone;
        FakeToolsTest::TearDown();
    }
};

TEST_F(SetupAppExitTest, OnlyAFinishedUninstallStartsTheRemover)
{
    const fs::path remover = CSetupApp::RemoverPath().Str();
    // Stops the test before it writes a script outside its own folder.
    ASSERT_EQ(remover, folder / "root" / "usr" / "local" / "lib" / "Kalvor" / "ostrel");
    fs::create_directories(remover.parent_path());
    const fs::path started = folder / "started";
    // Appending gives each start its own line, so an extra start breaks the exact comparison
    // below.
    platformtest::WriteText(remover, "#!/bin/sh\necho \"$0\" >> '" + started.string() + "'\n");
    ::chmod(remover.c_str(), 0755);

    for (const int mode : {RunModeNone, RunModeComplete, RunModeRemove}) {
        g_nRunMode = mode;
        EXPECT_EQ(theApp.ExitInstance(), 0);
    }
    g_nRunMode = RunModeRemoved;
    EXPECT_EQ(theApp.ExitInstance(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(started); }, 20000));
    // The shell creates the file before echo fills it, so existence alone is not enough.
    ASSERT_TRUE(QTest::qWaitFor([&] { return platformtest::ReadText(started) == remover.string() + "\n"; }, 20000))
        << platformtest::ReadText(started);
}

}  // namespace
