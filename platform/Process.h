#pragma once
// Starting a program as a process of its own: the stand-in for starting a program by name and
// forgetting it, and the spawn underneath the process launcher (platform/ProcessLauncher.h). Nothing
// goes through a shell, so no text of the arguments can change what runs.

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

// How a program that was waited for ended.
struct RunResult {
    enum Outcome {
        Exited,   // it ended by itself; exitCode holds its code
        TimedOut, // it ran past the time limit and was killed
        Failed    // it did not start, or a signal ended it
    };
    Outcome outcome = Failed;
    int exitCode = -1;
    std::string error;  // the German reason when the outcome is not Exited
    std::string output{}; // what it wrote to its standard output and error, in the order written
};

// A started program whose end its starter watches from a timer.
class IWatchedProcess {
public:
    virtual ~IWatchedProcess() = default;
    // True while the program runs; asks without waiting. Dropping the object does not end the program:
    // its end is collected by a later start or run.
    virtual bool IsRunning() = 0;
    // Its exit code once IsRunning has said false; -1 before that and when a signal ended it.
    virtual int ExitCode() const = 0;
};

namespace Process {

// The running program's executable as the kernel knows it; starting this path starts the very file
// this process runs, whatever the current folder or the PATH say.
inline constexpr const char* kOwnExecutable = "/proc/self/exe";

// The full path of the running program's executable; empty when it cannot be read.
std::string OwnExecutablePath();

// Starts the program at path with argv (argv[0] is the name the program sees) in a session of its
// own, and does not wait for it. It gets this process's environment and its standard descriptors 0, 1
// and 2, nothing else: a listening socket, a database connection or a lock file of this process must
// not live on in it. The descriptors in keep are the exception: they stay open in it under their own
// numbers (the caller clears their close-on-exec flag), so that it can be handed a process handle. True
// when it was started; false with a German reason in error.
bool SpawnDetached(const std::string& path, const std::vector<std::string>& argv, std::string* error,
                   const std::vector<int>& keep = {});

// Starts program as a child of this process that the caller must wait for (waitpid). A program name
// without a slash is looked up in PATH, as a command line would; with a slash it is taken as it is.
// Environment and descriptors as for SpawnDetached. The pid on success; false with a German reason.
bool SpawnChild(const std::string& program, const std::vector<std::string>& argv, pid_t* pid,
                std::string* error);

// Starts argv[0] with argv as a child of this process (the name looked up as for SpawnChild) and
// returns at once; the handle tells whether it still runs. Environment and descriptors as for
// SpawnDetached. Null with a German reason in error when it did not start.
std::unique_ptr<IWatchedProcess> Start(const std::vector<std::string>& argv, std::string* error);

// Runs argv[0] with argv as Start does and waits for its end, with what it wrote to its standard output
// and error in the result. With a timeout above zero a program still running after it is killed.
RunResult RunAndWait(const std::vector<std::string>& argv,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(0));

// A process handle that a child can inherit: a pidfd of this very process, left open across exec (its
// close-on-exec flag cleared), so that a program started with it in SpawnDetached's keep list can wait
// for this one to end. -1 when the kernel gives none.
int OpenOwnProcessHandle();

// Waits without a time limit until the process behind the handle has ended, then closes the handle.
// The text is a descriptor number as it arrives on a command line: when it is no whole number or names
// no open pidfd, nothing is waited for, nothing closed, and the answer is false at once.
bool WaitForProcessHandle(const std::string& text);

}  // namespace Process
