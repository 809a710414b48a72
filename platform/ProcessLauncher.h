#pragma once
// IProcessLauncher: how the windows of Kalvor and Zelvar open files, print them and run other programs.
// They call TheProcessLauncher(); tests put a CRecordingProcessLauncher in its place and read what would
// have been started. Mail, calendar and letter merging reach the outside world through siblings of
// this interface of their own.
//
// It is not the only way: Setup, Ostrel, lodrin and Kalvor's restart call platform/Process.h directly
// (RunAndWait, SpawnDetached, the own executable's path): what they start (the package tools, the
// remover's copy of itself, the program again) is no file a window opens but their own work.
//
// Every program is started with an argument list, never through a shell: a file name with blanks,
// quotes or semicolons stays one argument and cannot change what runs. Every failure comes back as a
// German reason the caller can show as it is.

#include "platform/Process.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class IProcessLauncher {
public:
    using Timeout = std::chrono::milliseconds;
    static constexpr Timeout kNoTimeout{0};

    virtual ~IProcessLauncher() = default;

    // Opens a file or URL with the program the desktop chose for its kind. True when it was handed
    // over; false with the reason in error, which names the file or URL.
    virtual bool Open(const std::string& pathOrUrl, std::string* error) = 0;
    // Sends a file to a printer: the named one, or the system's default printer for an empty name.
    // True when the print job was accepted; false with the reason in error.
    virtual bool Print(const std::string& path, const std::string& printer, std::string* error) = 0;
    // Runs program with args (without the program's own name) and waits for its end; with a timeout
    // other than kNoTimeout, a program still running after it is killed.
    virtual RunResult Run(const std::string& program, const std::vector<std::string>& args,
                          Timeout timeout = kNoTimeout) = 0;
    // Starts program with args and returns at once; the caller polls the result for its end. Null
    // with the reason in error when it did not start.
    virtual std::unique_ptr<IWatchedProcess> Spawn(const std::string& program,
                                                   const std::vector<std::string>& args,
                                                   std::string* error) = 0;
};

// The process-wide launcher: the one SetProcessLauncher put in place, else the real one of this system.
IProcessLauncher& TheProcessLauncher();

// Puts launcher in place of the process-wide one (null: the real one again); returns the one before.
// The caller keeps launcher alive while it is in place.
IProcessLauncher* SetProcessLauncher(IProcessLauncher* launcher);

// Puts a launcher in place for the lifetime of the object and the one before back afterwards.
class CProcessLauncherScope {
public:
    explicit CProcessLauncherScope(IProcessLauncher& launcher) : m_previous(SetProcessLauncher(&launcher)) {}
    ~CProcessLauncherScope() { SetProcessLauncher(m_previous); }
    CProcessLauncherScope(const CProcessLauncherScope&) = delete;
    CProcessLauncherScope& operator=(const CProcessLauncherScope&) = delete;

private:
    IProcessLauncher* m_previous;
};
