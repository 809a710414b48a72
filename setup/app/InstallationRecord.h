#pragma once
// The record of one installation: every folder, file, data source, share, registry key and shortcut that
// Setup made, written again after each step. The removal deletes what the record lists and nothing else:
// the registry's InstallDir can be changed by anybody of the office group, the record only by the user who
// installed (the file is his, mode 0600, and a record that others could have written is not read).
//
// Where: <root>/var/lib/kalvor/installation for an installation by Setup (root below KALVOR_SETUP_ROOT);
// the first run of a single user keeps its own record in the user's data folder.
//
// Format: one entry a line, "<kind> <value>", kinds as below; values hold no line break. A Server entry
// names the office's database and role that an installation made on a PostgreSQL server (see
// OfficeServerRecordValue), which the server keeps when the computer's files go. A Group entry names the
// office group when the installation made it.
//
// Besides what was made, each way into Setup that added to the record names itself once ("way
// office-master", see CInstallationPlan): a record holding nothing but the work of the office's commands
// (--office-master, --join-office) tells of no installation of Kalvor, stopped or finished.

#include "platform/CString.h"

#include <vector>

class CInstallationRecord {
public:
    enum Kind { Folder, File, DataSource, Share, Key, Shortcut, Server, Group, Way };

    struct Entry {
        Kind kind;
        CString value;
    };

    explicit CInstallationRecord(const CString& path = DefaultPath());

    // SetupRoot() + "/var/lib/kalvor/installation".
    static CString DefaultPath();

    const CString& Path() const { return m_strPath; }

    // Reads the record. False, with no entries, when there is none, it cannot be read, it is not the
    // running user's own or others may write it, or a line is not an entry.
    bool Load();
    // Adds an entry (once: a second equal entry is not added) and writes the record at once. False when the
    // value is empty or holds a line break, or the record cannot be written; the entry is kept in memory
    // either way when it is valid.
    bool Add(Kind kind, const CString& value);
    // Writes the record under a temporary name and renames it into place (mode 0600); creates its folder.
    bool Save() const;
    // Deletes the record's file; true when it is gone.
    bool Remove() const;
    // Moves a record file that is there to a name of its own beside it ("installation.1", ...), where no
    // later installation adds to it and no uninstall of another one reads it. True when the path is free;
    // the new name in keptAs (empty when there was nothing to move).
    bool SetAside(CString& keptAs) const;
    // Puts the record set aside last back in place when the path is free (after the clean-up of the run that
    // set it aside); true when one was put back.
    bool TakeBackSetAside() const;
    // After a finished installation: the record set aside last, when it holds only the office commands'
    // work, joins this record (its entries added, its file removed), so that the uninstall of this
    // installation takes that work too and no record is left behind that nobody reads. True when one was
    // taken in.
    bool TakeInOfficeWorkSetAside();

    // The names of the office commands' ways in the record ("way office-master", "way join-office").
    static constexpr const char* kOfficeMasterWay = "office-master";
    static constexpr const char* kJoinOfficeWay = "join-office";
    static bool IsOfficeWayName(const CString& name);

    // Whether the record holds only what the office's commands made: it names a way, every way it names
    // is an office command's, and it lists no folder, share or shortcut (which only an installation of
    // Kalvor makes). Such a record is no stopped installation.
    bool HoldsOnlyOfficeWork() const;

    const std::vector<Entry>& Entries() const { return m_entries; }
    std::vector<CString> Values(Kind kind) const;
    bool Contains(Kind kind, const CString& value) const;

private:
    CString m_strPath;
    std::vector<Entry> m_entries;
};
