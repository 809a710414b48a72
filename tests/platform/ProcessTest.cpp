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
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string WaitForFile(const fs::path& path)
{
    for (int i = 0; i < 200; ++i) {
        std::error_code ec;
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
    EXPECT_EQ(own, fs::canonical("/proc/self/exe").string());
}

TEST(Process, SpawnDetachedPassesArgumentsAsTheyAreAndNoOtherDescriptors)
{
    const fs::path folder = fs::temp_directory_path() / ("kalvor-process-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path out = folder / "out";
    // A descriptor without close-on-exec, as a library might leave one.
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 3);
    const std::string script = "printf '%s|%s|' \"$1\" \"$2\" > \"$3\"; "
                               "if [ -e /proc/self/fd/" + std::to_string(leaked) + " ]; then echo offen; else echo zu; fi "
                               ">> \"$3\"; touch \"$3.fertig\"";
    std::string error;
    ASSERT_TRUE(Process::SpawnDetached("/bin/sh", {"sh", "-c", script, "sh", "a b; rm -rf x", "$(id)", out.string()},
                                       &error))
        << error;
    EXPECT_EQ(WaitForFile(out), "a b; rm -rf x|$(id)|zu\n");
    ::close(leaked);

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
    ASSERT_TRUE(below >= 3 && kept > below && above > kept);
    std::string script;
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
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    ASSERT_GE(handle, 0);
    EXPECT_TRUE(Process::WaitForProcessHandle(std::to_string(handle)));
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), pid) << "the wait ended before the process did";
    EXPECT_EQ(::fcntl(handle, F_GETFD), -1) << "the handle stays open";

    // Texts that name no process handle end the wait at once and close nothing.
    const int file = ::open("/dev/null", O_RDONLY);
    for (const std::string& text : {std::string(), std::string("abc"), std::string("-1"), std::string("3x"),
                                    std::string("99999999999"), std::string("4000"), std::to_string(file)})
        EXPECT_FALSE(Process::WaitForProcessHandle(text)) << text;
    EXPECT_NE(::fcntl(file, F_GETFD), -1);
    ::close(file);
}

}  // namespace
