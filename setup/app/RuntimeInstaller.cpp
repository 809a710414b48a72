/*
 * Brings the Debian packages named by the files in the sources' Runtime folders up to at least the
 * versions those files hold. Install picks the parts by their bits and gives each to InstallPart,
 * which lists the folder, lets SelectNewerFiles cut the list down and passes the rest to apt-get.
 * The request carries the state between these steps: nParts names the part at work, and files is
 * filled, reduced and then read. Failures leave an errno value in m_nLastError.
 */
#include "setup/app/RuntimeInstaller.h"

#include "setup/app/SetupHelpers.h"
#include "setup/app/SetupLog.h"

#include "platform/Process.h"

#include <cctype>
#include <cerrno>
#include <fstream>
#include <string>

namespace {

// Debian's rule for package names: lower-case letters, digits and "+-.", at least two, beginning with a
// letter or digit. Anything else in the sources' folder (a stray file, a name that reads as an option)
// never reaches the package manager.
bool IsPackageName(const std::string& name)
{
    // The size is tested first, so name[0] is read only when it exists. The casts are needed
    // because the cctype functions are undefined for the negative values a plain char can hold.
    if (name.size() < 2 || !(std::islower(static_cast<unsigned char>(name[0])) ||
                             std::isdigit(static_cast<unsigned char>(name[0]))))
        return false;
    for (const char c : name)
        if (!(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '+' ||
              c == '-' || c == '.'))
            return false;
    return true;
}

// The version a source file holds: its first line without surrounding blanks. Empty with error set when
// the file cannot be read or holds none.
std::string SourceVersion(const std::string& path, int& error)
{
    std::ifstream in(path);
    if (!in) {
        // A stream need not set errno when opening fails; ENOENT fills in, so a failure never
        // leaves error at 0.
        error = errno != 0 ? errno : ENOENT;
        return {};
    }
    std::string line;
    std::getline(in, line);
    // The carriage return counts as a blank, so a first line "1.2-3 \r" gives "1.2-3".
    const auto first = line.find_first_not_of(" \t\r");
    const auto last = line.find_last_not_of(" \t\r");
    if (first == std::string::npos) {
        error = EINVAL;
        return {};
    }
    return line.substr(first, last - first + 1);
}

}  // namespace

CRuntimeInstaller::CRuntimeInstaller(CInstallStatus* status) : m_pStatus(status) {}

CString CRuntimeInstaller::PartFolder(const CString& sourceFolder, int part)
{
    // A part is one single bit: 3, meaning both parts, has no folder, and InstallPart turns the
    // empty result into EINVAL.
    if (part != 1 && part != 2)
        return CString();
    std::string folder = sourceFolder.Str();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return CString((folder + "/Runtime/" + std::to_string(part)).c_str());
}

bool CRuntimeInstaller::IsOlderVersion(const CString& installed, const CString& wanted, bool& ok)
{
    // Exit code 0 means older, 1 means not older. Anything else clears ok, so a false result alone
    // does not prove that the installed version is new enough.
    const RunResult result = Process::RunAndWait({"dpkg", "--compare-versions", installed.Str(), "lt", wanted.Str()});
    ok = result.outcome == RunResult::Exited && (result.exitCode == 0 || result.exitCode == 1);
    return ok && result.exitCode == 0;
}

bool CRuntimeInstaller::Install(RuntimeInstallRequest* request)
{
    if (!m_pStatus || !request) {
        m_nLastError = EINVAL;
        return false;
    }
    m_nLastError = 0;
    const int parts = request->nParts;
    for (const int part : {1, 2}) {
        // With nParts 3 both bits match; with 2 the loop skips part 1.
        if (!(parts & part))
            continue;
        // InstallPart and SelectNewerFiles build the folder from nParts, so it must hold a single
        // bit during the call; both ways out put the caller's value back.
        request->nParts = part;
        if (!InstallPart(request)) {
            request->nParts = parts;
            return false;
        }
    }
    request->nParts = parts;
    return true;
}

bool CRuntimeInstaller::InstallPart(RuntimeInstallRequest* request)
{
    const CString source = PartFolder(request->strSourceFolder, request->nParts);
    if (source.IsEmpty()) {
        m_nLastError = EINVAL;
        return false;
    }

    m_pStatus->Report(CInstallStatus::ListFolder, 1, source, 0);
    // Cleared so that an older error is not reported as the reason of a failed listing.
    errno = 0;
    if (!ListFolderFiles(source, request->files)) {
        m_nLastError = errno != 0 ? errno : ENOENT;
        m_pStatus->Report(CInstallStatus::Failed, 1, source, m_nLastError);
        return false;
    }

    m_pStatus->Report(CInstallStatus::CheckFiles, 2, CString(), 0);
    CString failingPath;
    if (!SelectNewerFiles(request, failingPath)) {
        m_pStatus->Report(CInstallStatus::Failed, 2, failingPath, m_nLastError);
        return false;
    }
    if (request->files.empty())
        return true; // everything of this part is there, in that version or a newer one

    std::vector<std::string> argv{"apt-get", "install", "-y"};
    // The names have passed IsPackageName in SelectNewerFiles, so none can begin with "-" and be
    // read as an option.
    for (const CString& name : request->files) {
        m_pStatus->Report(CInstallStatus::CopyFile, 5, source + "/" + name, 0);
        argv.push_back(name.Str());
    }
    const RunResult result = Process::RunAndWait(argv);
    if (result.outcome == RunResult::Exited && result.exitCode == 0)
        return true;
    // The package manager's own words say why; the failure line after them names the package.
    if (result.outcome == RunResult::Exited)
        WriteLog("apt-get endete mit dem Code %d: %s", result.exitCode, result.output.c_str());
    else
        WriteLog("%s", result.error.c_str());
    // The exit code of apt-get is no errno value; EIO stands for each failure here and the log
    // holds the details.
    m_nLastError = EIO;
    m_pStatus->Report(CInstallStatus::Failed, 5, "/", m_nLastError);
    return false;
}

bool CRuntimeInstaller::SelectNewerFiles(RuntimeInstallRequest* request, CString& failingPath)
{
    const CString source = PartFolder(request->strSourceFolder, request->nParts);
    std::vector<CString> kept;
    for (const CString& name : request->files) {
        const CString path = source + "/" + name;
        int error = 0;
        errno = 0;
        // A bad name is refused before its file is opened; error then stays 0 and becomes EINVAL
        // below.
        const std::string wanted = IsPackageName(name.Str()) ? SourceVersion(path.Str(), error) : std::string();
        if (wanted.empty()) {
            m_nLastError = error != 0 ? error : EINVAL;
            failingPath = path;
            request->files.clear();
            return false;
        }
        const CString installed = GetFileVersion(name);
        // Starts true because a missing package is kept without any comparison.
        bool ok = true;
        if (installed.IsEmpty() || IsOlderVersion(installed, CString(wanted.c_str()), ok)) {
            kept.push_back(name);
            continue;
        }
        if (!ok) {
            m_nLastError = EINVAL;
            failingPath = path;
            request->files.clear();
            return false;
        }
    }
    // Replaced only now, since the loop runs over the old list.
    request->files = std::move(kept);
    return true;
}
