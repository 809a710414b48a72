/*
 * Builds an argument vector for each request and hands it to Process, which either runs the
 * program to its end within a time limit (Run, and Print through it) or starts it and returns a
 * handle (Spawn, and Open for its own watching). Open and Print turn a bad end of the program into
 * a German reason, while Run and Spawn pass on what Process reports. The code here keeps nothing
 * between calls, so they need no order.
 */
#include "platform/LinuxProcessLauncher.h"

#include "platform/Process.h"

#include <thread>

namespace {

// The program's name and args as one argument vector.
std::vector<std::string> Command(const std::string& program, const std::vector<std::string>& args)
{
    // Each argument stays an element of its own, so blanks and quotes in a file name need no
    // escaping.
    std::vector<std::string> argv;
    argv.reserve(args.size() + 1);
    argv.push_back(program);
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

std::string OpenFailure(int exitCode)
{
    // A code without a sentence of its own, such as 1, is shown as its number.
    switch (exitCode) {
    case 2:
        return "Die Datei wurde nicht gefunden.";
    case 3:
        return "Es ist kein Programm eingerichtet, das sie öffnen kann.";
    case 4:
        return "Das Programm, das sie öffnen sollte, hat einen Fehler gemeldet.";
    default:
        return "xdg-open endete mit dem Code " + std::to_string(exitCode) + ".";
    }
}

}  // namespace

std::vector<std::string> CLinuxProcessLauncher::OpenCommand(const std::string& pathOrUrl)
{
    return {"xdg-open", pathOrUrl};
}

std::vector<std::string> CLinuxProcessLauncher::PrintCommand(const std::string& path, const std::string& printer)
{
    std::vector<std::string> argv = {"lp"};
    // Without a printer "-d" is left out and CUPS chooses its default: "a.pdf" alone gives lp --
    // a.pdf.
    if (!printer.empty()) {
        argv.push_back("-d");
        argv.push_back(printer);
    }
    // After "--" a file name that begins with a dash is still a file name.
    argv.push_back("--");
    argv.push_back(path);
    return argv;
}

bool CLinuxProcessLauncher::Open(const std::string& pathOrUrl, std::string* error)
{
    std::string reason;
    // No handle means that the program did not even start; reason then says why.
    std::unique_ptr<IWatchedProcess> opener = Process::Start(OpenCommand(pathOrUrl), &reason);
    if (!opener) {
        if (error)
            *error = pathOrUrl + " kann nicht geöffnet werden. " + reason;
        return false;
    }
    // The steady clock keeps the wait at its length when the system time is set meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + kOpenAnswerTime;
    while (opener->IsRunning()) {
        // Still running at the deadline: it shows the file itself; dropping the handle lets it go on.
        if (std::chrono::steady_clock::now() >= deadline)
            return true;
        // Short naps, about 300 at most in the three seconds, keep the wait from using up a
        // processor while a quick answer is still noticed at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The exit code is asked for only after IsRunning has returned false.
    if (opener->ExitCode() == 0)
        return true;
    // A negative code stands for an end without an exit code of its own, so OpenFailure is not
    // asked about it.
    if (error)
        *error = pathOrUrl + " kann nicht geöffnet werden: " +
                 (opener->ExitCode() < 0 ? std::string("xdg-open wurde nicht regulär beendet.")
                                         : OpenFailure(opener->ExitCode()));
    return false;
}

bool CLinuxProcessLauncher::Print(const std::string& path, const std::string& printer, std::string* error)
{
    const std::vector<std::string> argv = PrintCommand(path, printer);
    // The program and its arguments are split here because Run joins them again through Command.
    const RunResult result = Run(argv[0], std::vector<std::string>(argv.begin() + 1, argv.end()), kPrintTimeout);
    if (result.outcome == RunResult::Exited && result.exitCode == 0)
        return true;
    if (error) {
        *error = "Die Datei " + path + " kann nicht gedruckt werden. ";
        *error += result.outcome == RunResult::Exited
                      ? "Das Drucksystem hat den Auftrag nicht angenommen (lp endete mit dem Code " +
                            std::to_string(result.exitCode) + ")."
                      : result.error;
        // lp says why in its own words (no printer, a file it cannot print).
        std::string said = result.output;
        // Trimmed first, so that output of nothing but line ends and blanks adds no empty line to
        // the message.
        while (!said.empty() && (said.back() == '\n' || said.back() == ' '))
            said.pop_back();
        if (!said.empty())
            *error += "\n" + said;
    }
    return false;
}

RunResult CLinuxProcessLauncher::Run(const std::string& program, const std::vector<std::string>& args,
                                     Timeout timeout)
{
    return Process::RunAndWait(Command(program, args), timeout);
}

std::unique_ptr<IWatchedProcess> CLinuxProcessLauncher::Spawn(const std::string& program,
                                                              const std::vector<std::string>& args,
                                                              std::string* error)
{
    return Process::Start(Command(program, args), error);
}
