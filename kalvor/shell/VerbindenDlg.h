#pragma once
// CVerbindenDlg: connects this workstation to the master database on the main computer. As soon as it
// is shown it checks the setting that names the master, checks the office's shared folder (the
// documents of all workstations, see platform/SharedFolder), checks that the master's server answers
// and writes the data source "KALV_REMOTE".
// On success it says so for a second and closes itself with Accepted. On a failure it shows the reason
// and waits: "Kalvor beenden" rejects; where the caller offers it, "Zur lokalen Datenbank verbinden"
// accepts with an empty m_strDrive after the user confirmed that the changes made there will not reach
// the master.
//
// Before the data source is written it checks that the master's server takes a connection, so that a
// server that is down is reported here with the choice of the local database, not taken for a refused
// password by the login. Whether the server lets the user in is left to the connect of the login.
#include "gui/KalvorDialog.h"

#include "platform/CString.h"

class QLabel;
class QPushButton;

class CVerbindenDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CVerbindenDlg(QWidget* parent = nullptr);

    // In: after a failure the local database is offered.
    bool m_bOfferLocal = false;
    // In: the master database as the Remote setting "RemoteDatabase" names it (host[:port]/database).
    CString m_strRemotePath;
    // Out: the shared folder's path when connected; empty after a failure and when the user chose the
    // local database.
    CString m_strDrive;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Connect();
    void ShowFailure(const CString& reason);
    void OnOK();

    QLabel* m_path;
    QLabel* m_failedTitle;
    QLabel* m_reason;
    QLabel* m_connected;
    QPushButton* m_local;
    QPushButton* m_quit;
    bool m_bClosingConnected = false;
};

// The shared folder that a CVerbindenDlg connected while the program runs; empty when none.
extern CString g_strRemoteDrive;

// The folder below the installation folder where the office's share is mounted when the settings name
// none.
inline constexpr const char* kDefaultSharedFolderName = "Gemeinsam";

// The folder the connect dialog checks: the Remote setting "LocalLetter" (the local name of the main
// computer's share, here the folder where the system mounts it), else kDefaultSharedFolderName below the
// installation folder, else (no installation folder known) SharedFolder::kDefaultFolder.
CString GetSharedFolderPath();

// Asks whether the user really wants to work on the local database instead of the network's: what he
// changes there cannot be synchronised with the main database. True for "Ja".
bool AskWorkOnLocalDatabase(QWidget* parent);

// For the shut-down: forgets the connection recorded in g_strRemoteDrive (it never unmounts anything);
// harmless when there is none.
void CancelRemoteDrive();
