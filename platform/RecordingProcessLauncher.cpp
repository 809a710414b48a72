/*
 * Turns launcher calls into logged requests with canned answers. All four calls go through Record,
 * which logs the command line and takes the oldest scripted answer. Open and Print reduce that
 * answer to true or false, Run passes its result on, and Spawn wraps it in a process that counts
 * polls.
 */
#include "platform/RecordingProcessLauncher.h"

#include "platform/LinuxProcessLauncher.h"

namespace {

class CScriptedProcess : public IWatchedProcess {
public:
    CScriptedProcess(int pollsWhileRunning, int exitCode) : m_pollsLeft(pollsWhileRunning), m_exitCode(exitCode) {}

    // Each call uses up one poll: with a count of 2 the answers are true, true, then false from
    // there on.
    bool IsRunning() override
    {
        if (m_pollsLeft == 0)
            return false;
        --m_pollsLeft;
        return true;
    }
    // Asking for the code does not advance the count, so it stays -1 until IsRunning has used up
    // the polls.
    int ExitCode() const override { return m_pollsLeft == 0 ? m_exitCode : -1; }

private:
    int m_pollsLeft;
    int m_exitCode;
};

}  // namespace

void CRecordingProcessLauncher::Script(RunResult result, int pollsWhileRunning)
{
    m_script.push_back({std::move(result), pollsWhileRunning});
}

CRecordingProcessLauncher::Answer CRecordingProcessLauncher::Record(Kind kind, const std::vector<std::string>& argv,
                                                                    Timeout timeout)
{
    // argv must hold at least the program, as front() needs an element. Logging comes before the
    // answer is chosen, so requests scripted to fail are recorded too.
    m_requests.push_back({kind, argv.front(), std::vector<std::string>(argv.begin() + 1, argv.end()), timeout});
    if (m_script.empty())
        return {RunResult{RunResult::Exited, 0, {}}, 0};
    Answer answer = std::move(m_script.front());
    m_script.pop_front();
    return answer;
}

bool CRecordingProcessLauncher::Succeeded(const Answer& answer, std::string* error)
{
    if (answer.result.outcome == RunResult::Exited && answer.result.exitCode == 0)
        return true;
    if (error)
        *error = answer.result.error.empty() ? "Der Aufruf war im Test als fehlgeschlagen vorgegeben."
                                             : answer.result.error;
    return false;
}

bool CRecordingProcessLauncher::Open(const std::string& pathOrUrl, std::string* error)
{
    return Succeeded(Record(Kind::Open, CLinuxProcessLauncher::OpenCommand(pathOrUrl)), error);
}

bool CRecordingProcessLauncher::Print(const std::string& path, const std::string& printer, std::string* error)
{
    return Succeeded(Record(Kind::Print, CLinuxProcessLauncher::PrintCommand(path, printer)), error);
}

RunResult CRecordingProcessLauncher::Run(const std::string& program, const std::vector<std::string>& args,
                                         Timeout timeout)
{
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    return Record(Kind::Run, argv, timeout).result;
}

std::unique_ptr<IWatchedProcess> CRecordingProcessLauncher::Spawn(const std::string& program,
                                                                  const std::vector<std::string>& args,
                                                                  std::string* error)
{
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    const Answer answer = Record(Kind::Spawn, argv);
    // A nonzero exit code still counts as a start here, unlike in Open and Print; the caller
    // learns it from ExitCode.
    if (answer.result.outcome != RunResult::Exited) {
        // Called only to fill error; its result is false here.
        Succeeded(answer, error);
        return nullptr;
    }
    return std::make_unique<CScriptedProcess>(answer.pollsWhileRunning, answer.result.exitCode);
}
