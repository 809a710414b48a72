#pragma once
// CZelvarDoc: one database user opened for administration. The document holds the user's keys and names,
// his table-level rights on every watched table, and a connection of its own to the profile's database in
// manual-commit mode: the pages commit each change at once, saving commits what is still pending, and
// closing rolls back only what was never committed.
//
// The connection holds no transaction between the user's actions: a change is committed or rolled back
// before its handler returns, and a window ends its read once its form is filled (EndRead). A read left
// open keeps its snapshot, and on the embedded engine a connection whose snapshot is older than another
// connection's commit can write nothing more.
//
// A user document reads no file. Its open request carries a key: "<!" and a pid opens that user directly;
// any other text from the first "<" on asks the user dialog for an existing user.
#include "dblib/RightsCatalogue.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SQLErrorInfo.h"
#include "platform/CString.h"
#include "zelvar/app/Groups.h"

#include <QPointer>
#include <QWidget>

#include <vector>

// A user's rights on one watched table.
struct TabellenRechte {
    bool bIndividuell = false; // record rows deviate from the table-level letters
    bool bNeu = false;         // the letters hold "n": he may create records
    long TID = 0;
    CString Rechte;            // the table-level letters, without blanks
};

// What the user dialog hands over for the new or chosen user.
struct ZelvarUserData {
    int UID = -1;
    int pid = -1;
    int GID = -1;
    CString Vorname;
    CString Namenszusatz;
    CString Nachname;
    bool bMustChangePassword = false;
    CString InitialPassword; // only for a user created just now
};

class CZelvarDoc {
public:
    CZelvarDoc();
    ~CZelvarDoc();
    CZelvarDoc(const CZelvarDoc&) = delete;
    CZelvarDoc& operator=(const CZelvarDoc&) = delete;

    bool OnNewDocument();
    bool OnOpenDocument(const CString& path);
    bool OnSaveDocument();
    // Closing a user window never asks: the pages committed their changes already.
    bool SaveModified() { return true; }
    // Asks, then deletes the user's Sys_Users row and his rows in every rights table; his person stays. A
    // delete that fails is reported and undone at once.
    void DeleteUser();
    // Reads the user's table-level rights on every watched table; false (with the error record filled)
    // at the first table that cannot be read.
    bool LoadTableRights();
    // Ends the connection's read transaction. Nothing is pending when a window has read: each change is
    // committed or rolled back before its handler returns.
    void EndRead();

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    int GetUID() const { return m_nUID; }
    int GetPid() const { return m_nPid; }
    int GetGID() const { return m_nGID; }
    bool IsLoadedAsNew() const { return m_bLoadedAsNew; }
    bool GetMustChangePassword() const { return m_bMustChangePassword; }
    CString GetDisplayName() const { return m_strDisplayName; }
    CString GetInitialPassword() const { return m_strInitialPassword; }
    CString GetTitle() const { return m_strTitle; }
    const std::vector<std::pair<CString, TabellenRechte>>& GetRights() const { return m_rights; }
    const TabellenRechte* FindRights(const CString& table) const;
    CSQLDatabase& GetDatabase() { return m_db; }
    // What the general page changed and committed on the user's row.
    void SetGID(int gid) { m_nGID = gid; }
    void SetMustChangePassword(bool mustChange) { m_bMustChangePassword = mustChange; }
    void SetInitialPassword(const CString& password) { m_strInitialPassword = password; }
    // The watched tables and the groups of the database this document is connected to.
    CTables& GetTables() { return m_tables; }
    CGroups& GetGroups() { return m_groups; }
    // Whether the document shows the administrator logged in now, on the database he logged in to: a
    // window of the previous profile may show another person under the same pid.
    bool IsLoginUser() const;
    const CSQLErrorInfo& GetError() const { return m_error; }

    // The window that shows the document; closing the document closes it.
    void SetFrame(QWidget* frame) { m_frame = frame; }

    // First name, suffix and last name with a blank between each, leading blanks removed.
    static CString DisplayName(const CString& vorname, const CString& namenszusatz, const CString& nachname);

private:
    void Take(const ZelvarUserData& user);
    bool Opened();
    // Whether the document's connection is open; when it is not, tells so as a failed read of the user.
    bool Connected();

    int m_nUID = -1;
    int m_nPid = -1;
    int m_nGID = -1;
    bool m_bLoadedAsNew = false;
    bool m_bMustChangePassword = false;
    bool m_bModified = false;
    bool m_bCounted = false;
    CString m_strDisplayName;
    CString m_strInitialPassword;
    CString m_strTitle;
    std::vector<std::pair<CString, TabellenRechte>> m_rights;
    // The watched tables and groups of the database the document is connected to, and its data source,
    // kept over a profile change.
    CTables m_tables;
    CGroups m_groups;
    CString m_strServer;
    CSQLDatabase m_db;
    CSQLErrorInfo m_error;
    QPointer<QWidget> m_frame;
};
