// The installation remover run as it is installed: a folder "Kalvor" with the program, the files Setup put
// there and the entry file, and a stand-in Setup that starts it and ends. It must leave nothing of that
// folder behind, and outside such a folder, or on any other command line, it must delete nothing it may not.
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class OstrelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("KALVOR_TEST_TMP");
        root = fs::path(base && *base ? base : fs::temp_directory_path().c_str()) /
               ("kalvor-ostrel-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "tmp");
        // The temporary copies are made here, where the test can see that none is left.
        const char* old = std::getenv("TMPDIR");
        oldTmpdir = old ? old : "";
        hadTmpdir = old != nullptr;
        ::setenv("TMPDIR", (root / "tmp").c_str(), 1);
    }
    void TearDown() override
    {
        if (hadTmpdir)
            ::setenv("TMPDIR", oldTmpdir.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        fs::remove_all(root);
    }

    static void Write(const fs::path& path, const std::string& text)
    {
        std::ofstream(path) << text;
    }

    // An installed uninstaller folder: the program, the files Setup leaves, the entry file and a
    // stand-in Setup that starts the program without arguments and ends at once.
    fs::path Install(const fs::path& folder, bool withEntry = true)
    {
        fs::create_directories(folder);
        fs::copy_file(OSTREL_PROGRAM, folder / "ostrel");
        Write(folder / "KALVRes.rcc", "res");
        if (withEntry)
            Write(folder / "Kalvor.uninstall", "ApplicationName=Kalvor\n");
        Write(folder / "setup", "#!/bin/sh\n\"$(dirname \"$0\")/ostrel\" &\n");
        fs::permissions(folder / "setup", fs::perms::owner_all);
        return folder;
    }

    // Runs a program to its end.
    static void Run(const std::string& program, const std::vector<std::string>& argv)
    {
        pid_t pid = 0;
        std::string error;
        ASSERT_TRUE(Process::SpawnChild(program, argv, &pid, &error)) << error;
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program;
    }

    // Polls until condition holds, within a bound far beyond the program's own two seconds.
    template <typename Condition> static bool Eventually(Condition condition)
    {
        for (auto until = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < until;
             std::this_thread::sleep_for(50ms))
            if (condition())
                return true;
        return condition();
    }

    std::vector<std::string> CopiesLeft() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(root / "tmp"))
            names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path root;
    std::string oldTmpdir;
    bool hadTmpdir = false;
};

TEST_F(OstrelTest, AfterSetupEndsTheUninstallerFolderGoesAndAForeignFileKeepsIt)
{
    const fs::path clean = Install(root / "lib" / "Kalvor");
    const fs::path kept = Install(root / "other" / "Kalvor");
    Write(kept / "Notizen.txt", "vom Benutzer");

    Run((clean / "setup").string(), {"setup"});
    Run((kept / "setup").string(), {"setup"});

    EXPECT_TRUE(Eventually([&] { return !fs::exists(clean); })) << "the uninstaller folder is left";
    EXPECT_TRUE(fs::exists(root / "lib")) << "only the folder Kalvor goes";

    EXPECT_TRUE(Eventually([&] { return !fs::exists(kept / "ostrel") && !fs::exists(kept / "Kalvor.uninstall"); }));
    for (const char* name : {"setup", "KALVRes.rcc"})
        EXPECT_FALSE(fs::exists(kept / name)) << name;
    EXPECT_TRUE(fs::exists(kept / "Notizen.txt"));

    EXPECT_TRUE(Eventually([&] { return CopiesLeft().empty(); })) << CopiesLeft().front();
}

TEST_F(OstrelTest, OutsideAnUninstallerFolderItDeletesNothing)
{
    const fs::path noEntry = Install(root / "a" / "Kalvor", false);
    const fs::path otherName = Install(root / "b" / "Programm");

    for (const fs::path& folder : {noEntry, otherName}) {
        Run((folder / "ostrel").string(), {"ostrel"});
        for (const char* name : {"ostrel", "KALVRes.rcc", "setup"})
            EXPECT_TRUE(fs::exists(folder / name)) << folder << " " << name;
    }
    EXPECT_TRUE(fs::exists(otherName / "Kalvor.uninstall"));
    EXPECT_TRUE(CopiesLeft().empty());
}

// The copy's command line arrives as anybody may type it: only the program file of an uninstaller folder,
// its entry file and the folder itself when empty may ever go.
TEST_F(OstrelTest, TheCopysCommandLineDeletesOnlyWhatAnUninstallerFolderHolds)
{
    const fs::path folder = Install(root / "lib" / "Kalvor");
    Write(folder / "daten", "x");
    const fs::path foreign = root / "eigen" / "Kalvor";
    fs::create_directories(foreign);
    Write(foreign / "ostrel", "eigene Datei");
    Write(root / "ziel", "Ziel eines Links");
    const fs::path linkFolder = root / "link" / "Kalvor";
    fs::create_directories(linkFolder);
    Write(linkFolder / "Kalvor.uninstall", "");
    fs::create_symlink(root / "ziel", linkFolder / "ostrel");

    struct Case {
        const char* what;
        std::vector<std::string> argv;
        std::vector<fs::path> gone;
        std::vector<fs::path> kept;
    };
    const std::string program = (folder / "ostrel").string();
    const Case cases[] = {
        {"only argument 1", {"ostrel", "1"}, {}, {folder / "ostrel", folder / "Kalvor.uninstall"}},
        {"more arguments", {"ostrel", "1", program, "x"}, {}, {folder / "ostrel", folder / "Kalvor.uninstall"}},
        {"argument 2 outside an uninstaller folder", {"ostrel", "1", (foreign / "ostrel").string()}, {},
         {foreign / "ostrel"}},
        {"argument 2 not the program file", {"ostrel", "1", (folder / "daten").string()}, {folder / "Kalvor.uninstall"},
         {folder / "daten", folder / "ostrel"}},
        {"argument 2 a link", {"ostrel", "1", (linkFolder / "ostrel").string()}, {}, {root / "ziel", linkFolder / "ostrel"}},
        // No process handle to wait for: the deletion is still made.
        {"a non-number in argument 1", {"ostrel", "abc", program}, {folder / "ostrel"}, {folder / "daten", folder}},
    };
    for (const Case& c : cases) {
        if (!fs::exists(folder / "Kalvor.uninstall"))
            Write(folder / "Kalvor.uninstall", "");
        Run(OSTREL_PROGRAM, c.argv);
        for (const fs::path& path : c.gone)
            EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << c.what << ": " << path;
        for (const fs::path& path : c.kept)
            EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << c.what << ": " << path;
    }
    EXPECT_TRUE(fs::exists(OSTREL_PROGRAM)) << "the program started by hand deleted itself";
}

}  // namespace
