// Starting a program of its own: the arguments arrive as given, no shell interprets them, and none of
// this process's descriptors beyond 0, 1 and 2 live on in the new one.
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string WaitForFile(const fs::path& path)
{
    for (int i = 0; i < 200; ++i) {
        std::error_code ec;
        // With the error_code a failed lookup counts as not there yet and does not throw.
        if (fs::exists(path.string() + ".fertig", ec)) {
            std::ifstream in(path);
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return "<none>";
}

TEST(Process, OwnExecutableIsTheRunningProgram)
{
    const std::string own = Process::OwnExecutablePath();
    ASSERT_FALSE(own.empty());
    // /proc/self/exe is a link the kernel keeps to the running binary; canonical resolves it to
    // the real path.
    EXPECT_EQ(own, fs::canonical("/proc/self/exe").string());
}

TEST(Process, SpawnDetachedPassesArgumentsAsTheyAreAndNoOtherDescriptors)
{
    const fs::path folder = fs::temp_directory_path() / ("kalvor-process-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path out = folder / "out";
    // A descriptor without close-on-exec, as a library might leave one.
    const int leaked = ::open("/dev/null", O_RDONLY);
    // 0, 1 and 2 stay open in the new program, so the check below means something only for a
    // higher number.
    ASSERT_GE(leaked, 3);
    // The shell looks up the descriptor's number in its own /proc/self/fd and appends "offen" if
    // it is there, "zu" if not. The marker comes after both writes.
    const std::string script = "printf '%s|%s|' \"$1\" \"$2\" > \"$3\"; "
                               "if [ -e /proc/self/fd/" + std::to_string(leaked) + " ]; then echo offen; else echo zu; fi "
                               ">> \"$3\"; touch \"$3.fertig\"";
    std::string error;
    // The list starts with argv[0]. The second "sh" becomes the script's $0, so the two awkward
    // texts land in $1 and $2 and the output path in $3.
    ASSERT_TRUE(Process::SpawnDetached("/bin/sh", {"sh", "-c", script, "sh", "a b; rm -rf x", "$(id)", out.string()},
                                       &error))
        << error;
    EXPECT_EQ(WaitForFile(out), "a b; rm -rf x|$(id)|zu\n");
    ::close(leaked);

    // The caller learns of a program that cannot be started from the return value and the error
    // text, though nobody waits for a detached one.
    EXPECT_FALSE(Process::SpawnDetached((folder / "fehlt").string(), {"fehlt"}, &error));
    EXPECT_NE(error.find("kann nicht gestartet werden"), std::string::npos) << error;
    fs::remove_all(folder);
}

TEST(Process, SpawnDetachedKeepsOnlyTheListedDescriptorsUnderTheirNumbers)
{
    const fs::path folder = fs::temp_directory_path() / ("kalvor-process-keep-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path out = folder / "out";
    // Three descriptors without close-on-exec; only the middle one is handed on.
    const int below = ::open("/dev/null", O_RDONLY);
    const int kept = ::open("/dev/null", O_RDONLY);
    const int above = ::open("/dev/null", O_RDONLY);
    // open hands out the lowest free number, so the three rise in order. The kept one needs a
    // closed neighbour on each side to show that descriptors both below and above it are dropped.
    ASSERT_TRUE(below >= 3 && kept > below && above > kept);
    std::string script;
    // Each descriptor adds one letter, o for open and z for closed, so "zoz" means that only the
    // middle one survived, under the number it has here.
    for (int fd : {below, kept, above})
        script += "if [ -e /proc/self/fd/" + std::to_string(fd) + " ]; then printf o; else printf z; fi >> \"$1\"; ";
    script += "touch \"$1.fertig\"";
    std::string error;
    ASSERT_TRUE(Process::SpawnDetached("/bin/sh", {"sh", "-c", script, "sh", out.string()}, &error, {kept})) << error;
    EXPECT_EQ(WaitForFile(out), "zoz");
    for (int fd : {below, kept, above})
        ::close(fd);
    fs::remove_all(folder);
}

TEST(Process, AProcessHandleIsWaitedOnAndClosedAndNothingElseIs)
{
    const int own = Process::OpenOwnProcessHandle();
    ASSERT_GE(own, 3);
    EXPECT_EQ(::fcntl(own, F_GETFD) & FD_CLOEXEC, 0) << "a child must be able to inherit it";
    ::close(own);

    pid_t pid = 0;
    std::string error;
    ASSERT_TRUE(Process::SpawnChild("sleep", {"sleep", "0.2"}, &pid, &error)) << error;
    // A pidfd becomes readable when its process ends, which lets it be waited on without
    // collecting the child.
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    ASSERT_GE(handle, 0);
    EXPECT_TRUE(Process::WaitForProcessHandle(std::to_string(handle)));
    int status = 0;
    // WNOHANG returns 0 while the child still runs and its pid once it has ended. Getting the pid
    // shows that the wait lasted to the end and left the exit status for this call, which also
    // removes the zombie.
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), pid) << "the wait ended before the process did";
    EXPECT_EQ(::fcntl(handle, F_GETFD), -1) << "the handle stays open";

    // Texts that name no process handle end the wait at once and close nothing.
    const int file = ::open("/dev/null", O_RDONLY);
    // In turn: empty, no digits, negative, digits with a trailing letter, too large for an int, a
    // number not expected to be open, and an open descriptor that is no process. The last must
    // survive the refusal, which the fcntl below checks.
    for (const std::string& text : {std::string(), std::string("abc"), std::string("-1"), std::string("3x"),
                                    std::string("99999999999"), std::string("4000"), std::to_string(file)})
        EXPECT_FALSE(Process::WaitForProcessHandle(text)) << text;
    EXPECT_NE(::fcntl(file, F_GETFD), -1);
    ::close(file);
}

}  // namespace

namespace {

using namespace std::chrono_literals;

// What a program writes to its standard output and error comes back with its exit code; the arguments
// arrive unchanged; a program that hangs is ended at the limit.
TEST(Process, RunAndWaitReturnsTheExitCodeAndWhatTheProgramWrote)
{
    struct Case {
        std::vector<std::string> argv;
        RunResult::Outcome outcome;
        int exitCode;
        std::string output;
    };
    const std::string awkward = "a b; \"c\" $(rm -rf x) 'd'";
    // The first case writes to both streams and expects one text in the order of writing. The
    // second finds printf by its bare name and would come back altered if a shell read the
    // argument.
    const Case cases[] = {
        {{"/bin/sh", "-c", "printf 'eins\\n'; printf 'zwei\\n' >&2; exit 3"}, RunResult::Exited, 3, "eins\nzwei\n"},
        {{"printf", "%s", awkward}, RunResult::Exited, 0, awkward},
        {{"/nicht/da/programm"}, RunResult::Failed, -1, ""},
    };
    for (const Case& c : cases) {
        const RunResult result = Process::RunAndWait(c.argv, 20s);
        EXPECT_EQ(result.outcome, c.outcome) << c.argv.back() << ": " << result.error;
        EXPECT_EQ(result.exitCode, c.exitCode) << c.argv.back();
        EXPECT_EQ(result.output, c.output) << c.argv.back();
    }

    // More than a pipe holds while nobody reads: the program does not stall on a full pipe.
    const RunResult big = Process::RunAndWait({"/bin/sh", "-c", "yes abcd | head -c 200000"}, 20s);
    // The exit code of a pipeline is that of its last command, so head decides it and the broken
    // pipe that ends yes does not count.
    EXPECT_EQ(big.exitCode, 0) << big.error;
    EXPECT_EQ(big.output.size(), 200000u);
    EXPECT_EQ(big.output.substr(0, 10), "abcd\nabcd\n");

    const auto started = std::chrono::steady_clock::now();
    const RunResult hung = Process::RunAndWait({"sleep", "30"}, 200ms);
    EXPECT_EQ(hung.outcome, RunResult::TimedOut);
    // Ten seconds lies far above the 200 ms limit, leaving room for a busy machine, and far below
    // the 30 s the program would take by itself.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

// A program that leaves a background child behind ends when it ends, though the child still holds its
// output open.
TEST(Process, RunAndWaitEndsWithTheProgramNotWithItsBackgroundChildren)
{
    const auto started = std::chrono::steady_clock::now();
    // The background sleep inherits the output pipe, so waiting for end of file would take 20 s.
    // No time limit is passed, so only the end of the shell can bring the call back within the 10
    // s checked below.
    const RunResult result = Process::RunAndWait({"/bin/sh", "-c", "sleep 20 & echo fertig"});
    EXPECT_EQ(result.outcome, RunResult::Exited) << result.error;
    EXPECT_EQ(result.output, "fertig\n");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

TEST(Process, StartReturnsAtOnceAndTheHandleSeesTheEnd)
{
    std::string error;
    // The short sleep keeps the child alive long enough for the checks that follow to see it
    // running, with -1 as its exit code until then.
    std::unique_ptr<IWatchedProcess> child = Process::Start({"/bin/sh", "-c", "sleep 0.2; exit 6"}, &error);
    ASSERT_TRUE(child) << error;
    EXPECT_TRUE(child->IsRunning());
    EXPECT_EQ(child->ExitCode(), -1);
    // The deadline turns a child whose end is never noticed into a failed check instead of an
    // endless loop.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (child->IsRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(child->IsRunning());
    EXPECT_EQ(child->ExitCode(), 6);

    EXPECT_FALSE(Process::Start({"/nicht/da/programm"}, &error));
    EXPECT_NE(error.find("Die Datei wurde nicht gefunden."), std::string::npos) << error;
}

}  // namespace
