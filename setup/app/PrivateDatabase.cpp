#include "setup/app/PrivateDatabase.h"

#include "dblib/SQLDatabaseSync.h"
#include "dblib/SQLResultCodes.h"
#include "platform/RegularFile.h"
#include "platform/SystemMessage.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/fsuid.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace privatedatabase {
namespace {

// Copies what is left to read of from into to; 0 or errno.
int CopyContent(int from, int to)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            done += put;
        }
    }
}

std::string Reason(int error)
{
    return SystemMessageText(error);
}

// Whether the file begins as every database file of the engine does.
bool IsDatabaseHeader(const std::string& file)
{
    static constexpr char kHeader[] = "SQLite format 3";
    char header[sizeof kHeader] = {};
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool read = ::read(fd, header, sizeof header) == static_cast<ssize_t>(sizeof header);
    ::close(fd);
    return read && std::equal(std::begin(header), std::end(header), std::begin(kHeader));
}

} // namespace
} // namespace privatedatabase

using namespace privatedatabase;

CPrivateDatabaseCopy::~CPrivateDatabaseCopy()
{
    if (m_folder.empty())
        return;
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
}

std::string CPrivateDatabaseCopy::InFolder(const std::string& name) const
{
    return m_folder + "/" + name;
}

bool CPrivateDatabaseCopy::Take(const std::string& databaseFile, std::string& error)
{
    std::error_code ignored;
    const fs::path temp = fs::temp_directory_path(ignored);
    std::string folder = (temp.empty() ? fs::path("/tmp") : temp).string() + "/kalvor-setup-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        error = "Setup kann keinen eigenen Ordner für die Datenbank " + databaseFile + " anlegen: " + Reason(errno);
        return false;
    }
    m_folder = folder;
    // What lies at the names is told by name, before anything is read.
    for (const char* suffix : {"", "-wal", "-journal"}) {
        const std::string path = databaseFile + suffix;
        const int in = OpenRegularFile(path, O_RDONLY);
        if (in >= 0) {
            ::close(in);
            continue;
        }
        const int reason = errno;
        if (reason == ENOENT && *suffix)
            continue;
        if (IsForeignFileError(reason))
            error = ForeignFileText(path, reason, "Setup öffnet die Datenbank " + databaseFile +
                                                      " nicht, solange es dort liegt");
        else
            error = "Die Datenbank " + databaseFile + " kann nicht gelesen werden: " + Reason(reason);
        return false;
    }

    // The clerks' programs may write the database meanwhile, here and on other workstations: only the
    // engine, under its locks, takes one state of it with all that its log holds. It reads the database as
    // those who may write its folder, and writes the snapshot into a new folder of theirs beside it, so that
    // whatever a link there leads it to is theirs anyway. A folder only root may write needs none of that.
    const std::string name = fs::path(databaseFile).filename().string();
    std::string scratch;
    int scratchFolder = -1;
    CSQLErrorInfo failure;
    short copied = kResultOk;
    {
        CDatabaseFolderIdentity writers(databaseFile);
        if (!writers.Ok()) {
            error = writers.Error();
            return false;
        }
        const fs::path file(databaseFile);
        scratch = writers.Changed() ? (file.has_parent_path() ? file.parent_path() : fs::path(".")).string() + "/.kalvor-XXXXXX"
                                    : InFolder("engine-XXXXXX");
        if (!::mkdtemp(scratch.data())) {
            error = "Setup kann keinen Ordner für die Kopie der Datenbank " + databaseFile + " anlegen: " + Reason(errno);
            return false;
        }
        scratchFolder = ::open(scratch.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (scratchFolder < 0) {
            error = "Setup kann keinen Ordner für die Kopie der Datenbank " + databaseFile + " anlegen: " + Reason(errno);
            ::rmdir(scratch.c_str());
            return false;
        }
        copied = CSQLDatabaseSync::CopyDatabaseFile(databaseFile, scratch + "/" + name, &failure);
    }

    // Root reads the snapshot from the folder that was made for it, whatever may lie at its name by now.
    const std::string snapshot = "/proc/self/fd/" + std::to_string(scratchFolder) + "/" + name;
    if (copied != kResultOk) {
        m_busy = failure.command == kCopyBusy;
        if (m_busy)
            error = "Die Datenbank " + databaseFile + " ist gerade von einem anderen Programm gesperrt und kann nicht "
                    "kopiert werden. Bitte beenden Sie Kalvor an allen Arbeitsplätzen und versuchen Sie es erneut.";
        else
            error = "Die Datenbank " + databaseFile + " kann nicht kopiert werden: " + std::string(failure.text);
    } else if (const int in = OpenRegularFile(snapshot, O_RDONLY); in < 0) {
        error = "Die Kopie der Datenbank " + databaseFile + " kann nicht gelesen werden: " + Reason(errno);
    } else {
        const int out = ::open(InFolder(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        int code = out < 0 ? errno : CopyContent(in, out);
        if (out >= 0 && ::close(out) != 0 && code == 0)
            code = errno;
        ::close(in);
        if (code == 0 && !IsDatabaseHeader(InFolder(name)))
            code = EIO;
        if (code != 0)
            error = "Die Datenbank " + databaseFile + " kann nicht kopiert werden: " + Reason(code);
    }

    {
        CDatabaseFolderIdentity writers(databaseFile);
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            ::unlinkat(scratchFolder, (name + suffix).c_str(), 0);
        ::close(scratchFolder);
        ::rmdir(scratch.c_str());
    }
    if (!error.empty())
        return false;
    m_file = InFolder(name);
    return true;
}

bool PlaceDatabaseFile(const std::string& file, const std::string& target, uid_t uid, gid_t gid, mode_t mode,
                       std::string& error)
{
    const fs::path to(target);
    const auto failed = [&](int code) {
        error = "Die Datenbank kann nicht nach " + target + " geschrieben werden: " + Reason(code);
        return false;
    };
    // mkostemp makes the name with O_EXCL: a link someone put there first is never followed.
    std::string fresh = (to.parent_path() / ("." + to.filename().string() + "-XXXXXX")).string();
    const int out = ::mkostemp(fresh.data(), O_CLOEXEC);
    if (out < 0)
        return failed(errno);
    const int in = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    int code = in < 0 ? errno : CopyContent(in, out);
    if (in >= 0)
        ::close(in);
    if (code == 0 && (::fchown(out, uid, gid) != 0 || ::fchmod(out, mode) != 0 || ::fsync(out) != 0))
        code = errno;
    struct stat written {};
    if (code == 0 && ::fstat(out, &written) != 0)
        code = errno;
    if (::close(out) != 0 && code == 0)
        code = errno;
    if (code != 0) {
        ::unlink(fresh.c_str());
        return failed(code);
    }
    // The engine would take what the replaced file left beside it as belonging to the new one.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        ::unlink((target + suffix).c_str());
    if (::rename(fresh.c_str(), target.c_str()) != 0) {
        code = errno;
        ::unlink(fresh.c_str());
        return failed(code);
    }
    // Anyone of the office may have put something else at the new name before it was renamed.
    struct stat placed {};
    if (::lstat(target.c_str(), &placed) != 0 || placed.st_dev != written.st_dev || placed.st_ino != written.st_ino) {
        error = "Die Datenbank " + target + " wurde während des Schreibens durch etwas anderes ersetzt.";
        return false;
    }
    return true;
}

namespace privatedatabase {
namespace {

// The kernel's call changes the calling thread's groups alone; the C library's changes every thread's.
int SetThreadGroups(const std::vector<gid_t>& groups)
{
    return static_cast<int>(::syscall(SYS_setgroups, groups.size(), groups.empty() ? nullptr : groups.data()));
}

constexpr uid_t kOverflowUser = 65534;

} // namespace
} // namespace privatedatabase

CDatabaseFolderIdentity::CDatabaseFolderIdentity(const std::string& databaseFile)
{
    if (::geteuid() != 0)
        return;
    const fs::path file(databaseFile);
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0) {
        m_error = "Der Ordner der Datenbank " + databaseFile + " kann nicht gelesen werden: " + Reason(errno);
        return;
    }
    if (dir.st_uid == 0 && (dir.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return;
    uid_t user = dir.st_uid;
    if (user == 0) {
        struct stat info {};
        user = ::lstat(databaseFile.c_str(), &info) == 0 && info.st_uid != 0 ? info.st_uid : kOverflowUser;
    }
    const int count = ::getgroups(0, nullptr);
    m_groups.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    if (count < 0 || ::getgroups(count, m_groups.data()) != count || SetThreadGroups({}) != 0) {
        m_error = "Setup kann die Gruppen für die Arbeit an der Datenbank " + databaseFile + " nicht ablegen: " +
                  Reason(errno);
        return;
    }
    m_changed = true;
    ::setfsgid(dir.st_gid);
    ::setfsuid(user);
    // Both calls answer the identity before; asked again, they tell whether it took.
    if (static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1))) != user ||
        static_cast<gid_t>(::setfsgid(static_cast<gid_t>(-1))) != dir.st_gid)
        m_error = "Setup kann die Datenbank " + databaseFile + " nicht als Benutzer des Büros öffnen.";
}

CDatabaseFolderIdentity::~CDatabaseFolderIdentity()
{
    if (!m_changed)
        return;
    ::setfsuid(::geteuid());
    ::setfsgid(::getegid());
    SetThreadGroups(m_groups);
}
