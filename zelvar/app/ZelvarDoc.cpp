/*
 * Opens one user for administration, keeps his data and rights in memory and ends or deletes him
 * on the database. The constructor connects; OnNewDocument or OnOpenDocument then gets a user from
 * the dialog, Take copies his keys, and Opened loads his rights, ends the read and enters his pid
 * in theOpenUsers. The destructor rolls back what is pending, closes the connection and takes the
 * pid out again. Database failures are kept in m_error for the messages shown later.
 */
#include "zelvar/app/ZelvarDoc.h"

#include "gui/DialogParts.h"
#include "gui/QtText.h"
#include "zelvar/app/TransactionStore.h"
#include "zelvar/app/UserDlg.h"
#include "zelvar/app/UserStore.h"
#include "zelvar/app/ZelvarGlobals.h"

#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// Qt returns null here while no window of the program is active; a dialog then simply has no
// parent.
QWidget* MainWindow()
{
    return QApplication::activeWindow();
}

} // namespace

CZelvarDoc::CZelvarDoc() : m_tables(theTables), m_groups(theGroups), m_strServer(theProfile.GetServer())
{
    // A failed connect is told when the document is asked for a user; its reason is kept for that.
    if (g_bConnected != 1)
        return;
    if (ConnectProfile(m_db, theProfile) == 0)
        BeginChanges(m_db);
    else
        m_db.LoadDiagnostics(&m_error);
}

bool CZelvarDoc::IsLoginUser() const
{
    return m_nPid == g_nLoginPid && m_strServer == theProfile.GetServer();
}

bool CZelvarDoc::Connected()
{
    if (m_db.IsConnected())
        return true;
    CUserDlg::ShowReadFailed(MainWindow(), m_error);
    return false;
}

CZelvarDoc::~CZelvarDoc()
{
    if (m_db.IsConnected()) {
        UndoChanges(m_db);
        m_db.Close();
    }
    // Only a document that passed Opened has an entry to remove. One entry goes, not all equal
    // ones, as the list does not rule out the same pid twice: 4, 9, 4 becomes 9, 4.
    if (m_bCounted) {
        const auto it = std::find(theOpenUsers.begin(), theOpenUsers.end(), m_nPid);
        if (it != theOpenUsers.end())
            theOpenUsers.erase(it);
    }
}

CString CZelvarDoc::DisplayName(const CString& vorname, const CString& namenszusatz, const CString& nachname)
{
    // Only leading blanks go. "Anna", no suffix and "Berg" keep two blanks in the middle, while a
    // last name alone comes out as "Berg".
    CString name = vorname + " " + namenszusatz + " " + nachname;
    name.TrimLeft(" ");
    return name;
}

// The pointer leads into m_rights and is valid only until LoadTableRights clears the list. Null
// means the table is not among those read.
const TabellenRechte* CZelvarDoc::FindRights(const CString& table) const
{
    for (const auto& [name, rights] : m_rights)
        if (name == table)
            return &rights;
    return nullptr;
}

void CZelvarDoc::Take(const ZelvarUserData& user)
{
    m_nUID = user.UID;
    m_nPid = user.pid;
    m_nGID = user.GID;
    m_bMustChangePassword = user.bMustChangePassword;
    m_strDisplayName = DisplayName(user.Vorname, user.Namenszusatz, user.Nachname);
}

// Take must have run before: the rights are read by m_nUID, and m_nPid goes into theOpenUsers.
bool CZelvarDoc::Opened()
{
    // A user whose rights cannot be read is shown with the tables read so far; the error record tells why.
    LoadTableRights();
    EndRead();
    m_strTitle = m_strDisplayName;
    m_bModified = false;
    ++g_nDocumentCounter;
    theOpenUsers.push_back(m_nPid);
    m_bCounted = true;
    return true;
}

bool CZelvarDoc::OnNewDocument()
{
    if (g_bConnected == 0 || !Connected())
        return false;
    CUserDlg dialog(m_db, MainWindow());
    dialog.m_nMode = CUserDlg::kCreate;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Take(dialog.m_user);
    m_strInitialPassword = dialog.m_user.InitialPassword;
    // These values have to follow Take, which has just set the flag and the group from the
    // dialog's data.
    m_bLoadedAsNew = true;
    m_bMustChangePassword = true;
    m_nGID = g_nDefaultGroup;
    return Opened();
}

bool CZelvarDoc::OnOpenDocument(const CString& path)
{
    const std::string& text = path.Str();
    const std::size_t at = text.find('<');
    if (at == std::string::npos || g_bConnected == 0 || !Connected())
        return false;
    const std::string key = text.substr(at);
    CUserDlg dialog(m_db, MainWindow());
    // "x<!42" is cut to "<!42" and opens pid 42 without showing the dialog. "<!" with no number
    // after it fails, because strtol then leaves end where it started; "<abc" lets the user
    // choose.
    if (key.rfind("<!", 0) == 0) {
        char* end = nullptr;
        const long pid = std::strtol(key.c_str() + 2, &end, 10);
        if (end == key.c_str() + 2 || !dialog.LoadUser(static_cast<int>(pid)))
            return false;
    } else {
        dialog.m_nMode = CUserDlg::kChoose;
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    Take(dialog.m_user);
    return Opened();
}

bool CZelvarDoc::LoadTableRights()
{
    m_rights.clear();
    for (int i = 0; i < m_tables.GetCount(); ++i) {
        const CString table(m_tables.GetNameAt(i));
        if (RightsTableOf(table.Str()).empty()) {
            m_error = CSQLErrorInfo(-1, "SELECT", CSQLString(("Kein gültiger Tabellenname: " + table.Str()).c_str()));
            return false;
        }
        std::string letters;
        if (ReadTableLevelLetters(m_db, table.Str(), m_nUID, letters) < 0) {
            m_db.LoadDiagnostics(&m_error);
            return false;
        }
        TabellenRechte rights;
        rights.bIndividuell = m_tables.HasIndividualRights(table.Str().c_str(), m_nUID, m_db);
        rights.bNeu = letters.find('n') != std::string::npos;
        rights.TID = m_tables.GetTidAt(i);
        rights.Rechte = CString(letters);
        // A table is added only once it is fully read, so a failure leaves the complete entries
        // before it. Their order is that of m_tables, and the window's tabs follow it.
        m_rights.emplace_back(table, rights);
    }
    return true;
}

// This is a rollback, so a change not yet committed would be lost with the read.
void CZelvarDoc::EndRead()
{
    if (m_db.IsConnected())
        UndoChanges(m_db);
}

bool CZelvarDoc::OnSaveDocument()
{
    if (!CommitChanges(m_db))
        return false;
    m_bModified = false;
    return true;
}

void CZelvarDoc::DeleteUser()
{
    if (!AskJaNein(MainWindow(), "loeschenBox", QStringLiteral("Sind sie sicher?"),
                   QStringLiteral("Wollen sie den Benutzer ") + ToQ(m_strDisplayName)
                       + QStringLiteral(" wirklich löschen?"),
                   QMessageBox::No))
        return;
    bool ok = m_db.IsConnected();
    if (!ok)
        m_error = CSQLErrorInfo(-1, "DELETE", "Keine Verbindung zur Datenbank.");
    else
        ok = ::DeleteUser(m_db, m_tables, m_nUID, &m_error);
    if (!ok) {
        // The window stays, and what was deleted so far is undone now: the next change the window commits
        // would otherwise take it along, leaving the user his account without his rights.
        if (m_db.IsConnected())
            UndoChanges(m_db);
        ShowNotice(MainWindow(), "loeschFehlerBox", QMessageBox::Critical, QStringLiteral("Achtung"),
                   QStringLiteral("Der Benutzer konnte nicht gelöscht werden! ") + ToQ(CString(m_error.text)));
        return;
    }
    m_bModified = false;
    if (m_frame)
        m_frame->close();
}
