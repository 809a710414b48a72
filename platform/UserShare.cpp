/*
 * Creates and removes network shares by running the file server's command-line tool and turning
 * its outcome into true or a German reason. Add and Delete only build the argument list; Run
 * checks for the tool, waits for it and words the failure.
 */
#include "platform/UserShare.h"

#include "platform/Process.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <vector>

namespace UserShare {

namespace {

// error may be null, and is left untouched on success.
bool Run(const std::vector<std::string>& argv, std::string* error)
{
    if (!IsAvailable()) {
        if (error)
            *error = "Der Dateiserver ist nicht installiert: das Programm \"" + std::string(kTool) + "\" fehlt.";
        return false;
    }
    const RunResult result = Process::RunAndWait(argv);
    if (result.outcome == RunResult::Exited && result.exitCode == 0)
        return true;
    if (error) {
        // Without a normal exit there is no exit code to report, so the runner's own reason is
        // passed on.
        if (result.outcome != RunResult::Exited)
            *error = result.error;
        else
            *error = "\"" + std::string(kTool) + "\" endete mit dem Code " + std::to_string(result.exitCode) +
                     (result.output.empty() ? std::string(".") : ": " + result.output);
    }
    return false;
}

}  // namespace

bool IsAvailable()
{
    // An unset PATH reads as an empty one: the loop finds no folder and the answer is false.
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (folder.empty())
            continue; // an empty entry would mean the current folder, which is nobody's tool folder
        const std::string candidate = folder + "/" + kTool;
        if (::access(candidate.c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

// The tool reads these arguments by position, so an empty remark must still be passed.
bool Add(const std::string& name, const std::string& folder, const std::string& remark, const std::string& group,
         std::string* error)
{
    // The access list names the group alone: whoever is not listed gets no access at all.
    return Run({kTool, "usershare", "add", name, folder, remark, group + ":F", "guest_ok=n"}, error);
}

bool Delete(const std::string& name, std::string* error)
{
    return Run({kTool, "usershare", "delete", name}, error);
}

}  // namespace UserShare
