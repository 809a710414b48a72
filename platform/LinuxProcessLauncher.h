#pragma once
// CLinuxProcessLauncher: the process launcher of a Linux desktop. Files and URLs open through
// xdg-open, files print through CUPS's lp, and every program starts through posix_spawn with an
// argument vector. Children that nobody waits for any more are collected on later calls, so none stays
// behind as a zombie for the rest of the session.

#include "platform/ProcessLauncher.h"

class CLinuxProcessLauncher : public IProcessLauncher {
public:
    // How long Open waits for the desktop's answer. xdg-open usually hands the file over and ends at
    // once; without a desktop service it runs the viewer itself and ends only with it, and the
    // window must not wait for that.
    static constexpr Timeout kOpenAnswerTime{std::chrono::seconds(3)};
    // How long Print waits for the print system to accept the job.
    static constexpr Timeout kPrintTimeout{std::chrono::seconds(30)};

    // The command lines Open and Print start: the program (looked up in PATH) and its arguments.
    static std::vector<std::string> OpenCommand(const std::string& pathOrUrl);
    static std::vector<std::string> PrintCommand(const std::string& path, const std::string& printer);

    bool Open(const std::string& pathOrUrl, std::string* error) override;
    bool Print(const std::string& path, const std::string& printer, std::string* error) override;
    RunResult Run(const std::string& program, const std::vector<std::string>& args,
                  Timeout timeout = kNoTimeout) override;
    std::unique_ptr<IWatchedProcess> Spawn(const std::string& program, const std::vector<std::string>& args,
                                           std::string* error) override;
};
