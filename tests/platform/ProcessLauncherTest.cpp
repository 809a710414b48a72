// The process launcher of a Linux desktop: programs run with their arguments as given, their exit
// codes and failures come back, a time limit ends a program that hangs, a spawned program is watched
// to its end, and what nobody waits for any more does not stay behind as a zombie.
#include "platform/LinuxProcessLauncher.h"
#include "platform/RecordingProcessLauncher.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ProcessLauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("KALVOR_TEST_TMP");
        folder = fs::path(base && *base ? base : fs::temp_directory_path().c_str()) /
                 ("kalvor-launcher-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // A shell script that runs until the file gate exists and then ends with code; it gives the test
    // a program whose end it decides itself. It also ends when the test's folder is gone, so that a
    // test that failed before opening the gate leaves nothing running (a script left over would keep
    // the test program's output open, and the test run would wait for it).
    std::vector<std::string> UntilGate(const std::string& code) const
    {
        return {"-c", "while [ ! -e \"$1\" ] && [ -d \"${1%/*}\" ]; do sleep 0.01; done; exit " + code, "sh",
                gate().string()};
    }
    fs::path gate() const { return folder / "gate"; }

    fs::path folder;
    CLinuxProcessLauncher launcher;
};

TEST_F(ProcessLauncherTest, RunReportsTheExitCodeOrWhyTheProgramDidNotStart)
{
    struct Case {
        const char* program;
        std::vector<std::string> args;
        RunResult::Outcome outcome;
        int exitCode;
        const char* errorPart;
    };
    const Case cases[] = {
        {"/bin/true", {}, RunResult::Exited, 0, nullptr},
        {"/bin/false", {}, RunResult::Exited, 1, nullptr},
        {"/bin/sh", {"-c", "exit 7"}, RunResult::Exited, 7, nullptr},
        {"true", {}, RunResult::Exited, 0, nullptr}, // a bare name is looked up in PATH
        {"/bin/sh", {"-c", "kill -TERM $$"}, RunResult::Failed, -1, "durch das Signal 15 beendet"},
        {"/nicht/da/programm", {}, RunResult::Failed, -1,
         "Das Programm /nicht/da/programm kann nicht gestartet werden: Die Datei wurde nicht gefunden."},
        {"kalvor-gibt-es-nicht", {}, RunResult::Failed, -1, "kann nicht gestartet werden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + std::string(" ") + (c.args.empty() ? "" : c.args.back()));
        const RunResult result = launcher.Run(c.program, c.args);
        EXPECT_EQ(result.outcome, c.outcome) << result.error;
        EXPECT_EQ(result.exitCode, c.exitCode);
        if (c.errorPart)
            EXPECT_NE(result.error.find(c.errorPart), std::string::npos) << result.error;
        else
            EXPECT_EQ(result.error, "");
    }
}

TEST_F(ProcessLauncherTest, ATimeLimitKillsAProgramThatRunsOnAndLeavesOneThatEndsAlone)
{
    const RunResult hung = launcher.Run("sleep", {"30"}, 100ms);
    EXPECT_EQ(hung.outcome, RunResult::TimedOut);
    EXPECT_NE(hung.error.find("Das Programm sleep wurde abgebrochen"), std::string::npos) << hung.error;

    const RunResult quick = launcher.Run("/bin/sh", {"-c", "exit 4"}, 60s);
    EXPECT_EQ(quick.outcome, RunResult::Exited) << quick.error;
    EXPECT_EQ(quick.exitCode, 4);
}

TEST_F(ProcessLauncherTest, ArgumentsArriveAsTheyAreWithoutAShell)
{
    const std::string awkward = "a b'c \"d\" $(id) `id` ; rm -rf x * \\n";
    const fs::path out = folder / "out";
    const RunResult result =
        launcher.Run("/bin/sh", {"-c", "printf %s \"$1\" > \"$2\"", "sh", awkward, out.string()});
    ASSERT_EQ(result.outcome, RunResult::Exited) << result.error;
    EXPECT_EQ(Read(out), awkward);
}

TEST_F(ProcessLauncherTest, ASpawnedProgramIsWatchedUntilItEnds)
{
    std::string error;
    std::unique_ptr<IWatchedProcess> process = launcher.Spawn("/bin/sh", UntilGate("3"), &error);
    ASSERT_TRUE(process) << error;
    EXPECT_TRUE(process->IsRunning());
    EXPECT_EQ(process->ExitCode(), -1);

    std::ofstream(gate()) << "";
    bool ended = false;
    for (int i = 0; i < 1000 && !ended; ++i) {
        ended = !process->IsRunning();
        if (!ended)
            std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(process->ExitCode(), 3);
    EXPECT_FALSE(process->IsRunning());

    EXPECT_FALSE(launcher.Spawn("/nicht/da/programm", {}, &error));
    EXPECT_NE(error.find("kann nicht gestartet werden"), std::string::npos) << error;
}

// A watched program whose watcher went away ends on its own time; a later call of the launcher
// collects it, so the process table does not fill with the ended children of a long session.
TEST_F(ProcessLauncherTest, AProgramNobodyWatchesAnyMoreIsCollectedAfterItsEnd)
{
    std::string error;
    std::unique_ptr<IWatchedProcess> process = launcher.Spawn("/bin/sh", UntilGate("0"), &error);
    ASSERT_TRUE(process) << error;
    // Its pid: our child whose command line names the gate, once the child has started the shell (on
    // a busy machine that may take a while after the spawn returned).
    pid_t pid = 0;
    for (int attempt = 0; attempt < 3000 && pid == 0; ++attempt) {
        for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::string cmdline = Read(entry.path() / "cmdline");
            std::istringstream stat(Read(entry.path() / "stat"));
            std::string skip;
            char state = 0;
            pid_t parent = 0;
            stat >> skip >> skip >> state >> parent; // a sh process's name has no blanks
            if (parent == ::getpid() && cmdline.find(gate().string()) != std::string::npos)
                pid = std::stoi(name);
        }
        if (pid == 0)
            std::this_thread::sleep_for(10ms);
    }
    ASSERT_NE(pid, 0);
    process.reset();
    std::ofstream(gate()) << "";

    const fs::path entry = "/proc/" + std::to_string(pid);
    bool collected = false;
    for (int i = 0; i < 1000 && !collected; ++i) {
        ASSERT_EQ(launcher.Run("/bin/true", {}).outcome, RunResult::Exited);
        collected = !fs::exists(entry);
        if (!collected)
            std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(collected);
}

TEST_F(ProcessLauncherTest, OpenAndPrintStartTheDesktopsProgramsWithOneArgumentPerValue)
{
    const std::string file = "/home/büro/Briefe/Brief an \"Müller\"; -x.odt";
    EXPECT_EQ(CLinuxProcessLauncher::OpenCommand(file), (std::vector<std::string>{"xdg-open", file}));
    EXPECT_EQ(CLinuxProcessLauncher::OpenCommand("https://example.org/a?b=c&d"),
              (std::vector<std::string>{"xdg-open", "https://example.org/a?b=c&d"}));
    EXPECT_EQ(CLinuxProcessLauncher::PrintCommand(file, ""), (std::vector<std::string>{"lp", "--", file}));
    EXPECT_EQ(CLinuxProcessLauncher::PrintCommand("-rechnung.pdf", "Büro Drucker"),
              (std::vector<std::string>{"lp", "-d", "Büro Drucker", "--", "-rechnung.pdf"}));
}

// The installation's package list puts both programs on the machine: without them a letter is written
// but never opened, a sheet never printed.
TEST_F(ProcessLauncherTest, TheProgramsThatOpenAndPrintAreInstalled)
{
    for (const std::string& program : {CLinuxProcessLauncher::OpenCommand("x").front(),
                                       CLinuxProcessLauncher::PrintCommand("x", "").front()}) {
        bool found = false;
        const char* path = std::getenv("PATH");
        std::stringstream folders(path ? path : "/usr/bin:/bin");
        for (std::string dir; !found && std::getline(folders, dir, ':');)
            found = !dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0;
        EXPECT_TRUE(found) << program << " is not installed (scripts/install-deps)";
    }
}

// The fake that tests of windows put in place: it records the command the real launcher would start
// and answers as scripted, and the scope gives the real launcher back.
TEST(RecordingProcessLauncher, RecordsWhatWouldStartAndAnswersAsScripted)
{
    IProcessLauncher& real = TheProcessLauncher();
    CRecordingProcessLauncher fake;
    {
        CProcessLauncherScope scope(fake);
        ASSERT_EQ(&TheProcessLauncher(), &fake);
        fake.Script({RunResult::Exited, 0, {}});
        fake.Script({RunResult::Failed, -1, "Kein Drucker."});
        fake.Script({RunResult::Exited, 5, {}}, 2);
        std::string error;
        EXPECT_TRUE(TheProcessLauncher().Open("/tmp/a b.html", &error));
        EXPECT_FALSE(TheProcessLauncher().Print("/tmp/a b.pdf", "", &error));
        EXPECT_EQ(error, "Kein Drucker.");
        std::unique_ptr<IWatchedProcess> scan = TheProcessLauncher().Spawn("scanner", {"-o", "x"}, &error);
        ASSERT_TRUE(scan);
        EXPECT_TRUE(scan->IsRunning());
        EXPECT_TRUE(scan->IsRunning());
        EXPECT_FALSE(scan->IsRunning());
        EXPECT_EQ(scan->ExitCode(), 5);
        EXPECT_EQ(TheProcessLauncher().Run("lpstat", {"-d"}, 2s).exitCode, 0); // unscripted: success
    }
    EXPECT_EQ(&TheProcessLauncher(), &real);

    using Kind = CRecordingProcessLauncher::Kind;
    const auto& requests = fake.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].kind, Kind::Open);
    EXPECT_EQ(requests[0].program, "xdg-open");
    EXPECT_EQ(requests[0].args, (std::vector<std::string>{"/tmp/a b.html"}));
    EXPECT_EQ(requests[1].kind, Kind::Print);
    EXPECT_EQ(requests[1].args, (std::vector<std::string>{"--", "/tmp/a b.pdf"}));
    EXPECT_EQ(requests[2].kind, Kind::Spawn);
    EXPECT_EQ(requests[2].args, (std::vector<std::string>{"-o", "x"}));
    EXPECT_EQ(requests[3].kind, Kind::Run);
    EXPECT_EQ(requests[3].timeout, 2s);
}

}  // namespace
