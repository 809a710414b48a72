/*
 * Turns a registration into a MIME package and a desktop entry, both renamed into place, and then
 * runs the two cache tools over the same data folder. Registering stops at the first step that
 * fails; unregistering tries both removals and the cache update whatever failed before. A caller
 * gets the folder from FileTypeDataFolder and hands the same one to the later calls, since the
 * paths and the caches are derived from it. RemoveUnusedFileTypeCaches judges by what is still on
 * disk, so it has to come after the files are removed.
 */
#include "platform/FileType.h"
#include "platform/SystemMessage.h"

#include "platform/AtomicFile.h"
#include "platform/Process.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// A cache tool that hangs must not hold up an installation for ever.
constexpr std::chrono::seconds kToolTimeout{120};

// Works on the source character by character, so the "&" of an inserted entity is not escaped
// again: "a<b" becomes "a&lt;b". The quote is escaped too because the results also stand inside
// attribute values.
std::string XmlText(const std::string& text)
{
    std::string escaped;
    for (char ch : text) {
        switch (ch) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += ch;
        }
    }
    return escaped;
}

std::string MimePackageText(const FileTypeRegistration& type)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"" + XmlText(type.mimeType) + "\">\n"
           "    <comment>" + XmlText(type.description) + "</comment>\n"
           "    <glob pattern=\"" + XmlText(type.pattern) + "\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

// Writes the file under a temporary name beside it and renames it into place, so that a desktop reading
// the folder never sees half a file. The folder is created when missing.
bool WriteWholeFile(const fs::path& path, const std::string& text, std::string& error)
{
    std::error_code code;
    fs::create_directories(path.parent_path(), code);
    if (code) {
        error = "Der Ordner \"" + path.parent_path().string() + "\" kann nicht angelegt werden: " + SystemMessageText(code.value());
        return false;
    }
    AtomicFileOptions options;
    options.mode = 0644; // the desktop reads it as every user
    const AtomicFileResult written = ReplaceFileAtomically(path, text, options);
    if (!written.Ok())
        error = written.message;
    return written.Ok();
}

bool RemoveFile(const fs::path& path, std::string& error)
{
    // unlink takes away a link itself and leaves the file it points to.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT)
        return true;
    error = "Die Datei \"" + path.string() + "\" kann nicht entfernt werden: " + SystemMessageText(errno);
    return false;
}

bool RunTool(const std::vector<std::string>& argv, std::string& error)
{
    const RunResult result = Process::RunAndWait(argv, kToolTimeout);
    if (result.outcome == RunResult::Exited && result.exitCode == 0)
        return true;
    // An exit code means something only for a tool that ended by itself; for the other outcomes
    // result.error holds the reason.
    error = argv.front() + " ist fehlgeschlagen: "
            + (result.outcome == RunResult::Exited ? "Rückgabewert " + std::to_string(result.exitCode) : result.error);
    if (!result.output.empty())
        error += "\n" + result.output;
    return false;
}

// Brings the desktop's caches up to date for the folders that exist; a folder that was never made has
// nothing to update.
bool UpdateCaches(const std::string& dataFolder, std::string& error)
{
    std::error_code code;
    bool ok = true;
    const fs::path mime = fs::path(dataFolder) / "mime";
    // The overload with an error code returns false for a missing or unreadable folder instead of
    // throwing.
    if (fs::is_directory(mime / "packages", code))
        ok = RunTool({"update-mime-database", mime.string()}, error);
    const fs::path applications = fs::path(dataFolder) / "applications";
    // After a failure of the first tool the second is not run, so error keeps the first tool's
    // text.
    if (ok && fs::is_directory(applications, code))
        ok = RunTool({"update-desktop-database", applications.string()}, error);
    return ok;
}

}  // namespace

std::string FileTypeDataFolder(const std::string& root)
{
    if (!root.empty()) {
        // Trailing slashes go first, so "/" shrinks to nothing and gives "/usr/local/share", and
        // "/mnt/x/" gives "/mnt/x/usr/local/share".
        std::string base = root;
        while (!base.empty() && base.back() == '/')
            base.pop_back();
        return base + "/usr/local/share";
    }
    if (::geteuid() == 0)
        return "/usr/local/share";
    // A relative value is passed over, as the XDG rules ask, and the folder below HOME is used.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return data;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "") + "/.local/share";
}

std::string MimePackagePath(const FileTypeRegistration& type, const std::string& dataFolder)
{
    return (fs::path(dataFolder) / "mime" / "packages" / (type.packageName + ".xml")).string();
}

std::string HandlerEntryPath(const FileTypeRegistration& type, const std::string& dataFolder)
{
    // The suffix is appended rather than set as an extension, so dots in the id stay: "a.b" gives
    // "a.b.desktop".
    return (fs::path(dataFolder) / "applications" / (type.desktopId + ".desktop")).string();
}

bool RegisterFileType(const FileTypeRegistration& type, const std::string& dataFolder, std::string& error)
{
    // A copy, so the caller's registration stays as it was. Types already in the handler are
    // replaced, which keeps the entry and the package on the same type.
    DesktopEntry handler = type.handler;
    handler.mimeTypes = {type.mimeType};
    // The caches are built from the files, so both must be in place before the tools run.
    return WriteWholeFile(MimePackagePath(type, dataFolder), MimePackageText(type), error)
        && WriteWholeFile(HandlerEntryPath(type, dataFolder), handler.Text(), error)
        && UpdateCaches(dataFolder, error);
}

bool UnregisterFileType(const FileTypeRegistration& type, const std::string& dataFolder, std::string& error)
{
    bool ok = RemoveFile(MimePackagePath(type, dataFolder), error);
    // The call stands before "&& ok" so that a failed first removal does not skip the second. When
    // both fail, error holds the text of the later one.
    ok = RemoveFile(HandlerEntryPath(type, dataFolder), error) && ok;
    return UpdateCaches(dataFolder, error) && ok;
}

void RemoveUnusedFileTypeCaches(const std::string& dataFolder)
{
    std::error_code code;
    const fs::path mime = fs::path(dataFolder) / "mime";
    const fs::path packages = mime / "packages";
    // symlink_status does not follow links, so a "mime" or "packages" that is a link is never
    // taken for a folder to clear. A missing "packages" counts as empty; one that cannot be read
    // keeps the whole folder.
    if (fs::is_directory(fs::symlink_status(mime, code)) &&
        (!fs::exists(fs::symlink_status(packages, code)) ||
         (fs::is_directory(fs::symlink_status(packages, code)) && fs::is_empty(packages, code) && !code)))
        fs::remove_all(mime, code);

    const fs::path applications = fs::path(dataFolder) / "applications";
    if (!fs::is_directory(fs::symlink_status(applications, code)))
        return;
    bool entries = false;
    // Goes into subfolders as well, since desktop entries may lie deeper. An error ends the walk
    // and stays in code.
    for (auto it = fs::recursive_directory_iterator(applications, fs::directory_options::skip_permission_denied, code);
         !code && it != fs::recursive_directory_iterator(); it.increment(code))
        entries = entries || it->path().extension() == ".desktop";
    // A walk that broke off has not shown that no entry is left, so the cache stays then too.
    if (entries || code)
        return;
    // The cache file has to go first, otherwise the folder would not count as empty below.
    // Anything else in the folder keeps it.
    fs::remove(applications / "mimeinfo.cache", code);
    if (fs::is_empty(applications, code) && !code)
        fs::remove(applications, code);
}
