#pragma once
// Root's work on a database file of the embedded engine that lies in a folder the office's clerks may write.
//
// The engine opens the file by its name and makes its -journal, -wal and -shm files beside it by name,
// a new -journal for each write; whoever may write the folder may put a link or a second name of any file
// at those names at any moment, and root's engine would then read, write and hand to the database's owner
// what they lead to. A check before the engine opens the file cannot close that gap. So root's engine never
// reads or writes such a folder as root: where it only reads the database, the engine makes a snapshot of
// it as those who may write the folder (the clerks' programs may be writing it: a byte copy of the file and
// its log could miss or tear a commit), root copies that one file through OpenRegularFile into a fresh
// folder that only root may enter, the engine works there, and a copy it makes goes to its place as a new
// file written beside it and renamed (PlaceDatabaseFile). Where what it writes must reach the office's database, among
// the clerks' programs that have it open, it works on the file in place, but this thread reaches files as
// those who may write the folder do (CDatabaseFolderIdentity), so that no link leads it further than
// their own rights.

#include <string>
#include <vector>

#include <sys/types.h>

class CPrivateDatabaseCopy {
public:
    CPrivateDatabaseCopy() = default;
    // The private folder goes with everything in it.
    ~CPrivateDatabaseCopy();
    CPrivateDatabaseCopy(const CPrivateDatabaseCopy&) = delete;
    CPrivateDatabaseCopy& operator=(const CPrivateDatabaseCopy&) = delete;

    // Copies one state of databaseFile, with all its log holds, into a new folder only root may enter,
    // while the clerks' programs may go on writing it. The engine takes the snapshot under its locks as
    // CDatabaseFolderIdentity(databaseFile), into a new folder beside the database that identity makes
    // (in the private folder when root keeps its own), and root reads it from there through
    // OpenRegularFile. Something at the database's, its -wal's or its -journal's name that is no regular
    // file of its own is refused first: false with the German text that names it and the command that
    // removes it; a lock of another program that outlasts the engine's wait with a German text that says
    // so (Busy); any other failure with its reason.
    bool Take(const std::string& databaseFile, std::string& error);
    // Whether Take failed on another program's lock.
    bool Busy() const { return m_busy; }
    // The copy the engine may open; empty before Take succeeded.
    const std::string& File() const { return m_file; }
    // A name for a new file in the private folder.
    std::string InFolder(const std::string& name) const;

private:
    std::string m_folder;
    std::string m_file;
    bool m_busy = false;
};

// Writes the content of file (in a folder only root may enter) as a new database file at target, with owner
// uid, group gid and mode: into a new name beside target made for it alone, then renamed over target, after
// the -wal, -shm and -journal names beside target are removed (each a name only; a link goes as a link), as
// they belong to the file that is replaced. Nothing at a name in target's folder is followed. False with a
// German text naming target; target is then as it was, unless someone put another thing at the new name
// before it was renamed (which the text then says).
bool PlaceDatabaseFile(const std::string& file, const std::string& target, uid_t uid, gid_t gid, mode_t mode,
                       std::string& error);

// While it lives, the calling thread opens, creates and changes files with the file-system identity of those
// who may write the folder of databaseFile, never as root: the folder's owner when that is not root, else
// the owner of the file when that is not root, else the overflow user ("nobody"); with the folder's group
// and no other group. Root keeps its own identity for a folder only root may write, and any other user
// always. Only this thread changes (setfsuid, setfsgid, the thread's own groups): nothing else this process
// does may run on it meanwhile, the log neither.
class CDatabaseFolderIdentity {
public:
    explicit CDatabaseFolderIdentity(const std::string& databaseFile);
    ~CDatabaseFolderIdentity();
    CDatabaseFolderIdentity(const CDatabaseFolderIdentity&) = delete;
    CDatabaseFolderIdentity& operator=(const CDatabaseFolderIdentity&) = delete;

    // False when the identity could not be taken; Error then says why in German, and nothing may be done.
    bool Ok() const { return m_error.empty(); }
    // Whether this thread reaches files as someone else now (false for a folder only root may write).
    bool Changed() const { return m_changed; }
    const std::string& Error() const { return m_error; }

private:
    bool m_changed = false;
    std::vector<gid_t> m_groups;
    std::string m_error;
};
