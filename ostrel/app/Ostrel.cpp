#include "ostrel/app/Ostrel.h"

#include "platform/Process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr const char* kFolderName = "Kalvor";
constexpr const char* kEntryFile = "Kalvor.uninstall";
constexpr const char* kProgramFile = "ostrel";
constexpr const char* kCopyPrefix = "Del";

// What Setup puts into the uninstaller folder beside this program, deleted in this order. Setup may still
// be ending when they go; a running program's file can be unlinked here, so nothing has to wait for it.
constexpr std::array<const char*, 2> kInstalledFiles = {"KALVRes.rcc", "setup"};

// Setup starts this program and ends at once; the pause gives it the time to finish its last writes.
constexpr std::chrono::milliseconds kSetupGrace{2000};

std::string FolderOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsRegularFileIn(int folder, const char* name)
{
    struct stat status {};
    return ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode);
}

// The folder opened as a descriptor when it is an uninstaller folder, else -1. The descriptor is taken
// without following a link, and every later deletion goes through it, so a folder swapped for a link
// in the meantime leads nowhere else.
int OpenUninstallerFolder(const std::string& folder)
{
    if (folder.empty() || NameOf(folder) != kFolderName)
        return -1;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (!IsRegularFileIn(fd, kEntryFile)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The copy's own file goes first: nothing else would ever delete it. Only a file of the temporary folder
// that carries the copy's prefix is taken, so that the installed program started by hand with two
// arguments never deletes itself.
void DeleteOwnCopy()
{
    const std::string own = Process::OwnExecutablePath();
    std::error_code error;
    const fs::path temp = fs::weakly_canonical(fs::temp_directory_path(error), error);
    if (own.empty() || error)
        return;
    fs::path folder = temp;
    if (!folder.has_filename())
        folder = folder.parent_path();
    if (FolderOf(own) == folder.string() && NameOf(own).rfind(kCopyPrefix, 0) == 0)
        ::unlink(own.c_str());
}

// Writes this program's bytes into a new file of the temporary folder (mode 0700) and closes it, since a
// file still open for writing cannot be started. Its path, or empty.
std::string MakeTemporaryCopy()
{
    std::error_code error;
    const fs::path temp = fs::temp_directory_path(error);
    if (error)
        return {};
    std::string name = (temp / (std::string(kCopyPrefix) + "XXXXXX")).string();
    const int out = ::mkstemp(name.data());
    if (out < 0)
        return {};
    const int in = ::open(Process::kOwnExecutable, O_RDONLY | O_CLOEXEC);
    bool copied = in >= 0 && ::fchmod(out, 0700) == 0;
    char buffer[65536];
    while (copied) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            copied = errno == EINTR;
            continue;
        }
        for (ssize_t done = 0; copied && done < got;) {
            const ssize_t put = ::write(out, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0)
                copied = errno == EINTR;
            else
                done += put;
        }
    }
    if (in >= 0)
        ::close(in);
    if (::close(out) != 0)
        copied = false;
    if (!copied) {
        ::unlink(name.c_str());
        return {};
    }
    return name;
}

void StartCopy()
{
    const std::string own = Process::OwnExecutablePath();
    if (own.empty())
        return;
    const std::string copy = MakeTemporaryCopy();
    if (copy.empty())
        return;
    const int handle = Process::OpenOwnProcessHandle();
    if (handle < 0) {
        ::unlink(copy.c_str());
        return;
    }
    // The copy gets the handle's number, which it inherits under the same number, and this program's
    // path: the arguments a command line "%s %d \"%s\"" would give it.
    if (!Process::SpawnDetached(copy, {copy, std::to_string(handle), own}, nullptr, {handle}))
        ::unlink(copy.c_str());
    ::close(handle);
}

void DeleteFirstProgram(const char* program)
{
    const std::string path = program;
    if (NameOf(path) != kProgramFile)
        return;
    const int folder = OpenUninstallerFolder(FolderOf(path));
    if (folder < 0)
        return;
    if (IsRegularFileIn(folder, kProgramFile))
        ::unlinkat(folder, kProgramFile, 0);
    ::close(folder);
}

}  // namespace

void HandOffDeletion(bool start, int argc, const char* const* argv)
{
    if (start) {
        StartCopy();
        return;
    }
    if (argc != 3)
        return;
    // A handle that names no process cannot be waited for; the deletion is tried all the same, and a
    // program file still running is unlinked without harm.
    Process::WaitForProcessHandle(argv[1]);
    DeleteFirstProgram(argv[2]);
}

int OstrelMain(int argc, const char* const* argv)
{
    if (argc == 1) {
        const int folder = OpenUninstallerFolder(FolderOf(Process::OwnExecutablePath()));
        if (folder < 0)
            return 0;
        std::this_thread::sleep_for(kSetupGrace);
        // unlinkat removes a link itself, never what it points to.
        for (const char* name : kInstalledFiles)
            ::unlinkat(folder, name, 0);
        ::close(folder);
        HandOffDeletion(true, argc, argv);
        return 0;
    }
    if (argc != 3)
        return 0;

    DeleteOwnCopy();
    HandOffDeletion(false, argc, argv);
    const std::string folderPath = FolderOf(argv[2]);
    const int folder = OpenUninstallerFolder(folderPath);
    if (folder < 0)
        return 0;
    ::unlinkat(folder, kEntryFile, 0);
    ::close(folder);
    // Only an empty folder goes; anything else left in it keeps it.
    ::rmdir(folderPath.c_str());
    return 0;
}
