#pragma once
// CRecordingProcessLauncher: a process launcher for tests that starts nothing. It records every
// request with the program and arguments the real launcher would start, and answers with the results
// a test scripted, in order; without a script every request succeeds (exit code 0, a spawned program
// that has already ended).
//
//     CRecordingProcessLauncher launcher;
//     CProcessLauncherScope scope(launcher);
//     launcher.Script({RunResult::Failed, -1, "kaputt"});   // the next request fails
//     ... the window opens its file ...
//     EXPECT_EQ(launcher.Requests()[0].kind, CRecordingProcessLauncher::Kind::Open);

#include "platform/ProcessLauncher.h"

#include <deque>

class CRecordingProcessLauncher : public IProcessLauncher {
public:
    enum class Kind { Open, Print, Run, Spawn };
    struct Request {
        Kind kind;
        std::string program;           // for Open and Print the program the real launcher starts
        std::vector<std::string> args; // its arguments, without its own name
        Timeout timeout = kNoTimeout;  // Run's limit
    };

    // The answer to the next request not yet answered. Open and Print succeed on an exit code of 0
    // and fail otherwise, with result.error as their reason (or a fixed one when it is empty). A
    // spawned program answers IsRunning with true pollsWhileRunning times and then ends with the
    // result's exit code; a result that is not Exited makes Spawn fail. Run answers with the result
    // itself, its output included.
    void Script(RunResult result, int pollsWhileRunning = 0);

    const std::vector<Request>& Requests() const { return m_requests; }
    void Clear() { m_requests.clear(); }

    bool Open(const std::string& pathOrUrl, std::string* error) override;
    bool Print(const std::string& path, const std::string& printer, std::string* error) override;
    RunResult Run(const std::string& program, const std::vector<std::string>& args,
                  Timeout timeout = kNoTimeout) override;
    std::unique_ptr<IWatchedProcess> Spawn(const std::string& program, const std::vector<std::string>& args,
                                           std::string* error) override;

private:
    struct Answer {
        RunResult result;
        int pollsWhileRunning = 0;
    };

    Answer Record(Kind kind, const std::vector<std::string>& argv, Timeout timeout = kNoTimeout);
    static bool Succeeded(const Answer& answer, std::string* error);

    std::vector<Request> m_requests;
    std::deque<Answer> m_script;
};
