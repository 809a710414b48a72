// The time from the start of the program to its login dialog on the screen, on the database of a first
// run (kalvor-firstrun) in a private data home, under Qt's offscreen platform. The program run is
// kalvor-bench: Kalvor with the event filter of start_program/LoginStamp.cpp, which writes
// "login-shown <ms since its process started>" to stderr when KALVOR_BENCH_STAMP=1 asks, and cancels the
// dialog, which ends it. Measured here from just before the spawn to that line; the median of the runs
// after one warm-up run counts.
//
// Prints every run and "seconds start_to_login <s>" (the goal is under 0.5).
//
// Then the time from the login dialog's OK to the main window shown: the administrator gets a known
// password and no pending change, and with KALVOR_BENCH_STAMP=2 the program logs him in by itself and
// writes "main-shown <ms since OK>", then closes its main window. The median of its own counts is
// "seconds login_to_main <s>".
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dblib/PasswordHash.h"
#include "tests/fixtures/TestDatabase.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 10;

[[noreturn]] void Die(const std::string& what)
{
    std::fprintf(stderr, "start_to_login: %s\n", what.c_str());
    std::exit(1);
}

// The program's folder of the build: KALVOR_BUILD when set, else ../kalvor beside this benchmark.
fs::path ProgramFolder()
{
    if (const char* build = std::getenv("KALVOR_BUILD"))
        return fs::path(build) / "kalvor";
    return fs::canonical("/proc/self/exe").parent_path().parent_path() / "kalvor";
}

struct Run {
    double seconds = -1;  // spawn to the stamp's line, seen from here
    long long ownMs = -1; // what the program counted from its process start
};

// Runs the program with the environment; its stdout goes nowhere, its stderr comes back through a pipe.
// stamp: the line to wait for ("login-shown ", "main-shown "), or nullptr for none.
Run Start(const fs::path& program, const std::vector<std::string>& arguments, const std::vector<std::string>& env,
          const char* stamp, std::string* output = nullptr)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        Die("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output)
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);

    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        Die("cannot start " + program.string());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);

    Run run;
    std::string text;
    char buffer[4096];
    ssize_t got;
    // A start that waits for an answer nobody gives (a refused password's message box, say) would hang the
    // whole bench run: after a minute without end it is stopped and reported.
    const auto deadline = start + std::chrono::seconds(60);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd readable{pipeFds[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            Die(program.filename().string() + " did not end within a minute: " + text);
        }
        if ((got = read(pipeFds[0], buffer, sizeof buffer)) <= 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
        const auto at = stamp ? text.find(stamp) : std::string::npos;
        if (run.seconds < 0 && at != std::string::npos && text.find('\n', at) != std::string::npos) {
            run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            run.ownMs = std::atoll(text.c_str() + at + std::strlen(stamp));
        }
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (output)
        *output = text;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Die(program.filename().string() + " failed: " + text);
    if (stamp && run.seconds < 0)
        Die(std::string("no \"") + stamp + "\" line: " + text);
    return run;
}

}  // namespace

int main()
{
    const fs::path programs = ProgramFolder();
    const fs::path kalvor = programs / "kalvor-bench";
    const fs::path firstRun = programs.parent_path() / "setup" / "kalvor-firstrun";
    if (!fs::exists(kalvor) || !fs::exists(firstRun))
        Die("build the targets kalvor-bench and kalvor-firstrun first (" + programs.parent_path().string() + ")");

    const char* tmpRoot = std::getenv("KALVOR_TEST_TMP");
    const fs::path work = fs::path(tmpRoot ? tmpRoot : "/tmp") / ("start_to_login_" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "data");
    fs::create_directories(work / "runtime");
    fs::create_directories(work / "tmp");
    fs::permissions(work / "runtime", fs::perms::owner_all);

    std::vector<std::string> env = {"XDG_DATA_HOME=" + (work / "data").string(),
                                    "XDG_RUNTIME_DIR=" + (work / "runtime").string(),
                                    "TMPDIR=" + (work / "tmp").string(),
                                    "HOME=" + work.string(),
                                    "PATH=/usr/bin:/bin",
                                    "QT_QPA_PLATFORM=offscreen",
                                    "KALVOR_BENCH_STAMP=1",
                                    "KALVOR_SERVER_PORT=0"};
    std::string variables;
    Start(firstRun, {"--env"}, env, nullptr, &variables);
    // The one-time password goes nowhere: this database is thrown away.
    Start(firstRun, {"--sources", (programs.parent_path() / "setup" / "SourceFiles").string()}, env, nullptr);
    size_t from = 0;
    while (from < variables.size()) {
        const size_t end = variables.find('\n', from);
        const std::string line = variables.substr(from, end == std::string::npos ? std::string::npos : end - from);
        if (line.find('=') != std::string::npos)
            env.push_back(line);
        if (end == std::string::npos)
            break;
        from = end + 1;
    }

    Start(kalvor, {}, env, "login-shown "); // warm-up: libraries and fonts into the page cache
    std::vector<double> seconds;
    for (int i = 0; i < kRuns; ++i) {
        const Run run = Start(kalvor, {}, env, "login-shown ");
        std::printf("run %d: %.3f s (program's own count %lld ms)\n", i + 1, run.seconds, run.ownMs);
        seconds.push_back(run.seconds);
    }
    std::sort(seconds.begin(), seconds.end());
    const double median = (seconds[kRuns / 2 - 1] + seconds[kRuns / 2]) / 2;
    std::printf("seconds start_to_login %.3f\n", median);

    // The administrator with a known password and no pending change, written past the program.
    const std::string password = "BenchLogin42";
    kvtest::TestDatabase database;
    database.dsn = "KALVOR_BENCH_LOGIN";
    database.user = "admin";
    database.file = (work / "data" / "kalvor" / "Kalvor.db").string();
    kvtest::RegisterDataSource(database.dsn, {{"Driver", "SQLite3"}, {"Database", database.file}, {"Timeout", "5000"}});
    {
        kvtest::RawConnection raw;
        const std::string hash = HashUserPassword(password);
        if (hash.empty() || !raw.Open(database) ||
            !raw.Exec("UPDATE Sys_Users SET Password = '" + hash + "', MustChangePassword = 0"))
            Die("cannot set the administrator's password: " + raw.LastError());
    }
    for (std::string& e : env)
        if (e == "KALVOR_BENCH_STAMP=1")
            e = "KALVOR_BENCH_STAMP=2";
    env.push_back("KALVOR_BENCH_PASSWORD=" + password);

    Start(kalvor, {}, env, "main-shown "); // warm-up
    std::vector<double> toMain;
    for (int i = 0; i < kRuns; ++i) {
        const Run run = Start(kalvor, {}, env, "main-shown ");
        std::printf("run %d: login to main %lld ms\n", i + 1, run.ownMs);
        toMain.push_back(run.ownMs / 1000.0);
    }
    std::sort(toMain.begin(), toMain.end());
    std::printf("seconds login_to_main %.3f\n", (toMain[kRuns / 2 - 1] + toMain[kRuns / 2]) / 2);
    fs::remove_all(kvtest::TestFolder());
    fs::remove_all(work);
    return 0;
}
