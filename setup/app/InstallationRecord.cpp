/*
 * Keeps a list of installed things in memory and mirrors it to a text file with one "kind value"
 * line per entry. Load replaces the list from the file, Add extends it and writes the whole file
 * again through Save, and the queries look only at the list in memory. A second group of methods
 * works on the file's name: SetAside moves the file to a numbered name beside it, and
 * TakeBackSetAside or TakeInOfficeWorkSetAside later finds the highest number counted up from 1
 * and brings that file back or merges it.
 */
#include "setup/app/InstallationRecord.h"

#include "setup/app/SetupHelpers.h"

#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Indexed by the value of Kind, so the order must match the enum: Folder is 0 and "folder", Way is
// 8 and "way". The words also stand in files on disk; renaming one makes Load refuse records that
// hold the old word.
const char* const kKindNames[] = {"folder", "file", "datasource", "share", "key", "shortcut", "server", "group", "way"};

bool ParseKind(const std::string& name, CInstallationRecord::Kind& kind)
{
    for (int i = 0; i < static_cast<int>(std::size(kKindNames)); ++i) {
        if (name == kKindNames[i]) {
            kind = static_cast<CInstallationRecord::Kind>(i);
            return true;
        }
    }
    return false;
}

// The length 3 is needed: without it the string would end before the NUL, and a NUL inside a value
// would pass.
bool IsValidValue(const CString& value)
{
    const std::string& text = value.Str();
    return !text.empty() && text.find_first_of(std::string("\n\r\0", 3)) == std::string::npos;
}

}  // namespace

// Reads nothing. An Add before Load on a path that already has a record would replace that file
// with the new entry alone.
CInstallationRecord::CInstallationRecord(const CString& path) : m_strPath(path) {}

CString CInstallationRecord::DefaultPath()
{
    return SetupRoot() + "/var/lib/kalvor/installation";
}

bool CInstallationRecord::Load()
{
    // Cleared first, so that every failure below leaves an empty list instead of the entries of an
    // earlier load.
    m_entries.clear();
    const int fd = OpenRegularFile(m_strPath.Str(), O_RDONLY);
    if (fd < 0)
        return false;
    struct stat info {};
    // Checked on the open descriptor, not on the path, so the file judged is the very one read
    // afterwards. Mode 0600 or 0644 passes, 0660 does not.
    if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid()
        || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        ::close(fd);
        return false;
    }
    std::string content;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return false;
        }
        if (got == 0)
            break;
        content.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);

    std::vector<Entry> entries;
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty())
            continue;
        // Only the first blank divides: "folder /opt/My Data" gives the kind "folder" and the
        // value "/opt/My Data". A missing blank, nothing after it or an unknown kind refuses the
        // whole record.
        const size_t blank = line.find(' ');
        Kind kind;
        if (blank == std::string::npos || blank + 1 >= line.size() || !ParseKind(line.substr(0, blank), kind))
            return false;
        // No path or name holds a NUL byte: such a value names nothing Setup made. The line is passed over
        // (what it meant stays on the computer), the others count, and the next save leaves it out.
        CString value(line.substr(blank + 1));
        if (!IsValidValue(value))
            continue;
        entries.push_back({kind, std::move(value)});
    }
    m_entries = std::move(entries);
    return true;
}

bool CInstallationRecord::Add(Kind kind, const CString& value)
{
    if (!IsValidValue(value))
        return false;
    // An entry already there is not added again, but the file is still written, which also catches
    // up on entries an earlier failed save left only in memory.
    if (!Contains(kind, value))
        m_entries.push_back({kind, value});
    return Save();
}

bool CInstallationRecord::Save() const
{
    namespace fs = std::filesystem;
    const fs::path path(m_strPath.Str());
    if (!path.is_absolute() || !path.has_parent_path())
        return false;
    if (CreateFolderPath(CString(path.parent_path().string().c_str())) != 0)
        return false;

    std::string content;
    for (const Entry& entry : m_entries) {
        if (!IsValidValue(entry.value))
            continue; // a line no load could read back would make it refuse the whole record
        content += kKindNames[entry.kind];
        content += ' ';
        content += entry.value.Str();
        content += '\n';
    }

    return ReplaceFileAtomically(path, content).Ok();
}

bool CInstallationRecord::Remove() const
{
    // A file that was not there counts as removed. The entries in memory stay, so a later Save
    // would create the file again.
    return ::unlink(m_strPath.GetString()) == 0 || errno == ENOENT;
}

bool CInstallationRecord::SetAside(CString& keptAs) const
{
    keptAs.Empty();
    struct stat info {};
    if (::lstat(m_strPath.GetString(), &info) != 0)
        return errno == ENOENT;
    // Takes the first free number: with ".1" and ".2" there, link fails twice with EEXIST and the
    // record becomes ".3". Any other error ends the search, and the record keeps its name.
    for (int number = 1; number < 1000; ++number) {
        const std::string candidate = m_strPath.Str() + "." + std::to_string(number);
        // link() never replaces a name that is there; the record then leaves its old name.
        if (::link(m_strPath.GetString(), candidate.c_str()) == 0) {
            ::unlink(m_strPath.GetString());
            keptAs = CString(candidate);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool CInstallationRecord::TakeBackSetAside() const
{
    int last = 0;
    struct stat info {};
    while (last < 1000 && ::lstat((m_strPath.Str() + "." + std::to_string(last + 1)).c_str(), &info) == 0)
        ++last;
    if (last == 0)
        return false;
    const std::string kept = m_strPath.Str() + "." + std::to_string(last);
    // Fails when the path is taken, so a record already in place is never overwritten; the
    // numbered file then stays as it was.
    if (::link(kept.c_str(), m_strPath.GetString()) != 0)
        return false;
    ::unlink(kept.c_str());
    return true;
}

bool CInstallationRecord::TakeInOfficeWorkSetAside()
{
    int last = 0;
    struct stat info {};
    while (last < 1000 && ::lstat((m_strPath.Str() + "." + std::to_string(last + 1)).c_str(), &info) == 0)
        ++last;
    if (last == 0)
        return false;
    // Read as a record in its own right, so the same checks of owner, mode and lines apply. If it
    // fails them or holds other work, it stays where it is and this record is unchanged.
    CInstallationRecord kept(CString(m_strPath.Str() + "." + std::to_string(last)));
    if (!kept.Load() || !kept.HoldsOnlyOfficeWork())
        return false;
    for (const Entry& entry : kept.Entries())
        if (!Contains(entry.kind, entry.value))
            m_entries.push_back(entry);
    // Written before the old file goes: a failure between the two leaves the work listed twice, never
    // nowhere.
    if (!Save())
        return false;
    // False here means only that the old file could not be deleted; its entries are already in
    // this record and saved.
    return kept.Remove();
}

bool CInstallationRecord::IsOfficeWayName(const CString& name)
{
    return name == kOfficeMasterWay || name == kJoinOfficeWay;
}

bool CInstallationRecord::HoldsOnlyOfficeWork() const
{
    // An empty record, or one without a way entry, yields false. "way join-office" with a key
    // entry yields true; adding "way complete" or one folder turns it false.
    bool named = false;
    for (const Entry& entry : m_entries) {
        switch (entry.kind) {
        case Way:
            if (!IsOfficeWayName(entry.value))
                return false;
            named = true;
            break;
        case Folder:
        case Share:
        case Shortcut:
            return false;
        default:
            break;
        }
    }
    return named;
}

std::vector<CString> CInstallationRecord::Values(Kind kind) const
{
    std::vector<CString> values;
    for (const Entry& entry : m_entries)
        if (entry.kind == kind)
            values.push_back(entry.value);
    return values;
}

bool CInstallationRecord::Contains(Kind kind, const CString& value) const
{
    for (const Entry& entry : m_entries)
        if (entry.kind == kind && entry.value == value)
            return true;
    return false;
}
